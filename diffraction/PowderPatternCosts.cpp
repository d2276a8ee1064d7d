/*
 * Scores the calculated pattern against the observed one and fits the scale factors. On the full
 * profile GetChi2() fits them by weighted least squares before it sums, while GetR() and GetRw()
 * take them as they are. A fit sets up the normal equations from the component patterns,
 * SolveScaleFactors() solves them, and the calculated pattern is corrected in place.
 * CalcPowderPattern() has to run before the pattern or the weights are read, as it refreshes both.
 * Gene groups and least-squares vectors for the optimisers complete the code.
 */
#include <algorithm>
#include <cmath>

#include "core/InformUser.h"
#include "core/RefParType.h"
#include "core/VarnexException.h"
#include "diffraction/PointLoops.h"
#include "diffraction/PowderPattern.h"

namespace Varnex
{

using PointLoops::Sum;

namespace
{
// Below this pivot (on the system scaled to a unit diagonal) two scalable patterns are taken as
// proportional over the scored points.
constexpr double kScaleFitPivot = 1e-10;

// The sums of the costs and fits over the scored points, each term weighted by w (1 when w is
// null): sum w a b, sum w (a - b)^2 and sum w (a - b) c (b null: 0).
template <class Ranges, class Term4, class Term1>
double WeightedSum(const Ranges& ranges, const float* w, Term4 term4, Term1 term1)
{
   // Each formula comes twice, as term4 for four points at once and term1 for one; the two have to
   // agree, or the sum would depend on how a range is split.
   if (w == nullptr)
      return Sum(ranges, term4, term1);
   return Sum(
       ranges, [&](long i) { return Load(w + i) * term4(i); },
       [&](long i) { return w[i] * term1(i); });
}

template <class Ranges>
double SumProducts(const Ranges& ranges, const float* w, const float* a, const float* b)
{
   return WeightedSum(
       ranges, w, [&](long i) { return Load(a + i) * Load(b + i); },
       [&](long i) { return a[i] * b[i]; });
}

template <class Ranges>
double SumSquaredDifferences(const Ranges& ranges, const float* w, const float* a, const float* b)
{
   return WeightedSum(
       ranges, w,
       [&](long i)
       {
          const Float4 d = Load(a + i) - Load(b + i);
          return d * d;
       },
       [&](long i) { return (a[i] - b[i]) * (a[i] - b[i]); });
}

template <class Ranges>
double SumDifferenceProducts(const Ranges& ranges, const float* w, const float* a, const float* b,
                             const float* c)
{
   if (b == nullptr)
      return SumProducts(ranges, w, a, c);
   return WeightedSum(
       ranges, w, [&](long i) { return (Load(a + i) - Load(b + i)) * Load(c + i); },
       [&](long i) { return (a[i] - b[i]) * c[i]; });
}
} // namespace

// Cuts the excluded regions out of the points 0 to mNbPointUsed - 1 and keeps what is left as
// half-open ranges in ascending order. With 100 points and regions 10 to 19 and 15 to 30 the
// result is [0, 10) and [31, 100).
const std::vector<PowderPattern::PointRange>& PowderPattern::GetFullProfileRanges() const
{
   CalcNbPointUsed();
   if (mClockFullProfileRanges > mClockNbPointUsed &&
       mClockFullProfileRanges > mClockExcludedRegion &&
       mClockFullProfileRanges > mClock2ThetaCorr &&
       mClockFullProfileRanges > mClockPowderPatternPar)
      return mFullProfileRanges;
   const long n = mNbPointUsed;
   std::vector<std::pair<long, long>> excluded;
   for (long k = 0; k < mExcludedRegionMin2Theta.GetNbElement(); ++k)
   {
      auto [first, last] = GetExcludedRegionPixels(k);
      // Region limits are inclusive and may lie off the grid; a region wholly outside ends with
      // first > last and is dropped.
      first = std::max(first, 0L);
      last = std::min(last, n - 1);
      if (first <= last)
         excluded.emplace_back(first, last);
   }
   std::sort(excluded.begin(), excluded.end());
   // Regions may overlap or lie inside one another: the position never moves back.
   mFullProfileRanges.clear();
   long j = 0;
   for (const auto& [first, last] : excluded)
   {
      if (first > j)
         mFullProfileRanges.push_back({j, first});
      j = std::max(j, last + 1);
   }
   if (j < n)
      mFullProfileRanges.push_back({j, n});
   mClockFullProfileRanges.Tick();
   return mFullProfileRanges;
}

// Square root of sum (c - o)^2 over sum o^2, without weights and without a fit: o = (3, 4) and c =
// (3, 3) give sqrt(1 / 25) = 0.2. No data, no component or a zero denominator gives 0.
float PowderPattern::GetR() const
{
   if (!HasObservedData() || mPowderPatternComponentRegistry.GetNb() == 0)
      return 0.f;
   CalcPowderPattern();
   const float* c = mPowderPatternCalc.GetData();
   const float* o = mPowderPatternObs.GetData();
   const auto& ranges = GetFullProfileRanges();
   const double num = SumSquaredDifferences(ranges, nullptr, c, o);
   const double den = SumProducts(ranges, nullptr, o, o);
   return den > 0. ? static_cast<float>(std::sqrt(num / den)) : 0.f;
}

float PowderPattern::GetRw() const
{
   if (!HasObservedData() || mPowderPatternComponentRegistry.GetNb() == 0)
      return 0.f;
   CalcPowderPattern();
   const float* c = mPowderPatternCalc.GetData();
   const float* o = mPowderPatternObs.GetData();
   const float* w = mPowderPatternWeight.GetData();
   const auto& ranges = GetFullProfileRanges();
   const double num = SumSquaredDifferences(ranges, w, c, o);
   const double den = SumProducts(ranges, w, o, o);
   return den > 0. ? static_cast<float>(std::sqrt(num / den)) : 0.f;
}

float PowderPattern::GetChi2() const
{
   if (!HasObservedData() || mPowderPatternComponentRegistry.GetNb() == 0)
   {
      mChi2 = 0.f;
      return 0.f;
   }
   if (UsesIntegratedProfiles())
      return GetChi2Integrated();
   CalcPowderPattern();
   const auto& ranges = GetFullProfileRanges();
   // Tested before the fit, so that an unchanged pattern costs neither a fit nor a sum.
   if (mClockChi2 > mClockPowderPatternPar && mClockChi2 > mClockScaleFactor &&
       mClockChi2 > mClockPowderPatternCalc && mClockChi2 > mClockFullProfileRanges)
      return mChi2;
   FitScaleFactorForRw();
   const float* c = mPowderPatternCalc.GetData();
   const float* o = mPowderPatternObs.GetData();
   const float* w = mPowderPatternWeight.GetData();
   const double chi2 = SumSquaredDifferences(ranges, w, c, o);
   // The weights change only with sigma or the model variances: the logarithms are kept.
   if (!(mClockFullProfileLikeNorm > mClockPowderPatternVariance &&
         mClockFullProfileLikeNorm > mClockFullProfileRanges))
   {
      // A point of weight 0 (no sigma at all) is not scored.
      double sum = 0;
      for (const PointRange& range : ranges)
         for (long i = range.begin; i < range.end; ++i)
            sum += w[i] > 0.f ? std::log(static_cast<double>(w[i])) : 0.;
      // A point of sigma 2 has w = 0.25 and adds -0.5 * ln(0.25) = ln 2, the logarithm of its
      // sigma.
      mFullProfileLikeNorm = -0.5 * sum;
      mClockFullProfileLikeNorm.Tick();
   }
   mChi2 = static_cast<float>(chi2);
   mChi2LikeNorm = static_cast<float>(mFullProfileLikeNorm);
   // Ticked last: the fit above ticks the scale factor and pattern clocks, and an earlier tick
   // here would fail the test at the next call.
   mClockChi2.Tick();
   return mChi2;
}

float PowderPattern::GetLogLikelihood() const
{
   // Has to come first, because on the full profile GetChi2() also brings mChi2LikeNorm up to
   // date.
   const float chi2 = GetChi2();
   return chi2 + mChi2LikeNorm;
}

void PowderPattern::FitScaleFactorForR() const
{
   FitScaleFactorFullProfile(false);
}

void PowderPattern::FitScaleFactorForRw() const
{
   FitScaleFactorFullProfile(true);
}

// Lists the registry positions of the scalable components: a background followed by two scalable
// phases gives 1, 2 and returns 2. Row j of the fit belongs to entry j of this list.
long PowderPattern::IndexScalableComponents() const
{
   const long nbComp = mPowderPatternComponentRegistry.GetNb();
   long n = 0;
   mScalableComponentIndex.Resize(nbComp);
   for (long k = 0; k < nbComp; ++k)
      if (mPowderPatternComponentRegistry.GetObject(k).IsScalable())
         mScalableComponentIndex(n++) = static_cast<int>(k);
   mScalableComponentIndex.ResizeKeepContents(n);
   return n;
}

// Minimises sum w (o - bkg - sum_j s_j p_j)^2, with w = 1 when not weighted. Setting the
// derivatives to zero gives M s = B, where M_jk = sum w p_j p_k and B_j = sum w (o - bkg) p_j. One
// component p = (1, 2) with o - bkg = (3, 6) gives M = 5, B = 15 and the scale 3.
void PowderPattern::FitScaleFactorFullProfile(bool weighted) const
{
   const long nbComp = mPowderPatternComponentRegistry.GetNb();
   if (!HasObservedData() || nbComp == 0)
      return;
   CalcPowderPattern();
   const long n = IndexScalableComponents();
   if (n == 0)
      return;

   std::vector<const float*> p(n);
   for (long j = 0; j < n; ++j)
      p[j] = mPowderPatternComponentRegistry.GetObject(mScalableComponentIndex(j))
                 .GetPowderPatternCalc()
                 .GetData();
   const float* o = mPowderPatternObs.GetData();
   const float* w = weighted ? mPowderPatternWeight.GetData() : nullptr;
   const float* bkg = mPowderPatternBackgroundCalc.GetNbElement() > 0
                          ? mPowderPatternBackgroundCalc.GetData()
                          : nullptr;
   const auto& ranges = GetFullProfileRanges();
   mFitScaleFactorM.assign(n * n, 0.);
   mFitScaleFactorB.assign(n, 0.);
   for (long j = 0; j < n; ++j)
   {
      for (long k = j; k < n; ++k)
      {
         const double m = SumProducts(ranges, w, p[j], p[k]);
         mFitScaleFactorM[j * n + k] = m;
         mFitScaleFactorM[k * n + j] = m;
      }
      mFitScaleFactorB[j] = SumDifferenceProducts(ranges, w, o, bkg, p[j]);
   }
   if (!SolveScaleFactors())
      return;

   float* c = mPowderPatternCalc.GetData();
   const long nbUsed = mNbPointUsed;
   for (long j = 0; j < n; ++j)
   {
      const int index = mScalableComponentIndex(j);
      const float scale = static_cast<float>(mFitScaleFactorX[j]);
      // The pattern already holds the component at its old scale, so only the difference is added:
      // going from 2 to 3 adds p[j] once.
      const float delta = scale - mScaleFactor(index);
      PointLoops::AddScaled(c, p[j], delta, nbUsed);
      mScaleFactor(index) = scale;
   }
   // In this order: the pattern clock must be the newer one, or CalcPowderPattern() would take the
   // corrected sum as stale and rebuild it.
   mClockScaleFactor.Tick();
   mClockPowderPatternCalc.Tick();
}

bool PowderPattern::SolveScaleFactors() const
{
   const long n = mScalableComponentIndex.GetNbElement();
   // Scaled to a unit diagonal, so the pivot test does not depend on the size of the patterns
   // or of the weights, and patterns of very different sizes fit together.
   std::vector<double> d(n);
   bool singular = false;
   for (long j = 0; j < n; ++j)
   {
      const double mjj = mFitScaleFactorM[j * n + j];
      // Written as !(mjj > 0.) so that NaN counts as singular too.
      singular = singular || !(mjj > 0.) || !std::isfinite(mjj);
      d[j] = singular ? 0. : 1. / std::sqrt(mjj);
   }
   std::vector<double> a(n * n), x(n);
   if (!singular)
   {
      for (long j = 0; j < n; ++j)
      {
         x[j] = mFitScaleFactorB[j] * d[j];
         // Two patterns p and 2p with M = (1, 2; 2, 4) become (1, 1; 1, 1) here; the second pivot
         // is then 0 and the fit is refused.
         for (long k = 0; k < n; ++k)
            a[j * n + k] = mFitScaleFactorM[j * n + k] * d[j] * d[k];
      }
      // Gauss-Jordan elimination with partial pivoting.
      for (long col = 0; col < n && !singular; ++col)
      {
         long pivot = col;
         for (long r = col + 1; r < n; ++r)
            if (std::fabs(a[r * n + col]) > std::fabs(a[pivot * n + col]))
               pivot = r;
         if (!(std::fabs(a[pivot * n + col]) > kScaleFitPivot))
         {
            singular = true;
            break;
         }
         if (pivot != col)
         {
            for (long k = 0; k < n; ++k)
               std::swap(a[pivot * n + k], a[col * n + k]);
            std::swap(x[pivot], x[col]);
         }
         for (long r = 0; r < n; ++r)
         {
            if (r == col)
               continue;
            const double f = a[r * n + col] / a[col * n + col];
            // Starts at col because the pivot row is already eliminated in the columns before it.
            for (long k = col; k < n; ++k)
               a[r * n + k] -= f * a[col * n + k];
            x[r] -= f * x[col];
         }
      }
   }
   if (!singular)
   {
      mFitScaleFactorX.resize(n);
      for (long j = 0; j < n; ++j)
      {
         // The factor d[j] takes the solution of the scaled system back to a real scale factor.
         // The test below is on the float value, the type the caller stores, as a large double can
         // overflow there.
         mFitScaleFactorX[j] = x[j] / a[j * n + j] * d[j];
         singular = singular || !std::isfinite(static_cast<float>(mFitScaleFactorX[j]));
      }
   }
   // Reported when the fit turns from solvable to singular, not at each further failure.
   if (singular && !mScaleFitSingular)
      gInformUserHook("PowderPattern::FitScaleFactor(): " + GetName() +
                      ": the scale factors cannot be fitted (the scalable patterns are zero or "
                      "proportional on the scored points); the previous scale factors are kept.");
   mScaleFitSingular = singular;
   return !singular;
}

void PowderPattern::BeginOptimization(bool allowApproximations, bool enableRestraints)
{
   // Prepare() comes before the fit, and the fit before the base class starts, so the run begins
   // with fitted scale factors when the system can be solved.
   Prepare();
   if (UsesIntegratedProfiles())
      FitScaleFactorForIntegratedRw();
   else
      FitScaleFactorForRw();
   RefinableObj::BeginOptimization(allowApproximations, enableRestraints);
}

// Matches parameters by address and puts the pattern's scale factors in one group and its other
// parameters in a second. 0 means that a group has no number yet, so firstGroup must be at least 1
// on entry. With firstGroup = 3, a scale factor, another parameter and a scale factor get 3, 4, 3,
// and firstGroup becomes 5.
void PowderPattern::GetGeneGroup(const RefinableObj& obj, CrystVector<unsigned int>& groupIndex,
                                 unsigned int& firstGroup) const
{
   unsigned int scaleGroup = 0;
   unsigned int otherGroup = 0;
   for (long i = 0; i < obj.GetNbPar(); ++i)
      for (long j = 0; j < GetNbPar(); ++j)
      {
         if (&obj.GetPar(i) != &GetPar(j))
            continue;
         unsigned int& group =
             GetPar(j).GetType()->IsKindOf(gParTypeScaleFactor) ? scaleGroup : otherGroup;
         if (group == 0)
            group = firstGroup++;
         groupIndex(i) = group;
      }
}

unsigned int PowderPattern::GetNbLSQFunction() const
{
   return 1;
}

const CrystVector<float>& PowderPattern::GetLSQCalc(unsigned int) const
{
   return GetPowderPatternCalc();
}

const CrystVector<float>& PowderPattern::GetLSQObs(unsigned int) const
{
   return mPowderPatternObs;
}

const CrystVector<float>& PowderPattern::GetLSQWeight(unsigned int) const
{
   // Not refreshed here: the weights are those of the last calculation, which GetLSQCalc() brings
   // up to date.
   return mPowderPatternWeight;
}

} // namespace Varnex
