/*
 * Computes the phase summed over the pattern's integration intervals, without going through the
 * point-by-point pattern. GetIntegrationLimits gives the range of points around each reflection,
 * PrepareIntegratedProfile turns the tabulated peak rows into shares per interval, and
 * CalcPowderPatternIntegrated multiplies those shares by the intensities through
 * SumReflectionShares. The shares depend on profiles and intervals alone, so a trial that changes
 * only intensities repeats just the final sums.
 */
#include <algorithm>
#include <cmath>
#include <iostream>

#include "diffraction/IntegrationIntervals.h"
#include "diffraction/PointLoops.h"
#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternDiffraction.h"

namespace Varnex
{

// The pointers returned refer to this object's own arrays: they last as long as the object, and a
// later call may rewrite the contents.
void PowderPatternDiffraction::GetIntegrationLimits(const CrystVector<long>*& min,
                                                    const CrystVector<long>*& max) const
{
   CalcPowderReflProfile();
   if (mClockProfileCalc > mClockIntegrationLimitsCalc)
   {
      // Said once: the width never changes, and the limits are recomputed at every change of
      // the profiles, which may be every trial.
      if (!mIntegrationWidthReported)
         std::cout << " Integrated R/Rw-factors up to +/- 2*FWHM" << std::endl;
      mIntegrationWidthReported = true;
      const PowderPattern& parent = *mpParentPowderPattern;
      const CrystVector<float>& theta = GetTheta();
      // Profiles that change only in shape (the mixing, the fast mode) leave the limits, and
      // so the pattern's intervals, as they were.
      bool changed = mIntegrationMin.GetNbElement() != mNbRefl;
      // The old limits must survive the resize, as the loop compares them with the new ones. When
      // the count differs, changed is already true and the comparison is skipped, so new entries
      // are not read before they are written.
      mIntegrationMin.ResizeKeepContents(mNbRefl);
      mIntegrationMax.ResizeKeepContents(mNbRefl);
      for (long i = 0; i < mNbRefl; ++i)
      {
         const float th = theta(i);
         const float h = Fwhm(th);
         // At theta = 0.25 and FWHM = 0.005 the range runs from 2theta = 0.49 to 0.51, converted
         // to points after the position correction.
         const long min = parent.Get2ThetaCorrPixel(2 * th - 2 * h);
         const long max = parent.Get2ThetaCorrPixel(2 * th + 2 * h);
         changed = changed || min != mIntegrationMin(i) || max != mIntegrationMax(i);
         mIntegrationMin(i) = min;
         mIntegrationMax(i) = max;
      }
      if (changed)
         mClockIntegrationLimits.Tick();
      // Ticks even when the limits came out the same, so that the next call does not repeat the
      // loop for the same profiles.
      mClockIntegrationLimitsCalc.Tick();
   }
   min = &mIntegrationMin;
   max = &mIntegrationMax;
}

// Builds shares for the whole list, used or not. The limit on used reflections is applied later,
// in SumReflectionShares, so moving it does not require new shares.
void PowderPatternDiffraction::PrepareIntegratedProfile() const
{
   CalcPowderReflProfile();
   const PowderPattern& parent = *mpParentPowderPattern;
   const CrystVector<long>& intervalMin = parent.GetIntegrationIntervalMin();
   const CrystVector<long>& intervalMax = parent.GetIntegrationIntervalMax();
   if (mClockIntegratedProfileFactor > mClockProfileCalc &&
       mClockIntegratedProfileFactor > parent.GetClockIntegrationIntervals())
      return;
   const long nbGroup = static_cast<long>(mGroupStart.size()) - 1;
   const long nbInterval = intervalMin.GetNbElement();
   const long nbCol = mReflProfile.GetNbCol();
   // The shares of each group's rows, then the band of reflections of each interval.
   std::vector<std::vector<IntervalFraction>> byGroup(std::max(nbGroup, 0L));
   // These starting values mark an interval that no row reaches: last - first + 1 is then zero or
   // less, and its band gets length 0.
   std::vector<long> first(nbInterval, mNbRefl), last(nbInterval, -1);
   for (long g = 0; g < nbGroup; ++g)
   {
      for (int line = 0; line < mNbLine; ++line)
      {
         const long r = g * mNbLine + line;
         // Both spectral lines of a group add to the same list, weighted by their part of the
         // intensity.
         AddRowToIntervals(mReflProfile.GetData() + r * nbCol, nbCol, mPlacementFirstPoint[r],
                           mLineFactor[line], intervalMin, intervalMax, byGroup[g]);
      }
      for (const IntervalFraction& e : byGroup[g])
      {
         first[e.first] = std::min(first[e.first], mGroupStart[g]);
         last[e.first] = std::max(last[e.first], mGroupStart[g + 1] - 1);
      }
   }
   mIntegratedBandFirst = first;
   // Running sums of the band lengths: lengths of 3, 0 and 2 give starts of 0, 3, 3 and 5, the
   // last being the size of the share array.
   mIntegratedBandStart.assign(nbInterval + 1, 0);
   for (long l = 0; l < nbInterval; ++l)
      mIntegratedBandStart[l + 1] = mIntegratedBandStart[l] + std::max(last[l] - first[l] + 1, 0L);
   mIntegratedProfileFactor.assign(mIntegratedBandStart[nbInterval], 0.f);
   // Copies a group's share to each of its reflections, so the final sum needs no group lookup.
   // For a band stored from 10 whose first reflection is 4, reflection 6 goes to entry 12. The
   // value is assigned, not added, which relies on one entry per interval in a group's list.
   for (long g = 0; g < nbGroup; ++g)
      for (const IntervalFraction& e : byGroup[g])
         for (long i = mGroupStart[g]; i < mGroupStart[g + 1]; ++i)
            mIntegratedProfileFactor[mIntegratedBandStart[e.first] + i - first[e.first]] = e.second;
   mClockIntegratedProfileFactor.Tick();
}

void PowderPatternDiffraction::SumReflectionShares(const float* value, float* intervalValue) const
{
   const long nbUsed = GetNbReflBelowMaxSinThetaOvLambda();
   const long nbInterval = static_cast<long>(mIntegratedBandFirst.size());
   const float* share = mIntegratedProfileFactor.data();
   for (long l = 0; l < nbInterval; ++l)
   {
      const long r0 = mIntegratedBandFirst[l];
      // Cuts the band at the last used reflection: 6 shares from reflection 10 with 13 in use
      // leave n = 3. A band starting beyond the limit gives n <= 0, both loops are skipped and the
      // interval gets 0.
      const long n = std::min(mIntegratedBandStart[l + 1] - mIntegratedBandStart[l], nbUsed - r0);
      const float* s = share + mIntegratedBandStart[l];
      const float* v = value + r0;
      Float4 sum4 = {0, 0, 0, 0};
      long k = 0;
      // Handles four products at a time and leaves the remainder to the scalar loop; n = 6 takes
      // one pass here and two there.
      for (; k + 4 <= n; k += 4)
         sum4 += Load(s + k) * Load(v + k);
      float sum = (sum4[0] + sum4[1]) + (sum4[2] + sum4[3]);
      for (; k < n; ++k)
         sum += s[k] * v[k];
      intervalValue[l] = sum;
   }
}

void PowderPatternDiffraction::CalcPowderPatternIntegrated() const
{
   CalcIhkl();
   PrepareIntegratedProfile();
   const PowderPattern& parent = *mpParentPowderPattern;
   // Taken from the bands because SumReflectionShares writes one value for each of them, so the
   // result arrays must have this length.
   const long nbInterval = static_cast<long>(mIntegratedBandFirst.size());
   if (mClockPowderPatternIntegratedCalc > mClockIhklCalc &&
       mClockPowderPatternIntegratedCalc > mClockIntegratedProfileFactor &&
       mClockPowderPatternIntegratedCalc > parent.GetClockIntegrationIntervals() &&
       mPowderPatternIntegratedCalc.GetNbElement() == nbInterval)
      return;
   const bool hasVariance = mIhklCalcVariance.GetNbElement() > 0;
   // Read before the resize below. When the variance has just disappeared its clock must still
   // move, so that users of the old values notice; with none before or after, it stays still.
   const bool hadVariance = mPowderPatternIntegratedCalcVariance.GetNbElement() > 0;
   mPowderPatternIntegratedCalc.Resize(nbInterval);
   SumReflectionShares(mIhklCalc.GetData(), mPowderPatternIntegratedCalc.GetData());
   mPowderPatternIntegratedCalcVariance.Resize(hasVariance ? nbInterval : 0);
   if (hasVariance)
      SumReflectionShares(mIhklCalcVariance.GetData(),
                          mPowderPatternIntegratedCalcVariance.GetData());
   mClockPowderPatternIntegratedCalc.Tick();
   if (hasVariance || hadVariance)
      mClockPowderPatternIntegratedVariance.Tick();
}

} // namespace Varnex
