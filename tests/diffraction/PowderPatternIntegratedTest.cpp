/*
 * Checks the integrated cost of a powder pattern, where profiles are summed over intervals of
 * points before they are compared. A stub phase supplies reflection ranges and sums its own
 * profile. The pattern turns the ranges of its components into disjoint intervals, sums the
 * observed data over them, fits the scale factors and returns chi-square. Expected values are
 * summed again here from the raw points. Clocks link the steps, so several tests change one input
 * and read the result again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "diffraction/PowderPattern.h"
#include "diffraction/PowderTestComponent.h"
#include "support/TestSupport.h"

using namespace Varnex;
using VarnexTest::PowderTestComponent;

namespace
{
using Intervals = std::vector<std::pair<long, long>>;

// A component with reflection ranges (none for a background): its integrated values are the
// sums of its pattern (and variance) over the pattern's intervals, as a phase gives them.
class RangedComponent : public PowderTestComponent
{
public:
   // The scalable flag is passed twice: a phase also declares a model variance, even if SetPattern
   // is later given none.
   explicit RangedComponent(const std::string& name, bool scalable = true)
       : PowderTestComponent(name, scalable, scalable)
   {
   }
   void SetRanges(const Intervals& ranges)
   {
      mMin.Resize(static_cast<long>(ranges.size()));
      mMax.Resize(static_cast<long>(ranges.size()));
      for (std::size_t i = 0; i < ranges.size(); ++i)
      {
         mMin(static_cast<long>(i)) = ranges[i].first;
         mMax(static_cast<long>(i)) = ranges[i].second;
      }
      // The pattern learns of new limits through this clock; without the tick it would keep the
      // intervals built from the old ranges.
      mClockIntegrationLimits.Tick();
   }
   void GetIntegrationLimits(const CrystVector<long>*& min,
                             const CrystVector<long>*& max) const override
   {
      min = &mMin;
      max = &mMax;
   }
   // Sums the stored profile over the parent's intervals, both ends included: interval 10 to 12
   // gives the values at 10, 11 and 12. Nothing here computes the profile or applies a scale
   // factor.
   void CalcPowderPatternIntegrated() const override
   {
      const PowderPattern& parent = *GetParent();
      // These getters rebuild intervals that are out of date, so they come before the clock
      // comparison, which then sees the time of the current intervals.
      const CrystVector<long>& min = parent.GetIntegrationIntervalMin();
      const CrystVector<long>& max = parent.GetIntegrationIntervalMax();
      if (mClockPowderPatternIntegratedCalc > mClockPowderPatternCalc &&
          mClockPowderPatternIntegratedCalc > parent.GetClockIntegrationIntervals())
         return;
      // An empty variance array means no model variance; the integrated one is then resized to 0
      // too, dropping values from an earlier call.
      const bool withVariance = mPowderPatternCalcVariance.GetNbElement() > 0;
      mPowderPatternIntegratedCalc.Resize(min.GetNbElement());
      mPowderPatternIntegratedCalcVariance.Resize(withVariance ? min.GetNbElement() : 0);
      for (long k = 0; k < min.GetNbElement(); ++k)
      {
         float sum = 0, variance = 0;
         for (long p = min(k); p <= max(k); ++p)
         {
            sum += mPowderPatternCalc(p);
            variance += withVariance ? mPowderPatternCalcVariance(p) : 0.f;
         }
         mPowderPatternIntegratedCalc(k) = sum;
         if (withVariance)
            mPowderPatternIntegratedCalcVariance(k) = variance;
      }
      mClockPowderPatternIntegratedCalc.Tick();
      mClockPowderPatternIntegratedVariance.Tick();
   }

private:
   // Parallel arrays with the first and last point of each range; they stay empty for a
   // background, which therefore contributes no interval.
   CrystVector<long> mMin, mMax;
};

constexpr float kMin = 0.2f, kStep = 0.001f;

// 100 points of observed data, sigma = sqrt(obs); the default integrated cost.
void SetObserved(PowderPattern& pattern, const std::vector<float>& obs)
{
   // The grid must come first: SetPowderPatternObs throws when the number of values differs from
   // the number of points.
   pattern.SetPowderPatternPar(kMin, kStep, static_cast<unsigned int>(obs.size()));
   CrystVector<float> v(static_cast<long>(obs.size()));
   for (std::size_t i = 0; i < obs.size(); ++i)
      v(static_cast<long>(i)) = obs[i];
   VarnexTest::CoutCapture quiet;
   pattern.SetPowderPatternObs(v);
}

// The pattern owns the phase and deletes it, so the returned pointer is valid only while the
// pattern lives.
RangedComponent* AddPhase(PowderPattern& pattern, const std::string& name,
                          const std::vector<float>& values, const Intervals& ranges)
{
   auto* c = new RangedComponent(name);
   pattern.AddPowderPatternComponent(*c);
   c->SetPattern(values);
   c->SetRanges(ranges);
   return c;
}

RangedComponent* AddBackground(PowderPattern& pattern, const std::vector<float>& values)
{
   auto* c = new RangedComponent("background", false);
   pattern.AddPowderPatternComponent(*c);
   c->SetPattern(values);
   return c;
}

Intervals IntervalsOf(const PowderPattern& pattern)
{
   Intervals out;
   const CrystVector<long>& min = pattern.GetIntegrationIntervalMin();
   const CrystVector<long>& max = pattern.GetIntegrationIntervalMax();
   for (long i = 0; i < min.GetNbElement(); ++i)
      out.emplace_back(min(i), max(i));
   return out;
}

// A peak of height h at point c, 4 points wide.
std::vector<float> Peaks(const std::vector<std::pair<long, float>>& peaks, long nb = 100)
{
   // The 4 points are the standard deviation: a peak of height 100 is down to 60.7 four points
   // from its centre.
   std::vector<float> v(nb, 0.f);
   for (const auto& [c, h] : peaks)
      for (long p = 0; p < nb; ++p)
         v[p] += h * std::exp(-0.5f * (p - c) * (p - c) / 16.f);
   return v;
}

std::vector<float> Sum(const std::vector<float>& a, float s, const std::vector<float>& b)
{
   std::vector<float> out(a.size());
   for (std::size_t i = 0; i < a.size(); ++i)
      out[i] = a[i] + s * b[i];
   return out;
}
} // namespace

// Overlapping ranges are split halfway: 10 to 30 and 20 to 40 share 20 to 30, so they meet at 25
// and 26. The range 22 to 24 lies inside that overlap and adds no interval, and 95 to 120 is cut
// at the last point, 99. Excluded points 62 to 64 divide 60 to 70 into two intervals.
TEST(PowderPatternIntegrated, IntervalsFromEveryComponentAndObservedSums)
{
   PowderPattern pattern;
   std::vector<float> obs(100);
   for (int i = 0; i < 100; ++i)
      obs[i] = 50.f + i;
   SetObserved(pattern, obs);
   AddBackground(pattern, std::vector<float>(100, 5.f));
   AddPhase(pattern, "a", Peaks({{20, 100}}), {{10, 30}, {20, 40}});
   RangedComponent* b = AddPhase(pattern, "b", Peaks({{65, 100}}), {{22, 24}, {60, 70}, {95, 120}});
   // Excluded points 62 to 64 before the zero shift, 64 to 66 after it.
   pattern.AddExcludedRegion(kMin + 62.5f * kStep, kMin + 64.5f * kStep);
   EXPECT_EQ((Intervals{{10, 25}, {26, 40}, {60, 61}, {65, 70}, {95, 99}}), IntervalsOf(pattern));
   // The zero shift moves the excluded region by two points but not the ranges, which are given as
   // point numbers.
   pattern.GetPar("2Theta0")->SetValue(2 * kStep);
   const Intervals shifted = {{10, 25}, {26, 40}, {60, 63}, {67, 70}, {95, 99}};
   EXPECT_EQ(shifted, IntervalsOf(pattern));
   for (std::size_t r = 0; r < shifted.size(); ++r)
   {
      double sumObs = 0;
      for (long j = shifted[r].first; j <= shifted[r].second; ++j)
         sumObs += obs[j];
      EXPECT_FLOAT_EQ(sumObs, pattern.GetIntegratedObs()(r));
      // sigma^2 = obs.
      EXPECT_FLOAT_EQ(1 / sumObs, pattern.GetIntegratedWeight()(r));
   }
   // New limits of a component rebuild the intervals.
   b->SetRanges({{60, 70}});
   EXPECT_EQ((Intervals{{10, 25}, {26, 40}, {60, 63}, {67, 70}}), IntervalsOf(pattern));
   // The integrated calculation: the background and each phase summed over the intervals.
   const CrystVector<float>& calc = pattern.GetPowderPatternIntegratedCalc();
   ASSERT_EQ(4, calc.GetNbElement());
   const std::vector<float> a = Peaks({{20, 100}}), bb = Peaks({{65, 100}});
   // Factor 0 belongs to the background, so the phases are at 1 and 2, in order of addition.
   double expected = 0;
   for (long j = 60; j <= 63; ++j)
      expected += 5 + pattern.GetScaleFactor(1) * a[j] + pattern.GetScaleFactor(2) * bb[j];
   EXPECT_NEAR(expected, calc(2), 1e-4 * expected);

   // Only a background: no intervals, no integrated cost.
   PowderPattern backgroundOnly;
   SetObserved(backgroundOnly, obs);
   AddBackground(backgroundOnly, std::vector<float>(100, 5.f));
   EXPECT_TRUE(IntervalsOf(backgroundOnly).empty());
   EXPECT_EQ(0.f, backgroundOnly.GetChi2());
}

// The first block has an exact answer with coupled scales: the peaks at 60 and 62 overlap, so
// neither factor can be fitted alone. The second leaves a residual to check chi-square against.
TEST(PowderPatternIntegrated, ScaleFitChi2AndLogLikelihood)
{
   const std::vector<float> background(100, 20.f);
   const std::vector<float> p1 = Peaks({{20, 50}, {60, 30}}), p2 = Peaks({{40, 40}, {62, 20}});
   const Intervals ranges1 = {{12, 28}, {52, 68}}, ranges2 = {{32, 48}, {54, 70}};
   {
      // Observed = background + 2 p1 + 3 p2: the fit finds both scales and chi-square 0.
      PowderPattern pattern;
      SetObserved(pattern, Sum(Sum(background, 2, p1), 3, p2));
      AddBackground(pattern, background);
      AddPhase(pattern, "p1", p1, ranges1);
      AddPhase(pattern, "p2", p2, ranges2);
      EXPECT_NEAR(0., pattern.GetChi2(), 1e-6);
      EXPECT_NEAR(2., pattern.GetScaleFactor(1), 1e-5);
      EXPECT_NEAR(3., pattern.GetScaleFactor(2), 1e-5);
   }
   // One phase against noisy data: s = sum(w (o - b) P) / sum(w P^2) over the intervals, the
   // residual is orthogonal to P, and the log-likelihood is chi2 - 1/2 sum(ln w).
   std::vector<float> obs = Sum(background, 2.5f, p1);
   // Adds -4, 0 and 4 in turn; the lowest value is still 20 - 4 = 16, so no observed variance is
   // zero or negative.
   for (int i = 0; i < 100; ++i)
      obs[i] += (i % 3 - 1) * 4.f;
   PowderPattern pattern;
   SetObserved(pattern, obs);
   AddBackground(pattern, background);
   AddPhase(pattern, "p1", p1, ranges1);
   const float chi2 = pattern.GetChi2();
   const Intervals intervals = IntervalsOf(pattern);
   double swop = 0, swpp = 0;
   std::vector<double> oI, bI, pI, wI;
   for (const auto& [first, last] : intervals)
   {
      double o = 0, b = 0, p = 0, v = 0;
      for (long j = first; j <= last; ++j)
         o += obs[j], b += background[j], p += p1[j], v += obs[j];
      // Variances add up over an interval, so its weight is 1 / v, not the sum of the point
      // weights.
      oI.push_back(o), bI.push_back(b), pI.push_back(p), wI.push_back(1 / v);
      swop += (o - b) * p / v;
      swpp += p * p / v;
   }
   const double s = swop / swpp;
   EXPECT_NEAR(s, pattern.GetScaleFactor(1), 1e-5 * s);
   double expectedChi2 = 0, logW = 0, orthogonal = 0;
   for (std::size_t k = 0; k < oI.size(); ++k)
   {
      const double d = bI[k] + s * pI[k] - oI[k];
      expectedChi2 += wI[k] * d * d;
      logW += std::log(wI[k]);
      orthogonal += wI[k] * (pattern.GetPowderPatternIntegratedCalc()(k) - oI[k]) * pI[k];
   }
   EXPECT_NEAR(expectedChi2, chi2, 1e-4 * expectedChi2);
   EXPECT_NEAR(0., orthogonal, 1e-3);
   EXPECT_NEAR(expectedChi2 - 0.5 * logW, pattern.GetLogLikelihood(), 1e-4 * expectedChi2);
   // The second call returns the stored value.
   EXPECT_EQ(chi2, pattern.GetChi2());
}

// Point 37 shows the difference: the first peak still has 21.6 there while the observed value is
// 0, which pulls the point-by-point scale below 3. It lies outside the intervals, so the
// integrated fit ignores it.
TEST(PowderPatternIntegrated, BeginOptimizationFitsWithTheDefaultIntegratedCost)
{
   // Inside the intervals the observed pattern is 3 P; outside, where only the profile's tails
   // lie, it is 0. The integrated fit gives 3, the point-by-point fit less.
   const std::vector<float> p = Peaks({{30, 100}, {70, 60}});
   const Intervals ranges = {{24, 36}, {64, 76}};
   std::vector<float> obs(100, 0.f);
   for (const auto& [first, last] : ranges)
      for (long j = first; j <= last; ++j)
         obs[j] = 3 * p[j];
   for (int choice : {0, 1})
   {
      PowderPattern pattern;
      SetObserved(pattern, obs);
      AddPhase(pattern, "phase", p, ranges);
      EXPECT_EQ(0, pattern.GetOption(0).GetChoice());
      pattern.GetOption(0).SetChoice(choice);
      // GetChi2 is not called in this test, so the scale read below shows the fit made by
      // BeginOptimization.
      pattern.BeginOptimization(true, true);
      if (choice == 0)
         EXPECT_NEAR(3., pattern.GetScaleFactor(0), 1e-5);
      else
         EXPECT_LT(pattern.GetScaleFactor(0), 2.99);
      pattern.EndOptimization();
   }
}

// The model variance grows with the square of the scale factor. No component accounts for the
// constant 10 in the data, so the fitted scale is not exactly 2 and has to be read back for the
// expected weight.
TEST(PowderPatternIntegrated, ModelVarianceEntersTheIntegratedWeights)
{
   const std::vector<float> p = Peaks({{50, 100}});
   std::vector<float> variance(100);
   for (int i = 0; i < 100; ++i)
      variance[i] = 0.5f * p[i];
   PowderPattern pattern;
   SetObserved(pattern, Sum(std::vector<float>(100, 10.f), 2, p));
   auto* phase = new RangedComponent("phase");
   pattern.AddPowderPatternComponent(*phase);
   phase->SetPattern(p, variance);
   phase->SetRanges({{40, 60}});
   // Called for its effect: it fits the scale that the weight depends on.
   pattern.GetChi2();
   const float s = pattern.GetScaleFactor(0);
   double sumObs = 0, sumVariance = 0;
   for (long j = 40; j <= 60; ++j)
      sumObs += 10 + 2 * p[j], sumVariance += variance[j];
   ASSERT_EQ(1, pattern.GetIntegratedWeight().GetNbElement());
   EXPECT_NEAR(1 / (sumObs + s * s * sumVariance), pattern.GetIntegratedWeight()(0), 1e-5 / sumObs);
}

// A change of option must invalidate the stored chi-square. Returning to each mode must give its
// first value again, unaffected by the scale fitted in the other.
TEST(PowderPatternIntegrated, SwitchingTheCostModeRecomputesChiSquare)
{
   const std::vector<float> p = Peaks({{30, 100}, {70, 60}});
   std::vector<float> obs = Sum(std::vector<float>(100, 10.f), 2, p);
   for (int i = 0; i < 100; ++i)
      obs[i] += (i % 3 - 1) * 3.f;
   PowderPattern pattern;
   SetObserved(pattern, obs);
   AddPhase(pattern, "phase", p, {{24, 36}, {64, 76}});
   const float integrated = pattern.GetChi2();
   pattern.GetOption(0).SetChoice(1);
   const float full = pattern.GetChi2();
   EXPECT_NE(integrated, full);
   // Point by point, chi-square is Rw^2 sum(w o^2) after the Rw fit.
   double swoo = 0;
   for (int i = 0; i < 100; ++i)
      swoo += pattern.GetPowderPatternWeight()(i) * obs[i] * obs[i];
   EXPECT_NEAR(full, pattern.GetRw() * pattern.GetRw() * swoo, 1e-4 * full);
   pattern.GetOption(0).SetChoice(0);
   EXPECT_FLOAT_EQ(integrated, pattern.GetChi2());
   pattern.GetOption(0).SetChoice(1);
   EXPECT_FLOAT_EQ(full, pattern.GetChi2());
}
