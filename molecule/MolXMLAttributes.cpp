/*
 * Converts numbers, angles, sigmas and atom names between the molecule's fields and XML attribute
 * text. Angles are radians in memory and degrees in text, and both directions share one conversion
 * so that a written angle reads back as the same float. The parsers report bad input and return
 * false, leaving the caller's value untouched, so reading can go on with the next attribute.
 */
#include "molecule/MolXMLAttributes.h"

#include <cstdlib>

#include "core/Angles.h"
#include "core/XMLCrystTag.h"
#include "core/XMLElementReading.h"
#include "core/XMLReadLog.h"
#include "molecule/Molecule.h"

namespace Varnex
{

namespace
{
void ReportBadNumber(const std::string& element, const std::string& owner,
                     const std::string& attribute, const std::string& text)
{
   XMLReportReadProblem("XML: \"" + element + "\"" + (owner.empty() ? "" : " " + owner) + ": \"" +
                        text + "\" is not a valid \"" + attribute + "\"; ignored");
}

// Rounds to float only after multiplying in double. The writer's read-back test and the parser
// both rely on this; changing one path alone would break the round trip.
float DegreesToRadians(double degrees)
{
   return static_cast<float>(degrees * kDegToRad);
}

} // namespace

std::string MolXMLNumberText(float value)
{
   return XMLFloatText(value);
}

std::string MolXMLAngleText(float radians)
{
   // The factor is 180/pi. The float nearest pi comes to about 180.000005 degrees, yet is written
   // as "180", because that text already converts back to the same float.
   const double degrees =
       static_cast<double>(static_cast<long double>(radians) * 57.29577951308232L);
   return XMLShortestNumberText(
       degrees, [radians](const std::string& text)
       { return DegreesToRadians(std::strtod(text.c_str(), nullptr)) == radians; });
}

bool MolXMLParseFloat(const std::string& element, const std::string& owner,
                      const std::string& attribute, const std::string& text, float& value)
{
   if (XMLParseNumber(text, value))
      return true;
   ReportBadNumber(element, owner, attribute, text);
   return false;
}

bool MolXMLParseAngle(const std::string& element, const std::string& owner,
                      const std::string& attribute, const std::string& text, float& radians)
{
   // Read into a local double, so that bad text leaves the radians alone and no digits are lost
   // before the conversion.
   double degrees = 0;
   if (!XMLParseNumber(text, degrees))
   {
      ReportBadNumber(element, owner, attribute, text);
      return false;
   }
   radians = DegreesToRadians(degrees);
   return true;
}

bool MolXMLParseSigma(const std::string& element, const std::string& owner, const std::string& text,
                      bool isAngle, float& sigma)
{
   float value = 0;
   const bool read = isAngle ? MolXMLParseAngle(element, owner, "Sigma", text, value)
                             : MolXMLParseFloat(element, owner, "Sigma", text, value);
   if (!read)
      return false;
   // Tested after the conversion to float, so a text too small for a float, which becomes 0, is
   // refused as well.
   if (value == 0)
   {
      XMLReportReadProblem("XML: \"" + element + "\" " + owner +
                           ": a \"Sigma\" of 0 would make every violation cost infinity; ignored");
      return false;
   }
   sigma = value;
   return true;
}

MolAtom* MolXMLFindAtom(Molecule& molecule, const std::string& element, const std::string& owner,
                        const std::string& attribute, const std::string& name)
{
   // Null goes back to the caller, which decides what to keep; a restraint keeps its previous
   // atom.
   MolAtom* atom = molecule.FindAtom(name);
   if (atom == nullptr)
      XMLReportReadProblem("XML: \"" + element + "\" " + owner + ": no atom named \"" + name +
                           "\" in Molecule:" + molecule.GetName() + "; \"" + attribute +
                           "\" ignored");
   return atom;
}

} // namespace Varnex
