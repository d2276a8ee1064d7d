/*
 * Writes an atomic scattering power as XML and reads it back: name, element symbol, isotropic
 * Biso, "ML Error" and display colour. Reading runs in two stages: the attributes feed Init, which
 * sets the object up for the symbol, and the children then override what Init set. Swapping the
 * stages would lose the values stored in the file.
 */
#include <ostream>

#include "core/XMLCrystTag.h"
#include "core/XMLElementReading.h"
#include "core/XMLReadLog.h"
#include "crystal/ScatteringPowerAtom.h"
#include "xml/XMLAttribute.h"

namespace Varnex
{

void ScatteringPowerAtom::XMLOutput(std::ostream& os, int indent) const
{
   XMLCrystTag tag("ScatteringPowerAtom");
   tag.AddAttribute("Name", GetName());
   tag.AddAttribute("Symbol", mSymbol);
   XMLWriteIndent(os, indent);
   os << tag << '\n';

   XMLWriteIndent(os, indent + 1);
   // Only an isotropic power has its Biso written. Otherwise the line holds just the indent, and
   // reading keeps the Biso passed to Init.
   if (mIsIsotropic)
      GetPar(&mBiso)->XMLOutput(os, "Biso", 0);
   os << '\n';
   XMLWriteIndent(os, indent + 1);
   GetPar("ML Error")->XMLOutput(os, "ML Error", 0);
   os << '\n';

   XMLCrystTag colour("RGBColour");
   XMLWriteIndent(os, indent + 1);
   os << colour << XMLFloatText(mColourRGB[0]) << ' ' << XMLFloatText(mColourRGB[1]) << ' '
      << XMLFloatText(mColourRGB[2]);
   colour.SetIsEndTag(true);
   os << colour << '\n';

   tag.SetIsEndTag(true);
   XMLWriteIndent(os, indent);
   os << tag << '\n';
}

void ScatteringPowerAtom::XMLInput(std::istream& is, const XMLCrystTag& tag)
{
   // A missing attribute leaves the present name or symbol, and Init below then works with that
   // one.
   for (unsigned int i = 0; i < tag.GetNbAttribute(); ++i)
   {
      if (tag.GetAttributeName(i) == "Name")
         SetName(tag.GetAttributeValue(i));
      else if (tag.GetAttributeName(i) == "Symbol")
         mSymbol = tag.GetAttributeValue(i);
   }
   // The tables' data for the symbol first: a colour read below replaces the symbol's default.
   Init(GetName(), mSymbol, mBiso);

   XMLCrystTag child;
   while (XMLReadChildTag(is, tag, child))
   {
      if (XMLIsOpening(child, "Par"))
      {
         // Parameters under other names are passed over without a report.
         const std::string name = XMLParName(child);
         if (name == "Biso")
            GetPar(&mBiso)->XMLInput(is, child);
         else if (name == "ML Error")
            GetPar("ML Error")->XMLInput(is, child);
      }
      else if (XMLIsOpening(child, "RGBColour"))
      {
         const std::vector<float> rgb = XMLReadNumbers<float>(is, child);
         // The count must be exactly three; with two or four numbers the colour set by Init stays.
         if (rgb.size() == 3)
            SetColourRGB(rgb[0], rgb[1], rgb[2]);
         else
            XMLReportReadProblem("XML: \"RGBColour\" of " + GetName() +
                                 " does not hold three numbers; ignored");
      }
   }
}

} // namespace Varnex
