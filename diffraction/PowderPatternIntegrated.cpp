/*
 * Compares the observed and calculated patterns as sums over intervals of points instead of point
 * by point. PrepareIntegrationIntervals builds the intervals with their observed sums,
 * CalcPowderPatternIntegrated adds up the components and the variances on them,
 * FitScaleFactorIntegrated adjusts the scale factors by least squares, and GetChi2Integrated runs
 * the chain. The methods are const and keep their results in cached members. Clocks decide what is
 * redone: a result is current while its clock is later than those of its inputs, so a clock must
 * tick only after its data are complete.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "diffraction/IntegrationIntervals.h"
#include "diffraction/PointLoops.h"
#include "diffraction/PowderPattern.h"

namespace Varnex
{

namespace
{

// A sum over the intervals 0 ... nb - 1 (see PointLoops::Sum).
template <class Term4, class Term1> double SumOverIntervals(long nb, Term4 term4, Term1 term1)
{
   // PointLoops::Sum takes a list of ranges; here it is a single one whose end, nb, is not
   // included.
   const struct
   {
      long begin, end;
   } all[] = {{0, nb}};
   return PointLoops::Sum(all, term4, term1);
}
} // namespace

// Rebuilds the interval limits and the observed sums, variances and weights on them, but only when
// an input has changed since the last build.
void PowderPattern::PrepareIntegrationIntervals() const
{
   // Within one integrated calculation the components ask again and again.
   if (mIntegrationIntervalsChecked)
      return;
   const long nbComp = mPowderPatternComponentRegistry.GetNb();
   // Every component is asked, so that each brings its limits up to date.
   bool upToDate = true;
   for (long k = 0; k < nbComp; ++k)
   {
      const PowderPatternComponent& component = mPowderPatternComponentRegistry.GetObject(k);
      const CrystVector<long>* min = nullptr;
      const CrystVector<long>* max = nullptr;
      component.GetIntegrationLimits(min, max);
      upToDate =
          upToDate && !(component.GetClockIntegrationIntervals() > mClockIntegrationIntervals);
   }
   // Has to run before its clock is compared below, and before mNbPointUsed limits the intervals.
   CalcNbPointUsed();
   // The sigma clock belongs in this list because the variances and weights summed below depend on
   // the sigmas, although the interval limits do not.
   upToDate = upToDate && mClockIntegrationIntervals > mClockNbPointUsed &&
              mClockIntegrationIntervals > mClockPowderPatternPar &&
              mClockIntegrationIntervals > mClockExcludedRegion &&
              mClockIntegrationIntervals > mClock2ThetaCorr &&
              mClockIntegrationIntervals > mClockPowderPatternSigma;
   if (upToDate)
      return;

   std::vector<PointInterval> ranges;
   for (long k = 0; k < nbComp; ++k)
   {
      const CrystVector<long>* min = nullptr;
      const CrystVector<long>* max = nullptr;
      mPowderPatternComponentRegistry.GetObject(k).GetIntegrationLimits(min, max);
      // A component may offer no limits at all; it then adds no interval.
      if (min == nullptr || max == nullptr)
         continue;
      // Both ends belong to the interval, as the summing loop below shows, so an unmeasured point
      // i is excluded as (i, i).
      for (long i = 0; i < min->GetNbElement(); ++i)
         ranges.emplace_back((*min)(i), (*max)(i));
   }
   // The excluded regions, in the same pixels as the full-profile cost, and the points the
   // instrument did not measure enter no interval.
   const bool observed = HasObservedData();
   std::vector<PointInterval> excluded;
   for (long k = 0; k < mExcludedRegionMin2Theta.GetNbElement(); ++k)
      excluded.push_back(GetExcludedRegionPixels(k));
   // Unmeasured points are looked up only when there is a weight for each point of the pattern.
   if (observed && mPowderPatternWeight.GetNbElement() == static_cast<long>(mNbPoint))
      for (long i = 0; i < static_cast<long>(mNbPointUsed); ++i)
         if (IsUnmeasured(i))
            excluded.emplace_back(i, i);
   BuildIntegrationIntervals(std::move(ranges), mNbPointUsed, std::move(excluded),
                             mIntegrationPatternMin, mIntegrationPatternMax);

   const long nbInterval = mIntegrationPatternMin.GetNbElement();
   mIntegratedObs.Resize(nbInterval);
   mIntegratedVarianceObs.Resize(nbInterval);
   mIntegratedWeight.Resize(nbInterval);
   // Each point's variance floored as the full-profile weights floor it, so that an interval of
   // zero counts is not weighted infinitely.
   const float floor2 = mMinSigma * mMinSigma;
   for (long r = 0; r < nbInterval; ++r)
   {
      // Summed in double and stored as float. Two points with sigmas 3 and 4, both above the
      // floor, give a variance of 9 + 16 = 25 and a weight of 0.04.
      double obs = 0., variance = 0.;
      if (observed)
         for (long j = mIntegrationPatternMin(r); j <= mIntegrationPatternMax(r); ++j)
         {
            const float sigma = mPowderPatternObsSigma(j);
            obs += mPowderPatternObs(j);
            variance += std::max(sigma * sigma, floor2);
         }
      mIntegratedObs(r) = static_cast<float>(obs);
      mIntegratedVarianceObs(r) = static_cast<float>(variance);
      // Without observed data the sums stay 0 and the weight is 1. With data, a zero variance
      // gives weight 0 rather than a division by zero.
      mIntegratedWeight(r) = !observed       ? 1.f
                             : variance > 0. ? static_cast<float>(1. / variance)
                                             : 0.f;
   }
   mNbIntegrationUsed = static_cast<unsigned int>(nbInterval);
   // Ticked last, which makes anything computed from the earlier intervals out of date.
   mClockIntegrationIntervals.Tick();
}

// Returns the cached array itself, so its contents change when the intervals are next rebuilt.
const CrystVector<long>& PowderPattern::GetIntegrationIntervalMin() const
{
   PrepareIntegrationIntervals();
   return mIntegrationPatternMin;
}

const CrystVector<long>& PowderPattern::GetIntegrationIntervalMax() const
{
   PrepareIntegrationIntervals();
   return mIntegrationPatternMax;
}

const CrystVector<float>& PowderPattern::GetPowderPatternIntegratedCalc() const
{
   CalcPowderPatternIntegrated();
   return mPowderPatternIntegratedCalc;
}

// Collects the integrated values and variances of the components, then updates the sum and the
// total variance where needed. FitScaleFactorIntegrated later reads the pointers stored here, so
// this must run before it.
void PowderPattern::CalcPowderPatternIntegrated() const
{
   const long nbComp = mPowderPatternComponentRegistry.GetNb();
   if (nbComp == 0)
   {
      mPowderPatternIntegratedCalc.Resize(0);
      mPowderPatternIntegratedVariance.Resize(0);
      return;
   }
   // Must come before the guard: once the flag is set, PrepareIntegrationIntervals returns at
   // once.
   PrepareIntegrationIntervals();
   // Each component is asked once; the sum, the variance and the fit read what it gave.
   struct CheckedGuard
   {
      explicit CheckedGuard(bool& flag) : mFlag(flag) { mFlag = true; }
      // The destructor clears the flag on every way out, exceptions included. A flag left set
      // would stop the intervals from ever being rebuilt.
      ~CheckedGuard() { mFlag = false; }
      bool& mFlag;
   } guard(mIntegrationIntervalsChecked);
   mComponentIntegrated.resize(nbComp);
   bool upToDate = mClockPowderPatternIntegratedCalc > mClockScaleFactor &&
                   mClockPowderPatternIntegratedCalc > mClockIntegrationIntervals;
   for (long k = 0; k < nbComp; ++k)
   {
      const PowderPatternComponent& component = mPowderPatternComponentRegistry.GetObject(k);
      ComponentIntegrated& c = mComponentIntegrated[k];
      const auto values = component.GetPowderPatternIntegratedCalc();
      // The pointer outlives the local pair, so the pair must hold references to data owned by the
      // component, which have to stay in place until the sums and the fit are done.
      c.values = &values.first;
      upToDate = upToDate && mClockPowderPatternIntegratedCalc > values.second;
      // Null marks a component without a model variance; the entry is reused between calls, so old
      // pointers have to be cleared.
      c.variance = nullptr;
      c.varianceClock = nullptr;
      if (component.HasPowderPatternCalcVariance())
      {
         const auto variance = component.GetPowderPatternIntegratedCalcVariance();
         c.variance = &variance.first;
         c.varianceClock = &variance.second;
      }
   }
   if (!upToDate)
      SumPowderPatternIntegrated();
   // Called even when the sum is current, because the variance has clocks of its own to check.
   CalcPowderPatternIntegratedVariance();
}

// Adds scalable components times their scale factor and the others as they are; the latter also
// form the background sum. With a scale of 2, a value of 10 and a background of 3, the total is 23
// and the background 3. Relies on mComponentIntegrated being filled.
void PowderPattern::SumPowderPatternIntegrated() const
{
   const long nbComp = mPowderPatternComponentRegistry.GetNb();
   const long nb = mNbIntegrationUsed;
   mPowderPatternIntegratedCalc.Resize(nb);
   mPowderPatternIntegratedCalc = 0.f;
   float* calc = mPowderPatternIntegratedCalc.GetData();
   bool firstBackground = true;
   for (long k = 0; k < nbComp; ++k)
   {
      const PowderPatternComponent& component = mPowderPatternComponentRegistry.GetObject(k);
      const CrystVector<float>& values = *mComponentIntegrated[k].values;
      // A component without integrated values adds nothing.
      if (values.GetNbElement() != nb)
         continue;
      const float* p = values.GetData();
      PointLoops::AddScaled(calc, p, component.IsScalable() ? mScaleFactor(k) : 1.f, nb);
      if (component.IsScalable())
         continue;
      if (firstBackground)
      {
         // The first background is copied, overwriting what an earlier sum left; later ones are
         // added to it.
         mPowderPatternBackgroundIntegratedCalc.Resize(nb);
         std::copy(p, p + nb, mPowderPatternBackgroundIntegratedCalc.GetData());
      }
      else
         PointLoops::AddScaled(mPowderPatternBackgroundIntegratedCalc.GetData(), p, 1.f, nb);
      firstBackground = false;
   }
   // An empty array tells FitScaleFactorIntegrated that there is no background to subtract.
   if (firstBackground)
      mPowderPatternBackgroundIntegratedCalc.Resize(0);
   mClockPowderPatternIntegratedCalc.Tick();
}

// Adds the model variances to the observed ones, then derives the weights and the normalisation
// term of the likelihood from the total.
void PowderPattern::CalcPowderPatternIntegratedVariance() const
{
   const long nbComp = mPowderPatternComponentRegistry.GetNb();
   const long nb = mNbIntegrationUsed;
   // The size test also catches the array emptied when the pattern had no components.
   bool upToDate = mPowderPatternIntegratedVariance.GetNbElement() == nb &&
                   mClockPowderPatternIntegratedVariance > mClockIntegrationIntervals;
   for (long k = 0; k < nbComp && upToDate; ++k)
   {
      const ComponentIntegrated& c = mComponentIntegrated[k];
      if (c.variance == nullptr)
         continue;
      // A change of scale factor matters only for a scalable component that really has variance
      // values.
      upToDate = mClockPowderPatternIntegratedVariance > *c.varianceClock &&
                 (c.variance->GetNbElement() == 0 ||
                  !mPowderPatternComponentRegistry.GetObject(k).IsScalable() ||
                  mClockPowderPatternIntegratedVariance > mClockScaleFactor);
   }
   if (upToDate)
      return;
   // Starts from the floored observed variances each time, so that model variances do not pile up
   // over repeated calls.
   mPowderPatternIntegratedVariance = mIntegratedVarianceObs;
   float* variance = mPowderPatternIntegratedVariance.GetData();
   // Every component's model variance counts, whichever comes first.
   for (long k = 0; k < nbComp; ++k)
   {
      const PowderPatternComponent& component = mPowderPatternComponentRegistry.GetObject(k);
      if (mComponentIntegrated[k].variance == nullptr)
         continue;
      const CrystVector<float>& v = *mComponentIntegrated[k].variance;
      if (v.GetNbElement() != nb)
         continue;
      const float s = component.IsScalable() ? mScaleFactor(k) : 1.f;
      // A variance scales with the square of the factor: observed 10, model 3 and scale 2 give 10
      // + 4 * 3 = 22, hence a weight of 1/22.
      for (long i = 0; i < nb; ++i)
         variance[i] += s * s * v(i);
   }
   // Without observed data the prepared weights (1) stand.
   if (HasObservedData())
      for (long i = 0; i < nb; ++i)
         mIntegratedWeight(i) = variance[i] > 0.f ? 1.f / variance[i] : 0.f;
   // Half the sum of the logarithms of the variances, written with weights: a weight of 0.04 adds
   // 0.5 * ln(25), about 1.61. Zero weights are left out, since their logarithm is infinite.
   double likeNorm = 0.;
   for (long i = 0; i < nb; ++i)
      if (mIntegratedWeight(i) > 0.f)
         likeNorm -= std::log(static_cast<double>(mIntegratedWeight(i)));
   mIntegratedLikeNorm = 0.5 * likeNorm;
   mClockPowderPatternIntegratedVariance.Tick();
}

void PowderPattern::FitScaleFactorForIntegratedRw() const
{
   if (!HasObservedData() || mPowderPatternComponentRegistry.GetNb() == 0)
      return;
   CalcPowderPatternIntegrated();
   FitScaleFactorIntegrated();
}

// Weighted linear least squares for the scales s: M s = B, with M(j,k) the sum of w * Pj * Pk and
// B(j) the sum of w * (observed - background) * Pj. For one component with P = (1, 2), net values
// (3, 6) and unit weights, M = 5, B = 15 and s = 3.
void PowderPattern::FitScaleFactorIntegrated() const
{
   const long nbComp = mPowderPatternComponentRegistry.GetNb();
   if (!HasObservedData() || nbComp == 0)
      return;
   // The scales were fitted to these very values.
   if (mClockScaleFactor > mClockPowderPatternIntegratedCalc)
      return;
   const long n = IndexScalableComponents();
   if (n == 0)
      return;

   const long nb = mNbIntegrationUsed;
   // Column j of the fit is component mScalableComponentIndex(j), not component j.
   std::vector<const float*> p(n);
   for (long j = 0; j < n; ++j)
   {
      const CrystVector<float>& values = *mComponentIntegrated[mScalableComponentIndex(j)].values;
      // A scalable component without values on these intervals cancels the whole fit and leaves
      // the scales as they were.
      if (values.GetNbElement() != nb)
         return;
      p[j] = values.GetData();
   }
   const float* o = mIntegratedObs.GetData();
   const float* w = mIntegratedWeight.GetData();
   const float* bkg = mPowderPatternBackgroundIntegratedCalc.GetNbElement() > 0
                          ? mPowderPatternBackgroundIntegratedCalc.GetData()
                          : nullptr;
   // The observed values less the background, for every scalable component.
   mIntegratedObsNet.resize(nb);
   for (long i = 0; i < nb; ++i)
      mIntegratedObsNet[i] = bkg != nullptr ? o[i] - bkg[i] : o[i];
   const float* net = mIntegratedObsNet.data();
   mFitScaleFactorM.assign(n * n, 0.);
   mFitScaleFactorB.assign(n, 0.);
   for (long j = 0; j < n; ++j)
   {
      const float* pj = p[j];
      // M is symmetric, so only k >= j is summed and the result is mirrored.
      for (long k = j; k < n; ++k)
      {
         const float* pk = p[k];
         // The first function handles four intervals at a time, the second a single one; both must
         // compute the same term.
         const double m = SumOverIntervals(
             nb, [&](long i) { return Load(w + i) * Load(pj + i) * Load(pk + i); },
             [&](long i) { return static_cast<double>(w[i]) * pj[i] * pk[i]; });
         mFitScaleFactorM[j * n + k] = m;
         mFitScaleFactorM[k * n + j] = m;
      }
      mFitScaleFactorB[j] = SumOverIntervals(
          nb, [&](long i) { return Load(w + i) * Load(net + i) * Load(pj + i); },
          [&](long i) { return static_cast<double>(w[i]) * net[i] * pj[i]; });
   }
   // If the system cannot be solved, neither the scales nor their clock change, and the existing
   // sums still match them.
   if (!SolveScaleFactors())
      return;
   for (long j = 0; j < n; ++j)
      mScaleFactor(mScalableComponentIndex(j)) = static_cast<float>(mFitScaleFactorX[j]);
   mClockScaleFactor.Tick();
   // Summed again rather than corrected by P (s_new - s_old): a first fit may change the scales
   // by orders of magnitude, and the correction would lose the digits of the result.
   SumPowderPatternIntegrated();
   // Model variances scale with the scale factors: the weights follow.
   CalcPowderPatternIntegratedVariance();
}

// Returns the weighted sum of squared differences after fitting the scales. The normalisation term
// is kept apart in mChi2LikeNorm and is not part of the returned value.
float PowderPattern::GetChi2Integrated() const
{
   CalcPowderPatternIntegrated();
   // The fit's own ticks come before the chi2 tick at the end, so an unchanged pattern gets the
   // stored value back without a new fit.
   if (mClockChi2 > mClockPowderPatternPar && mClockChi2 > mClockScaleFactor &&
       mClockChi2 > mClockPowderPatternIntegratedCalc &&
       mClockChi2 > mClockPowderPatternIntegratedVariance &&
       mClockChi2 > mOptProfileIntegration.GetClock())
      return mChi2;
   FitScaleFactorIntegrated();
   const long nb = mNbIntegrationUsed;
   // These pointers are taken after the fit, which resizes and refills the calculated values and
   // may change the weights.
   const float* c = mPowderPatternIntegratedCalc.GetData();
   const float* o = mIntegratedObs.GetData();
   const float* w = mIntegratedWeight.GetData();
   const double chi2 = SumOverIntervals(
       nb,
       [&](long i)
       {
          const Float4 d = Load(c + i) - Load(o + i);
          return Load(w + i) * d * d;
       },
       [&](long i)
       {
          // The difference is formed in double, so that two large, nearly equal sums keep their
          // digits.
          const double d = static_cast<double>(c[i]) - o[i];
          return w[i] * d * d;
       });
   mChi2 = static_cast<float>(chi2);
   mChi2LikeNorm = static_cast<float>(mIntegratedLikeNorm);
   mClockChi2.Tick();
   return mChi2;
}

} // namespace Varnex
