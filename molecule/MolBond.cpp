/*
 * Supplies what is particular to a bond: the distance between its two atoms, the cost of that
 * distance, the clock of the bond list and the extra bond order attribute. The base class keeps
 * the values, checks them and handles the common XML.
 */
#include "molecule/MolBond.h"

#include "core/WindowFactories.h"
#include "core/XMLCrystTag.h"
#include "molecule/MolGeometry.h"
#include "molecule/MolXMLAttributes.h"
#include "molecule/Molecule.h"
#include "molecule/RestraintCost.h"

namespace Varnex
{

MolBond::MolBond(MolAtom& atom1, MolAtom& atom2, float length, float sigma, float delta,
                 Molecule& molecule, float bondOrder)
    : MolRestraint("MolBond::MolBond():", {&atom1, &atom2}, length, sigma, delta, molecule),
      mBondOrder(bondOrder)
{
}

// Measured from the current coordinates on each call; nothing is cached at this level.
float MolBond::GetLogLikelihood() const
{
   return FlatBottomCost(ActualLength(), mIdeal, mDelta, mSigma);
}

ModelWindow* MolBond::WXCreate(ModelWindow* parent)
{
   if (gWindowFactories.molBond == nullptr)
      return nullptr;
   mpWXPanel = gWindowFactories.molBond(parent, *this);
   return mpWXPanel;
}

float MolBond::ActualLength() const
{
   return BondLength(Atom(0), Atom(1));
}

RefinableObjClock& MolBond::ListClock()
{
   return mpMol->GetBondListClock();
}

void MolBond::XMLOutputMore(XMLCrystTag& tag) const
{
   tag.AddAttribute("BondOrder", MolXMLNumberText(mBondOrder));
}

bool MolBond::XMLInputMore(const std::string& attribute, const std::string& text)
{
   if (attribute != "BondOrder")
      return false;
   // The attribute counts as handled even when its text is no number; the bond order then stays as
   // it was.
   MolXMLParseFloat("Bond", GetName(), attribute, text, mBondOrder);
   return true;
}

} // namespace Varnex
