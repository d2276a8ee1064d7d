/*
 * Writes the radiation of an experiment as XML and reads it back: its type, spectrum, polarisation
 * rate and wavelength, plus the tube name and line ratio when the spectrum is type 1. XMLInput
 * applies the tube attributes first through SetWavelength, then the children in file order, so an
 * explicit "Wavelength" parameter has the last word over the tube's value. Bad values are reported
 * and replaced or ignored; they do not stop the reading.
 */
#include <ostream>
#include <string>
#include <vector>

#include "core/VarnexException.h"
#include "core/XMLCrystTag.h"
#include "core/XMLElementReading.h"
#include "core/XMLReadLog.h"
#include "crystal/AtomicData.h"
#include "diffraction/Radiation.h"
#include "xml/XMLAttribute.h"

namespace Varnex
{

namespace
{
// The ratio of the tube's two lines. Files of older writers lack it, and their tubes were read
// at 0.5.
const char* const kRatioAttribute = "XRayTubeAlpha2Alpha1Ratio";

// A name under three characters is taken as a tube and needs both of its lines: "Cu" is looked up
// as "CuA1" and "CuA2". A longer one such as "CuA1" is looked up as a single line.
bool IsKnownTubeOrLine(const std::string& name)
{
   if (name.size() < 3)
      return FindXRayTubeLine((name + "A1").c_str()) != nullptr &&
             FindXRayTubeLine((name + "A2").c_str()) != nullptr;
   return FindXRayTubeLine(name.c_str()) != nullptr;
}
} // namespace

void Radiation::XMLOutput(std::ostream& os, int indent) const
{
   XMLCrystTag tag("Radiation");
   if (GetSpectrumType() == 1)
   {
      tag.AddAttribute("XRayTube", mXRayTubeName);
      tag.AddAttribute(kRatioAttribute, XMLFloatText(mXRayTubeAlpha2Alpha1Ratio));
   }
   XMLWriteIndent(os, indent);
   os << tag << '\n';
   XMLWriteIndent(os, indent + 1);
   mRadiationType.XMLOutput(os, 0);
   os << '\n';
   XMLWriteIndent(os, indent + 1);
   mSpectrumType.XMLOutput(os, 0);
   os << '\n';
   XMLCrystTag polar("LinearPolarRate");
   XMLWriteIndent(os, indent + 1);
   os << polar << XMLFloatText(mLinearPolarRate);
   polar.SetIsEndTag(true);
   os << polar << '\n';
   // Types other than 0 and 1 raise here instead of being written with a wavelength that does not
   // describe them.
   if (GetSpectrumType() != 0 && GetSpectrumType() != 1)
      throw VarnexException("This radiation is not implemented !!");
   XMLWriteIndent(os, indent + 1);
   GetPar(mWavelength.GetData())->XMLOutput(os, "Wavelength", 0);
   os << '\n';
   tag.SetIsEndTag(true);
   XMLWriteIndent(os, indent);
   // No newline follows the end tag; the powder pattern's writer adds it.
   os << tag;
}

void Radiation::XMLInput(std::istream& is, const XMLCrystTag& tag)
{
   // The ratio is settled before the tube because SetWavelength needs both at once.
   float ratio = 0.5f;
   std::string text;
   if (XMLFindAttribute(tag, kRatioAttribute, text) && !(XMLParseNumber(text, ratio) && ratio >= 0))
   {
      XMLReportReadProblem("XML: \"Radiation\": \"" + text + "\" is not a valid \"" +
                           kRatioAttribute + "\"; the ratio 0.5 is used");
      // The parse may have succeeded and stored a refused value: "-1" leaves -1 in ratio, so the
      // default is put back.
      ratio = 0.5f;
   }
   std::string tube;
   if (XMLFindAttribute(tag, "XRayTube", tube))
   {
      // Checked beforehand so that an unknown name is reported and the current wavelength kept.
      if (IsKnownTubeOrLine(tube))
         SetWavelength(tube, ratio);
      else
         XMLReportReadProblem("XML: \"Radiation\": \"" + tube +
                              "\" is no known X-ray tube or line; ignored");
   }

   XMLCrystTag child;
   while (XMLReadChildTag(is, tag, child))
   {
      if (XMLIsOpening(child, "Option"))
      {
         // The options are recognised by their own names, so their order in the file does not
         // matter for the matching.
         const std::string name = XMLParName(child);
         if (name == mRadiationType.GetName())
            mRadiationType.XMLInput(is, child);
         else if (name == mSpectrumType.GetName())
            mSpectrumType.XMLInput(is, child);
      }
      else if (XMLIsOpening(child, "LinearPolarRate"))
      {
         // Only the first number counts; further ones are ignored.
         const std::vector<float> rate = XMLReadNumbers<float>(is, child);
         if (rate.empty())
            XMLReportReadProblem("XML: \"LinearPolarRate\" holds no number; the rate stays " +
                                 XMLFloatText(mLinearPolarRate));
         else
            mLinearPolarRate = rate[0];
      }
      else if (XMLIsOpening(child, "Par") && XMLParName(child) == "Wavelength")
         GetPar(mWavelength.GetData())->XMLInput(is, child);
   }
}

} // namespace Varnex
