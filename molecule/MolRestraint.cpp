/*
 * Does the work common to the geometric restraints: checks, setters, XML and panel handling.
 * Derived classes supply the element names, the unit and the clock of their list through virtual
 * methods. Replacing an atom ticks that list clock, while a new ideal, delta or sigma ticks the
 * molecule's restraint value clock; the molecule compares both with its cached cost. XMLInput
 * writes the fields without the setters and so ticks both itself.
 */
#include "molecule/MolRestraint.h"

#include <iostream>
#include <utility>

#include "core/XMLCrystTag.h"
#include "molecule/MolAtom.h"
#include "molecule/MolXMLAttributes.h"
#include "molecule/Molecule.h"
#include "molecule/RestraintCost.h"

namespace Varnex
{

MolRestraint::MolRestraint(const char* where, std::vector<MolAtom*> atoms, float ideal, float sigma,
                           float delta, Molecule& molecule)
    : mIdeal(ideal), mDelta(delta), mSigma(sigma), mpMol(&molecule), mvpAtom(std::move(atoms))
{
   // Uses the member, since the parameter has been moved from. The caller passes its name in
   // because the derived part, and with it the virtual names, does not exist yet.
   for (const MolAtom* atom : mvpAtom)
      molecule.CheckOwnAtom(where, *atom);
   CheckRestraintSigma(where, GetName(), sigma);
}

MolRestraint::~MolRestraint()
{
   if (mpWXPanel != nullptr)
      mpWXPanel->Detach();
}

void MolRestraint::XMLOutput(std::ostream& os, int indent) const
{
   XMLWriteIndent(os, indent);
   XMLCrystTag tag(XMLElementName(), false, true);
   for (std::size_t i = 0; i < mvpAtom.size(); ++i)
      tag.AddAttribute("Atom" + std::to_string(i + 1), mvpAtom[i]->GetName());
   // One choice serves ideal, delta and sigma, so that an angle's whole element is in degrees.
   const auto text = IsAngle() ? MolXMLAngleText : MolXMLNumberText;
   tag.AddAttribute(XMLValueName(), text(mIdeal));
   tag.AddAttribute("Delta", text(mDelta));
   tag.AddAttribute("Sigma", text(mSigma));
   XMLOutputMore(tag);
   os << tag << std::endl;
}

void MolRestraint::XMLInput(std::istream&, const XMLCrystTag& tag)
{
   for (unsigned int i = 0; i < tag.GetNbAttribute(); ++i)
   {
      const std::string& attribute = tag.GetAttributeName(i);
      const std::string& text = tag.GetAttributeValue(i);
      // Attribute names count from 1, so "Atom1" fills mvpAtom[0]. An unknown atom name keeps the
      // previous atom.
      for (std::size_t k = 0; k < mvpAtom.size(); ++k)
         if (attribute == "Atom" + std::to_string(k + 1))
         {
            MolAtom* atom = MolXMLFindAtom(*mpMol, XMLElementName(), GetName(), attribute, text);
            if (atom != nullptr)
               mvpAtom[k] = atom;
         }
      if (attribute == XMLValueName())
         XMLInputValue(attribute, text, mIdeal);
      else if (attribute == "Delta")
         XMLInputValue(attribute, text, mDelta);
      else if (attribute == "Sigma")
         MolXMLParseSigma(XMLElementName(), GetName(), text, IsAngle(), mSigma);
      else
         XMLInputMore(attribute, text);
   }
   // Ticked once after the loop, even if every attribute was ignored; the cost is then merely
   // computed again.
   ListClock().Tick();
   mpMol->GetRestraintValueClock().Tick();
}

void MolRestraint::XMLInputValue(const std::string& attribute, const std::string& text,
                                 float& value)
{
   if (IsAngle())
      MolXMLParseAngle(XMLElementName(), GetName(), attribute, text, value);
   else
      MolXMLParseFloat(XMLElementName(), GetName(), attribute, text, value);
}

void MolRestraint::WXDestroy()
{
   ModelWindow* panel = mpWXPanel;
   mpWXPanel = nullptr;
   delete panel;
}

std::string MolRestraint::GetName() const
{
   // Needs at least one atom. The name is built on each call, so it follows a renamed atom.
   std::string name = mvpAtom[0]->GetName();
   for (std::size_t i = 1; i < mvpAtom.size(); ++i)
      name += "-" + mvpAtom[i]->GetName();
   return name;
}

void MolRestraint::SetAtom(int i, MolAtom& atom, const char* where)
{
   // Checked before the write, so a refused atom leaves the restraint unchanged.
   mpMol->CheckOwnAtom(where, atom);
   mvpAtom[i] = &atom;
   ListClock().Tick();
}

void MolRestraint::SetIdeal(float ideal)
{
   mIdeal = ideal;
   mpMol->GetRestraintValueClock().Tick();
}

void MolRestraint::SetDelta(float delta)
{
   mDelta = delta;
   mpMol->GetRestraintValueClock().Tick();
}

void MolRestraint::SetSigma(float sigma, const char* where)
{
   // The same order as in SetAtom: a refused sigma neither replaces the old one nor ticks the
   // clock.
   CheckRestraintSigma(where, GetName(), sigma);
   mSigma = sigma;
   mpMol->GetRestraintValueClock().Tick();
}

} // namespace Varnex
