#include <algorithm>
#include <cmath>

#include "core/InformUser.h"
#include "core/RefParType.h"
#include "core/VarnexException.h"
#include "diffraction/PowderPattern.h"

namespace Varnex
{

namespace
{
// A sum over point ranges in double, with four partial sums so that the additions do not wait
// on each other.
template <class Ranges, class Term> double SumOverRanges(const Ranges& ranges, Term term)
{
   double s0 = 0., s1 = 0., s2 = 0., s3 = 0.;
   for (const auto& range : ranges)
   {
      long i = range.begin;
      for (; i + 4 <= range.end; i += 4)
      {
         s0 += term(i);
         s1 += term(i + 1);
         s2 += term(i + 2);
         s3 += term(i + 3);
      }
      for (; i < range.end; ++i)
         s0 += term(i);
   }
   return (s0 + s1) + (s2 + s3);
}

// Below this pivot (on the system scaled to a unit diagonal) two scalable patterns are taken as
// proportional over the scored points.
constexpr double kScaleFitPivot = 1e-10;
} // namespace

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

float PowderPattern::GetR() const
{
   if (!HasObservedData() || mPowderPatternComponentRegistry.GetNb() == 0)
      return 0.f;
   CalcPowderPattern();
   const float* c = mPowderPatternCalc.GetData();
   const float* o = mPowderPatternObs.GetData();
   const auto& ranges = GetFullProfileRanges();
   const double num = SumOverRanges(ranges,
                                    [&](long i)
                                    {
                                       const double d = static_cast<double>(c[i]) - o[i];
                                       return d * d;
                                    });
   const double den =
       SumOverRanges(ranges, [&](long i) { return static_cast<double>(o[i]) * o[i]; });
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
   const double num = SumOverRanges(ranges,
                                    [&](long i)
                                    {
                                       const double d = static_cast<double>(c[i]) - o[i];
                                       return w[i] * d * d;
                                    });
   const double den =
       SumOverRanges(ranges, [&](long i) { return static_cast<double>(w[i]) * o[i] * o[i]; });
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
   if (mClockChi2 > mClockPowderPatternPar && mClockChi2 > mClockScaleFactor &&
       mClockChi2 > mClockPowderPatternCalc && mClockChi2 > mClockFullProfileRanges)
      return mChi2;
   FitScaleFactorForRw();
   const float* c = mPowderPatternCalc.GetData();
   const float* o = mPowderPatternObs.GetData();
   const float* w = mPowderPatternWeight.GetData();
   const double chi2 = SumOverRanges(ranges,
                                     [&](long i)
                                     {
                                        const double d = static_cast<double>(c[i]) - o[i];
                                        return w[i] * d * d;
                                     });
   // The weights change only with sigma or the model variances: the logarithms are kept.
   if (!(mClockFullProfileLikeNorm > mClockPowderPatternVariance &&
         mClockFullProfileLikeNorm > mClockFullProfileRanges))
   {
      // A point of weight 0 (no sigma at all) is not scored.
      mFullProfileLikeNorm =
          -0.5 * SumOverRanges(ranges, [&](long i)
                               { return w[i] > 0.f ? std::log(static_cast<double>(w[i])) : 0.; });
      mClockFullProfileLikeNorm.Tick();
   }
   mChi2 = static_cast<float>(chi2);
   mChi2LikeNorm = static_cast<float>(mFullProfileLikeNorm);
   mClockChi2.Tick();
   return mChi2;
}

float PowderPattern::GetLogLikelihood() const
{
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

void PowderPattern::FitScaleFactorFullProfile(bool weighted) const
{
   const long nbComp = mPowderPatternComponentRegistry.GetNb();
   if (!HasObservedData() || nbComp == 0)
      return;
   CalcPowderPattern();
   long n = 0;
   mScalableComponentIndex.Resize(nbComp);
   for (long k = 0; k < nbComp; ++k)
      if (mPowderPatternComponentRegistry.GetObject(k).IsScalable())
         mScalableComponentIndex(n++) = static_cast<int>(k);
   mScalableComponentIndex.ResizeKeepContents(n);
   if (n == 0)
      return;

   std::vector<const float*> p(n);
   for (long j = 0; j < n; ++j)
      p[j] = mPowderPatternComponentRegistry.GetObject(mScalableComponentIndex(j))
                 .GetPowderPatternCalc()
                 .GetData();
   const float* o = mPowderPatternObs.GetData();
   const float* w = mPowderPatternWeight.GetData();
   const float* bkg = mPowderPatternBackgroundCalc.GetNbElement() > 0
                          ? mPowderPatternBackgroundCalc.GetData()
                          : nullptr;
   const auto& ranges = GetFullProfileRanges();
   mFitScaleFactorM.assign(n * n, 0.);
   mFitScaleFactorB.assign(n, 0.);
   for (long j = 0; j < n; ++j)
   {
      const float* pj = p[j];
      for (long k = j; k < n; ++k)
      {
         const float* pk = p[k];
         const double m = weighted
                              ? SumOverRanges(ranges, [&](long i)
                                              { return static_cast<double>(w[i]) * pj[i] * pk[i]; })
                              : SumOverRanges(ranges, [&](long i)
                                              { return static_cast<double>(pj[i]) * pk[i]; });
         mFitScaleFactorM[j * n + k] = m;
         mFitScaleFactorM[k * n + j] = m;
      }
      auto net = [&](long i) { return bkg != nullptr ? static_cast<double>(o[i]) - bkg[i] : o[i]; };
      mFitScaleFactorB[j] =
          weighted ? SumOverRanges(ranges, [&](long i) { return w[i] * net(i) * pj[i]; })
                   : SumOverRanges(ranges, [&](long i) { return net(i) * pj[i]; });
   }
   if (!SolveScaleFactors())
      return;

   float* c = mPowderPatternCalc.GetData();
   const long nbUsed = mNbPointUsed;
   for (long j = 0; j < n; ++j)
   {
      const int index = mScalableComponentIndex(j);
      const float scale = static_cast<float>(mFitScaleFactorX[j]);
      const float delta = scale - mScaleFactor(index);
      const float* pj = p[j];
      for (long i = 0; i < nbUsed; ++i)
         c[i] += pj[i] * delta;
      mScaleFactor(index) = scale;
   }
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
      singular = singular || !(mjj > 0.) || !std::isfinite(mjj);
      d[j] = singular ? 0. : 1. / std::sqrt(mjj);
   }
   std::vector<double> a(n * n), x(n);
   if (!singular)
   {
      for (long j = 0; j < n; ++j)
      {
         x[j] = mFitScaleFactorB[j] * d[j];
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
         mFitScaleFactorX[j] = x[j] / a[j * n + j] * d[j];
         singular = singular || !std::isfinite(static_cast<float>(mFitScaleFactorX[j]));
      }
   }
   if (singular && !mScaleFitSingular)
      gInformUserHook("PowderPattern::FitScaleFactor(): " + GetName() +
                      ": the scale factors cannot be fitted (the scalable patterns are zero or "
                      "proportional on the scored points); the previous scale factors are kept.");
   mScaleFitSingular = singular;
   return !singular;
}

void PowderPattern::BeginOptimization(bool allowApproximations, bool enableRestraints)
{
   Prepare();
   if (UsesIntegratedProfiles())
      FitScaleFactorForIntegratedRw();
   else
      FitScaleFactorForRw();
   RefinableObj::BeginOptimization(allowApproximations, enableRestraints);
}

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
   return mPowderPatternWeight;
}

} // namespace Varnex
