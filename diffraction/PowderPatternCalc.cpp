/*
 * Builds the pattern's calculated curve, its separate background sum and the weights of the
 * points. CalcPowderPattern() first lets the components update themselves, then finds how many
 * points the resolution limit keeps, adds the components up if a clock shows a change, and ends
 * with CalcPowderPatternVariance(), which turns sigmas and model variances into weights. The
 * clocks of these buffers say whether a step can be skipped, so each rebuild ends with a tick.
 */
#include <algorithm>
#include <cmath>

#include "diffraction/PointLoops.h"
#include "diffraction/PowderPattern.h"

namespace Varnex
{

using PointLoops::AddScaled;
using PointLoops::SetScaled;

void PowderPattern::CalcNbPointUsed() const
{
   const float x = mRadiation.GetWavelength()(0) * mMaxSinThetaOvLambda;
   long n = mNbPoint;
   // x is the sine of the largest theta: a wavelength of 1.5 and a limit of 0.4 give 0.6, hence
   // 2theta = 1.287 rad, whose corrected pixel becomes the count. The test holds for |x| < 1,
   // where asin is defined; from 1 upwards the limit lies beyond any angle and the whole pattern
   // is kept.
   if (std::fabs(std::trunc(x)) < 1.f)
      n = std::clamp(Get2ThetaCorrPixel(2 * std::asin(x)), 0L, static_cast<long>(mNbPoint));
   // Ticking only on a real change keeps the sums, weights and ranges that depend on this count
   // valid.
   if (static_cast<unsigned int>(n) != mNbPointUsed)
   {
      mNbPointUsed = static_cast<unsigned int>(n);
      mClockNbPointUsed.Tick();
   }
}

const CrystVector<float>& PowderPattern::GetPowderPatternCalc() const
{
   CalcPowderPattern();
   return mPowderPatternCalc;
}

void PowderPattern::CalcPowderPattern() const
{
   const long nbComp = mPowderPatternComponentRegistry.GetNb();
   if (nbComp == 0)
   {
      mPowderPatternCalc.Resize(mNbPoint);
      mPowderPatternCalc = 0.f;
      return;
   }
   // Done before the clocks are compared below, since a recalculated component ticks its own
   // clock.
   for (long k = 0; k < nbComp; ++k)
      mPowderPatternComponentRegistry.GetObject(k).CalcPowderPattern();
   CalcNbPointUsed();

   bool sumIsUpToDate = mClockPowderPatternCalc > mClockScaleFactor &&
                        mClockPowderPatternCalc > mClockNbPointUsed &&
                        mClockPowderPatternCalc > mClockPowderPatternPar;
   for (long k = 0; k < nbComp && sumIsUpToDate; ++k)
      sumIsUpToDate = mClockPowderPatternCalc >
                      mPowderPatternComponentRegistry.GetObject(k).GetClockPowderPatternCalc();
   if (sumIsUpToDate && mClockPowderPatternVariance > mClockPowderPatternSigma)
      return;

   if (!sumIsUpToDate)
   {
      const long n = mNbPointUsed;
      // While optimising, the points beyond the limit are never read: they are not cleared.
      const bool clearTail = !IsBeingRefined();
      mPowderPatternCalc.Resize(mNbPoint);
      float* calc = mPowderPatternCalc.GetData();
      bool first = true;
      bool firstBackground = true;
      for (long k = 0; k < nbComp; ++k)
      {
         const PowderPatternComponent& component = mPowderPatternComponentRegistry.GetObject(k);
         const float* p = component.GetPowderPatternCalc().GetData();
         const float s = component.IsScalable() ? mScaleFactor(k) : 1.f;
         if (first)
         {
            SetScaled(calc, p, s, n);
            if (clearTail)
               std::fill(calc + n, calc + mNbPoint, 0.f);
         }
         else
            AddScaled(calc, p, s, n);
         first = false;
         if (component.IsScalable())
            continue;
         // Components that are not scalable are also summed apart: the scale fit subtracts this
         // sum from the observed points.
         if (firstBackground)
         {
            mPowderPatternBackgroundCalc.Resize(mNbPoint);
            float* background = mPowderPatternBackgroundCalc.GetData();
            std::copy(p, p + n, background);
            if (clearTail)
               std::fill(background + n, background + mNbPoint, 0.f);
         }
         else
            AddScaled(mPowderPatternBackgroundCalc.GetData(), p, 1.f, n);
         firstBackground = false;
      }
      // An empty vector tells FitScaleFactorFullProfile() that there is nothing to subtract.
      if (firstBackground)
         mPowderPatternBackgroundCalc.Resize(0);
   }
   // Runs even when the sum is still good, because a change of sigma alone also leads here.
   CalcPowderPatternVariance();
   mClockPowderPatternCalc.Tick();
}

void PowderPattern::CalcPowderPatternVariance() const
{
   const long nbComp = mPowderPatternComponentRegistry.GetNb();
   const long nbPoint = mNbPoint;
   bool hasModelVariance = false;
   bool modelVarianceChanged = false;
   for (long k = 0; k < nbComp; ++k)
   {
      const PowderPatternComponent& component = mPowderPatternComponentRegistry.GetObject(k);
      if (!component.HasPowderPatternCalcVariance() ||
          component.GetPowderPatternCalcVariance().GetNbElement() == 0)
         continue;
      hasModelVariance = true;
      modelVarianceChanged =
          modelVarianceChanged ||
          mClockPowderPatternVariance < component.GetClockPowderPatternCalc() ||
          (component.IsScalable() && mClockPowderPatternVariance < mClockScaleFactor);
   }
   // Without model variances (most patterns) the weights depend on sigma alone.
   if (mPowderPatternVariance.GetNbElement() == nbPoint &&
       mPowderPatternWeight.GetNbElement() == nbPoint &&
       mClockPowderPatternVariance > mClockPowderPatternSigma &&
       mClockPowderPatternVariance > mClockNbPointUsed &&
       mClockPowderPatternVariance > mClockPowderPatternPar && !modelVarianceChanged &&
       hasModelVariance == mVarianceHasModelVariance)
      return;
   // Compared at the next call: it catches a model variance that has appeared or gone without a
   // newer clock.
   mVarianceHasModelVariance = hasModelVariance;

   const bool observed = HasObservedData();
   const long n = mNbPointUsed;
   mPowderPatternVariance.Resize(nbPoint);
   float* variance = mPowderPatternVariance.GetData();
   if (observed)
   {
      // Floor for the variance: with mMinSigma = 0.1 a sigma of 0 still gives 0.01, and so a
      // finite weight.
      const float floor2 = mMinSigma * mMinSigma;
      for (long i = 0; i < nbPoint; ++i)
      {
         const float sigma = mPowderPatternObsSigma(i);
         variance[i] = std::max(sigma * sigma, floor2);
      }
   }
   else
      mPowderPatternVariance = 0.f;
   // Every component's model variance counts, whichever comes first.
   for (long k = 0; k < nbComp; ++k)
   {
      const PowderPatternComponent& component = mPowderPatternComponentRegistry.GetObject(k);
      if (!component.HasPowderPatternCalcVariance())
         continue;
      const CrystVector<float>& v = component.GetPowderPatternCalcVariance();
      if (v.GetNbElement() == 0)
         continue;
      const float s = component.IsScalable() ? mScaleFactor(k) : 1.f;
      // Scaling a pattern by s scales its variance by s * s: s = 3 turns 2 into 18.
      AddScaled(variance, v.GetData(), s * s, n);
   }
   if (mPowderPatternWeight.GetNbElement() != nbPoint || !observed)
   {
      mPowderPatternWeight.Resize(nbPoint);
      mPowderPatternWeight = 1.f;
   }
   // A variance of 4 gives the weight 0.25. Unmeasured points and zero variances get 0, which
   // takes them out of the weighted sums and avoids a division by zero. The scored ranges end at
   // n, so the weights beyond it are not updated.
   if (observed)
      for (long i = 0; i < n; ++i)
         mPowderPatternWeight(i) = variance[i] > 0.f && !IsUnmeasured(i) ? 1.f / variance[i] : 0.f;
   mClockPowderPatternVariance.Tick();
}

} // namespace Varnex
