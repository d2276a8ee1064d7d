#include "molecule/MolDihedralAngle.h"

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

MolDihedralAngle::MolDihedralAngle(MolAtom& atom1, MolAtom& atom2, MolAtom& atom3, MolAtom& atom4,
                                   float angle, float sigma, float delta, Molecule& molecule)
    : mvpAtom{&atom1, &atom2, &atom3, &atom4}, mAngle0(angle), mDelta(delta), mSigma(sigma),
      mpMol(&molecule)
{
   for (const MolAtom* atom : mvpAtom)
      molecule.CheckOwnAtom("MolDihedralAngle::MolDihedralAngle():", *atom);
   CheckRestraintSigma("MolDihedralAngle::MolDihedralAngle():", GetName(), sigma);
}

MolDihedralAngle::~MolDihedralAngle()
{
   if (mpWXPanel != nullptr)
      mpWXPanel->Detach();
}

float MolDihedralAngle::GetLogLikelihood() const
{
   return FlatBottomTorsionCost(ActualAngle(), mAngle0, mDelta, mSigma);
}

void MolDihedralAngle::XMLOutput(std::ostream& os, int indent) const
{
   XMLWriteIndent(os, indent);
   XMLCrystTag tag("DihedralAngle", false, true);
   tag.AddAttribute("Atom1", mvpAtom[0]->GetName());
   tag.AddAttribute("Atom2", mvpAtom[1]->GetName());
   tag.AddAttribute("Atom3", mvpAtom[2]->GetName());
   tag.AddAttribute("Atom4", mvpAtom[3]->GetName());
   tag.AddAttribute("Angle", MolXMLAngleText(mAngle0));
   tag.AddAttribute("Delta", MolXMLAngleText(mDelta));
   tag.AddAttribute("Sigma", MolXMLAngleText(mSigma));
   os << tag << std::endl;
}

void MolDihedralAngle::XMLInput(std::istream&, const XMLCrystTag& tag)
{
   static const char* const atomNames[] = {"Atom1", "Atom2", "Atom3", "Atom4"};
   for (unsigned int i = 0; i < tag.GetNbAttribute(); ++i)
   {
      const std::string& attribute = tag.GetAttributeName(i);
      const std::string& text = tag.GetAttributeValue(i);
      for (int k = 0; k < 4; ++k)
         if (attribute == atomNames[k])
         {
            MolAtom* atom = MolXMLFindAtom(*mpMol, "DihedralAngle", GetName(), attribute, text);
            if (atom != nullptr)
               mvpAtom[k] = atom;
         }
      if (attribute == "Angle")
         MolXMLParseAngle("DihedralAngle", GetName(), attribute, text, mAngle0);
      else if (attribute == "Delta")
         MolXMLParseAngle("DihedralAngle", GetName(), attribute, text, mDelta);
      else if (attribute == "Sigma")
         MolXMLParseSigma("DihedralAngle", GetName(), text, true, mSigma);
   }
   mpMol->GetDihedralAngleListClock().Tick();
   mpMol->GetRestraintValueClock().Tick();
}

ModelWindow* MolDihedralAngle::WXCreate(ModelWindow* parent)
{
   if (gWindowFactories.molDihedralAngle == nullptr)
      return nullptr;
   mpWXPanel = gWindowFactories.molDihedralAngle(parent, *this);
   return mpWXPanel;
}

void MolDihedralAngle::WXDestroy()
{
   ModelWindow* panel = mpWXPanel;
   mpWXPanel = nullptr;
   delete panel;
}

void MolDihedralAngle::SetAtom(int i, MolAtom& atom, const char* where)
{
   mpMol->CheckOwnAtom(where, atom);
   mvpAtom[i] = &atom;
   mpMol->GetDihedralAngleListClock().Tick();
}

void MolDihedralAngle::SetAtom1(MolAtom& atom)
{
   SetAtom(0, atom, "MolDihedralAngle::SetAtom1():");
}

void MolDihedralAngle::SetAtom2(MolAtom& atom)
{
   SetAtom(1, atom, "MolDihedralAngle::SetAtom2():");
}

void MolDihedralAngle::SetAtom3(MolAtom& atom)
{
   SetAtom(2, atom, "MolDihedralAngle::SetAtom3():");
}

void MolDihedralAngle::SetAtom4(MolAtom& atom)
{
   SetAtom(3, atom, "MolDihedralAngle::SetAtom4():");
}

float MolDihedralAngle::ActualAngle() const
{
   return DihedralAngle(*mvpAtom[0], *mvpAtom[1], *mvpAtom[2], *mvpAtom[3]);
}

void MolDihedralAngle::SetIdealAngle(float angle)
{
   mAngle0 = angle;
   mpMol->GetRestraintValueClock().Tick();
}

void MolDihedralAngle::SetAngleDelta(float delta)
{
   mDelta = delta;
   mpMol->GetRestraintValueClock().Tick();
}

void MolDihedralAngle::SetAngleSigma(float sigma)
{
   CheckRestraintSigma("MolDihedralAngle::SetAngleSigma():", GetName(), sigma);
   mSigma = sigma;
   mpMol->GetRestraintValueClock().Tick();
}

std::string MolDihedralAngle::GetName() const
{
   return mvpAtom[0]->GetName() + "-" + mvpAtom[1]->GetName() + "-" + mvpAtom[2]->GetName() + "-" +
          mvpAtom[3]->GetName();
}

} // namespace Varnex
