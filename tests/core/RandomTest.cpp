/*
 * Checks that the seeded generator stays within its bounds, comes near both ends, averages one
 * half and repeats its sequence from the same seed.
 */
#include <gtest/gtest.h>

#include "core/Random.h"

using namespace Varnex;

TEST(Random, FifteenBitValuesCoverTheRange)
{
   SeedRandom(12345);
   int lo = VARNEX_RAND_MAX, hi = 0;
   double sum = 0;
   const int n = 200000;
   for (int i = 0; i < n; ++i)
   {
      const int r = VarnexRand();
      ASSERT_GE(r, 0);
      ASSERT_LE(r, VARNEX_RAND_MAX);
      lo = std::min(lo, r);
      hi = std::max(hi, r);
      sum += RandomUniform();
   }
   EXPECT_LT(lo, 10);
   EXPECT_GT(hi, VARNEX_RAND_MAX - 10);
   EXPECT_NEAR(0.5, sum / n, 0.01);
}

TEST(Random, SeedingIsReproducibleAndTimeSeedDoesNotReseed)
{
   SeedRandom(7);
   std::vector<int> first;
   for (int i = 0; i < 10; ++i)
      first.push_back(VarnexRand());
   SeedRandom(7);
   // Comes after the second SeedRandom on purpose: if it restarted the sequence, the comparison
   // below would fail.
   SeedRandomFromTimeOnce();
   for (int i = 0; i < 10; ++i)
      EXPECT_EQ(first[i], VarnexRand());
}
