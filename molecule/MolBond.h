#ifndef VARNEX_MOLECULE_MOLBOND_H
#define VARNEX_MOLECULE_MOLBOND_H

#include <iosfwd>
#include <string>

#include "core/ModelWindow.h"
#include "core/Restraint.h"

namespace Varnex
{

class MolAtom;
class MolBond;
class Molecule;
class XMLCrystTag;

// A bond-length restraint between two atoms of one molecule, with a flat-bottomed cost: 0 within
// ideal +- delta, else the square of the excess over sigma. Created and deleted only by its
// molecule. Every setter tells the molecule, so that its cached cost and its connectivity
// follow; atoms of another molecule and a zero sigma are refused with VarnexException.
class MolBond : public Restraint
{
public:
   // Sigma comes before delta here, after it in the fields and in XML.
   MolBond(MolAtom& atom1, MolAtom& atom2, float length, float sigma, float delta,
           Molecule& molecule, float bondOrder = 1.f);
   MolBond(const MolBond&) = delete;
   MolBond& operator=(const MolBond&) = delete;
   // Tells a remaining panel to stop calling back; does not delete it.
   ~MolBond() override;

   float GetLogLikelihood() const override;
   // The empty element "Bond" on its own line.
   virtual void XMLOutput(std::ostream& os, int indent) const;
   // Takes the attributes of the tag the parent read. An atom name the molecule does not have,
   // a value that is no number and a zero sigma are reported and leave the field as it was.
   virtual void XMLInput(std::istream& is, const XMLCrystTag& tag);
   virtual ModelWindow* WXCreate(ModelWindow* parent);
   ModelWindow* WXGet() const { return mpWXPanel; }
   void WXDestroy();
   void WXDetach() { mpWXPanel = nullptr; }

   const MolAtom& GetAtom1() const { return *mpAtom1; }
   const MolAtom& GetAtom2() const { return *mpAtom2; }
   MolAtom& GetAtom1() { return *mpAtom1; }
   MolAtom& GetAtom2() { return *mpAtom2; }
   void SetAtom1(MolAtom& atom);
   void SetAtom2(MolAtom& atom);
   float ActualLength() const;
   float GetIdealLength() const { return mLength0; }
   void SetIdealLength(float length);
   float GetLengthDelta() const { return mDelta; }
   void SetLengthDelta(float delta);
   float GetLengthSigma() const { return mSigma; }
   void SetLengthSigma(float sigma);
   float GetBondOrder() const { return mBondOrder; }
   void SetBondOrder(float order) { mBondOrder = order; }
   // "C1-O2".
   std::string GetName() const;
   const Molecule& GetMolecule() const { return *mpMol; }
   Molecule& GetMolecule() { return *mpMol; }

private:
   MolAtom* mpAtom1;
   MolAtom* mpAtom2;
   float mLength0;
   float mDelta;
   float mSigma;
   float mBondOrder;
   Molecule* mpMol;
   ModelWindow* mpWXPanel = nullptr;
};

} // namespace Varnex

#endif
