/*
 * Checks the pure functions that give temperatures and amplitudes, against values worked out by
 * hand. The annealing functions follow the trial number within a run, while the tempering ones
 * give each parallel world its place on a ladder from hottest (world 0) to coldest (world 29). The
 * Smart choices instead adapt a current value to a ratio, within limits where the function takes
 * them. Edge cases such as a one-trial run, world 0 and a start cost of zero or below must still
 * give finite, positive values.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "optim/MonteCarloSchedules.h"

using namespace Varnex;

namespace
{
// Relative, because expected values range from 1e-6 to about 8 and one absolute tolerance would be
// meaningless for the smallest.
constexpr float kRel = 1e-5f;

void ExpectRel(float expected, float actual)
{
   EXPECT_NEAR(expected, actual, std::fabs(expected) * kRel) << "expected " << expected;
}
} // namespace

TEST(AnnealingScheduleTest, ValuesByHand)
{
   // Tmin 1e-3, Tmax 1, N = 1000; the current value only matters to Smart.
   struct Case
   {
      int schedule;
      // Trial numbers count from 1: with N = 1000, trial 301 gives the exponential schedule the
      // exponent 0.301.
      long n;
      float ratio;
      float expected;
   };
   const float tMin = 1e-3f, tMax = 1.f, current = 0.01f;
   const Case cases[] = {
       {ANNEALING_EXPONENTIAL, 1, 0, std::pow(1e-3f, 0.001f)},
       {ANNEALING_EXPONENTIAL, 301, 0, std::pow(1e-3f, 0.301f)},
       {ANNEALING_BOLTZMANN, 301, 0, 1e-3f * std::log(1000.f) / std::log(302.f)},
       {ANNEALING_CAUCHY, 301, 0, 1e-3f * 1000.f / 301.f},
       {ANNEALING_CONSTANT, 301, 0.5f, tMin},
       {17, 301, 0.5f, tMin}, // an unknown choice behaves as Constant
       {ANNEALING_SMART, 301, 100.f / 300.f, current * 2.f / 3.f},
       {ANNEALING_SMART, 301, 0.2f, current},
       {ANNEALING_SMART, 1, 0.f, current * 1.5f},
       {ANNEALING_SMART, 301, 0.f, 0.01f * 1.5f},
   };
   // In the Smart cases a ratio of 1/3 divides the current 0.01 by 1.5, giving 0.00667; 0.2 leaves
   // it alone; 0 multiplies it by 1.5, giving 0.015.
   for (const Case& c : cases)
      ExpectRel(c.expected,
                AnnealingTemperature(c.schedule, tMin, tMax, current, c.n, 1000, c.ratio));
}

TEST(AnnealingScheduleTest, SmartClampsAndAmplitudes)
{
   // Smart temperature cannot leave [Tmin, Tmax]; Smart amplitude doubles or halves, clamped.
   EXPECT_FLOAT_EQ(1.f, AnnealingTemperature(ANNEALING_SMART, 1e-3f, 1.f, 0.9f, 301, 1000, 0.f));
   // 1.2e-3 / 1.5 = 8e-4 would fall below the minimum, so it stops at 1e-3.
   EXPECT_FLOAT_EQ(1e-3f,
                   AnnealingTemperature(ANNEALING_SMART, 1e-3f, 1.f, 1.2e-3f, 301, 1000, 0.5f));
   EXPECT_FLOAT_EQ(2.f, AnnealingAmplitude(ANNEALING_SMART, 0.125f, 8.f, 1.f, 301, 1000, 0.34f));
   // Doubling 6 gives 12, cut to the maximum 8; below, halving 0.2 gives 0.1, raised to the
   // minimum 0.125.
   EXPECT_FLOAT_EQ(8.f, AnnealingAmplitude(ANNEALING_SMART, 0.125f, 8.f, 6.f, 301, 1000, 0.34f));
   EXPECT_FLOAT_EQ(0.125f,
                   AnnealingAmplitude(ANNEALING_SMART, 0.125f, 8.f, 0.2f, 301, 1000, 0.05f));
   ExpectRel(8.f * std::pow(0.125f / 8.f, 0.301f),
             AnnealingAmplitude(ANNEALING_EXPONENTIAL, 0.125f, 8.f, 1.f, 301, 1000, 0.f));
   ExpectRel(0.125f * 1000.f / 301.f,
             AnnealingAmplitude(ANNEALING_CAUCHY, 0.125f, 8.f, 1.f, 301, 1000, 0.f));
   EXPECT_FLOAT_EQ(0.125f, AnnealingAmplitude(ANNEALING_CONSTANT, 0.125f, 8.f, 1.f, 1, 10, 0.f));
}

TEST(AnnealingScheduleTest, OneTrialRunKeepsPositiveValues)
{
   // Boltzmann with N = 1 gives ln 1 = 0: the minimum is used instead of a frozen 0.
   EXPECT_FLOAT_EQ(1e-3f, AnnealingTemperature(ANNEALING_BOLTZMANN, 1e-3f, 1.f, 1.f, 1, 1, 0.f));
   EXPECT_FLOAT_EQ(0.5f, AnnealingAmplitude(ANNEALING_BOLTZMANN, 0.5f, 8.f, 1.f, 1, 1, 0.f));
}

TEST(TemperingScheduleTest, LaddersByHand)
{
   // Exponential: world 0 has the maxima, world 29 the minima.
   ExpectRel(1.f, TemperingTemperature(ANNEALING_EXPONENTIAL, 1e-6f, 1.f, 50.f, 0));
   // The start cost of 50 has no effect on the exponential ladder.
   ExpectRel(1e-6f, TemperingTemperature(ANNEALING_EXPONENTIAL, 1e-6f, 1.f, 50.f, 29));
   ExpectRel(8.f, TemperingAmplitude(ANNEALING_EXPONENTIAL, 0.125f, 8.f, 0));
   ExpectRel(0.125f, TemperingAmplitude(ANNEALING_EXPONENTIAL, 0.125f, 8.f, 29));
   ExpectRel(8.f * std::pow(1.f / 64.f, 10.f / 29.f),
             TemperingAmplitude(ANNEALING_EXPONENTIAL, 0.125f, 8.f, 10));
   // Smart, Constant and unknown choices: C0 / (100 + 30 w) and sqrt(Amin Amax).
   for (int schedule : {int(ANNEALING_SMART), int(ANNEALING_CONSTANT), 9})
   {
      // World 0 gets 50 / 100 = 0.5 and world 29 gets 50 / (100 + 30 * 29) = 0.0515.
      ExpectRel(50.f / 100.f, TemperingTemperature(schedule, 1e-6f, 1.f, 50.f, 0));
      ExpectRel(50.f / 970.f, TemperingTemperature(schedule, 1e-6f, 1.f, 50.f, 29));
      // sqrt(0.125 * 8) = 1, with no dependence on the world.
      ExpectRel(1.f, TemperingAmplitude(schedule, 0.125f, 8.f, 7));
   }
   // Boltzmann and Cauchy, the other worlds as written (29 and w for the Cauchy amplitude).
   ExpectRel(1e-3f * std::log(30.f) / std::log(5.f),
             TemperingTemperature(ANNEALING_BOLTZMANN, 1e-3f, 1.f, 0.f, 4));
   // Temperatures divide by w + 1, so world 4 has 30 / 5 = 6 times the minimum; the Cauchy
   // amplitude below divides by w itself, 29 / 4 = 7.25 times.
   ExpectRel(1e-3f * 30.f / 5.f, TemperingTemperature(ANNEALING_CAUCHY, 1e-3f, 1.f, 0.f, 4));
   ExpectRel(0.1f * std::log(29.f) / std::log(5.f),
             TemperingAmplitude(ANNEALING_BOLTZMANN, 0.1f, 8.f, 4));
   ExpectRel(0.1f * 29.f / 4.f, TemperingAmplitude(ANNEALING_CAUCHY, 0.1f, 8.f, 4));
   ExpectRel(1e-3f, TemperingTemperature(ANNEALING_CAUCHY, 1e-3f, 1.f, 0.f, 29));
}

TEST(TemperingScheduleTest, WorldZeroIsFiniteAndHottest)
{
   // At w = 0 the Boltzmann temperature would divide by ln 1 = 0 and the Cauchy amplitude by 0, so
   // world 0 needs a value of its own.
   for (int schedule : {ANNEALING_BOLTZMANN, ANNEALING_CAUCHY})
   {
      const float t0 = TemperingTemperature(schedule, 1e-3f, 1.f, 0.f, 0);
      const float a0 = TemperingAmplitude(schedule, 0.1f, 8.f, 0);
      EXPECT_TRUE(std::isfinite(t0) && std::isfinite(a0));
      EXPECT_GE(t0, TemperingTemperature(schedule, 1e-3f, 1.f, 0.f, 1));
      EXPECT_GE(a0, TemperingAmplitude(schedule, 0.1f, 8.f, 1));
   }
   // World 1 lies below the maximum here (0.0049 against 1, and 2.9 against 8 on the next line),
   // so world 0 takes the maximum.
   EXPECT_FLOAT_EQ(1.f, TemperingTemperature(ANNEALING_BOLTZMANN, 1e-3f, 1.f, 0.f, 0));
   EXPECT_FLOAT_EQ(8.f, TemperingAmplitude(ANNEALING_CAUCHY, 0.1f, 8.f, 0));
   // When world 1 is already above the maximum, world 0 takes world 1's value.
   EXPECT_FLOAT_EQ(0.5f * 29.f, TemperingAmplitude(ANNEALING_CAUCHY, 0.5f, 8.f, 0));
}

TEST(TemperingScheduleTest, StartCostOfZeroOrBelowGivesPositiveLadder)
{
   // The magnitude of the cost is used: -40 gives 40 / 100 = 0.4, as +40 would.
   ExpectRel(40.f / 100.f, TemperingTemperature(ANNEALING_SMART, 1e-6f, 1.f, -40.f, 0));
   ExpectRel(40.f / 970.f, TemperingTemperature(ANNEALING_SMART, 1e-6f, 1.f, -40.f, 29));
   for (int w = 0; w < NB_TEMPERING_WORLD; ++w)
      EXPECT_GT(TemperingTemperature(ANNEALING_SMART, 1e-6f, 1.f, 0.f, w), 0.f);
   // A zero cost would freeze the whole ladder at 0, so the floor replaces it.
   ExpectRel(TEMPERING_COST_FLOOR / 100.f,
             TemperingTemperature(ANNEALING_SMART, 1e-6f, 1.f, 0.f, 0));
}

TEST(TemperingScheduleTest, SmartAdaptation)
{
   struct Case
   {
      float ratio;
      float factor;
   };
   // Factors build up as the ratio gets more extreme: 0.97 collects 2/3, 1/2 and 1/4, which makes
   // 1/12, and 0 gives the inverse, 12.
   const Case cases[] = {
       {0.97f, 2.f / 3.f * 0.5f * 0.25f},
       {0.9f, 2.f / 3.f * 0.5f},
       {0.5f, 2.f / 3.f},
       {0.2f, 1.f},
       {0.05f, 1.5f},
       {0.02f, 1.5f * 2.f},
       {0.f, 12.f},
   };
   for (const Case& c : cases)
      ExpectRel(0.3f * c.factor, SmartTemperingTemperature(0.3f, c.ratio));
   // 1e-37 / 12 is below the smallest normal float, but the temperature must not become zero.
   EXPECT_GT(SmartTemperingTemperature(1e-37f, 0.97f), 0.f);
   EXPECT_FLOAT_EQ(2.f, SmartTemperingAmplitude(1.f, 0.125f, 8.f, 0.31f));
   EXPECT_FLOAT_EQ(8.f, SmartTemperingAmplitude(5.f, 0.125f, 8.f, 0.31f));
   EXPECT_FLOAT_EQ(0.125f, SmartTemperingAmplitude(0.2f, 0.125f, 8.f, 0.09f));
   // A ratio of 0.2 lies between the doubling seen at 0.31 and the halving at 0.09, so the
   // amplitude stays.
   EXPECT_FLOAT_EQ(1.f, SmartTemperingAmplitude(1.f, 0.125f, 8.f, 0.2f));
}
