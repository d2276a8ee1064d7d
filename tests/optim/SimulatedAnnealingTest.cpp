/*
 * Runs the simulated annealing of MonteCarloObj on small test objects and checks its trial counts,
 * stops, restarts, schedules, printed text and window calls. A test adds an object to the
 * fixture's optimiser, may set the schedules with UseAnnealing, and passes a trial count that the
 * run lowers to the trials still to do. Results are then read from that count, from the object and
 * from the captured text. The expected numbers depend on each other: another trial count also
 * moves the trials at which schedules change.
 */
#include <cmath>
#include <iterator>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "OptimTestObjects.h"
#include "core/Random.h"
#include "optim/MonteCarloObj.h"
#include "optim/MonteCarloSchedules.h"
#include "support/CoutFormatGuard.h"
#include "support/TestSupport.h"
#include "core/WindowFactories.h"

using namespace Varnex;
using VarnexTest::FakeMonteCarloWindow;
using VarnexTest::ScriptedObj;
using VarnexTest::ToyLandscape;

using VarnexTest::CountOf;
using VarnexTest::gWindow;

// googletest builds a new fixture for each test, so every test starts with its own optimiser and
// the random sequence of seed 11.
class SimulatedAnnealingTest : public ::testing::Test
{
protected:
   SimulatedAnnealingTest() : opt("sa")
   {
      opt.GetAlgorithmOption().SetChoice(0);
      SeedRandom(11);
   }
   // Declared before opt, so the temporary folder is the current one before opt is built and until
   // after it is destroyed.
   VarnexTest::TempDir dir;
   MonteCarloObj opt;
};

TEST_F(SimulatedAnnealingTest, MakesExactlyTheTrialsAsked)
{
   ScriptedObj a("a");
   opt.AddObject(a);
   long nbTrial = 1000;
   VarnexTest::RunCaptured(opt, nbTrial, true, 0);
   EXPECT_EQ(0, nbTrial);
   EXPECT_EQ(1000, a.mNbMove);
   // Begin and end come once for the whole run, not once per trial.
   EXPECT_EQ(1, a.mNbBegin);
   EXPECT_EQ(1, a.mNbEnd);
   EXPECT_FALSE(a.IsBeingRefined());
   EXPECT_FALSE(opt.IsOptimizing());

   // With nothing to do, the run must leave the count as it was, -5 included, and must not move
   // the object from 0.42.
   for (long start : {0L, -5L})
   {
      ScriptedObj b("b", 0.42f);
      MonteCarloObj other("other");
      other.GetAlgorithmOption().SetChoice(0);
      other.AddObject(b);
      nbTrial = start;
      VarnexTest::RunCaptured(other, nbTrial, true, 0);
      EXPECT_EQ(start, nbTrial);
      EXPECT_EQ(0, b.mNbMove);
      EXPECT_FLOAT_EQ(0.42f, b.mX);
   }
}

TEST_F(SimulatedAnnealingTest, FinalCostStopsAfterTheFirstTrialAndZeroMeansNoGoal)
{
   ScriptedObj a("a");
   a.mFlatCost = -5; // costs below 0 are normal (powder patterns)
   opt.AddObject(a);
   long nbTrial = 1000;
   const std::string out = VarnexTest::RunCaptured(opt, nbTrial, false, 1.f);
   // The cost of -5 is already below the goal of 1 at the first trial, which still counts: 1000 -
   // 1 = 999 are left.
   EXPECT_EQ(1, a.mNbMove);
   EXPECT_EQ(999, nbTrial);
   EXPECT_NE(std::string::npos, out.find("\n\n\nRefinement Stopped.\n"));

   // The cost of -5 is below 0 too, so a goal of 0 taken literally would stop at once. All 500
   // trials run instead, and 1 + 500 = 501 moves.
   nbTrial = 500;
   VarnexTest::RunCaptured(opt, nbTrial, true, 0.f);
   EXPECT_EQ(0, nbTrial);
   EXPECT_EQ(501, a.mNbMove);
}

TEST_F(SimulatedAnnealingTest, ReturnsToTheBestAfterTheSetNumberOfTrials)
{
   ScriptedObj a("a");
   opt.AddObject(a);
   // The last argument is the limit of trials without a new best; the return comes when it is
   // exceeded, at 501. With 1100 trials there is room for two returns, as a third would fall at
   // trial 1504.
   opt.UseAnnealing(ANNEALING_SMART, 1, 1e-6f, ANNEALING_EXPONENTIAL, 8, 0.125f, 0, 0, 500);
   long nbTrial = 1100;
   const std::string out = VarnexTest::RunCaptured(opt, nbTrial, false, 0);
   // Triggered at trials 502 and 1003, each after 501 trials without a new best.
   EXPECT_EQ(2,
             CountOf(out, "\n501 trials since best configuration. Going back to Best config.\n"));
   EXPECT_EQ(0, nbTrial);
}

TEST_F(SimulatedAnnealingTest, RestartsKeepTheBestAndStayWithinTheTrialCount)
{
   // Only x < 0.05 reaches -10; the start is there, so every start after a random restart is
   // most likely worse than the first one.
   ScriptedObj a("a", 0.01f);
   a.mCost = [](float x) { return x < 0.05f ? -10.f : -1.f; };
   opt.AddObject(a);
   // A restart is due after more than 1000 trials while the best cost is above -20. The scripted
   // cost never goes below -10, so the goal stays out of reach and 3500 trials give 3500 / 1001 =
   // 3 restarts.
   opt.UseAnnealing(ANNEALING_SMART, 1, 1e-6f, ANNEALING_EXPONENTIAL, 8, 0.125f, 1000, -20.f, 0);
   long nbTrial = 3500;
   const std::string out = VarnexTest::RunCaptured(opt, nbTrial, false, 0);
   // Numbers keep the fixed notation the parameter listing left on the stream.
   const std::regex restart(
       "\n1001 trials done and still above-20(\\.0+)?Randomizing and restarting\n");
   EXPECT_EQ(3, std::distance(std::sregex_iterator(out.begin(), out.end(), restart),
                              std::sregex_iterator()));
   EXPECT_EQ(0, nbTrial);
   // Restarts share one budget: the moves add up to 3500 over all the starts.
   EXPECT_EQ(3500, a.mNbMove);
   // The run ends on the best configuration of all starts, not on that of the last one.
   EXPECT_LT(a.mX, 0.05f);
   EXPECT_FLOAT_EQ(-10.f, opt.GetBestCost());
   EXPECT_FLOAT_EQ(-10.f, opt.GetCurrentCost());
}

TEST_F(SimulatedAnnealingTest, ProgressLineShowsTheScheduledValues)
{
   ScriptedObj a("a");
   opt.AddObject(a);
   // Exponential: at trial 3000 of 6000 the values are those set at trial 2701.
   opt.UseAnnealing(ANNEALING_EXPONENTIAL, 1, 1e-6f, ANNEALING_EXPONENTIAL, 8, 0.125f, 0, 0, 0);
   long nbTrial = 6000;
   std::string out = VarnexTest::RunCaptured(opt, nbTrial, false, 0);
   std::smatch m;
   const std::regex line("\nTrial :3000 Temp=(\\S+) Mutation Ampl\\.: (\\S+) Best Cost=(\\S+) "
                         "Current Cost=(\\S+) Accepting (\\d+)% moves\n");
   // An ASSERT, since without a match the groups are empty and std::stod would throw.
   ASSERT_TRUE(std::regex_search(out, m, line)) << out.substr(0, 2000);
   // The schedule changes every 300 trials, and 2701 = 9 * 300 + 1. The temperature is then about
   // 0.00199 and the amplitude about 1.23.
   EXPECT_NEAR(std::pow(1e-6, 2701.0 / 6000), std::stod(m[1]), 1e-7);
   EXPECT_NEAR(8 * std::pow(1.0 / 64, 2701.0 / 6000), std::stod(m[2]), 1e-5);
   EXPECT_FLOAT_EQ(5.f, std::stof(m[3]));
   EXPECT_FLOAT_EQ(5.f, std::stof(m[4]));
   // A flat cost accepts every move but those drawing the two largest random values.
   EXPECT_GE(std::stoi(m[5]), 99);
   EXPECT_EQ(1, CountOf(out, "\nTrial :6000 Temp="));
   EXPECT_NE(std::string::npos, out.find("Starting Simulated Annealing Optimization\n"));
   EXPECT_TRUE(std::regex_search(out, std::regex("\nElapsed time : \\d+\\.\\d\\d s\\.\n$")));

   // Smart: ten updates by trial 3000; the first starts from 1.5 sqrt(Tmin Tmax) and 0.5
   // sqrt(Amin Amax), the nine others see every move accepted.
   opt.UseAnnealing(ANNEALING_SMART, 1, 1e-6f, ANNEALING_SMART, 8, 0.125f, 0, 0, 0);
   nbTrial = 3000;
   // The matches in m point into out, so this assignment invalidates them; the search must be
   // repeated before m is read again.
   out = VarnexTest::RunCaptured(opt, nbTrial, false, 0);
   ASSERT_TRUE(std::regex_search(out, m, line));
   // Each of the nine updates divides the temperature by 1.5, from 0.0015 down to about 3.9e-5,
   // while the amplitude climbs from 0.5 to its maximum of 8.
   EXPECT_NEAR(1.5e-3 * std::pow(2.0 / 3, 9), std::stod(m[1]), 1e-8);
   EXPECT_FLOAT_EQ(8.f, std::stof(m[2]));
}

TEST_F(SimulatedAnnealingTest, NewBestLinesAndStreamStateAfterTheRun)
{
   ToyLandscape toy("toy");
   opt.AddObject(toy);
   long nbTrial = 2000;
   std::string out;
   {
      // The checks on the stream stay inside this block, because the guard puts the flags and
      // precision back at its end. Starting from 6 shows that the 12 comes from the run.
      VarnexTest::CoutFormatGuard guard;
      std::cout.precision(6);
      VarnexTest::CoutCapture capture;
      opt.RunSearch(nbTrial, false, 0);
      out = capture.str();
      // The parameter listing left fixed notation on the stream; the elapsed-time line clears it.
      EXPECT_FALSE(std::cout.flags() & std::ios::fixed);
      EXPECT_EQ(12, std::cout.precision());
   }
   EXPECT_EQ(0u, out.find("Refinable Object:, with 3 parameters\n"));
   EXPECT_TRUE(std::regex_search(
       out, std::regex("\nTrial :\\d+ Temp=\\S+ Mutation Ampl\\.: \\S+ NEW Best Cost=\\S+\n")));
   // The object's own cost equals the best one only if the run left it in its best configuration.
   EXPECT_FLOAT_EQ(toy.GetLogLikelihood(), opt.GetBestCost());
   EXPECT_FLOAT_EQ(opt.GetBestCost(), opt.GetCurrentCost());
}

TEST_F(SimulatedAnnealingTest, SilentRunPrintsNothingButKeepsWindowsUpToDate)
{
   ToyLandscape toy("toy");
   opt.AddObject(toy);
   VarnexTest::OpenFakeWindow(opt);
   long nbTrial = 6000;
   EXPECT_EQ("", VarnexTest::RunCaptured(opt, nbTrial, true, 0));
   // One refresh for each 3000 trials, even when nothing is printed.
   EXPECT_EQ(2, gWindow->mNbRefresh);
   EXPECT_GE(gWindow->mNbSync, 1);
   opt.WXDestroy();
}

TEST_F(SimulatedAnnealingTest, ShortRunsCoolOverTheirOwnLength)
{
   // A run of 100 trials (the private minimisers' length) updates its schedules every 10 trials.
   ToyLandscape toy("toy");
   opt.AddObject(toy);
   opt.UseAnnealing(ANNEALING_EXPONENTIAL, 1, 1e-6f, ANNEALING_EXPONENTIAL, 8, 0.125f, 0, 0, 0);
   long nbTrial = 100;
   const std::string out = VarnexTest::RunCaptured(opt, nbTrial, false, 0);
   const std::regex best("Trial :(\\d+) Temp=(\\S+) Mutation Ampl\\.: (\\S+) NEW Best");
   int late = 0;
   for (auto it = std::sregex_iterator(out.begin(), out.end(), best); it != std::sregex_iterator();
        ++it)
   {
      const long n = std::stol((*it)[1]);
      // The trial at which the values in force at trial n were set: for n = 37, 36 / 10 * 10 + 1 =
      // 31, so the temperature is 1e-6^0.31, about 0.0138.
      const long setAt = (n - 1) / 10 * 10 + 1;
      EXPECT_NEAR(std::pow(1e-6, setAt / 100.0), std::stod((*it)[2]), 1e-6) << n;
      EXPECT_NEAR(8 * std::pow(1.0 / 64, setAt / 100.0), std::stod((*it)[3]), 1e-4) << n;
      late += n > 10 ? 1 : 0;
   }
   // At least one new best must come after trial 10, or the loop would have checked only the first
   // values of the schedules.
   EXPECT_GT(late, 0) << out;
}

TEST_F(SimulatedAnnealingTest, TheWindowIsToldTheTrialsStillToGo)
{
   ToyLandscape toy("toy");
   opt.AddObject(toy);
   VarnexTest::OpenFakeWindow(opt);
   long nbTrial = 6000;
   VarnexTest::RunCaptured(opt, nbTrial, true, 0);
   // A progress step every 3000 trials, told before its own trial is counted off.
   EXPECT_EQ(gWindow->mTrialsToGo, (std::vector<long>{3001, 1}));
   opt.WXDestroy();
}
