#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/Random.h"
#include "crystal/Crystal.h"
#include "diffraction/PowderPattern.h"
#include "optim/MonteCarloObj.h"
#include "support/SimulatedPowderFixture.h"
#include "support/SolutionDistance.h"
#include "support/TestSupport.h"

using namespace Varnex;

using VarnexTest::SimulatedPowderFixture;

// A pattern simulated from a known P21/c crystal; the atoms are moved away and the optimiser,
// with the point-by-point cost, brings chi-square back near 0 and the atoms back to their
// places.
TEST(PowderPatternOptimization, FullProfileCostSolvesASimulatedPattern)
{
   VarnexTest::CoutCapture quiet;
   SeedRandom(3);
   SimulatedPowderFixture sim;
   Crystal& crystal = sim.crystal;
   PowderPattern& pattern = sim.pattern;
   const auto& truth = SimulatedPowderFixture::TRUTH;
   pattern.SetName("simulated");
   pattern.GetOption(0).SetChoice(1);
   const CrystVector<float>& obs = pattern.GetPowderPatternObs();
   ASSERT_LT(pattern.GetChi2(), 1e-3f);
   // The goal: the cost of the truth as the run sees it, with the shorter rows of its fast mode.
   pattern.BeginOptimization(true, false);
   const float atTruth = pattern.GetLogLikelihood();
   pattern.EndOptimization();
   double sumWo2 = 0;
   for (long i = 0; i < obs.GetNbElement(); ++i)
      sumWo2 += pattern.GetPowderPatternWeight()(i) * obs(i) * obs(i);

   // About 0.7 A away from the truth.
   const float moves[][3] = {{0.08f, -0.07f, 0.06f}, {-0.09f, 0.08f, -0.05f}};
   for (int a = 0; a < 2; ++a)
   {
      Scatterer& atom = crystal.GetScatterer(a);
      atom.SetX(truth[a][0] + moves[a][0]);
      atom.SetY(truth[a][1] + moves[a][1]);
      atom.SetZ(truth[a][2] + moves[a][2]);
   }
   ASSERT_GT(pattern.GetChi2(), 0.01 * sumWo2);

   MonteCarloObj optimizer("powder solution");
   optimizer.AddObject(pattern);
   long nbTrial = 200000;
   optimizer.RunSearch(nbTrial, true, atTruth + static_cast<float>(3e-5 * sumWo2));

   EXPECT_LT(pattern.GetChi2(), 1e-4 * sumWo2) << "Rw " << pattern.GetRw();
   EXPECT_LT(VarnexTest::LargestDistanceFromTruth(crystal, truth, 2), 0.05f);
   EXPECT_GT(nbTrial, 0) << "the goal was not reached before the last trial";
}
