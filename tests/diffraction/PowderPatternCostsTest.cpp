/*
 * Checks the agreement figures of a powder pattern (R, Rw, chi-square, log-likelihood) and the
 * least-squares fit of its scale factors against sums worked out by hand. Test components return
 * fixed values and count how often they are read or prepared, so each expected figure follows from
 * short vectors. SetObserved sets the grid, the point by point scoring and the observed values;
 * AddComponent then attaches components, whose order gives the index used for their scale factors.
 * Asking for chi-square runs the fit itself, so the tests read the scales after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/RefParType.h"
#include "diffraction/PowderPattern.h"
#include "diffraction/PowderTestComponent.h"
#include "diffraction/TextDataReader.h"
#include "support/TestSupport.h"

using namespace Varnex;
using VarnexTest::PowderTestComponent;

namespace
{
// The pattern takes the component over; the returned pointer is for changing its values or reading
// its counters later. The name also fixes the name of its scale parameter: component "a" has
// "Scale_a".
PowderTestComponent* AddComponent(PowderPattern& pattern, const std::string& name, bool scalable,
                                  const std::vector<float>& values)
{
   auto* c = new PowderTestComponent(name, scalable);
   pattern.AddPowderPatternComponent(*c);
   c->SetPattern(values);
   return c;
}

// A pattern scored point by point, its observed values set (sigma = sqrt(obs)).
void SetObserved(PowderPattern& pattern, const std::vector<float>& obs, float min = 0.2f,
                 float step = 0.01f)
{
   pattern.SetPowderPatternPar(min, step, static_cast<unsigned int>(obs.size()));
   pattern.GetOption(0).SetChoice(1);
   CrystVector<float> v(static_cast<long>(obs.size()));
   for (std::size_t i = 0; i < obs.size(); ++i)
      v(static_cast<long>(i)) = obs[i];
   VarnexTest::CoutCapture capture;
   // With sigma^2 = obs the weights are 1 / obs, which the expected sums in the tests rely on.
   pattern.SetPowderPatternObs(v);
}

// Half the derivative of chi-square with respect to the scale of the component p. It vanishes
// exactly when that scale is the weighted least-squares solution, so it tests the fit without
// knowing the scale.
double WeightedResidualDotP(const PowderPattern& pattern, const std::vector<float>& p)
{
   double sum = 0;
   for (std::size_t i = 0; i < p.size(); ++i)
   {
      const long j = static_cast<long>(i);
      sum += pattern.GetPowderPatternWeight()(j) *
             (pattern.GetPowderPatternCalc()(j) - pattern.GetPowderPatternObs()(j)) * p[i];
   }
   return sum;
}
} // namespace

TEST(PowderPatternCosts, ScaleFitsRFactorsChi2AndLogLikelihood)
{
   const std::vector<float> obs = {10, 20, 30, 20, 10}, p = {1, 3, 5, 3, 1};
   PowderPattern pattern;
   SetObserved(pattern, obs);
   AddComponent(pattern, "phase", true, p);

   // Rw fit: s = sum(w o P) / sum(w P^2) with w = 1/o.
   double swop = 0, swpp = 0, sop = 0, spp = 0, swoo = 0, soo = 0;
   // The weights 1 / o cancel one factor o, which is why swop adds p alone and swoo adds o alone.
   // The sums are swop = 13, swpp = 1.9333, sop = 290, spp = 45 and swoo = 90.
   for (std::size_t i = 0; i < obs.size(); ++i)
   {
      swop += p[i];
      swpp += p[i] * p[i] / obs[i];
      sop += obs[i] * p[i];
      spp += p[i] * p[i];
      swoo += obs[i];
      soo += obs[i] * obs[i];
   }
   // 13 / 1.9333 = 6.724; the unweighted fit further down gives 290 / 45 = 6.444, so the two fits
   // can be told apart.
   const double s = swop / swpp;
   // Must come before the scale is read, because this call does the fit.
   const float chi2 = pattern.GetChi2();
   EXPECT_NEAR(s, pattern.GetScaleFactor(0), 1e-5 * s);
   EXPECT_NEAR(0., WeightedResidualDotP(pattern, p), 1e-4);
   double expectedChi2 = 0, logW = 0;
   for (std::size_t i = 0; i < obs.size(); ++i)
   {
      expectedChi2 += (s * p[i] - obs[i]) * (s * p[i] - obs[i]) / obs[i];
      logW += std::log(1. / obs[i]);
   }
   EXPECT_NEAR(expectedChi2, chi2, 1e-5 * expectedChi2);
   EXPECT_NEAR(expectedChi2 - 0.5 * logW, pattern.GetLogLikelihood(), 1e-5 * expectedChi2);
   // Point by point, chi-square and Rw use the same points and weights.
   const float rw = pattern.GetRw();
   // Rw^2 is chi-square divided by sum(w o^2), here 90.
   EXPECT_NEAR(chi2, rw * rw * swoo, 1e-5 * chi2);

   // R fit: s = sum(o P) / sum(P^2).
   pattern.FitScaleFactorForR();
   const double sR = sop / spp;
   EXPECT_NEAR(sR, pattern.GetScaleFactor(0), 1e-5 * sR);
   double r2 = 0;
   for (std::size_t i = 0; i < obs.size(); ++i)
      r2 += (sR * p[i] - obs[i]) * (sR * p[i] - obs[i]);
   EXPECT_NEAR(std::sqrt(r2 / soo), pattern.GetR(), 1e-5);
   // The calculated pattern follows the new scale without a recomputation.
   EXPECT_NEAR(sR * 5, pattern.GetPowderPatternCalc()(2), 1e-4);
}

TEST(PowderPatternCosts, Chi2IsCachedUntilAnInputChanges)
{
   PowderPattern pattern;
   SetObserved(pattern, {10, 20, 30});
   PowderTestComponent* c = AddComponent(pattern, "phase", true, {1, 2, 1});
   const float first = pattern.GetChi2();
   // Counts the reads of the component's values, so an unchanged count shows that the second
   // chi-square came from the cache.
   const int reads = c->mNbRead;
   EXPECT_EQ(first, pattern.GetChi2());
   EXPECT_EQ(reads, c->mNbRead);
   // The new values must not be proportional to the old ones: {2, 4, 2} would only halve the
   // fitted scale and leave chi-square as it was.
   c->SetPattern({1, 1, 1});
   EXPECT_NE(first, pattern.GetChi2());
   EXPECT_GT(c->mNbRead, reads);
}

TEST(PowderPatternCosts, FitUsesObservedMinusBackground)
{
   PowderPattern pattern;
   // Observed minus background is 10, 21, 33, 20, 7, exactly the phase, so the scale is 1 and
   // nothing is left over. The background, being not scalable, keeps its factor of 1.
   SetObserved(pattern, {15, 27, 40, 26, 12});
   AddComponent(pattern, "bkg", false, {5, 6, 7, 6, 5});
   AddComponent(pattern, "phase", true, {10, 21, 33, 20, 7});
   EXPECT_NEAR(0.f, pattern.GetChi2(), 1e-6);
   EXPECT_NEAR(1.f, pattern.GetScaleFactor(1), 1e-6);
   EXPECT_EQ(1.f, pattern.GetScaleFactor(0));
}

TEST(PowderPatternCosts, TwoPhasesWithSmallNumbersFitInDouble)
{
   // Unscaled patterns near 1e-3 and weights near 1e-5: the normal matrix holds values near
   // 1e-11, which a float pivot threshold of 1e-8 would take for a singular system.
   const std::vector<float> p1 = {1e-3f, 2e-3f, 1e-3f, 0, 0, 0},
                            p2 = {0, 0, 1e-3f, 3e-3f, 1e-3f, 5e-4f};
   std::vector<float> obs(6);
   for (int i = 0; i < 6; ++i)
      obs[i] = 2e7f * p1[i] + 3e7f * p2[i] + 100;
   PowderPattern pattern;
   SetObserved(pattern, obs);
   AddComponent(pattern, "bkg", false, std::vector<float>(6, 100.f));
   AddComponent(pattern, "a", true, p1);
   AddComponent(pattern, "b", true, p2);
   VarnexTest::CoutCapture capture;
   EXPECT_NEAR(0.f, pattern.GetChi2(), 1e-4);
   // The tolerances, 20 in 2e7 and 30 in 3e7, are one part in a million.
   EXPECT_NEAR(2e7, pattern.GetScaleFactor(1), 20);
   EXPECT_NEAR(3e7, pattern.GetScaleFactor(2), 30);
   // Empty output shows that the system was not reported as singular.
   EXPECT_EQ("", capture.str());
}

TEST(PowderPatternCosts, SingularOrEmptyFitsKeepTheScales)
{
   struct Case
   {
      const char* what;
      std::vector<std::vector<float>> scalable;
      bool saysSo;
   } cases[] = {
       {"proportional", {{1, 2, 3}, {2, 4, 6}}, true},
       {"zero pattern", {{0, 0, 0}}, true},
       {"no scalable component", {}, false},
   };
   for (const Case& c : cases)
   {
      PowderPattern pattern;
      pattern.SetName("p");
      SetObserved(pattern, {10, 20, 30});
      AddComponent(pattern, "bkg", false, {1, 1, 1});
      for (std::size_t k = 0; k < c.scalable.size(); ++k)
         AddComponent(pattern, "s" + std::to_string(k), true, c.scalable[k]);
      // Index 0 is the background, so component k carries the name "s" followed by k - 1. The
      // value 1.5 differs from the default of 1, so finding it after the fit shows that it was
      // kept and not reset.
      for (int k = 1; k < pattern.GetNbPowderPatternComponent(); ++k)
         pattern.GetPar("Scale_s" + std::to_string(k - 1))->SetValue(1.5f);
      VarnexTest::CoutCapture capture;
      const float chi2 = pattern.GetChi2();
      EXPECT_TRUE(std::isfinite(chi2)) << c.what;
      for (int k = 1; k < pattern.GetNbPowderPatternComponent(); ++k)
         EXPECT_EQ(1.5f, pattern.GetScaleFactor(k)) << c.what;
      // c = 1.5 sum(P) + 1, sigma^2 = obs.
      double expected = 0;
      // For the proportional case the first point is 1 + 1.5 * (1 + 2) = 5.5 against 10, which
      // adds 4.5^2 / 10 = 2.025.
      for (int i = 0; i < 3; ++i)
      {
         double calc = 1;
         for (const auto& p : c.scalable)
            calc += 1.5 * p[i];
         const double o = 10. * (i + 1);
         expected += (calc - o) * (calc - o) / o;
      }
      EXPECT_NEAR(expected, chi2, 1e-5 * expected) << c.what;
      const std::string said = capture.str();
      EXPECT_EQ(c.saysSo, said.find("the previous scale factors are kept") != std::string::npos)
          << c.what << said;
      // Said once, not at every fit.
      pattern.FitScaleFactorForRw();
      EXPECT_EQ(said, capture.str()) << c.what;
   }
}

TEST(PowderPatternCosts, WithoutObservedDataTheCostsAreZero)
{
   PowderPattern pattern;
   pattern.SetPowderPatternPar(0.2f, 0.01f, 3);
   pattern.GetOption(0).SetChoice(1);
   AddComponent(pattern, "phase", true, {1, 2, 3});
   EXPECT_EQ(0.f, pattern.GetChi2());
   EXPECT_EQ(0.f, pattern.GetR());
   EXPECT_EQ(0.f, pattern.GetRw());
   pattern.FitScaleFactorForRw();
   EXPECT_EQ(1.f, pattern.GetScaleFactor(0));
}

TEST(PowderPatternCosts, ExcludedRegionsLeavePointsOut)
{
   // obs_i = i + 1 and a zero background: each included point adds i + 1 to chi-square.
   std::vector<float> obs(20);
   for (int i = 0; i < 20; ++i)
      obs[i] = static_cast<float>(i + 1);
   const float min = 0.2f, step = 0.01f;
   // Turns a position in grid steps into 2theta, so that the regions below can be written as
   // pixels.
   auto at = [&](float pixel) { return min + pixel * step; };
   struct Case
   {
      const char* what;
      std::vector<std::pair<float, float>> regions; // in pixels of the uncorrected grid
      float zeroShift;                              // in steps
      bool limitToTenPoints;
      float expected;
   } cases[] = {
       {"none", {}, 0, false, 210},
       {"inside", {{2.5f, 4.5f}}, 0, false, 210 - (3 + 4 + 5)},
       {"from below the first point", {{-10.f, 1.2f}}, 0, false, 210 - (1 + 2)},
       {"wholly below the first point", {{-10.f, -5.f}}, 0, false, 210},
       {"overlapping", {{2.5f, 6.5f}, {3.5f, 4.5f}}, 0, false, 210 - (3 + 4 + 5 + 6 + 7)},
       {"beyond the used points", {{12.5f, 15.5f}, {16.5f, 17.5f}}, 0, true, 55},
       {"moved by the zero shift", {{2.5f, 4.5f}}, 2, false, 210 - (5 + 6 + 7)},
   };
   for (const Case& c : cases)
   {
      PowderPattern pattern;
      SetObserved(pattern, obs, min, step);
      AddComponent(pattern, "bkg", false, std::vector<float>(20, 0.f));
      for (const auto& [a, b] : c.regions)
         pattern.AddExcludedRegion(at(a), at(b));
      pattern.GetPar("2Theta0")->SetValue(c.zeroShift * step);
      if (c.limitToTenPoints)
      {
         pattern.SetWavelength(1.f);
         // Half of 2theta is theta, and the wavelength is 1, so this sine is the limit itself. Ten
         // points stay in use, 1 + 2 + ... + 10 = 55, and the regions from pixel 12 on must not be
         // subtracted again.
         pattern.SetMaxSinThetaOvLambda(std::sin(at(10.5f) / 2));
      }
      EXPECT_NEAR(c.expected, pattern.GetChi2(), 1e-4) << c.what;
   }
}

TEST(PowderPatternCosts, AddingAnExcludedRegionChangesTheCachedChi2)
{
   PowderPattern pattern;
   SetObserved(pattern, {1, 2, 3, 4});
   AddComponent(pattern, "bkg", false, {0, 0, 0, 0});
   EXPECT_NEAR(10.f, pattern.GetChi2(), 1e-5);
   // Removes pixels 2 and 3, so 3 + 4 leave the sum of 10. The first chi-square was cached, hence
   // the region itself has to count as a changed input.
   pattern.AddExcludedRegion(0.2f + 2.5f * 0.01f, 0.2f + 3.5f * 0.01f);
   EXPECT_NEAR(3.f, pattern.GetChi2(), 1e-5);
}

TEST(PowderPatternCosts, LogLikelihoodWithUnitWeightsIsChi2)
{
   PowderPattern pattern;
   // Each weight is 1, so its logarithm is zero and the term added to chi-square vanishes.
   SetObserved(pattern, {1, 1, 1, 1});
   AddComponent(pattern, "bkg", false, {0.5f, 0.f, 2.f, 1.f});
   EXPECT_FLOAT_EQ(0.25f + 1 + 1, pattern.GetChi2());
   EXPECT_FLOAT_EQ(pattern.GetChi2(), pattern.GetLogLikelihood());
}

TEST(PowderPatternCosts, GeneGroupsAndLeastSquaresAccessors)
{
   PowderPattern pattern;
   SetObserved(pattern, {10, 20, 30});
   AddComponent(pattern, "a", true, {1, 2, 3});
   AddComponent(pattern, "b", true, {3, 2, 1});
   RefinableObj holder;
   // The holder mixes parameters of the pattern with the local x and owns none of them, so it must
   // not delete them.
   holder.SetDeleteParamsOnDestroy(false);
   float other = 0;
   RefinablePar x("x", &other, 0, 1, gParTypeTranslationX, 0, false, false, true, false, 1, 1);
   holder.AddPar(&x);
   holder.AddPar(pattern);
   CrystVector<unsigned int> group(holder.GetNbPar());
   // Group 0 marks parameters not yet assigned; x does not belong to the pattern and has to keep
   // it.
   group = 0;
   unsigned int next = 3;
   pattern.GetGeneGroup(holder, group, next);
   // x, 2Theta0, 2ThetaDispl, 2ThetaTransp, Scale_a, Scale_b
   const unsigned int expected[] = {0, 3, 3, 3, 4, 4};
   for (long i = 0; i < holder.GetNbPar(); ++i)
      EXPECT_EQ(expected[i], group(i)) << i;
   EXPECT_EQ(5u, next);

   EXPECT_EQ(1u, pattern.GetNbLSQFunction());
   // Comparing addresses shows that the accessors return the pattern's own vectors and not copies.
   EXPECT_EQ(&pattern.GetPowderPatternCalc(), &pattern.GetLSQCalc(0));
   EXPECT_EQ(&pattern.GetPowderPatternObs(), &pattern.GetLSQObs(0));
   EXPECT_EQ(&pattern.GetPowderPatternWeight(), &pattern.GetLSQWeight(0));
}

TEST(PowderPatternCosts, BeginOptimizationFitsTheScalesFirst)
{
   PowderPattern pattern;
   SetObserved(pattern, {10, 20, 30});
   PowderTestComponent* c = AddComponent(pattern, "a", true, {1, 2, 3});
   // Observed values are ten times the component, so a scale of 10 right after this call, with no
   // chi-square asked for, proves that the fit ran here.
   pattern.BeginOptimization(true, false);
   EXPECT_NEAR(10.f, pattern.GetScaleFactor(0), 1e-5);
   EXPECT_GT(c->mNbPrepare, 0);
   EXPECT_TRUE(pattern.IsBeingRefined());
   pattern.EndOptimization();
}

// The largest values a data file may hold still give finite agreement figures: their squares,
// eight to a float lane, stay within single precision.
TEST(PowderPatternCosts, TheLargestAcceptedObservedValuesGiveFiniteFigures)
{
   PowderPattern pattern;
   SetObserved(pattern, std::vector<float>(96, kMaxDataMagnitude));
   AddComponent(pattern, "phase", true, std::vector<float>(96, 1.f));
   // A negative fixed part makes observed minus background twice the largest accepted value, so
   // the fit handles larger numbers than the data alone would give.
   AddComponent(pattern, "fixed", false, std::vector<float>(96, -kMaxDataMagnitude));
   for (const float figure : {pattern.GetR(), pattern.GetRw(), pattern.GetChi2()})
      EXPECT_TRUE(std::isfinite(figure)) << figure;
}
