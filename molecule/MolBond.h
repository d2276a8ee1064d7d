#ifndef VARNEX_MOLECULE_MOLBOND_H
#define VARNEX_MOLECULE_MOLBOND_H

#include <string>

#include "molecule/MolRestraint.h"

namespace Varnex
{

class MolAtom;
class MolBond;
class Molecule;

// A bond-length restraint between two atoms of one molecule, with a flat-bottomed cost: 0 within
// ideal +- delta, else the square of the excess over sigma.
class MolBond : public MolRestraint
{
public:
   // Sigma comes before delta here, after it in the fields and in XML.
   MolBond(MolAtom& atom1, MolAtom& atom2, float length, float sigma, float delta,
           Molecule& molecule, float bondOrder = 1.f);

   float GetLogLikelihood() const override;
   ModelWindow* WXCreate(ModelWindow* parent) override;

   const MolAtom& GetAtom1() const { return Atom(0); }
   const MolAtom& GetAtom2() const { return Atom(1); }
   MolAtom& GetAtom1() { return Atom(0); }
   MolAtom& GetAtom2() { return Atom(1); }
   void SetAtom1(MolAtom& atom) { SetAtom(0, atom, "MolBond::SetAtom1():"); }
   void SetAtom2(MolAtom& atom) { SetAtom(1, atom, "MolBond::SetAtom2():"); }
   float ActualLength() const;
   float GetIdealLength() const { return mIdeal; }
   void SetIdealLength(float length) { SetIdeal(length); }
   float GetLengthDelta() const { return mDelta; }
   void SetLengthDelta(float delta) { SetDelta(delta); }
   float GetLengthSigma() const { return mSigma; }
   void SetLengthSigma(float sigma) { SetSigma(sigma, "MolBond::SetLengthSigma():"); }
   float GetBondOrder() const { return mBondOrder; }
   void SetBondOrder(float order) { mBondOrder = order; }

private:
   // The element "Bond", with the bond order after the sigma.
   const char* XMLElementName() const override { return "Bond"; }
   const char* XMLValueName() const override { return "Length"; }
   bool IsAngle() const override { return false; }
   RefinableObjClock& ListClock() override;
   void XMLOutputMore(XMLCrystTag& tag) const override;
   bool XMLInputMore(const std::string& attribute, const std::string& text) override;

   float mBondOrder;
};

} // namespace Varnex

#endif
