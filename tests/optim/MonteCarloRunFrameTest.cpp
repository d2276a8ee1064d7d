#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "OptimTestObjects.h"
#include "core/InformUser.h"
#include "core/Random.h"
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
