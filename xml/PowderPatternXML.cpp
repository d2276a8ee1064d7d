/*
 * Writes a whole powder pattern as XML and reads it back: corrections, options, radiation,
 * components with their scales, observed data and excluded regions. A component is stored as its
 * own element followed by a "PowderPatternComponent" reference that carries its scale. On reading,
 * new components wait in a pending list local to XMLInput until XMLInputComponentReference moves
 * them into the pattern, so an element must come before its reference. XMLInputObservations
 * replaces the data arrays directly and therefore moves the clocks itself. Angles are degrees in
 * the file and radians in memory.
 */
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/XMLCrystTag.h"
#include "core/XMLElementReading.h"
#include "core/XMLReadLog.h"
#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternBackground.h"
#include "diffraction/PowderPatternDiffraction.h"
#include "xml/XMLAttribute.h"
#include "xml/XMLRowReader.h"

namespace Varnex
{

namespace
{
// The lowest sigma the weights use (see PowderPattern::SetWeightToInvSigma2): it is kept with
// the observed data, so that the weights and costs come back the same. Files without it get
// the floor of a fresh observation.
const char* const kMinSigmaAttribute = "MinSigma";
// A fraction of the largest sigma, not an absolute value: with a largest sigma of 40 the floor
// becomes 0.04.
constexpr float kDefaultMinRelativeSigma = 0.001f;

// Gives "0" for a point beyond the end of the array, so that a row has its three columns even when
// the sigmas or weights have not been sized to the pattern yet.
std::string PointText(const CrystVector<float>& values, long i)
{
   return XMLFloatText(i < values.GetNbElement() ? values(i) : 0.f);
}

// The components read inside one pattern element and not yet attached to it by a
// "PowderPatternComponent" reference. The pattern owns the components it holds; those that no
// reference attaches are deleted when the element ends.
using PendingComponents = std::vector<std::unique_ptr<PowderPatternComponent>>;

// Only reports. The components are deleted when the caller's vector goes out of scope, so this has
// to run before then.
void ReportUnattached(const PendingComponents& pending)
{
   for (const auto& component : pending)
      XMLReportReadProblem("XML: the powder-pattern component " + component->GetName() +
                           " is followed by no \"PowderPatternComponent\" reference; dropped");
}
} // namespace

void PowderPattern::XMLOutput(std::ostream& os, int indent) const
{
   XMLCrystTag tag("PowderPattern");
   tag.AddAttribute("Name", GetName());
   XMLWriteIndent(os, indent);
   os << tag << '\n';

   // The names here must match those in XMLInput's table, which finds the parameter by comparing
   // them. GetPar takes the address of the member as its key.
   const std::pair<const char*, const float*> corrections[] = {
       {"2ThetaZero", &m2ThetaZero},
       {"2ThetaDisplacement", &m2ThetaDisplacement},
       {"2ThetaTransparency", &m2ThetaTransparency}};
   for (const auto& [name, value] : corrections)
   {
      XMLWriteIndent(os, indent + 1);
      GetPar(value)->XMLOutput(os, name, 0);
      os << '\n';
   }
   for (long i = 0; i < GetNbOption(); ++i)
   {
      XMLWriteIndent(os, indent + 1);
      GetOption(i).XMLOutput(os, 0);
      os << "\n\n";
   }
   mRadiation.XMLOutput(os, indent + 1);
   os << '\n';
   XMLOutputMaxSinThetaOvLambda(os, indent + 1, mMaxSinThetaOvLambda);
   os << "\n\n";

   // The component goes out before its reference, because the reader attaches only what it has
   // already read.
   for (int i = 0; i < GetNbPowderPatternComponent(); ++i)
   {
      const PowderPatternComponent& component = GetPowderPatternComponent(i);
      component.XMLOutput(os, indent + 1);
      os << '\n';
      // The reference is complete in one tag; no end tag is written for it. The scale belongs to
      // the pattern and not to the component, which is why it is stored here.
      XMLCrystTag reference("PowderPatternComponent", false, true);
      reference.AddAttribute("Scale", XMLFloatText(mScaleFactor(i)));
      reference.AddAttribute("Name", component.GetName());
      XMLWriteIndent(os, indent + 1);
      os << reference << "\n\n";
   }

   XMLCrystTag list("IobsSigmaWeightList");
   list.AddAttribute("TThetaMin", XMLDegreesText(m2ThetaMin));
   list.AddAttribute("TThetaStep", XMLDegreesText(m2ThetaStep));
   list.AddAttribute(kMinSigmaAttribute, XMLFloatText(mMinSigma));
   XMLWriteIndent(os, indent + 1);
   os << list << '\n';
   // The row count follows mNbPoint and not the length of an array; PointText fills whatever is
   // short.
   for (long i = 0; i < static_cast<long>(mNbPoint); ++i)
   {
      XMLWriteIndent(os, indent + 2);
      os << PointText(mPowderPatternObs, i) << ' ' << PointText(mPowderPatternObsSigma, i) << ' '
         << PointText(mPowderPatternWeight, i) << " \n";
   }
   list.SetIsEndTag(true);
   XMLWriteIndent(os, indent + 1);
   os << list << '\n';

   // The two region arrays are parallel: entry i of each gives the start and the end of one
   // region.
   for (long i = 0; i < mExcludedRegionMin2Theta.GetNbElement(); ++i)
   {
      XMLCrystTag region("Exclude2Theta");
      XMLWriteIndent(os, indent + 1);
      os << region << XMLDegreesText(mExcludedRegionMin2Theta(i)) << ' '
         << XMLDegreesText(mExcludedRegionMax2Theta(i));
      region.SetIsEndTag(true);
      os << region << '\n';
   }
   tag.SetIsEndTag(true);
   XMLWriteIndent(os, indent);
   os << tag << '\n';
}

void PowderPattern::XMLInput(std::istream& is, const XMLCrystTag& tag)
{
   // The name is set before the children are read, since the messages about them quote it.
   std::string name;
   if (XMLFindAttribute(tag, "Name", name))
      SetName(name);

   // Holding the components in unique_ptr also frees them if a child raises an exception halfway
   // through the element.
   PendingComponents pending;
   const std::pair<const char*, float*> corrections[] = {
       {"2ThetaZero", &m2ThetaZero},
       {"2ThetaDisplacement", &m2ThetaDisplacement},
       {"2ThetaTransparency", &m2ThetaTransparency}};
   XMLCrystTag child;
   while (XMLReadChildTag(is, tag, child))
   {
      if (child.IsEndTag())
         continue;
      const std::string& childName = child.GetName();
      if (childName == "Radiation")
         mRadiation.XMLInput(is, child);
      else if (childName == "MaxSinThetaOvLambda")
         // Stored as it stands: the components receive it when the pattern is prepared.
         XMLInputMaxSinThetaOvLambda(is, child, GetName(), mMaxSinThetaOvLambda);
      else if (childName == "Par")
      {
         const std::string parName = XMLParName(child);
         // A "Par" with a name outside the table changes nothing and is not reported.
         for (const auto& [elementName, value] : corrections)
            if (parName == elementName)
               GetPar(value)->XMLInput(is, child);
      }
      else if (childName == "Option")
         XMLFindOption(*this, XMLParName(child)).XMLInput(is, child);
      else if (childName == "PowderPatternBackground")
      {
         pending.push_back(std::make_unique<PowderPatternBackground>());
         pending.back()->XMLInput(is, child);
      }
      else if (childName == "PowderPatternCrystal")
      {
         pending.push_back(std::make_unique<PowderPatternDiffraction>());
         pending.back()->XMLInput(is, child);
      }
      else if (childName == "PowderPatternComponent")
         XMLInputComponentReference(child, pending);
      else if (childName == "Exclude2Theta")
      {
         // Exactly two numbers are accepted, so a region with one bound, or with a stray third
         // value, is reported and leaves the excluded regions as they were.
         const std::vector<double> region = XMLReadNumbers<double>(is, child);
         if (region.size() == 2)
            AddExcludedRegion(XMLRadians(region[0]), XMLRadians(region[1]));
         else
            XMLReportReadProblem("XML: \"Exclude2Theta\" of " + GetName() +
                                 " does not hold a start and an end; ignored");
      }
      else if (childName == "IobsSigmaWeightList")
         XMLInputObservations(is, child);
   }
   // What is left here had no reference after it. The objects themselves go when pending is
   // destroyed at the end of the method.
   ReportUnattached(pending);
   UpdateDisplay();
}

// Attaches one pending component to the pattern with its scale. On success ownership passes from
// the pending list to the pattern; when no pending component matches, the list stays as it was.
void PowderPattern::XMLInputComponentReference(const XMLCrystTag& reference,
                                               PendingComponents& pending)
{
   // A reference without a "Scale" attribute uses this value.
   float scale = 1.f;
   std::string name;
   for (unsigned int i = 0; i < reference.GetNbAttribute(); ++i)
   {
      const std::string& value = reference.GetAttributeValue(i);
      if (reference.GetAttributeName(i) == "Name")
         name = value;
      else if (reference.GetAttributeName(i) == "Scale" && !XMLParseNumber(value, scale))
         XMLReportReadProblem("XML: \"PowderPatternComponent\" " + name + ": \"" + value +
                              "\" is not a valid \"Scale\"; the scale 1 is used");
   }
   // The component read last under that name, among those read for this pattern: one that
   // another pattern already holds must not be taken from it.
   auto found = pending.end();
   // The loop runs on after a match so that the last one wins: with two pending components named
   // "bkg", the second is attached and the first waits for another reference.
   for (auto it = pending.begin(); it != pending.end(); ++it)
      if ((*it)->GetName() == name)
         found = it;
   // Two cases are told apart here: a name unknown everywhere raises an exception and ends the
   // reading of this pattern, while a name held by a component elsewhere is only reported.
   if (found == pending.end())
   {
      // Raises when no component at all has that name.
      gAllPowderPatternComponents.Find(name);
      XMLReportReadProblem("XML: \"PowderPatternComponent\" " + name +
                           " names no component read for this pattern; ignored");
      return;
   }
   // Taken out of the list before the limit is tested, so a component over the limit is deleted on
   // return and is not reported a second time as unattached.
   std::unique_ptr<PowderPatternComponent> component = std::move(*found);
   pending.erase(found);
   if (GetNbPowderPatternComponent() >= kMaxNbComponent)
   {
      XMLReportReadProblem("XML: powder pattern " + GetName() + " holds at most " +
                           std::to_string(kMaxNbComponent) + " components; " + name + " dropped");
      return;
   }
   // The pointer is released only after the pattern has accepted the component. Releasing it
   // earlier would leave nobody owning the component if the call raised.
   AddPowderPatternComponent(*component);
   // The pattern owns it from now on.
   static_cast<void>(component.release());
   // The new component is the last one, so its scale sits at the count minus one: index 2 after a
   // third component is added. The scale is written straight into the array, hence the tick that
   // follows.
   mScaleFactor(GetNbPowderPatternComponent() - 1) = scale;
   mClockScaleFactor.Tick();
}

// Replaces the observed data with the rows of the list. The attributes are read first; the rows
// are then collected by column and copied into the three arrays, so mNbPoint and the arrays agree
// in length. A list without rows leaves a pattern of zero points.
void PowderPattern::XMLInputObservations(std::istream& is, const XMLCrystTag& list)
{
   bool hasMinSigma = false;
   for (unsigned int i = 0; i < list.GetNbAttribute(); ++i)
   {
      const std::string& attribute = list.GetAttributeName(i);
      const std::string& value = list.GetAttributeValue(i);
      double degrees = 0;
      float minSigma = 0;
      if (attribute == "TThetaMin" || attribute == "TThetaStep")
      {
         // A value that does not parse leaves the present start or step in place.
         if (!XMLParseNumber(value, degrees))
            XMLReportReadProblem("XML: \"IobsSigmaWeightList\" of " + GetName() + ": \"" + value +
                                 "\" is not a valid \"" + attribute + "\"; ignored");
         else if (attribute == "TThetaMin")
            m2ThetaMin = XMLRadians(degrees);
         else
            m2ThetaStep = XMLRadians(degrees);
      }
      else if (attribute == kMinSigmaAttribute)
      {
         // Zero is a valid floor. A negative number is refused, and so is a NaN, as its comparison
         // is false. The flag stays false in those cases, so the default floor is computed below.
         if (XMLParseNumber(value, minSigma) && minSigma >= 0)
         {
            mMinSigma = minSigma;
            hasMinSigma = true;
         }
         else
            XMLReportReadProblem("XML: \"IobsSigmaWeightList\" of " + GetName() + ": \"" + value +
                                 "\" is not a valid \"" + attribute + "\"; ignored");
      }
   }

   std::vector<float> values[3];
   XMLRowReader rows(is, list, 3);
   while (rows.NextRow())
   {
      // The row is read whole before any column grows. A bad third value thus cannot leave the
      // columns with different lengths; reading stops there and the earlier rows are kept.
      float row[3];
      if (!(rows.Get(0, row[0]) && rows.Get(1, row[1]) && rows.Get(2, row[2])))
         break;
      for (int c = 0; c < 3; ++c)
         values[c].push_back(row[c]);
   }
   mNbPoint = static_cast<unsigned int>(values[0].size());
   CrystVector<float>* arrays[] = {&mPowderPatternObs, &mPowderPatternObsSigma,
                                   &mPowderPatternWeight};
   for (int c = 0; c < 3; ++c)
   {
      arrays[c]->Resize(mNbPoint);
      for (unsigned int i = 0; i < mNbPoint; ++i)
         (*arrays[c])(i) = values[c][i];
   }
   // This has to follow the copy above, because the default is scaled from the sigmas just read
   // and not from those the pattern held before.
   if (!hasMinSigma)
      mMinSigma = kDefaultMinRelativeSigma * LargestAbsValue(mPowderPatternObsSigma);
   // The weights are recomputed from the sigmas and that floor at the next calculation.
   mClockPowderPatternPar.Tick();
   // The arrays, the start and the step were assigned without going through setters, so dependent
   // calculations learn of the change only through these clocks.
   mClockPowderPatternSigma.Tick();
   mClockIntegrationIntervals.Reset();
}

} // namespace Varnex
