#ifndef VARNEX_MOLECULE_MOLBONDANGLE_H
#define VARNEX_MOLECULE_MOLBONDANGLE_H

#include "molecule/MolRestraint.h"

namespace Varnex
{

class MolAtom;
class MolBondAngle;
class Molecule;

// A restraint on the angle at an apex atom between two others (radians), with the same
// flat-bottomed cost as a bond. Its name is "C1-C2-C3", the apex in the middle.
class MolBondAngle : public MolRestraint
{
public:
   MolBondAngle(MolAtom& atom1, MolAtom& apex, MolAtom& atom3, float angle, float sigma,
                float delta, Molecule& molecule);

   float GetLogLikelihood() const override;
   ModelWindow* WXCreate(ModelWindow* parent) override;

   const MolAtom& GetAtom1() const { return Atom(0); }
   const MolAtom& GetAtom2() const { return Atom(1); }
   const MolAtom& GetAtom3() const { return Atom(2); }
   MolAtom& GetAtom1() { return Atom(0); }
   MolAtom& GetAtom2() { return Atom(1); }
   MolAtom& GetAtom3() { return Atom(2); }
   void SetAtom1(MolAtom& atom) { SetAtom(0, atom, "MolBondAngle::SetAtom1():"); }
   void SetAtom2(MolAtom& atom) { SetAtom(1, atom, "MolBondAngle::SetAtom2():"); }
   void SetAtom3(MolAtom& atom) { SetAtom(2, atom, "MolBondAngle::SetAtom3():"); }
   float ActualAngle() const;
   float GetIdealAngle() const { return mIdeal; }
   void SetIdealAngle(float angle) { SetIdeal(angle); }
   float GetAngleDelta() const { return mDelta; }
   void SetAngleDelta(float delta) { SetDelta(delta); }
   float GetAngleSigma() const { return mSigma; }
   void SetAngleSigma(float sigma) { SetSigma(sigma, "MolBondAngle::SetAngleSigma():"); }

private:
   // The element "BondAngle", angles in degrees.
   const char* XMLElementName() const override { return "BondAngle"; }
   const char* XMLValueName() const override { return "Angle"; }
   bool IsAngle() const override { return true; }
   RefinableObjClock& ListClock() override;
};

} // namespace Varnex

#endif
