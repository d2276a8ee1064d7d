/*
 * Exercises a powder pattern with stub components whose profiles are given as plain numbers, so
 * the expected results can be worked out by hand. The tests go from construction and ownership
 * through the 2theta grid and the limit on points used to the sum of components and the weights,
 * which combine observed sigmas with model variances. Some results are held as references into the
 * pattern, and a later calculation changes what they show. Registry counts are compared with their
 * value at the start, as the registries are global.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/RefParType.h"
#include "core/VarnexException.h"
#include "diffraction/PowderPattern.h"
#include "diffraction/PowderTestComponent.h"
#include "support/TestSupport.h"

using namespace Varnex;
using VarnexTest::PowderTestComponent;

namespace
{
CrystVector<float> Vector(const std::vector<float>& values)
{
   CrystVector<float> v(static_cast<long>(values.size()));
   for (std::size_t i = 0; i < values.size(); ++i)
      v(static_cast<long>(i)) = values[i];
   return v;
}

// The component is allocated here and deleted by the pattern. A non-empty variance declares
// itself; declaresVariance is for a component that announces one without supplying values.
PowderTestComponent* AddComponent(PowderPattern& pattern, const std::string& name, bool scalable,
                                  const std::vector<float>& values,
                                  const std::vector<float>& variance = {},
                                  bool declaresVariance = false)
{
   auto* c = new PowderTestComponent(name, scalable, declaresVariance || !variance.empty());
   pattern.AddPowderPatternComponent(*c);
   c->SetPattern(values, variance);
   return c;
}

void SetObs(PowderPattern& pattern, const std::vector<float>& obs)
{
   VarnexTest::CoutCapture capture;
   pattern.SetPowderPatternObs(Vector(obs));
}
} // namespace

TEST(PowderPattern, ConstructionParametersAndRegistries)
{
   const long nbPatterns = gAllPowderPatterns.GetNb();
   {
      PowderPattern pattern;
      EXPECT_EQ("PowderPattern", pattern.GetClassName());
      EXPECT_EQ(nbPatterns + 1, gAllPowderPatterns.GetNb());
      EXPECT_GE(gTopRefinableObjs.Find(pattern), 0);
      EXPECT_EQ("List of all PowderPattern objects", gAllPowderPatterns.GetName());
      EXPECT_EQ("List of all PowderPattern Components", gAllPowderPatternComponents.GetName());
      EXPECT_EQ("Powder Pattern Components", pattern.GetPowderPatternComponentRegistry().GetName());
      EXPECT_GE(pattern.GetSubObjRegistry().Find(pattern.GetRadiation()), 0);
      EXPECT_EQ(0u, pattern.GetNbPoint());
      EXPECT_EQ(10.f, pattern.GetMaxSinThetaOvLambda());

      ASSERT_EQ(1, pattern.GetNbOption());
      EXPECT_EQ("Use Integrated Profiles", pattern.GetOption(0).GetName());
      EXPECT_EQ(0, pattern.GetOption(0).GetChoice());
      EXPECT_EQ("Yes (recommended)", pattern.GetOption(0).GetChoiceName(0));
      EXPECT_EQ("No", pattern.GetOption(0).GetChoiceName(1));

      ASSERT_EQ(3, pattern.GetNbPar());
      const char* names[] = {"2Theta0", "2ThetaDispl", "2ThetaTransp"};
      for (int i = 0; i < 3; ++i)
      {
         const RefinablePar& par = pattern.GetPar(i);
         EXPECT_EQ(names[i], par.GetName());
         EXPECT_EQ(gParTypeReflectionPosition, par.GetType());
         EXPECT_FLOAT_EQ(-0.05f, par.GetMin());
         EXPECT_FLOAT_EQ(0.05f, par.GetMax());
         EXPECT_TRUE(par.IsLimited());
         EXPECT_TRUE(par.IsFixed());
         EXPECT_FLOAT_EQ(57.29578f, par.GetDisplayScale());
         EXPECT_FLOAT_EQ(1e-6f, par.GetDerivStep());
      }
   }
   EXPECT_EQ(nbPatterns, gAllPowderPatterns.GetNb());
}

// Two components are added by hand, so the loop from 2 fills the pattern to kMaxNbComponent and
// the next one must be refused.
TEST(PowderPattern, ComponentsScaleParametersAndTheTwentyFirst)
{
   const long nbComponents = gAllPowderPatternComponents.GetNb();
   {
      PowderPattern pattern;
      pattern.SetPowderPatternPar(0.1f, 0.01f, 3);
      PowderTestComponent* phase = AddComponent(pattern, "phase", true, {1, 2, 3});
      AddComponent(pattern, "bkg", false, {0, 0, 0});
      EXPECT_EQ(&pattern, phase->GetParent());
      EXPECT_GE(pattern.GetSubObjRegistry().Find(*phase), 0);
      EXPECT_EQ(nbComponents + 2, gAllPowderPatternComponents.GetNb());
      // One scale parameter, for the scalable component only.
      ASSERT_EQ(4, pattern.GetNbPar());
      // Index 3 follows the three position corrections, which exist from construction.
      const RefinablePar& scale = pattern.GetPar(3);
      EXPECT_EQ("Scale_phase", scale.GetName());
      EXPECT_EQ(gParTypeScaleFactor, scale.GetType());
      EXPECT_FALSE(scale.IsLimited());
      EXPECT_TRUE(scale.IsFixed());
      EXPECT_EQ(0.f, scale.GetMoveStep());
      EXPECT_FLOAT_EQ(1e-10f, scale.GetMin());
      EXPECT_FLOAT_EQ(1e10f, scale.GetMax());
      EXPECT_EQ(1.f, pattern.GetScaleFactor(0));

      for (int i = 2; i < PowderPattern::kMaxNbComponent; ++i)
         AddComponent(pattern, "c" + std::to_string(i), true, {0, 0, 0});
      // A local object, which the pattern must not delete: the refusal has to leave it without a
      // parent and out of the component list.
      PowderTestComponent extra("extra", true);
      VarnexTest::TempDir dir;
      VarnexTest::CoutCapture capture;
      EXPECT_THROW(pattern.AddPowderPatternComponent(extra), VarnexException);
      EXPECT_EQ(PowderPattern::kMaxNbComponent, pattern.GetNbPowderPatternComponent());
      EXPECT_EQ(nullptr, extra.GetParent());
   }
   // The pattern deleted the components it owned.
   EXPECT_EQ(nbComponents, gAllPowderPatternComponents.GetNb());
}

TEST(PowderPattern, GridAndCorrectedPositions)
{
   PowderPattern pattern;
   const float min = 0.17453292f, step = 1.7453292e-4f;
   pattern.SetPowderPatternPar(min, step, 1000);
   // With a step of 0.01 degree from 10 degrees, point 999 is the last, and GetTThetaMax lies one
   // step beyond it, at 20 degrees.
   EXPECT_FLOAT_EQ(min + 1000 * step, pattern.GetTThetaMax());
   // A 2theta computed as the grid computes it is its own point.
   for (unsigned int i = 0; i < 1000; ++i)
      ASSERT_EQ(static_cast<long>(i),
                pattern.Get2ThetaCorrPixel(min + static_cast<float>(i) * step))
          << i;
   // Positions are rounded down, also below the grid: -0.3 of a step gives -1, where a cast to an
   // integer would give 0, and 4.7 gives 4.
   EXPECT_EQ(-1, pattern.Get2ThetaCorrPixel(min - 0.3f * step));
   EXPECT_EQ(4, pattern.Get2ThetaCorrPixel(min + 4.7f * step));

   pattern.GetPar("2Theta0")->SetValue(0.001f);
   pattern.GetPar("2ThetaDispl")->SetValue(0.002f);
   pattern.GetPar("2ThetaTransp")->SetValue(-0.003f);
   const float x = 0.5f;
   // The corrections are the zero shift, the displacement over cos(theta) and the transparency
   // times sin(2theta): 0.5 becomes 0.501626, which is pixel 1874 instead of 1864. The grid has
   // 1000 points, so the pixel is not clipped to it.
   EXPECT_NEAR(x + 0.001 + 0.002 / std::cos(0.25) - 0.003 * std::sin(0.5), pattern.Get2ThetaCorr(x),
               1e-7);
   EXPECT_EQ(static_cast<long>(std::floor((pattern.Get2ThetaCorr(x) - min) / double(step))),
             pattern.Get2ThetaCorrPixel(x));
}

// The number of points used is the point number of the limit, held between 0 and the size of the
// grid. A limit of 10 at wavelength 1.5 asks for a sine of 15, which no angle has, so all 4001
// points count; 0.2 gives 2491.
TEST(PowderPattern, PointsUsedFollowTheSinThetaOverLambdaLimit)
{
   PowderPattern pattern;
   const float min = 10 * 0.017453292f, step = 0.01f * 0.017453292f;
   pattern.SetPowderPatternPar(min, step, 4001); // 10 to 50 degrees
   pattern.SetWavelength(1.5f);
   struct Case
   {
      float maxStol;
      long expected;
   } cases[] = {
       {10.f, 4001},
       // 2 asin(1.5 * 0.2) = 34.915 degrees: points up to 34.91 are used.
       {0.2f, static_cast<long>(std::floor((2 * std::asin(0.3) - min) / step))},
       // Below the first point: none (it must not wrap to every point).
       {0.01f, 0},
   };
   for (const Case& c : cases)
   {
      pattern.SetMaxSinThetaOvLambda(c.maxStol);
      pattern.CalcNbPointUsed();
      EXPECT_EQ(c.expected, static_cast<long>(pattern.GetNbPointUsed())) << c.maxStol;
   }
}

TEST(PowderPattern, SumOfScalableAndFixedComponents)
{
   PowderPattern pattern;
   pattern.SetPowderPatternPar(0.1f, 0.01f, 4);
   // Without components: zeros, weights untouched.
   EXPECT_EQ(4, pattern.GetPowderPatternCalc().GetNbElement());
   EXPECT_EQ(0.f, pattern.GetPowderPatternCalc().GetMax());
   EXPECT_EQ(0, pattern.GetPowderPatternWeight().GetNbElement());

   AddComponent(pattern, "phase", true, {1, 2, 3, 4});
   pattern.GetPar("Scale_phase")->SetValue(2.f);
   const CrystVector<float>& only = pattern.GetPowderPatternCalc();
   EXPECT_EQ(8.f, only(3));
   // The background array stays empty until a component without a scale is added.
   EXPECT_EQ(0, pattern.GetPowderPatternBackgroundCalc().GetNbElement());

   AddComponent(pattern, "bkg", false, {10, 20, 30, 40});
   AddComponent(pattern, "bkg2", false, {1, 1, 1, 1});
   const CrystVector<float>& calc = pattern.GetPowderPatternCalc();
   // Point 0 is 2 x 1 + 10 + 1 = 13, of which the background array holds 11, the part that no
   // scale factor applies to.
   const float expected[] = {13, 25, 37, 49};
   for (long i = 0; i < 4; ++i)
   {
      EXPECT_EQ(expected[i], calc(i));
      EXPECT_EQ(expected[i] - 2 * (i + 1), pattern.GetPowderPatternBackgroundCalc()(i));
   }
   // Without observed data every weight is 1.
   ASSERT_EQ(4, pattern.GetPowderPatternWeight().GetNbElement());
   EXPECT_EQ(1.f, pattern.GetPowderPatternWeight().GetMin());
   EXPECT_EQ(1.f, pattern.GetPowderPatternWeight().GetMax());
}

TEST(PowderPattern, PointsBeyondTheLimitAreNotSummed)
{
   PowderPattern pattern;
   const float min = 0.2f, step = 0.01f;
   pattern.SetPowderPatternPar(min, step, 10);
   pattern.SetWavelength(1.f);
   // The limit falls between points 5 and 6: the points below the limit's own point are used.
   pattern.SetMaxSinThetaOvLambda(std::sin((min + 5.5f * step) / 2));
   AddComponent(pattern, "phase", true, std::vector<float>(10, 1.f));
   const CrystVector<float>& calc = pattern.GetPowderPatternCalc();
   EXPECT_EQ(5u, pattern.GetNbPointUsed());
   EXPECT_EQ(1.f, calc(4));
   EXPECT_EQ(0.f, calc(5));
}

TEST(PowderPattern, ObservedDataSigmasAndWeights)
{
   VarnexTest::TempDir dir;
   PowderPattern pattern;
   pattern.SetPowderPatternPar(0.17453292f, 3.4906585e-4f, 4);
   {
      VarnexTest::CoutCapture capture;
      // Data of another size than the grid are refused and not stored; the printed text begins
      // with the size given, 3, then the size of the grid, 4.
      EXPECT_THROW(pattern.SetPowderPatternObs(Vector({1, 2, 3})), VarnexException);
      EXPECT_EQ(0, capture.str().find("3 4\n"));
   }
   EXPECT_EQ(0, pattern.GetPowderPatternObs().GetNbElement());
   EXPECT_FALSE(pattern.HasObservedData());
   {
      VarnexTest::CoutCapture capture;
      pattern.SetPowderPatternObs(Vector({1e6f, 4, 0, 9}));
      // The printed end is the last point, 10 + 3 x 0.02 degrees, and not GetTThetaMax, which is
      // one step further.
      EXPECT_EQ("Changed powder pattern: 4 points, 2theta= 10.000 ->  10.060, step= 0.020\n",
                capture.str());
   }
   EXPECT_TRUE(pattern.HasObservedData());
   const CrystVector<float>& sigma = pattern.GetPowderPatternObsSigma();
   EXPECT_EQ(1000.f, sigma(0));
   EXPECT_EQ(2.f, sigma(1));
   // The floor is 0.001 x the largest sigma: 1.
   const CrystVector<float>& w = pattern.GetPowderPatternWeight();
   EXPECT_FLOAT_EQ(1e-6f, w(0));
   EXPECT_FLOAT_EQ(0.25f, w(1));
   EXPECT_FLOAT_EQ(1.f, w(2));
   EXPECT_FLOAT_EQ(1.f / 9, w(3));

   // The calculation derives the weights from sigma and the model variances; the zero-count
   // point keeps the floor instead of an infinite weight.
   AddComponent(pattern, "phase", true, {1, 1, 1, 1}, {0, 1, 1, 2});
   pattern.GetPar("Scale_phase")->SetValue(2.f);
   pattern.CalcPowderPattern();
   // The scale of 2 multiplies the model variances by 4, so the last point has 9 + 4 x 2 = 17 and
   // the zero count 1 + 4 x 1 = 5. The reference w, taken before the calculation, shows the new
   // values.
   EXPECT_FLOAT_EQ(1e-6f, w(0));
   EXPECT_FLOAT_EQ(1.f / 8, w(1));
   EXPECT_FLOAT_EQ(1.f / 5, w(2));
   EXPECT_FLOAT_EQ(1.f / 17, w(3));
   EXPECT_FLOAT_EQ(17.f, pattern.GetPowderPatternVariance()(3));
}

TEST(PowderPattern, ModelVariancesOfEveryComponentAreSummed)
{
   PowderPattern pattern;
   pattern.SetPowderPatternPar(0.2f, 0.01f, 2);
   SetObs(pattern, {4, 4});
   // The first declares a variance but has none: the next one still counts.
   AddComponent(pattern, "a", true, {1, 1}, {}, true);
   AddComponent(pattern, "b", false, {1, 1}, {3, 5});
   pattern.CalcPowderPattern();
   // The observed variance of 4 plus 3 from b, which has no scale factor; the other point gives 4
   // + 5 = 9.
   EXPECT_FLOAT_EQ(7.f, pattern.GetPowderPatternVariance()(0));
   EXPECT_FLOAT_EQ(1.f / 9, pattern.GetPowderPatternWeight()(1));
}

// The regions arrive in reverse order. Both arrays must move together, or a start would be paired
// with the end of another region.
TEST(PowderPattern, ExcludedRegionsKeptSortedByStart)
{
   PowderPattern pattern;
   pattern.AddExcludedRegion(0.5f, 0.6f);
   pattern.AddExcludedRegion(0.3f, 0.35f);
   pattern.AddExcludedRegion(0.1f, 0.2f);
   const float min[] = {0.1f, 0.3f, 0.5f}, max[] = {0.2f, 0.35f, 0.6f};
   ASSERT_EQ(3, pattern.GetExcludedRegionMin2Theta().GetNbElement());
   for (long i = 0; i < 3; ++i)
   {
      EXPECT_EQ(min[i], pattern.GetExcludedRegionMin2Theta()(i));
      EXPECT_EQ(max[i], pattern.GetExcludedRegionMax2Theta()(i));
   }
}

// The limit is changed after the component was added, so the value taken at that time would be
// stale; after Prepare the component must hold 0.4 and have been prepared once.
TEST(PowderPattern, PrepareForwardsTheLimitToTheComponents)
{
   PowderPattern pattern;
   pattern.SetPowderPatternPar(0.2f, 0.01f, 2);
   PowderTestComponent* c = AddComponent(pattern, "a", true, {1, 1});
   pattern.SetMaxSinThetaOvLambda(0.4f);
   pattern.Prepare();
   EXPECT_EQ(0.4f, c->mMaxSinThetaOvLambda);
   EXPECT_EQ(1, c->mNbPrepare);
}
