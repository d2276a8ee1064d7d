/*
 * Writes an atom as an XML element and reads it back, with its name and scattering power as
 * attributes and its coordinates and occupancy as parameter children. Reading looks the power up
 * in the atom's crystal, resets the atom, then lets the children overwrite the reset values, so
 * the crystal must already hold the power.
 */
#include <ostream>

#include "core/VarnexException.h"
#include "core/XMLCrystTag.h"
#include "core/XMLElementReading.h"
#include "crystal/Atom.h"
#include "crystal/Crystal.h"
#include "xml/XMLAttribute.h"

namespace Varnex
{

void Atom::XMLOutput(std::ostream& os, int indent) const
{
   XMLCrystTag tag("Atom");
   tag.AddAttribute("Name", GetName());
   // A dummy has no power to name and no occupancy parameter.
   if (!IsDummy())
      tag.AddAttribute("ScattPow", mpScattPowAtom->GetName());
   XMLWriteIndent(os, indent);
   os << tag << '\n';
   const char* names[3] = {"x", "y", "z"};
   for (int i = 0; i < 3; ++i)
   {
      XMLWriteIndent(os, indent + 1);
      GetPar(mXYZ.GetData() + i)->XMLOutput(os, names[i], 0);
      os << '\n';
   }
   if (!IsDummy())
   {
      XMLWriteIndent(os, indent + 1);
      GetPar(&mOccupancy)->XMLOutput(os, "Occup", 0);
      os << '\n';
   }
   tag.SetIsEndTag(true);
   XMLWriteIndent(os, indent);
   os << tag << '\n';
}

void Atom::XMLInput(std::istream& is, const XMLCrystTag& tag)
{
   // Only noted here and looked up after the loop, so the attributes may come in either order.
   std::string powerName;
   bool hasPower = false;
   for (unsigned int i = 0; i < tag.GetNbAttribute(); ++i)
   {
      if (tag.GetAttributeName(i) == "Name")
         SetName(tag.GetAttributeValue(i));
      else if (tag.GetAttributeName(i) == "ScattPow")
      {
         powerName = tag.GetAttributeValue(i);
         hasPower = true;
      }
   }
   // Stays null without a "ScattPow", which makes the atom a dummy.
   const ScatteringPower* power = nullptr;
   if (hasPower)
   {
      if (!HasCrystal())
         throw VarnexException("Atom::XMLInput(): " + GetName() +
                               " belongs to no crystal, so its scattering power " + powerName +
                               " cannot be found");
      power = &GetCrystal().GetScatteringPowerRegistry().GetObject(powerName);
   }
   // Must precede the children, whose values it would otherwise wipe out. A coordinate missing
   // from the file stays 0, a missing occupancy 1.
   Init(0, 0, 0, GetName(), power, 1);

   XMLCrystTag child;
   while (XMLReadChildTag(is, tag, child))
   {
      if (!XMLIsOpening(child, "Par"))
         continue;
      const std::string name = XMLParName(child);
      RefinablePar* par = nullptr;
      if (name == "x")
         par = GetPar(mXYZ.GetData());
      else if (name == "y")
         par = GetPar(mXYZ.GetData() + 1);
      else if (name == "z")
         par = GetPar(mXYZ.GetData() + 2);
      else if (name == "Occup" && !IsDummy())
         par = GetPar(&mOccupancy);
      if (par != nullptr)
         par->XMLInput(is, child);
   }
}

} // namespace Varnex
