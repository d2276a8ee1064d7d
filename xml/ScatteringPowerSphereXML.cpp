/*
 * Writes a spherical scattering power as XML and reads it back: name, radius, Biso and colour.
 * XMLInput initialises the sphere with default values under the name from the attributes, then
 * lets the children replace them, so a file that lacks one of them still gives a complete object.
 * Child elements it does not use are skipped explicitly.
 */
#include <iostream>
#include <locale>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/XMLCrystTag.h"
#include "core/XMLElementReading.h"
#include "crystal/ScatteringPowerSphere.h"

namespace Varnex
{

void ScatteringPowerSphere::XMLOutput(std::ostream& os, int indent) const
{
   XMLCrystTag tag("ScatteringPowerSphere");
   tag.AddAttribute("Name", GetName());
   XMLWriteIndent(os, indent);
   os << tag << '\n';
   // One string serves both as the key of the parameter and as its name in the file, so renaming a
   // parameter changes the file format.
   for (const char* name : {"Radius", "Biso"})
   {
      XMLWriteIndent(os, indent + 1);
      GetPar(name)->XMLOutput(os, name, 0);
      os << '\n';
   }
   // Formatted in a separate stream with the classic locale, so the colour has a decimal point
   // even when os uses another locale.
   std::ostringstream rgb;
   rgb.imbue(std::locale::classic());
   rgb << mColourRGB[0] << ' ' << mColourRGB[1] << ' ' << mColourRGB[2];
   XMLCrystTag colour("RGBColour");
   XMLWriteIndent(os, indent + 1);
   os << colour << rgb.str();
   colour.SetIsEndTag(true);
   os << colour << '\n';
   tag.SetIsEndTag(true);
   XMLWriteIndent(os, indent);
   os << tag << '\n';
}

void ScatteringPowerSphere::XMLInput(std::istream& is, const XMLCrystTag& tag)
{
   for (unsigned int i = 0; i < tag.GetNbAttribute(); ++i)
      if (tag.GetAttributeName(i) == "Name")
         SetName(tag.GetAttributeValue(i));
   // Has to come before the children: called later, it would overwrite the radius and Biso read
   // from them.
   Init(GetName(), 3.56f, 1.0f);
   XMLCrystTag child;
   while (XMLReadChildTag(is, tag, child))
   {
      if (child.GetName() == "RGBColour" && !child.IsEndTag())
      {
         const std::vector<float> rgb = XMLReadNumbers<float>(is, child);
         // Three numbers are enough; any beyond the third are ignored.
         if (rgb.size() >= 3)
            SetColourRGB(rgb[0], rgb[1], rgb[2]);
         else
            std::cout << "XML: \"RGBColour\" of " << GetName()
                      << " does not hold three numbers; ignored" << std::endl;
      }
      else if (child.GetName() == "Par" && !child.IsEndTag())
      {
         std::cout << child << std::endl;
         std::string name;
         // The search stops at the first non-empty "Name".
         for (unsigned int i = 0; i < child.GetNbAttribute() && name.empty(); ++i)
            if (child.GetAttributeName(i) == "Name")
               name = child.GetAttributeValue(i);
         // The name is tested before GetPar, so only the two parameters written above are looked
         // up; another "Par" is skipped whole.
         if (name == "Radius" || name == "Biso")
            GetPar(name)->XMLInput(is, child);
         else
            XMLSkipElement(is, child);
      }
      else
         XMLSkipElement(is, child);
   }
}

} // namespace Varnex
