/*
 * Checks the arithmetic behind the powder graph without opening a window: where axis ticks fall,
 * which part of the data is visible, and how degrees and intensities map to pixels and back.
 * Angles enter SetData in radians, whereas ranges and zooms are in degrees. The clock given with
 * the data decides what happens to a zoom: an unchanged clock keeps it as long as the points still
 * fit, and a ticked one brings back the whole pattern.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/Angles.h"
#include "gui/objects/PowderGraphView.h"

using namespace Varnex;

namespace
{
TEST(AxisTicks, StepsOfOneToNineUnitsFromBelowTheMinimum)
{
   struct Case
   {
      float min, max;
      std::vector<float> ticks;
   };
   // In these cases the step is a tenth of the range cut to its first digit: 500 gives 50, and
   // 43.8 gives 4.38, cut to 4. A tick equal to the maximum is not listed, so 100 and 250 are
   // absent.
   const Case cases[] = {
       {0, 1, {0, .1f, .2f, .3f, .4f, .5f, .6f, .7f, .8f, .9f}},
       {0, 100, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
       // range 43.8: unit 1, step 4, the first tick below the minimum
       {3.2f, 47, {0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44}},
       {-250, 250, {-250, -200, -150, -100, -50, 0, 50, 100, 150, 200}},
   };
   for (const Case& c : cases)
   {
      const std::vector<float> ticks = AxisTicks(c.min, c.max);
      // Stops here when the sizes differ, because the loop below indexes both lists.
      ASSERT_EQ(ticks.size(), c.ticks.size()) << c.min << " " << c.max;
      for (size_t i = 0; i < ticks.size(); ++i)
         EXPECT_NEAR(ticks[i], c.ticks[i], 1e-5f * (1 + std::fabs(c.ticks[i])));
   }
}

TEST(AxisTicks, EndsOnRangesThatUsedToLoopOrHaveNoStep)
{
   const float inf = std::numeric_limits<float>::infinity();
   const float nan = std::numeric_limits<float>::quiet_NaN();
   // A float start would never move past 1e7 by steps of 0.2.
   const std::vector<float> high = AxisTicks(1e7f - 1, 1e7f + 1);
   // Near 1e7 neighbouring floats are 1 apart, so adding 0.2 rounds back to the same number. The
   // test bounds the number of ticks and leaves their values open.
   EXPECT_GE(high.size(), 1u);
   EXPECT_LE(high.size(), 101u);
   EXPECT_LE(AxisTicks(0, 1e-30f).size(), 101u);
   // Equal, reversed, infinite and NaN ends give no ticks at all. NaN fails a plain min < max
   // test, but an infinite maximum passes it and needs a check of its own.
   for (const auto& [min, max] :
        {std::pair{5.f, 5.f}, {1.f, 0.f}, {0.f, inf}, {nan, 1.f}, {-inf, inf}, {0.f, nan}})
      EXPECT_TRUE(AxisTicks(min, max).empty()) << min << " " << max;
}

// Five points from 10 to 14 degrees.
class PowderGraph : public ::testing::Test
{
protected:
   void SetUp() override
   {
      mClock.Tick();
      mView.SetData(mObs, mCalc, 10 * kDegToRadF, 1 * kDegToRadF, mSigma, mClock);
   }
   // The extremes sit in different arrays, the highest value 120 in the calculated one and the
   // lowest, -2, in the observed one, so the range has to look at both.
   std::vector<float> mObs{5, 40, 100, 30, -2};
   std::vector<float> mCalc{6, 120, 80, 20, 1};
   std::vector<float> mSigma{1, 2, 3, 2, 1};
   RefinableObjClock mClock;
   PowderGraphView mView;
};

TEST_F(PowderGraph, FirstDataShowTheWholePattern)
{
   const PowderGraphView::Range& r = mView.GetRange();
   EXPECT_NEAR(r.xMin, 10, 1e-4);
   EXPECT_NEAR(r.xMax, 14, 1e-4);
   EXPECT_EQ(r.yMin, 0); // the observed -2, raised to 0
   EXPECT_EQ(r.yMax, 120);
   // Both indices are inclusive: five points give 0 to 4.
   EXPECT_EQ(r.first, 0);
   EXPECT_EQ(r.last, 4);
}

TEST_F(PowderGraph, CoordinatesAndTheirInverse)
{
   const int w = 550, h = 300, m = kGraphMargin;
   EXPECT_EQ(mView.XOfPoint(0, w), m);
   // XOfPoint divides the plot width by the number of points, so the last of five lies a fifth
   // short of the right edge. XOfTTheta puts the same 14 degrees on the edge itself; the two are
   // not interchangeable.
   EXPECT_EQ(mView.XOfPoint(4, w), m + 4 * (w - m) / 5);
   // Pixel rows count downwards, so zero intensity has the larger y.
   EXPECT_EQ(mView.YOfIntensity(0, h), h - m);
   EXPECT_EQ(mView.YOfIntensity(120, h), m);
   EXPECT_EQ(mView.XOfTTheta(14, w), w);
   const auto [ttheta, intensity] =
       mView.DataAt(mView.XOfTTheta(12, w), mView.YOfIntensity(60, h), w, h);
   EXPECT_NEAR(ttheta, 12, 0.01);
   EXPECT_NEAR(intensity, 60, 0.5);
}

TEST_F(PowderGraph, ZoomRefusals)
{
   struct Drag
   {
      float t0, i0, t1, i1;
   };
   // narrower than 0.1 degree; lower than 2 % of 120; all below zero; no two points inside
   for (const Drag& d : {Drag{11, 10, 11.05f, 90}, Drag{11, 10, 13, 12}, Drag{11, -50, 13, -10},
                         Drag{14.2f, 10, 15, 90}, Drag{11.2f, 10, 11.8f, 90}})
   {
      // A refusal must leave the old range untouched. 2 % of 120 is 2.4, and the second drag is
      // only 2 high. Points lie at whole degrees, so 11.2 to 11.8 holds none and 14.2 lies past
      // the last.
      EXPECT_FALSE(mView.Zoom(d.t0, d.i0, d.t1, d.i1)) << d.t0 << " " << d.t1;
      EXPECT_EQ(mView.GetRange().xMax, 14);
      EXPECT_EQ(mView.GetRange().last, 4);
   }
   const float nan = std::numeric_limits<float>::quiet_NaN();
   EXPECT_FALSE(mView.Zoom(nan, 0, 12, 90));
}

TEST_F(PowderGraph, ZoomClampsAndKeepsOnNewCalculationOnly)
{
   // Dragged from right to left, beyond the last point.
   ASSERT_TRUE(mView.Zoom(20, 90, 10.5f, -10));
   PowderGraphView::Range r = mView.GetRange();
   // The ends are put in order and 20 is cut to 14, the last point. The left edge stays at 10.5,
   // so the first point inside is 11 degrees, index 1. Intensities are not cut: -10 remains the
   // bottom.
   EXPECT_EQ(r.first, 1);
   EXPECT_EQ(r.last, 4);
   EXPECT_NEAR(r.xMin, 10.5, 1e-5);
   EXPECT_NEAR(r.xMax, 14, 1e-4);
   EXPECT_EQ(r.yMin, -10);
   EXPECT_EQ(r.yMax, 90);

   // The clock has not moved, so the zoom stays although the calculated values differ.
   mView.SetData(mObs, {1, 2, 3, 4, 5}, 10 * kDegToRadF, 1 * kDegToRadF, mSigma, mClock);
   EXPECT_EQ(mView.GetRange().first, 1);
   EXPECT_EQ(mView.GetRange().yMax, 90);

   mClock.Tick(); // a new grid or new observed data
   mView.SetData(mObs, mCalc, 10 * kDegToRadF, 1 * kDegToRadF, mSigma, mClock);
   EXPECT_EQ(mView.GetRange().first, 0);
   EXPECT_EQ(mView.GetRange().yMax, 120);

   ASSERT_TRUE(mView.Zoom(11, 0, 13, 90));
   // The zoom from 11 to 13 degrees covered indices 1 to 3. With three points the last index is 2,
   // so the range must shrink even though the clock is unchanged.
   mView.SetData({1, 2, 3}, {1, 2, 3}, 0, kDegToRadF, {0, 0, 0}, mClock); // fewer points
   EXPECT_EQ(mView.GetRange().last, 2);
   mView.ResetRange();
   EXPECT_EQ(mView.GetRange().last, 2);
}

TEST(PowderGraphData, EmptyFlatAndShortCalculated)
{
   PowderGraphView view;
   RefinableObjClock clock;
   view.SetData({}, {}, 0, 0, {}, clock);
   EXPECT_FALSE(view.HasRange());
   EXPECT_FALSE(view.Zoom(1, 1, 5, 50));

   view.SetData({2, 2, 2}, {}, 0, 0, {}, clock); // flat, and all at one 2theta
   ASSERT_TRUE(view.HasRange());
   // A range of zero width is widened to 1, which keeps the scales that divide by it finite.
   EXPECT_EQ(view.GetRange().yMax, view.GetRange().yMin + 1);
   EXPECT_EQ(view.GetRange().xMax, view.GetRange().xMin + 1);
   EXPECT_EQ(view.GetNbCalcPoint(), 0);
   EXPECT_EQ(view.GetSigma().size(), 3u); // a missing sigma is 0

   // Calculated points are counted apart from the observed ones: here 2 against 4.
   view.SetData({1, 2, 3, 4}, {1, 2}, 0, kDegToRadF, {1, 1, 1, 1}, clock);
   EXPECT_EQ(view.GetNbCalcPoint(), 2);
}

} // namespace
