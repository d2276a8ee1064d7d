#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "OptimTestObjects.h"
#include "core/ConfigurationRefused.h"
#include "core/InformUser.h"
#include "core/Random.h"
#include "core/WindowFactories.h"
#include "optim/MonteCarloObj.h"
#include "optim/MonteCarloSchedules.h"
#include "support/CoutFormatGuard.h"
#include "support/TestSupport.h"

using namespace Varnex;
using VarnexTest::ScriptedObj;
using VarnexTest::ToyLandscape;

namespace
{
std::vector<std::string> gMessages;
void RecordMessage(const std::string& text)
{
   gMessages.push_back(text);
}

// Points the inform-user hook at a list for the life of the test.
class MessageCapture
{
public:
   MessageCapture() : mOld(gInformUserHook)
   {
      gMessages.clear();
      gInformUserHook = RecordMessage;
   }
   ~MessageCapture() { gInformUserHook = mOld; }

private:
   InformUserFunction mOld;
};
} // namespace

// Each algorithm, by its "Algorithm" choice.
class MonteCarloRunFrameTest : public ::testing::TestWithParam<int>
{
protected:
   MonteCarloRunFrameTest() : opt("frame")
   {
      opt.GetAlgorithmOption().SetChoice(GetParam());
      SeedRandom(3);
   }
   VarnexTest::TempDir dir; // an exception saves the environment in the working directory
   VarnexTest::CoutFormatGuard guard;
   MonteCarloObj opt;
};

TEST_P(MonteCarloRunFrameTest, ObjectExceptionEndsTheRunCleanlyAndPropagates)
{
   ScriptedObj a("a");
   a.mThrowAtCall = 450;
   opt.AddObject(a);
   opt.GetHistoryOption().SetChoice(3);
   long nbTrial = 100000;
   {
      VarnexTest::CoutCapture capture;
      EXPECT_THROW(opt.RunSearch(nbTrial, true, 0), VarnexException);
   }
   EXPECT_FALSE(opt.IsOptimizing());
   EXPECT_FALSE(a.IsBeingRefined());
   EXPECT_EQ(1, a.mNbEnd);
   // The history was closed: its lines are all on disk.
   const std::string history = VarnexTest::ReadFile("GlobalOptim_history.out");
   EXPECT_EQ(0u, history.find("Trial World Accept OverallCost x \n"));
   EXPECT_GT(std::count(history.begin(), history.end(), '\n'), 200);

   // The optimiser is usable again.
   a.mThrowAtCall = -1;
   nbTrial = 300;
   opt.RunSearch(nbTrial, true, 0);
   EXPECT_EQ(0, nbTrial);
}

// A proposal that cannot be costed (a cell over the reflection cap) is a rejected trial: the run
// goes on from the last accepted configuration, says so once and ends as usual.
TEST_P(MonteCarloRunFrameTest, UncostableProposalsAreRejectedTrials)
{
   ScriptedObj a("a", 0.5f);
   a.mRefuseAbove = 0.7f;
   a.mCost = [](float x) { return -10 * x; }; // the best lies against the refused region
   opt.AddObject(a);
   long nbTrial = 3000;
   {
      const MessageCapture messages;
      VarnexTest::CoutCapture capture;
      opt.RunSearch(nbTrial, true, 0);
      const long nbRefusal = std::count_if(
          gMessages.begin(), gMessages.end(),
          [](auto& m)
          {
             return m.find("x=") != std::string::npos &&
                    m.find("cannot be costed; such trials are rejected (said once per run)") !=
                        std::string::npos;
          });
      EXPECT_EQ(1, nbRefusal);
   }
   EXPECT_EQ(0, a.mNbCostRefused);
   EXPECT_GT(a.mNbRefusal, 100);
   EXPECT_LE(a.mX, 0.7f);
   EXPECT_GT(a.mX, 0.6f);
   EXPECT_FLOAT_EQ(-10 * a.mX, opt.GetBestCost());
   EXPECT_FALSE(opt.IsOptimizing());
   EXPECT_EQ(1, a.mNbEnd);
}

// A random start draws again while its configuration cannot be costed; when no draw can be, it
// refuses without the emergency save of an exception.
TEST_P(MonteCarloRunFrameTest, RandomStartDrawsAgainThenRefuses)
{
   ScriptedObj a("a", 0.05f);
   a.mRefuseAbove = 0.1f; // nine draws in ten refused
   opt.AddObject(a);
   {
      const MessageCapture messages;
      opt.RandomStart();
      ASSERT_EQ(1u, gMessages.size());
      EXPECT_NE(std::string::npos, gMessages[0].find("drawing again (at most 50 draws)"))
          << gMessages[0];
   }
   EXPECT_LE(a.mX, 0.1f);
   EXPECT_GT(a.mNbRefusal, 0);

   a.mRefuseAbove = -1;
   a.mNbRefusal = 0;
   {
      const MessageCapture messages;
      try
      {
         opt.RandomStart();
         ADD_FAILURE() << "no refusal";
      }
      catch (const ConfigurationRefused& refusal)
      {
         EXPECT_NE(std::string::npos, std::string(refusal.what())
                                          .find("none of 50 random configurations can be "
                                                "costed; the last one: ScriptedObj: x="))
             << refusal.what();
      }
   }
   EXPECT_EQ(OptimizationObj::kMaxNbRandomDraw, a.mNbRefusal);
   EXPECT_TRUE(std::filesystem::is_empty(".")) << "something was saved";
}

TEST_P(MonteCarloRunFrameTest, StopRequestFromAnotherThread)
{
   ToyLandscape toy("toy");
   opt.AddObject(toy);
   std::atomic<bool> sawRun{false};
   std::thread stopper(
       [&]
       {
          while (!opt.IsOptimizing())
             std::this_thread::yield();
          sawRun = true;
          while (toy.mNbCostCall < 2000)
             std::this_thread::yield();
          opt.RequestStop();
       });
   long nbTrial = 1000000000;
   opt.RunSearch(nbTrial, true, 0);
   stopper.join();
   EXPECT_TRUE(sawRun);
   const long nbMade = 1000000000 - nbTrial;
   EXPECT_GT(nbMade, 0);
   EXPECT_LT(nbMade, 1000000);
   if (GetParam() == 1)
   {
      EXPECT_EQ(0, nbMade % 300); // honoured at the end of a cycle
   }
   EXPECT_FALSE(opt.IsOptimizing());
   EXPECT_FLOAT_EQ(opt.GetBestCost(), toy.GetLogLikelihood()); // left in the best configuration

   // The request does not outlive its run.
   nbTrial = 300;
   opt.RunSearch(nbTrial, true, 0);
   EXPECT_EQ(0, nbTrial);
}

TEST_P(MonteCarloRunFrameTest, WindowThreadReadsTheRunsFiguresWhileItGoes)
{
   // A window shows the trial count and the costs from its own thread during the run, and asks
   // whether its object is being refined; the run waits once, midway, until the window has seen
   // it going.
   ScriptedObj a("a");
   std::atomic<bool> seen{false}, done{false};
   long nbCall = 0;
   a.mCost = [&](float x)
   {
      if (++nbCall == 3000)
         while (!seen)
            std::this_thread::yield();
      return x;
   };
   opt.AddObject(a);
   long largestTrialSeen = 0;
   float lowestBestSeen = 1e30f;
   std::thread window(
       [&]
       {
          while (!done)
          {
             const long trial = opt.GetTrialCounter();
             if (trial > 0 && opt.IsOptimizing() && a.IsBeingRefined())
             {
                largestTrialSeen = std::max(largestTrialSeen, trial);
                lowestBestSeen =
                    std::min({lowestBestSeen, opt.GetBestCost(), opt.GetCurrentCost()});
                seen = true;
             }
          }
       });
   long nbTrial = 6000;
   opt.RunSearch(nbTrial, true, 0);
   done = true;
   window.join();
   EXPECT_GT(largestTrialSeen, 0);
   EXPECT_GE(lowestBestSeen, opt.GetBestCost()); // the best only falls
   EXPECT_FALSE(a.IsBeingRefined());
}

TEST_P(MonteCarloRunFrameTest, WindowsFollowNewBestsAtTheirOwnPace)
{
   // Every trial is a new best, yet the windows sync only at the progress steps (every 3000
   // trials), at most every 250 ms in between, and at the end.
   ScriptedObj a("a");
   float next = 0;
   a.mCost = [&next](float) { return next -= 1; };
   opt.AddObject(a);
   VarnexTest::OpenFakeWindow(opt);
   long nbTrial = 9000;
   const auto start = std::chrono::steady_clock::now();
   opt.RunSearch(nbTrial, true, 0);
   const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now() - start)
                       .count();
   EXPECT_EQ(3, VarnexTest::gWindow->mNbRefresh);
   EXPECT_GE(VarnexTest::gWindow->mNbSync, 4);
   EXPECT_LE(VarnexTest::gWindow->mNbSync, 4 + ms / 250);
   opt.WXDestroy();
}

TEST_P(MonteCarloRunFrameTest, SecondConcurrentRunIsRefused)
{
   ScriptedObj a("a");
   std::atomic<bool> inside{false}, release{false};
   a.mCost = [&](float)
   {
      inside = true;
      while (!release)
         std::this_thread::yield();
      return 1.f;
   };
   opt.AddObject(a);
   long firstCount = 300;
   std::thread first([&] { opt.RunSearch(firstCount, true, 0); });
   while (!inside)
      std::this_thread::yield();
   MessageCapture messages;
   long secondCount = 1000;
   opt.RunSearch(secondCount, true, 0);
   EXPECT_EQ(1000, secondCount);
   ASSERT_EQ(1u, gMessages.size());
   EXPECT_EQ("The optimization is already running !", gMessages[0]);
   release = true;
   first.join();
   EXPECT_EQ(0, firstCount);
   EXPECT_EQ(1, a.mNbBegin);
}

TEST_P(MonteCarloRunFrameTest, LimitsAreCheckedAtTheStart)
{
   ScriptedObj a("a");
   opt.AddObject(a);
   struct Case
   {
      float tMax, tMin, aMax, aMin;
   };
   for (const Case& c : {Case{1, 0, 8, 0.125f}, Case{-1, -2, 8, 0.125f}, Case{1e-3f, 1, 8, 0.125f},
                         Case{1, 1e-6f, 0.1f, 0.2f}, Case{1, 1e-6f, 8, 0}})
   {
      opt.UseTempering(ANNEALING_SMART, c.tMax, c.tMin, ANNEALING_EXPONENTIAL, c.aMax, c.aMin);
      opt.GetAlgorithmOption().SetChoice(GetParam());
      long nbTrial = 300;
      std::string message;
      {
         VarnexTest::CoutCapture capture;
         try
         {
            opt.RunSearch(nbTrial, true, 0);
         }
         catch (const VarnexException& e)
         {
            message = e.what();
         }
      }
      EXPECT_NE(std::string::npos, message.find("limits must be positive with minimum <= maximum"))
          << c.tMax << " " << c.tMin << " " << c.aMax << " " << c.aMin;
      EXPECT_EQ(300, nbTrial);
      EXPECT_FALSE(opt.IsOptimizing());
   }
   EXPECT_EQ(0, a.mNbBegin);
}

INSTANTIATE_TEST_SUITE_P(BothAlgorithms, MonteCarloRunFrameTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return info.param == 0 ? "Annealing" : "Tempering"; });

TEST(MonteCarloRunTest, UnknownAlgorithmRunsOnlyTheStartAndEnd)
{
   MonteCarloObj opt("unknown");
   ScriptedObj a("a");
   opt.AddObject(a);
   opt.GetAlgorithmOption().SetChoice(5);
   long nbTrial = 300;
   opt.RunSearch(nbTrial, true, 0);
   EXPECT_EQ(300, nbTrial);
   EXPECT_EQ(0, a.mNbMove);
   EXPECT_EQ(1, a.mNbBegin);
   EXPECT_EQ(1, a.mNbEnd);
   EXPECT_EQ(1, a.mNbNewBest); // every run starts from a fresh best configuration
}
