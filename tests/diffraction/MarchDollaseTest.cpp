/*
 * Drives TruncatedCauchyDraw with chosen numbers u between 0 and 1 in place of random ones, so
 * that each result can be checked against a known bound or symmetry.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "diffraction/MarchDollase.h"

using Varnex::TruncatedCauchyDraw;

TEST(TruncatedCauchyDraw, StaysInsideTheWindowAndSpansIt)
{
   struct Case
   {
      float value, reference, halfWidth, scale;
   };
   // In the last two cases the reference lies far outside the window: -3 against 2 +/- 0.1, and 5
   // against 0 +/- 0.01.
   const Case cases[] = {{0.5f, 0.5f, 0.05f, 0.4f},
                         {0.5f, 0.2f, 0.05f, 0.4f},
                         {2.f, -3.f, 0.1f, 0.4f},
                         {0.f, 5.f, 0.01f, 0.04f}};
   for (const Case& c : cases)
   {
      EXPECT_NEAR(TruncatedCauchyDraw(c.value, c.reference, c.halfWidth, c.scale, 0.f),
                  c.value - c.halfWidth, 1e-5f);
      EXPECT_NEAR(TruncatedCauchyDraw(c.value, c.reference, c.halfWidth, c.scale, 1.f),
                  c.value + c.halfWidth, 1e-5f);
      // Starts below every window, so the first comparison passes; from then on a draw may not
      // fall as u grows.
      float previous = -1e30f;
      for (int i = 0; i <= 1000; ++i)
      {
         const float drawn =
             TruncatedCauchyDraw(c.value, c.reference, c.halfWidth, c.scale, i / 1000.f);
         EXPECT_GE(drawn, c.value - c.halfWidth);
         EXPECT_LE(drawn, c.value + c.halfWidth);
         EXPECT_GE(drawn, previous);
         previous = drawn;
      }
   }
}

TEST(TruncatedCauchyDraw, SymmetricWhenCentredOnTheValueAndDenseNearTheReference)
{
   // u and 1 - u must give mirrored offsets: u = 0 gives the lower edge and 1 - u = 1 the upper
   // one.
   for (float u : {0.f, 0.1f, 0.3f, 0.45f})
   {
      const float below = TruncatedCauchyDraw(1.f, 1.f, 0.2f, 1.6f, u) - 1.f;
      const float above = TruncatedCauchyDraw(1.f, 1.f, 0.2f, 1.6f, 1.f - u) - 1.f;
      EXPECT_NEAR(below, -above, 1e-6f);
   }
   EXPECT_NEAR(TruncatedCauchyDraw(1.f, 1.f, 0.2f, 1.6f, 0.5f), 1.f, 1e-6f);
   // With the reference at the lower edge, the median draw lies below the window's middle.
   EXPECT_LT(TruncatedCauchyDraw(1.f, 0.8f, 0.2f, 0.05f, 0.5f), 1.f);
   // No window: nothing moves.
   EXPECT_EQ(TruncatedCauchyDraw(1.f, 0.f, 0.f, 0.f, 0.7f), 1.f);
}
