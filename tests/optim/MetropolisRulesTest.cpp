#include <cmath>

#include <gtest/gtest.h>

#include "core/Random.h"
#include "optim/MetropolisRules.h"

using namespace Varnex;

namespace
{
float DrawOf(int randValue)
{
   return static_cast<float>(randValue + 1) / VARNEX_RAND_MAX;
}
} // namespace

TEST(MetropolisRulesTest, MoveToAnEqualCostIsAcceptedButForTheTwoLargestDraws)
{
   for (int r : {0, 1000, 32765})
      EXPECT_TRUE(AcceptsMove(3.f, 3.f, 0.01f, DrawOf(r))) << r;
   for (int r : {32766, 32767})
      EXPECT_FALSE(AcceptsMove(3.f, 3.f, 0.01f, DrawOf(r))) << r;
   // Uphill by 1 at temperature 0.5: accepted when u < exp(-2).
   EXPECT_TRUE(AcceptsMove(4.f, 3.f, 0.5f, std::exp(-2.f) * 0.999f));
   EXPECT_FALSE(AcceptsMove(4.f, 3.f, 0.5f, std::exp(-2.f) * 1.001f));
   // Negative costs change nothing.
   EXPECT_TRUE(AcceptsMove(-11.f, -12.f, 0.5f, std::exp(-2.f) * 0.999f));
   SeedRandom(1);
   for (int i = 0; i < 100000; ++i)
   {
      const float u = MetropolisDraw();
      ASSERT_GT(u, 0.f);
      ASSERT_LE(u, 32768.f / 32767.f);
   }
}

TEST(MetropolisRulesTest, ExchangeOfNeighbouringWorlds)
{
   // Worlds 3 and 4 with costs 5 and 2: exchange with probability exp(-3 / T4).
   const float t4 = 1.5f;
   EXPECT_TRUE(AcceptsExchange(5.f, 2.f, t4, std::exp(-3.f / t4) * 0.999f));
   EXPECT_FALSE(AcceptsExchange(5.f, 2.f, t4, std::exp(-3.f / t4) * 1.001f));
   // Costs 2 and 5: the colder world takes the better configuration for every draw but the
   // largest ones.
   for (int r : {0, 20000, 32766})
      EXPECT_TRUE(AcceptsExchange(2.f, 5.f, t4, DrawOf(r))) << r;
   EXPECT_FALSE(AcceptsExchange(2.f, 5.f, 1e6f, DrawOf(32767)));
}
