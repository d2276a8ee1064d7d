/*
 * Writes a single-crystal data set as an XML element and reads it back: its radiation, temperature
 * factor, twinning option, resolution limit and list of reflections. Reading handles the
 * attributes first, so that the crystal is known when the list arrives, and passes each child to
 * the member or method that owns it. The list is gathered whole before the data set is touched,
 * and is followed by the calculation and the scale fit.
 */
#include <ostream>
#include <string>
#include <vector>

#include "core/XMLCrystTag.h"
#include "core/XMLElementReading.h"
#include "core/XMLReadLog.h"
#include "crystal/Crystal.h"
#include "diffraction/DiffractionDataSingleCrystal.h"
#include "xml/XMLAttribute.h"
#include "xml/XMLRowReader.h"

namespace Varnex
{

namespace
{
// A value of an observation array, 0 where the data set holds none (a list set without
// observations).
std::string ObservedText(const CrystVector<float>& values, long i)
{
   return XMLFloatText(i < values.GetNbElement() ? values(i) : 0.f);
}

// Equal neighbours count as sorted, and so does an empty or one-element vector.
bool IsNonDecreasing(const CrystVector<float>& values)
{
   for (long i = 1; i < values.GetNbElement(); ++i)
      if (values(i) < values(i - 1))
         return false;
   return true;
}

CrystVector<long> ToVector(const std::vector<long>& values)
{
   CrystVector<long> v(static_cast<long>(values.size()));
   for (long i = 0; i < v.GetNbElement(); ++i)
      v(i) = values[i];
   return v;
}

CrystVector<float> ToVector(const std::vector<float>& values)
{
   CrystVector<float> v(static_cast<long>(values.size()));
   for (long i = 0; i < v.GetNbElement(); ++i)
      v(i) = values[i];
   return v;
}
} // namespace

void DiffractionDataSingleCrystal::XMLOutput(std::ostream& os, int indent) const
{
   XMLCrystTag tag("DiffractionDataSingleCrystal");
   tag.AddAttribute("Name", GetName());
   // Left out when there is none, so that reading the element back does not look for a crystal.
   if (HasCrystal())
      tag.AddAttribute("Crystal", GetCrystal().GetName());
   XMLWriteIndent(os, indent);
   os << tag << '\n';

   // The radiation and the parameters are written ahead of the list, so on reading they are in
   // place when the list triggers the calculation and the fit.
   mRadiation.XMLOutput(os, indent + 1);
   os << '\n';
   XMLWriteIndent(os, indent + 1);
   GetPar(&mGlobalBiso)->XMLOutput(os, "globalBiso", 0);
   os << '\n';
   XMLWriteIndent(os, indent + 1);
   mTwinningOption.XMLOutput(os, 0);
   os << '\n';
   XMLOutputMaxSinThetaOvLambda(os, indent + 1, mMaxSinThetaOvLambda);
   os << "\n\n";

   XMLCrystTag list("HKLIobsSigmaWeightList");
   XMLWriteIndent(os, indent + 1);
   os << list << '\n';
   for (long i = 0; i < mNbRefl; ++i)
   {
      XMLWriteIndent(os, indent + 2);
      os << mIntH(i) << ' ' << mIntK(i) << ' ' << mIntL(i) << ' ' << ObservedText(mIobs, i) << ' '
         << ObservedText(mSigma, i) << ' ' << ObservedText(mWeight, i) << " \n";
   }
   list.SetIsEndTag(true);
   XMLWriteIndent(os, indent + 1);
   os << list << '\n';
   tag.SetIsEndTag(true);
   XMLWriteIndent(os, indent);
   os << tag << '\n';
}

void DiffractionDataSingleCrystal::XMLInput(std::istream& is, const XMLCrystTag& tag)
{
   for (unsigned int i = 0; i < tag.GetNbAttribute(); ++i)
   {
      if (tag.GetAttributeName(i) == "Name")
         SetName(tag.GetAttributeValue(i));
      else if (tag.GetAttributeName(i) == "Crystal")
      {
         // A null result leaves the data set with the crystal it had.
         if (Crystal* crystal = XMLFindCrystal(tag.GetAttributeValue(i)))
            SetCrystal(*crystal);
      }
   }

   XMLCrystTag child;
   while (XMLReadChildTag(is, tag, child))
   {
      if (child.IsEndTag())
         continue;
      const std::string& name = child.GetName();
      if (name == "Option")
         XMLFindOption(*this, XMLParName(child)).XMLInput(is, child);
      else if (name == "Radiation")
         mRadiation.XMLInput(is, child);
      else if (name == "MaxSinThetaOvLambda")
         XMLInputMaxSinThetaOvLambda(is, child, GetName(), mMaxSinThetaOvLambda);
      else if (name == "Par")
      {
         // Any other parameter name is ignored; the loop moves past its value and end tag.
         if (XMLParName(child) == "globalBiso")
            GetPar(&mGlobalBiso)->XMLInput(is, child);
      }
      else if (name == "HKLIobsSigmaWeightList")
         XMLInputReflections(is, child);
   }
   UpdateDisplay();
}

// Reads rows of h, k, l, intensity, sigma and weight. A list that yields no row, or a data set
// without a crystal, returns early and leaves the reflections already held as they were.
void DiffractionDataSingleCrystal::XMLInputReflections(std::istream& is, const XMLCrystTag& list)
{
   std::vector<long> h, k, l;
   std::vector<float> iobs, sigma, weight;
   long nbUndiffracted = 0;
   XMLRowReader rows(is, list, 6);
   while (rows.NextRow())
   {
      long hkl[3];
      float obs[3];
      // The first value that cannot be read ends the list, and the rows before it are kept.
      // Storing only after all six values are in keeps the six vectors the same length.
      if (!(rows.Get(0, hkl[0]) && rows.Get(1, hkl[1]) && rows.Get(2, hkl[2]) &&
            rows.Get(3, obs[0]) && rows.Get(4, obs[1]) && rows.Get(5, obs[2])))
         break;
      if (hkl[0] == 0 && hkl[1] == 0 && hkl[2] == 0)
      {
         // Counted rather than reported on the spot, so that many such rows give one message.
         ++nbUndiffracted;
         continue;
      }
      h.push_back(hkl[0]);
      k.push_back(hkl[1]);
      l.push_back(hkl[2]);
      iobs.push_back(obs[0]);
      sigma.push_back(obs[1]);
      weight.push_back(obs[2]);
   }
   if (nbUndiffracted > 0)
      XMLReportReadProblem("XML: \"HKLIobsSigmaWeightList\" of " + GetName() + ": " +
                           std::to_string(nbUndiffracted) +
                           " reflection(s) 0 0 0 (the undiffracted beam) ignored");
   // Nothing to compute or fit without reflections.
   if (h.empty())
      return;
   // Reported, not thrown, so that the rest of the load goes on.
   if (!HasCrystal())
   {
      XMLReportReadProblem("XML: \"DiffractionDataSingleCrystal\" " + GetName() +
                           " names no crystal: its " + std::to_string(h.size()) +
                           " reflections cannot be kept");
      return;
   }
   // The weights go in before the sort below, while the reflections are still in the order of the
   // rows.
   SetHklIobs(ToVector(h), ToVector(k), ToVector(l), ToVector(iobs), ToVector(sigma));
   // The file's weights, not ones recomputed from the sigmas.
   SetWeight(ToVector(weight));
   // A list written sorted keeps the order of its equal sin(theta)/lambda, so that it is
   // written back the same.
   if (!IsNonDecreasing(GetSinThetaOverLambda()))
      SortReflections(-1);
   // The scale is fitted to the calculated intensities, so they must be computed first.
   CalcIcalc();
   FitScaleFactorForRw();
}

} // namespace Varnex
