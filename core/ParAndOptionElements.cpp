/*
 * Writes and reads the XML elements of refinable parameters and of options. Parameter values and
 * limits are stored in display units, the internal value times a scale, and divided by that scale
 * on reading. Faulty attributes and values are reported and skipped, so the object keeps what it
 * had. A parameter takes its flags first, then both limits together, then its value, because the
 * value has to meet the new limits.
 */
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "core/RefObjOpt.h"
#include "core/RefinablePar.h"
#include "core/XMLCrystTag.h"
#include "core/XMLElementReading.h"
#include "core/XMLReadLog.h"

namespace Varnex
{

namespace
{
// A value is written in display units (value x scale) with the fewest digits that read back,
// through ReadDisplayValue, to the very same float, so a saved configuration reloads exactly.
float ReadDisplayValue(double display, float scale)
{
   // Divides in double and rounds to float once, at the end; DisplayText relies on this being the
   // same conversion that XMLInput uses.
   return static_cast<float>(display / static_cast<double>(scale));
}

std::string DisplayText(float value, float scale)
{
   // The lambda reads a candidate text back as XMLInput would and accepts it only if the result
   // equals the stored float. The product is formed in double, so it is not rounded to float
   // before being written.
   return XMLShortestNumberText(
       static_cast<double>(value) * static_cast<double>(scale),
       [value, scale](const std::string& text)
       { return ReadDisplayValue(std::strtod(text.c_str(), nullptr), scale) == value; });
}

void ReportBadAttribute(const std::string& element, const std::string& owner,
                        const std::string& attribute, const std::string& value)
{
   XMLReportReadProblem("XML: \"" + element + "\" " + owner + ": \"" + value +
                        "\" is not a valid \"" + attribute + "\"; ignored");
}

bool ParseFlag(const std::string& text, bool& flag)
{
   int value = 0;
   // A number other than 0 or 1, such as 2, is refused like unreadable text, and flag is left
   // unchanged.
   if (!XMLParseNumber(text, value) || (value != 0 && value != 1))
      return false;
   flag = value == 1;
   return true;
}
} // namespace

void RefinablePar::XMLOutput(std::ostream& os, const std::string& name, int indent) const
{
   XMLWriteIndent(os, indent);
   XMLCrystTag tag("Par");
   // The element says whether the parameter is refined while the object stores whether it is
   // fixed, so the sense is inverted here and again in XMLInput.
   tag.AddAttribute("Refined", mIsFixed ? "0" : "1");
   tag.AddAttribute("Limited", mIsLimited ? "1" : "0");
   tag.AddAttribute("Min", XMLFloatText(GetDisplayMin()));
   tag.AddAttribute("Max", XMLFloatText(GetDisplayMax()));
   tag.AddAttribute("Name", name);
   os << tag << DisplayText(GetValue(), GetDisplayScale());
   tag.SetIsEndTag(true);
   os << tag;
}

void RefinablePar::XMLOutput(std::ostream& os, int indent) const
{
   XMLOutput(os, mName, indent);
}

void RefinablePar::XMLInput(std::istream& is, const XMLCrystTag& tag)
{
   bool hasMin = false, hasMax = false;
   float displayMin = 0, displayMax = 0;
   // Flags take effect as they are met; Min and Max are only noted, since they can be judged only
   // as a pair, whatever their order in the tag.
   for (unsigned int i = 0; i < tag.GetNbAttribute(); ++i)
   {
      const std::string& attribute = tag.GetAttributeName(i);
      const std::string& text = tag.GetAttributeValue(i);
      bool flag = false;
      float number = 0;
      // Attributes not tested below, such as Name, stay valid and fall through without effect:
      // reading does not rename the parameter.
      bool valid = true;
      // A limit must also be finite after the division: 1e38 with a scale of 0.01 would become
      // 1e40, beyond the largest float of about 3.4e38.
      if (attribute == "Refined" || attribute == "Limited" || attribute == "Periodic")
         valid = ParseFlag(text, flag);
      else if (attribute == "Min" || attribute == "Max")
         valid = XMLParseNumber(text, number) && std::isfinite(number / mDisplayScale);
      if (!valid)
      {
         ReportBadAttribute("Par", mName, attribute, text);
         continue;
      }
      if (attribute == "Refined")
         SetFixed(!flag);
      else if (attribute == "Limited")
         SetLimited(flag);
      else if (attribute == "Min")
         hasMin = true, displayMin = number;
      else if (attribute == "Max")
         hasMax = true, displayMax = number;
      else if (attribute == "Periodic")
         // The parameter's own period: an angle wraps at 2 pi, not at 1.
         SetPeriodic(flag, mPeriod);
   }
   // Must come before SetValue, or the value would be held against the limits of the previous
   // configuration.
   ApplyReadLimits(hasMin, displayMin, hasMax, displayMax);
   // An empty element has no value and no end tag: the next tag belongs to the parent.
   if (tag.IsEmptyTag())
      return;
   const std::vector<double> values = XMLReadNumbers<double>(is, tag);
   if (values.empty())
   {
      XMLReportReadProblem("XML: \"Par\" " + mName +
                           " holds no value; the parameter keeps its value");
      return;
   }
   // Only the first number counts; further ones in the element are ignored.
   const float value = ReadDisplayValue(values[0], mDisplayScale);
   if (!std::isfinite(value))
   {
      XMLReportReadProblem("XML: \"Par\" " + mName + ": " + std::to_string(values[0]) +
                           " is beyond the range of a float; the parameter keeps its value");
      return;
   }
   SetValue(value);
   // mpValue is read again because SetValue may have moved the value to a limit; that is announced
   // but not treated as a read problem.
   if (mIsLimited && *mpValue != value)
      std::cout << "XML: \"Par\" " << mName << ": " << values[0]
                << " lies outside its limits and was brought to " << *mpValue * mDisplayScale
                << std::endl;
}

void RefinablePar::ApplyReadLimits(bool hasMin, float displayMin, bool hasMax, float displayMax)
{
   // A limit missing from the tag is replaced by the present one, so a lone Min is still compared
   // with the Max in force.
   const float min = hasMin ? displayMin / mDisplayScale : mMin;
   const float max = hasMax ? displayMax / mDisplayScale : mMax;
   // Example with scale 1: limits 0 to 1 and a tag with only Min = 2 give 2 > 1, and neither limit
   // changes. Equal limits are accepted.
   if (min > max)
   {
      XMLReportReadProblem("XML: \"Par\" " + mName + ": the minimum " +
                           std::to_string(min * mDisplayScale) + " lies above the maximum " +
                           std::to_string(max * mDisplayScale) +
                           "; the limits are kept as they were");
      return;
   }
   if (hasMin)
      SetDisplayMin(displayMin);
   if (hasMax)
      SetDisplayMax(displayMax);
}

void RefObjOpt::XMLOutput(std::ostream& os, int indent) const
{
   XMLWriteIndent(os, indent);
   XMLCrystTag tag("Option", false, true);
   tag.AddAttribute("Name", GetName());
   tag.AddAttribute("Choice", std::to_string(mChoice));
   // GetChoiceName does not check its index or the array, so an option without texts, or with a
   // choice out of range, gets an empty ChoiceName.
   const bool named = mpChoiceNames != nullptr && mChoice >= 0 && mChoice < mNbChoice;
   tag.AddAttribute("ChoiceName", named ? GetChoiceName(mChoice) : std::string());
   os << tag;
}

void RefObjOpt::XMLInput(std::istream&, const XMLCrystTag& tag)
{
   for (unsigned int i = 0; i < tag.GetNbAttribute(); ++i)
   {
      // The number alone decides; ChoiceName is written but ignored here, so rewording a choice
      // does not affect saved files.
      if (tag.GetAttributeName(i) != "Choice")
         continue;
      const std::string& text = tag.GetAttributeValue(i);
      int choice = 0;
      // SetChoice does not check its argument, so the range is enforced here: with 3 choices, 0 to
      // 2 pass and 3 is reported. Before Init the count is 0 and every choice is refused.
      if (!XMLParseNumber(text, choice))
         ReportBadAttribute("Option", GetName(), "Choice", text);
      else if (choice < 0 || choice >= mNbChoice)
         XMLReportReadProblem("XML: \"Option\" " + GetName() + ": choice " +
                              std::to_string(choice) + " is not one of its " +
                              std::to_string(mNbChoice) + " choices; ignored");
      else
         SetChoice(choice);
   }
}

} // namespace Varnex
