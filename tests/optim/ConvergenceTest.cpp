/*
 * Runs the optimiser end to end on a toy landscape and checks that the default schedules reach the
 * global minimum and that a seed fixes the result. Both tests go through Search, which builds a
 * fresh landscape and optimiser for each call and returns the final state. The suite is
 * instantiated for algorithm choices 0 and 1.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "OptimTestObjects.h"
#include "core/Random.h"
#include "optim/MonteCarloObj.h"

using namespace Varnex;
using VarnexTest::ToyLandscape;

namespace
{
struct Outcome
{
   float x, y, phi, cost;
};

// A user's optimiser with its default schedules, from a random start drawn with the seed.
Outcome Search(int algorithm, unsigned int seed, long nbTrial)
{
   ToyLandscape toy("toy");
   MonteCarloObj opt("converge");
   opt.AddObject(toy);
   opt.GetAlgorithmOption().SetChoice(algorithm);
   // Seeded before RandomStart, so that the starting point follows from the seed as well.
   SeedRandom(seed);
   opt.RandomStart();
   opt.RunSearch(nbTrial, true, 0);
   // The run must leave the object in its best configuration, or the returned position would not
   // belong to the best cost.
   EXPECT_FLOAT_EQ(opt.GetBestCost(), toy.GetLogLikelihood());
   return {toy.mX, toy.mY, toy.mPhi, toy.GetLogLikelihood()};
}

float PeriodicDistance(float a, float b)
{
   const float d = std::fabs(a - b);
   // phi wraps with period 1: 0.98 and 0.01 are 0.97 apart directly, but 0.03 across the wrap.
   return std::min(d, 1 - d);
}
} // namespace

class ConvergenceTest : public ::testing::TestWithParam<int>
{
};

TEST_P(ConvergenceTest, DefaultSchedulesFindTheGlobalMinimum)
{
   // Every local minimum costs 0.143 or more.
   for (unsigned int seed : {1u, 2u, 3u, 4u})
   {
      const Outcome found = Search(GetParam(), seed, 60000);
      EXPECT_LT(found.cost, 0.05f) << "seed " << seed;
      EXPECT_NEAR(ToyLandscape::TARGET_X, found.x, 0.02f) << "seed " << seed;
      EXPECT_NEAR(ToyLandscape::TARGET_Y, found.y, 0.02f) << "seed " << seed;
      EXPECT_LT(PeriodicDistance(ToyLandscape::TARGET_PHI, found.phi), 0.02f) << "seed " << seed;
   }
}

TEST_P(ConvergenceTest, SeededRunIsReproducible)
{
   const Outcome first = Search(GetParam(), 42, 6000);
   const Outcome second = Search(GetParam(), 42, 6000);
   EXPECT_EQ(first.x, second.x);
   EXPECT_EQ(first.y, second.y);
   EXPECT_EQ(first.phi, second.phi);
   EXPECT_EQ(first.cost, second.cost);
   const Outcome other = Search(GetParam(), 43, 6000);
   EXPECT_NE(first.x, other.x);
}

INSTANTIATE_TEST_SUITE_P(BothAlgorithms, ConvergenceTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return info.param == 0 ? "Annealing" : "Tempering"; });
