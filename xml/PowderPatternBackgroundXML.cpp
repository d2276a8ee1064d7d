/*
 * Writes a powder-pattern background as an XML element and reads it back: its name, its
 * interpolation model, and one row per interpolation point holding the angle in degrees, the
 * intensity and a refinement flag. XMLInput takes the attributes first, then gathers the rows in
 * vectors, because the number of points is unknown until the list ends, and hands them over in a
 * single SetInterpPoints call. The flags are applied after that call, since it creates the
 * parameters they act on.
 */
#include <ostream>
#include <string>
#include <vector>

#include "core/XMLCrystTag.h"
#include "core/XMLElementReading.h"
#include "core/XMLReadLog.h"
#include "diffraction/PowderPatternBackground.h"
#include "xml/XMLAttribute.h"
#include "xml/XMLRowReader.h"

namespace Varnex
{

namespace
{
const char* const kInterpolationNames[] = {"Linear", "Spline"};
} // namespace

void PowderPatternBackground::XMLOutput(std::ostream& os, int indent) const
{
   XMLCrystTag tag("PowderPatternBackground");
   tag.AddAttribute("Name", GetName());
   // The test keeps the index inside the two-entry name table. With a model outside it the
   // attribute is left out, and a reader then keeps the model it already has.
   if (mInterpolationModel == 0 || mInterpolationModel == 1)
      tag.AddAttribute("Interpolation", kInterpolationNames[mInterpolationModel]);
   XMLWriteIndent(os, indent);
   os << tag << '\n';

   XMLCrystTag list("TThetaIntensityList");
   XMLWriteIndent(os, indent + 1);
   os << list << '\n';
   for (int i = 0; i < mBackgroundNbPoint; ++i)
   {
      // The address of the intensity inside its array is the key GetPar uses to find the
      // parameter, so it must point into the member and not at a copy.
      const float* intensity = mBackgroundInterpPointIntensity.GetData() + i;
      XMLWriteIndent(os, indent + 2);
      // The flag is the inverse of IsFixed: 1 marks a refined point, 0 a fixed one.
      os << XMLDegreesText(mBackgroundInterpPoint2Theta(i)) << ' ' << XMLFloatText(*intensity)
         << ' ' << (GetPar(intensity)->IsFixed() ? '0' : '1') << " \n";
   }
   list.SetIsEndTag(true);
   XMLWriteIndent(os, indent + 1);
   os << list << '\n';
   tag.SetIsEndTag(true);
   XMLWriteIndent(os, indent);
   os << tag << '\n';
}

void PowderPatternBackground::XMLInput(std::istream& is, const XMLCrystTag& tag)
{
   for (unsigned int i = 0; i < tag.GetNbAttribute(); ++i)
   {
      const std::string& value = tag.GetAttributeValue(i);
      if (tag.GetAttributeName(i) == "Name")
         SetName(value);
      else if (tag.GetAttributeName(i) == "Interpolation")
      {
         if (value == kInterpolationNames[0])
            SetInterpolationModel(0);
         else if (value == kInterpolationNames[1])
            SetInterpolationModel(1);
         else
            XMLReportReadProblem("XML: \"PowderPatternBackground\" " + GetName() + ": \"" + value +
                                 "\" is not a valid \"Interpolation\"; ignored");
      }
   }

   XMLCrystTag child;
   while (XMLReadChildTag(is, tag, child))
   {
      if (!XMLIsOpening(child, "TThetaIntensityList"))
         continue;
      std::vector<float> ttheta, intensity;
      std::vector<bool> refined;
      XMLRowReader rows(is, child, 3);
      while (rows.NextRow())
      {
         double degrees = 0;
         float value = 0;
         bool flag = false;
         // A row that fails ends the list. Nothing of it is stored, so the three vectors keep
         // equal lengths and the rows before it still become points.
         if (!(rows.Get(0, degrees) && rows.Get(1, value) && rows.GetFlag(2, flag)))
            break;
         ttheta.push_back(XMLRadians(degrees));
         intensity.push_back(value);
         refined.push_back(flag);
      }
      const long n = static_cast<long>(ttheta.size());
      CrystVector<float> tthetaPoints(n), intensityPoints(n);
      for (long i = 0; i < n; ++i)
      {
         tthetaPoints(i) = ttheta[i];
         intensityPoints(i) = intensity[i];
      }
      // Fresh parameters, all fixed; then the refined ones are freed.
      SetInterpPoints(tthetaPoints, intensityPoints);
      for (long i = 0; i < n; ++i)
         GetPar(mBackgroundInterpPointIntensity.GetData() + i)->SetFixed(!refined[i]);
   }
   UpdateDisplay();
}

} // namespace Varnex
