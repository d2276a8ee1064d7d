#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>

#include "core/Random.h"
#include "crystal/Crystal.h"
#include "diffraction/PowderPattern.h"
#include "optim/MonteCarloObj.h"
#include "support/SimulatedPowderFixture.h"
#include "support/SolutionDistance.h"
#include "support/TestSupport.h"

using namespace Varnex;

using VarnexTest::SimulatedPowderFixture;

// A simulated pattern written as a two-column file and imported; a P21/c crystal of two atoms
// placed at random is solved against it with the default integrated cost.
TEST(PowderPatternIntegratedSolution, ImportedTwoColumnPatternSolvedFromARandomStart)
{
   VarnexTest::TempDir dir;
   VarnexTest::CoutCapture quiet;
   SeedRandom(5);
   SimulatedPowderFixture sim;
   Crystal& crystal = sim.crystal;
   const auto& truth = SimulatedPowderFixture::TRUTH;
   {
      // The simulation, counts up to about 1e4 above the background, written in degrees.
      const CrystVector<float>& calc = sim.pattern.GetPowderPatternObs();
      std::ofstream file("simulated.xy");
      file.precision(9);
      for (unsigned int i = 0; i < SimulatedPowderFixture::NB_POINT; ++i)
         file << 10 + 0.04 * i << " " << calc(i) << "\n";
   }

   PowderPattern pattern;
   pattern.ImportPowderPattern2ThetaObs("simulated.xy", 0);
   ASSERT_EQ(1251u, pattern.GetNbPoint());
   SimulatedPowderFixture::AddComponents(pattern, crystal);
   pattern.Prepare();
   EXPECT_EQ(0, pattern.GetOption(0).GetChoice());
   ASSERT_LT(pattern.GetChi2(), 1e-3f);
   // The goal: the cost of the truth as the run sees it, with the shorter rows of its fast mode.
   pattern.BeginOptimization(true, false);
   const float atTruth = pattern.GetLogLikelihood();
   pattern.EndOptimization();
   double sumWo2 = 0;
   for (long i = 0; i < pattern.GetIntegratedObs().GetNbElement(); ++i)
      sumWo2 += pattern.GetIntegratedWeight()(i) * std::pow(pattern.GetIntegratedObs()(i), 2);

   for (int a = 0; a < 2; ++a)
   {
      Scatterer& atom = crystal.GetScatterer(a);
      atom.SetX(RandomUniform());
      atom.SetY(RandomUniform());
      atom.SetZ(RandomUniform());
   }
   ASSERT_GT(pattern.GetChi2(), 0.01 * sumWo2);

   MonteCarloObj optimizer("integrated powder solution");
   optimizer.AddObject(pattern);
   long nbTrial = 400000;
   optimizer.RunSearch(nbTrial, true, atTruth + static_cast<float>(1e-5 * sumWo2));

   EXPECT_LT(pattern.GetChi2(), 1e-4 * sumWo2) << "Rw " << pattern.GetRw();
   EXPECT_LT(VarnexTest::LargestDistanceFromTruth(crystal, truth, 2), 0.05f);
   EXPECT_GT(nbTrial, 0) << "the goal was not reached before the last trial";
}
