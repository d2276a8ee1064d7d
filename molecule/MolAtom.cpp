/*
 * Keeps one atom's data and links it to the molecule that owns it. The setters write the field and
 * then tick the molecule's clocks, XML attributes are written and read by name, and an optional
 * panel is made through a factory that the user interface may register.
 */
#include "molecule/MolAtom.h"

#include <iostream>

#include "core/XMLCrystTag.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPower.h"
#include "molecule/MolXMLAttributes.h"
#include "molecule/Molecule.h"
#include "core/WindowFactories.h"

namespace Varnex
{

MolAtom::MolAtom(float x, float y, float z, const ScatteringPower* power, const std::string& name,
                 Molecule& molecule)
    : mName(name), mX(x), mY(y), mZ(z), mpScattPow(power), mpMol(&molecule)
{
}

MolAtom::~MolAtom()
{
   if (mpWXPanel != nullptr)
      mpWXPanel->Detach();
}

void MolAtom::SetOccupancy(float occupancy)
{
   mOccupancy = occupancy;
   mpMol->GetClockScatterer().Tick();
}

void MolAtom::SetScatteringPower(const ScatteringPower* power)
{
   mpScattPow = power;
   // Replacing the power ticks a clock of its own besides the scatterer clock, which is the only
   // one a new occupancy ticks.
   mpMol->GetAtomScattPowClock().Tick();
   mpMol->GetClockScatterer().Tick();
}

void MolAtom::XMLOutput(std::ostream& os, int indent) const
{
   XMLWriteIndent(os, indent);
   XMLCrystTag tag("Atom", false, true);
   tag.AddAttribute("Name", mName);
   // A dummy has no power to name. Reading a tag without this attribute leaves the pointer alone,
   // so an atom built with null stays a dummy.
   if (!IsDummy())
      tag.AddAttribute("ScattPow", mpScattPow->GetName());
   tag.AddAttribute("x", MolXMLNumberText(mX));
   tag.AddAttribute("y", MolXMLNumberText(mY));
   tag.AddAttribute("z", MolXMLNumberText(mZ));
   tag.AddAttribute("Occup", MolXMLNumberText(mOccupancy));
   os << tag << std::endl;
}

void MolAtom::XMLInput(std::istream&, const XMLCrystTag& tag)
{
   // Attributes apply in tag order and unknown ones are skipped. Reports of bad numbers use mName
   // as read so far, so they name the atom properly when "Name" comes first, as XMLOutput writes
   // it.
   for (unsigned int i = 0; i < tag.GetNbAttribute(); ++i)
   {
      const std::string& attribute = tag.GetAttributeName(i);
      const std::string& text = tag.GetAttributeValue(i);
      if (attribute == "Name")
         mName = text;
      else if (attribute == "ScattPow")
         mpScattPow = &mpMol->GetCrystal().GetScatteringPower(text);
      else if (attribute == "x")
         MolXMLParseFloat("Atom", mName, attribute, text, mX);
      else if (attribute == "y")
         MolXMLParseFloat("Atom", mName, attribute, text, mY);
      else if (attribute == "z")
         MolXMLParseFloat("Atom", mName, attribute, text, mZ);
      else if (attribute == "Occup")
         MolXMLParseFloat("Atom", mName, attribute, text, mOccupancy);
   }
}

ModelWindow* MolAtom::WXCreate(ModelWindow* parent)
{
   if (gWindowFactories.molAtom == nullptr)
      return nullptr;
   mpWXPanel = gWindowFactories.molAtom(parent, *this);
   return mpWXPanel;
}

void MolAtom::WXDestroy()
{
   ModelWindow* panel = mpWXPanel;
   // Cleared before the delete, so that a panel calling back from its destructor finds no panel
   // here.
   mpWXPanel = nullptr;
   delete panel;
}

} // namespace Varnex
