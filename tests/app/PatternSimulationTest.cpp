/*
 * Tests the making of simulated powder patterns, from the random generators up to the whole
 * program. The lower tests draw many samples and compare their statistics with theory, within five
 * standard errors. The program tests simulate a pattern from a recipe file, load the results back
 * and measure them, then repeat the run with the same seed. Fixed seeds make the random checks
 * repeatable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CompareSolution.h"
#include "app/PatternSimulation.h"
#include "app/SolutionComparison.h"
#include "app/TarkelMain.h"
#include "core/Angles.h"
#include "core/Random.h"
#include "crystal/Atom.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"
#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternBackground.h"
#include "diffraction/PowderPatternDiffraction.h"
#include "molecule/Molecule.h"
#include "support/TestSupport.h"
#include "xml/EnvironmentFile.h"

using namespace Varnex;

namespace
{
}

// The means run from 0.5 to 1300 so that small and large expectations are both tried. For each,
// 4000 draws are checked for mean, variance and share of zeros.
TEST(PatternSimulation, PoissonCountsHaveTheirMeanAndVariance)
{
   SeedRandom(7);
   for (const double mean : {0.5, 3.0, 47.0, 200.0, 1300.0})
   {
      const int n = 4000;
      double sum = 0, sum2 = 0;
      int zeros = 0;
      for (int i = 0; i < n; ++i)
      {
         const long k = RandomPoisson(mean);
         sum += k;
         sum2 += static_cast<double>(k) * k;
         zeros += k == 0;
      }
      // The variance is the mean of the squares less the square of the mean.
      const double m = sum / n, var = sum2 / n - m * m;
      // Five standard errors of the mean; the variance's relative error is about sqrt(2 / n).
      EXPECT_NEAR(mean, m, 5 * std::sqrt(mean / n)) << mean;
      // A Poisson variance equals its mean. For a mean of 3 the variance may be off by 5 * 3 *
      // sqrt(2 / 4000), about 0.34.
      EXPECT_NEAR(mean, var, 5 * mean * std::sqrt(2.0 / n)) << mean;
      const double p0 = std::exp(-mean);
      // A count of zero has probability exp(-mean), about 0.61 for a mean of 0.5. For 1300 this
      // underflows to 0, and the added 1e-9 keeps the tolerance above zero.
      EXPECT_NEAR(p0, static_cast<double>(zeros) / n, 5 * std::sqrt(p0 * (1 - p0) / n) + 1e-9)
          << mean;
   }
   // A mean of zero or less gives a count of 0 and not an error.
   EXPECT_EQ(0, RandomPoisson(0));
   EXPECT_EQ(0, RandomPoisson(-2));
}

// One atom in P1 on a flat background of 100 counts: the phase is scaled to the asked peak
// height, and the counts scatter about their expectation as Poisson counts do.
TEST(PatternSimulation, SimulatedCountsFollowTheScaledComponents)
{
   VarnexTest::CoutCapture quiet;
   SeedRandom(11);
   Crystal crystal(4.f, 5.f, 6.f, "P1");
   crystal.AddScatteringPower(new ScatteringPowerAtom("Fe", "Fe"));
   crystal.AddScatterer(new Atom(0.1f, 0.2f, 0.3f, "Fe1", &crystal.GetScatteringPower("Fe")));
   PowderPattern pattern;
   pattern.SetWavelength(1.5406f);
   const unsigned nbPoint = 3001;
   // 3001 points in steps of 0.02 degrees run from 10 to 70 degrees, inside the background's end
   // points at 5 and 80.
   pattern.SetPowderPatternPar(10 * kDegToRadF, 0.02f * kDegToRadF, nbPoint);
   pattern.GetOption(0).SetChoice(1);
   auto* background = new PowderPatternBackground;
   pattern.AddPowderPatternComponent(*background);
   CrystVector<float> bx(2), by(2);
   bx(0) = 5 * kDegToRadF;
   bx(1) = 80 * kDegToRadF;
   by = 100.f;
   background->SetInterpPoints(bx, by);
   auto* phase = new PowderPatternDiffraction;
   phase->SetCrystal(crystal);
   pattern.AddPowderPatternComponent(*phase);
   phase->GetPar("W")->SetValue(1e-5f);

   SimulatePowderPattern(pattern, 5000);
   // Components are numbered in the order they were added: the background is 0 and the phase 1.
   const float scale = pattern.GetScaleFactor(1);
   const CrystVector<float>& peak = phase->GetPowderPatternCalc();
   // The phase's calculated pattern is unscaled, so the asked height of 5000 appears only after
   // multiplying by the scale factor.
   EXPECT_NEAR(5000, scale * peak.GetMax(), 1e-2);
   const CrystVector<float>& obs = pattern.GetPowderPatternObs();
   double chi2 = 0;
   for (unsigned i = 0; i < nbPoint; ++i)
   {
      const double expected = 100 + scale * peak(i);
      // Each squared deviation is divided by its expectation, which is also the Poisson variance,
      // so a point adds 1 on average.
      chi2 += (obs(i) - expected) * (obs(i) - expected) / expected;
      // Counts are whole numbers. The assertion ends the test at the first that is not, instead of
      // reporting thousands.
      ASSERT_EQ(std::floor(obs(i)), obs(i));
      EXPECT_FLOAT_EQ(std::sqrt(obs(i)), pattern.GetPowderPatternObsSigma()(i));
   }
   // Chi-square per point of a Poisson sample about 1, within five standard errors.
   EXPECT_NEAR(1, chi2 / nbPoint, 5 * std::sqrt(2.0 / nbPoint));
}

TEST(PatternSimulation, MoleculeOrientationsAreUniformOverTheRotations)
{
   VarnexTest::CoutCapture quiet;
   SeedRandom(5);
   Crystal crystal(10, 10, 10, "P1");
   crystal.AddScatteringPower(new ScatteringPowerAtom("C", "C"));
   Molecule* mol = new Molecule(crystal, "CC");
   // The atoms lie 2 apart along z, which is why the sums below divide by 2 and by 4.
   mol->AddAtom(0, 0, -1, &crystal.GetScatteringPower("C"), "C1");
   mol->AddAtom(0, 0, 1, &crystal.GetScatteringPower("C"), "C2");
   crystal.AddScatterer(mol);
   // The direction of the C1-C2 axis after each turn: uniform on the sphere, so every
   // coordinate has mean 0 and mean square 1/3.
   const int n = 3000;
   double mean[3] = {0, 0, 0}, square[3] = {0, 0, 0};
   for (int i = 0; i < n; ++i)
   {
      RandomizeMoleculeOrientations(crystal);
      const ScatteringComponentList& comps = crystal.GetScatteringComponentList();
      float d[3] = {comps(1).mX - comps(0).mX, comps(1).mY - comps(0).mY,
                    comps(1).mZ - comps(0).mZ};
      // The components are fractional, so the difference is converted in place to lengths before
      // it is compared with the bond.
      crystal.FracToOrthCoords(d[0], d[1], d[2]);
      for (int k = 0; k < 3; ++k)
      {
         mean[k] += d[k] / 2 / n;
         square[k] += d[k] * d[k] / 4 / n;
      }
   }
   for (int k = 0; k < 3; ++k)
   {
      EXPECT_NEAR(0, mean[k], 5 * std::sqrt(1.0 / 3 / n)) << k;
      // The square of a coordinate has mean 1/3 and mean square 1/5, so its variance is 1/5 - 1/9
      // = 4/45. With 3000 turns the tolerance is about 0.027.
      EXPECT_NEAR(1.0 / 3, square[k], 5 * std::sqrt(4.0 / 45 / n)) << k;
   }
}

namespace
{
struct Outcome
{
   int mCode;
   std::string mOutput;
};

Outcome Simulate(const std::vector<std::string>& arguments)
{
   std::vector<const char*> argv{"simulate_pattern"};
   for (const std::string& a : arguments)
      argv.push_back(a.c_str());
   VarnexTest::CoutCapture out;
   const int code = SimulatePatternMain(static_cast<int>(argv.size()), argv.data());
   return {code, out.str()};
}

// The file without its first line, which holds the date of writing.
std::string WithoutDate(const std::string& fileName)
{
   const std::string text = VarnexTest::ReadFile(fileName);
   // The rest is kept from the first newline on. A file without a newline would make substr throw.
   return text.substr(text.find('\n'));
}

const std::string kRecipe = std::string(VARNEX_TEST_DATA_DIR) + "/app/simulation-recipe.xml";
} // namespace

// A published NaCl crystal with a pattern of no points: the published file gains the asked
// number of simulated points, the start has its atoms moved, and the same seed makes the same
// files again.
TEST(SimulatePatternProgram, SimulatesThePublishedFileAndScattersTheStart)
{
   VarnexTest::TempDir dir;
   std::filesystem::copy_file(kRecipe, "published.xml");
   // The program rewrites its first file, so the repeated run needs a fresh copy of the recipe.
   std::filesystem::copy_file(kRecipe, "again.xml");
   const Outcome o = Simulate({"--seed", "3", "--points", "401", "published.xml", "start.xml"});
   ASSERT_EQ(0, o.mCode) << o.mOutput;
   EXPECT_NE(std::string::npos, o.mOutput.find("Simulated 401 points; the published structure has "
                                               "Rwp "))
       << o.mOutput;

   {
      // The inner block ends this capture before the next Simulate call sets up its own.
      VarnexTest::CoutCapture quiet;
      const SolutionFigures published = LoadAndMeasure("published.xml");
      const SolutionFigures start = LoadAndMeasure("start.xml");
      // Both files stay loaded together, with the published one first. The assertion guards the
      // access to object 0 below.
      ASSERT_EQ(2, gAllPowderPatterns.GetNb());
      const PowderPattern& pattern = gAllPowderPatterns.GetObject(0);
      EXPECT_EQ(401u, pattern.GetNbPoint());
      // The pattern starts at 20 degrees with a step of 0.1, so 401 points end at 60 degrees.
      EXPECT_NEAR(20 * kDegToRadF, pattern.GetTThetaMin(), 1e-6);
      EXPECT_NEAR(0.1f * kDegToRadF, pattern.GetTThetaStep(), 1e-7);
      // Poisson noise only: the published structure fits to the noise, the start does not.
      EXPECT_LT(published.mRwp, 0.1f);
      // The start must fit clearly worse, at least twice the published figure, and the next check
      // shows that its atoms really moved.
      EXPECT_GT(start.mRwp, 2 * published.mRwp);
      EXPECT_GT(CompareStructures(*published.mpCrystal, *start.mpCrystal).mMaxDistance, 0.2f);
      // Empties the environment so that these two files do not mix with those the next run loads.
      DeleteEnvironment();
   }
   ASSERT_EQ(0, Simulate({"--seed", "3", "--points", "401", "again.xml", "again-start.xml"}).mCode);
   // The first lines are left out because they hold the time of writing; everything after them
   // must match exactly.
   EXPECT_EQ(WithoutDate("published.xml"), WithoutDate("again.xml"));
   EXPECT_EQ(WithoutDate("start.xml"), WithoutDate("again-start.xml"));
}

TEST(SimulatePatternProgram, UsageAndFailures)
{
   VarnexTest::TempDir dir;
   // The cases are a missing second file, a peak that is not a number, a negative number of
   // points, an option without its value and an unknown option.
   for (const std::vector<std::string>& args : {std::vector<std::string>{"only.xml"},
                                                {"--peak", "many", "a.xml", "b.xml"},
                                                {"--points", "-3", "a.xml", "b.xml"},
                                                {"--seed"},
                                                {"-x", "a.xml", "b.xml"}})
   {
      const Outcome o = Simulate(args);
      EXPECT_EQ(1, o.mCode) << args[0];
      EXPECT_EQ(0u, o.mOutput.find("usage: simulate_pattern")) << o.mOutput;
   }
   const Outcome missing = Simulate({"absent.xml", "start.xml"});
   // A file that cannot be loaded gives 2, apart from the 1 for wrong usage, and no start file is
   // written.
   EXPECT_EQ(2, missing.mCode);
   EXPECT_NE(std::string::npos,
             missing.mOutput.find("simulate_pattern: cannot load \"absent.xml\""));
   EXPECT_FALSE(std::filesystem::exists("start.xml"));
}
