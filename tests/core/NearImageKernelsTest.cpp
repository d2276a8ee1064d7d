#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "core/NearImageKernels.h"
#include "support/UpperStateCheck.h"

using namespace Varnex;

namespace
{
// The nearest-image difference written out: the one of d - 16384, d, d + 16384 smallest in
// magnitude, ties to the negative side (-8192).
int NearestImageDifference(int p, int r)
{
   int best = p - r;
   for (int t : {-16384, 16384})
      if (std::abs(p - r + t) < std::abs(best) ||
          (std::abs(p - r + t) == std::abs(best) && p - r + t < best))
         best = p - r + t;
   return best;
}
} // namespace

// Every instruction set, block lengths and their tails, references at both ends of the cell (so
// that images wrap), reaches from nothing to the whole cell, against a direct test of each
// position; the boundary |d| = reach is inside. Each call leaves the vector registers' upper
// halves clean.
TEST(NearImageKernels, SelectsExactlyThePositionsWithinTheReach)
{
   std::vector<int> x, y, z;
   for (int j = 0; j < 70; ++j)
   {
      x.push_back((j * 2741 + 11) % 16384);
      y.push_back((j * 5003 + 16000) % 16384);
      z.push_back((j * 733) % 16384);
   }
   // Positions exactly at the reach of the first reference below, and the farthest image.
   x[5] = 100 + 700;
   y[5] = 16300 + 900 - 16384;
   z[5] = 5 + 5;
   x[6] = 100 + 8192;
   const int references[][3] = {{100, 16300, 5}, {16383, 0, 8191}, {8192, 8192, 8192}};
   const int reaches[][3] = {{0, 0, 0}, {700, 900, 5}, {3000, 2500, 4000}, {8191, 8192, 8192}};
   for (KernelInstructionSet set :
        {KernelInstructionSet::Generic, KernelInstructionSet::Avx2, KernelInstructionSet::Avx512})
   {
      if (!IsKernelInstructionSetSupported(set))
         continue;
      for (long n : {0L, 1L, 7L, 8L, 15L, 16L, 17L, 33L, 70L})
         for (const auto& r : references)
            for (const auto& e : reaches)
            {
               SCOPED_TRACE(testing::Message() << "set " << static_cast<int>(set) << " n " << n
                                               << " reference " << r[0] << " reach " << e[0]);
               std::vector<int> expected;
               for (int p = 0; p < n; ++p)
                  if (std::abs(NearestImageDifference(x[p], r[0])) <= e[0] &&
                      std::abs(NearestImageDifference(y[p], r[1])) <= e[1] &&
                      std::abs(NearestImageDifference(z[p], r[2])) <= e[2])
                     expected.push_back(p);
               std::vector<int> selected(n + 1, -1);
               const long nb =
                   SelectNearImages(set, x.data(), y.data(), z.data(), n, r, e, selected.data());
               EXPECT_FALSE(Testing::CanReadUpperState() && Testing::UpperStateDirty());
               selected.resize(nb);
               EXPECT_EQ(selected, expected);
            }
   }
}
