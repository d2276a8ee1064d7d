/*
 * Gives the four-atom torsion restraint its public face: named accessors that forward to the
 * indexed atoms and shared values of the base class, and the overrides through which the base
 * class writes, reads and times it.
 */
#ifndef VARNEX_MOLECULE_MOLDIHEDRALANGLE_H
#define VARNEX_MOLECULE_MOLDIHEDRALANGLE_H

#include "molecule/MolRestraint.h"

namespace Varnex
{

class MolAtom;
class MolDihedralAngle;
class Molecule;

// A restraint on the dihedral angle of four atoms (radians, IUPAC sign), with the flat-bottomed
// cost of a bond taken over the nearest turn, so that -178 degrees is near +178.
class MolDihedralAngle : public MolRestraint
{
public:
   // All three numbers are in radians, and sigma comes before delta, the reverse of the fields and
   // of XML. Swapping them compiles without complaint.
   MolDihedralAngle(MolAtom& atom1, MolAtom& atom2, MolAtom& atom3, MolAtom& atom4, float angle,
                    float sigma, float delta, Molecule& molecule);

   float GetLogLikelihood() const override;
   ModelWindow* WXCreate(ModelWindow* parent) override;

   const MolAtom& GetAtom1() const { return Atom(0); }
   const MolAtom& GetAtom2() const { return Atom(1); }
   const MolAtom& GetAtom3() const { return Atom(2); }
   const MolAtom& GetAtom4() const { return Atom(3); }
   MolAtom& GetAtom1() { return Atom(0); }
   MolAtom& GetAtom2() { return Atom(1); }
   MolAtom& GetAtom3() { return Atom(2); }
   MolAtom& GetAtom4() { return Atom(3); }
   // Atoms count from 1 here and from 0 in the base class. The string only labels the refusal of
   // an atom from another molecule.
   void SetAtom1(MolAtom& atom) { SetAtom(0, atom, "MolDihedralAngle::SetAtom1():"); }
   void SetAtom2(MolAtom& atom) { SetAtom(1, atom, "MolDihedralAngle::SetAtom2():"); }
   void SetAtom3(MolAtom& atom) { SetAtom(2, atom, "MolDihedralAngle::SetAtom3():"); }
   void SetAtom4(MolAtom& atom) { SetAtom(3, atom, "MolDihedralAngle::SetAtom4():"); }
   float ActualAngle() const;
   float GetIdealAngle() const { return mIdeal; }
   // Ideal and delta are stored unchecked; only a sigma of 0 is refused, below.
   void SetIdealAngle(float angle) { SetIdeal(angle); }
   float GetAngleDelta() const { return mDelta; }
   void SetAngleDelta(float delta) { SetDelta(delta); }
   float GetAngleSigma() const { return mSigma; }
   void SetAngleSigma(float sigma) { SetSigma(sigma, "MolDihedralAngle::SetAngleSigma():"); }

private:
   // The element "DihedralAngle", angles in degrees.
   const char* XMLElementName() const override { return "DihedralAngle"; }
   const char* XMLValueName() const override { return "Angle"; }
   bool IsAngle() const override { return true; }
   // Ticked by the base class when an atom is replaced or XML is read, which makes the molecule's
   // cached cost out of date.
   RefinableObjClock& ListClock() override;
};

} // namespace Varnex

#endif
