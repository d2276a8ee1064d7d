#include "molecule/MolBondAngle.h"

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

MolBondAngle::MolBondAngle(MolAtom& atom1, MolAtom& apex, MolAtom& atom3, float angle, float sigma,
                           float delta, Molecule& molecule)
    : mvpAtom{&atom1, &apex, &atom3}, mAngle0(angle), mDelta(delta), mSigma(sigma), mpMol(&molecule)
{
   for (const MolAtom* atom : mvpAtom)
      molecule.CheckOwnAtom("MolBondAngle::MolBondAngle():", *atom);
   CheckRestraintSigma("MolBondAngle::MolBondAngle():", GetName(), sigma);
}

MolBondAngle::~MolBondAngle()
{
   if (mpWXPanel != nullptr)
      mpWXPanel->Detach();
}

float MolBondAngle::GetLogLikelihood() const
{
   return FlatBottomCost(ActualAngle(), mAngle0, mDelta, mSigma);
}

void MolBondAngle::XMLOutput(std::ostream& os, int indent) const
{
   XMLWriteIndent(os, indent);
   XMLCrystTag tag("BondAngle", false, true);
   tag.AddAttribute("Atom1", mvpAtom[0]->GetName());
   tag.AddAttribute("Atom2", mvpAtom[1]->GetName());
   tag.AddAttribute("Atom3", mvpAtom[2]->GetName());
   tag.AddAttribute("Angle", MolXMLAngleText(mAngle0));
   tag.AddAttribute("Delta", MolXMLAngleText(mDelta));
   tag.AddAttribute("Sigma", MolXMLAngleText(mSigma));
   os << tag << std::endl;
}

void MolBondAngle::XMLInput(std::istream&, const XMLCrystTag& tag)
{
   static const char* const atomNames[] = {"Atom1", "Atom2", "Atom3"};
   for (unsigned int i = 0; i < tag.GetNbAttribute(); ++i)
   {
      const std::string& attribute = tag.GetAttributeName(i);
      const std::string& text = tag.GetAttributeValue(i);
      for (int k = 0; k < 3; ++k)
         if (attribute == atomNames[k])
         {
            MolAtom* atom = MolXMLFindAtom(*mpMol, "BondAngle", GetName(), attribute, text);
            if (atom != nullptr)
               mvpAtom[k] = atom;
         }
      if (attribute == "Angle")
         MolXMLParseAngle("BondAngle", GetName(), attribute, text, mAngle0);
      else if (attribute == "Delta")
         MolXMLParseAngle("BondAngle", GetName(), attribute, text, mDelta);
      else if (attribute == "Sigma")
         MolXMLParseSigma("BondAngle", GetName(), text, true, mSigma);
   }
   mpMol->GetBondAngleListClock().Tick();
   mpMol->GetRestraintValueClock().Tick();
}

ModelWindow* MolBondAngle::WXCreate(ModelWindow* parent)
{
   if (gWindowFactories.molBondAngle == nullptr)
      return nullptr;
   mpWXPanel = gWindowFactories.molBondAngle(parent, *this);
   return mpWXPanel;
}

void MolBondAngle::WXDestroy()
{
   ModelWindow* panel = mpWXPanel;
   mpWXPanel = nullptr;
   delete panel;
}

void MolBondAngle::SetAtom(int i, MolAtom& atom, const char* where)
{
   mpMol->CheckOwnAtom(where, atom);
   mvpAtom[i] = &atom;
   mpMol->GetBondAngleListClock().Tick();
}

void MolBondAngle::SetAtom1(MolAtom& atom)
{
   SetAtom(0, atom, "MolBondAngle::SetAtom1():");
}

void MolBondAngle::SetAtom2(MolAtom& atom)
{
   SetAtom(1, atom, "MolBondAngle::SetAtom2():");
}

void MolBondAngle::SetAtom3(MolAtom& atom)
{
   SetAtom(2, atom, "MolBondAngle::SetAtom3():");
}

float MolBondAngle::ActualAngle() const
{
   return BondAngle(*mvpAtom[0], *mvpAtom[1], *mvpAtom[2]);
}

void MolBondAngle::SetIdealAngle(float angle)
{
   mAngle0 = angle;
   mpMol->GetRestraintValueClock().Tick();
}

void MolBondAngle::SetAngleDelta(float delta)
{
   mDelta = delta;
   mpMol->GetRestraintValueClock().Tick();
}

void MolBondAngle::SetAngleSigma(float sigma)
{
   CheckRestraintSigma("MolBondAngle::SetAngleSigma():", GetName(), sigma);
   mSigma = sigma;
   mpMol->GetRestraintValueClock().Tick();
}

std::string MolBondAngle::GetName() const
{
   return mvpAtom[0]->GetName() + "-" + mvpAtom[1]->GetName() + "-" + mvpAtom[2]->GetName();
}

} // namespace Varnex
