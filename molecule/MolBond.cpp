#include "molecule/MolBond.h"

#include <iostream>

#include "core/XMLCrystTag.h"
#include "molecule/MolAtom.h"
#include "molecule/MolGeometry.h"
#include "molecule/MolXMLAttributes.h"
#include "molecule/Molecule.h"
#include "molecule/RestraintCost.h"
#include "core/WindowFactories.h"

namespace Varnex
{

MolBond::MolBond(MolAtom& atom1, MolAtom& atom2, float length, float sigma, float delta,
                 Molecule& molecule, float bondOrder)
    : mpAtom1(&atom1), mpAtom2(&atom2), mLength0(length), mDelta(delta), mSigma(sigma),
      mBondOrder(bondOrder), mpMol(&molecule)
{
   molecule.CheckOwnAtom("MolBond::MolBond():", atom1);
   molecule.CheckOwnAtom("MolBond::MolBond():", atom2);
   CheckRestraintSigma("MolBond::MolBond():", GetName(), sigma);
}

MolBond::~MolBond()
{
   if (mpWXPanel != nullptr)
      mpWXPanel->Detach();
}

float MolBond::GetLogLikelihood() const
{
   return FlatBottomCost(ActualLength(), mLength0, mDelta, mSigma);
}

void MolBond::XMLOutput(std::ostream& os, int indent) const
{
   XMLWriteIndent(os, indent);
   XMLCrystTag tag("Bond", false, true);
   tag.AddAttribute("Atom1", mpAtom1->GetName());
   tag.AddAttribute("Atom2", mpAtom2->GetName());
   tag.AddAttribute("Length", MolXMLNumberText(mLength0));
   tag.AddAttribute("Delta", MolXMLNumberText(mDelta));
   tag.AddAttribute("Sigma", MolXMLNumberText(mSigma));
   tag.AddAttribute("BondOrder", MolXMLNumberText(mBondOrder));
   os << tag << std::endl;
}

void MolBond::XMLInput(std::istream&, const XMLCrystTag& tag)
{
   for (unsigned int i = 0; i < tag.GetNbAttribute(); ++i)
   {
      const std::string& attribute = tag.GetAttributeName(i);
      const std::string& text = tag.GetAttributeValue(i);
      if (attribute == "Atom1" || attribute == "Atom2")
      {
         MolAtom* atom = MolXMLFindAtom(*mpMol, "Bond", GetName(), attribute, text);
         if (atom != nullptr)
            (attribute == "Atom1" ? mpAtom1 : mpAtom2) = atom;
      }
      else if (attribute == "Length")
         MolXMLParseFloat("Bond", GetName(), attribute, text, mLength0);
      else if (attribute == "Delta")
         MolXMLParseFloat("Bond", GetName(), attribute, text, mDelta);
      else if (attribute == "Sigma")
         MolXMLParseSigma("Bond", GetName(), text, false, mSigma);
      else if (attribute == "BondOrder")
         MolXMLParseFloat("Bond", GetName(), attribute, text, mBondOrder);
   }
   mpMol->GetBondListClock().Tick();
   mpMol->GetRestraintValueClock().Tick();
}

ModelWindow* MolBond::WXCreate(ModelWindow* parent)
{
   if (gWindowFactories.molBond == nullptr)
      return nullptr;
   mpWXPanel = gWindowFactories.molBond(parent, *this);
   return mpWXPanel;
}

void MolBond::WXDestroy()
{
   ModelWindow* panel = mpWXPanel;
   mpWXPanel = nullptr;
   delete panel;
}

void MolBond::SetAtom1(MolAtom& atom)
{
   mpMol->CheckOwnAtom("MolBond::SetAtom1():", atom);
   mpAtom1 = &atom;
   mpMol->GetBondListClock().Tick();
}

void MolBond::SetAtom2(MolAtom& atom)
{
   mpMol->CheckOwnAtom("MolBond::SetAtom2():", atom);
   mpAtom2 = &atom;
   mpMol->GetBondListClock().Tick();
}

float MolBond::ActualLength() const
{
   return BondLength(*mpAtom1, *mpAtom2);
}

void MolBond::SetIdealLength(float length)
{
   mLength0 = length;
   mpMol->GetRestraintValueClock().Tick();
}

void MolBond::SetLengthDelta(float delta)
{
   mDelta = delta;
   mpMol->GetRestraintValueClock().Tick();
}

void MolBond::SetLengthSigma(float sigma)
{
   CheckRestraintSigma("MolBond::SetLengthSigma():", GetName(), sigma);
   mSigma = sigma;
   mpMol->GetRestraintValueClock().Tick();
}

std::string MolBond::GetName() const
{
   return mpAtom1->GetName() + "-" + mpAtom2->GetName();
}

} // namespace Varnex
