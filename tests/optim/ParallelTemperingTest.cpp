#include <cmath>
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

class ParallelTemperingTest : public ::testing::Test
{
protected:
   ParallelTemperingTest() : opt("pt") { SeedRandom(5); }
   VarnexTest::TempDir dir;
   MonteCarloObj opt;
};

TEST_F(ParallelTemperingTest, RunsWholeCyclesOf300Trials)
{
   struct Case
   {
      long nbTrial, nbMove, left;
   };
   for (const Case& c : {Case{1, 300, -299}, Case{3000, 3000, 0}, Case{3001, 3300, -299},
                         Case{0, 0, 0}, Case{-7, 0, -7}})
   {
      ScriptedObj a("a");
      MonteCarloObj pt("cycles");
      pt.AddObject(a);
      long nbTrial = c.nbTrial;
      const std::string out = VarnexTest::RunCaptured(pt, nbTrial, false, 0);
      EXPECT_EQ(c.nbMove, a.mNbMove) << c.nbTrial;
      EXPECT_EQ(c.left, nbTrial) << c.nbTrial;
      EXPECT_EQ(c.nbMove / 3000, CountOf(out, "\nTrial :")) << c.nbTrial;
      EXPECT_EQ(1, a.mNbEnd);
   }
}

TEST_F(ParallelTemperingTest, FinalCostStopsAtTheEndOfTheFirstCycle)
{
   ScriptedObj a("a");
   a.mCost = [](float x) { return -x; };
   opt.AddObject(a);
   long nbTrial = 100000;
   const std::string out = VarnexTest::RunCaptured(opt, nbTrial, false, 1.f);
   EXPECT_EQ(300, a.mNbMove);
   EXPECT_NE(std::string::npos, out.find("\n\n\nRefinement Stopped:"));
   nbTrial = 600;
   VarnexTest::RunCaptured(opt, nbTrial, true, 0); // 0: no goal, although every cost is below it
   EXPECT_EQ(900, a.mNbMove);
}

TEST_F(ParallelTemperingTest, ProgressBlockListsEveryWorld)
{
   ToyLandscape toy("toy");
   opt.AddObject(toy);
   long nbTrial = 3000;
   const std::string out = VarnexTest::RunCaptured(opt, nbTrial, false, 0);
   EXPECT_NE(std::string::npos, out.find("Starting Parallel Tempering Optimization\n"));
   // One gene group per parameter, then the parameter's own line.
   EXPECT_NE(std::string::npos, out.find("\nGene Group:1 :x : "));
   EXPECT_NE(std::string::npos, out.find("\nGene Group:3 :phi : "));
   EXPECT_TRUE(std::regex_search(
       out, std::regex("\n->Trial :\\d+ World=\\d+ Temp=\\S+ Mutation Ampl\\.: \\S+ NEW Best "
                       "Cost=\\S+\n")));
   for (int w = 0; w < NB_TEMPERING_WORLD; ++w)
   {
      const std::string n = std::to_string(w);
      EXPECT_TRUE(std::regex_search(
          out, std::regex("\n   World :" + n + ":toy\\(LLK=\\S+, w=1(\\.0+)?\\)  \n")))
          << w;
      EXPECT_TRUE(std::regex_search(out, std::regex("\n   World :" + n +
                                                    " Temp\\.: \\S+ Mutation Ampl\\.: \\S+ "
                                                    "Current Cost=\\S+ Accepting \\d+% moves \n")))
          << w;
   }
   EXPECT_TRUE(std::regex_search(
       out, std::regex("\nTrial :3000 Best Cost=\\S+ Elapsed time : \\d+\\.\\d\\d s\\.\n")));
   std::smatch m;
   ASSERT_TRUE(std::regex_search(out, m, std::regex("\nOverall cost:(\\S+)\\((\\S+)\\)\n")));
   EXPECT_FLOAT_EQ(toy.GetLogLikelihood(), std::stof(m[1]));
   EXPECT_FLOAT_EQ(opt.GetBestCost(), std::stof(m[2]));
}

TEST_F(ParallelTemperingTest, SmartTemperaturesAdaptFromTheStartingCostLadder)
{
   // A flat cost accepts every move: each Smart update cools every world by 1/12, and the
   // amplitudes (Smart too here) double up to the maximum.
   ScriptedObj a("a");
   a.mFlatCost = -40; // the ladder uses the magnitude of the starting cost
   opt.AddObject(a);
   opt.UseTempering(ANNEALING_SMART, 1, 1e-6f, ANNEALING_SMART, 8, 0.125f);
   long nbTrial = 3300;
   const std::string out = VarnexTest::RunCaptured(opt, nbTrial, false, 0);
   std::smatch m;
   const std::regex world0("\n   World :0 Temp\\.: (\\S+) Mutation Ampl\\.: (\\S+) ");
   ASSERT_TRUE(std::regex_search(out, m, world0));
   EXPECT_FLOAT_EQ(40.f / 100, std::stof(m[1])); // listed before the adaptation
   EXPECT_FLOAT_EQ(1.f, std::stof(m[2]));
   const std::regex world29("\n   World :29 Temp\\.: (\\S+) ");
   ASSERT_TRUE(std::regex_search(out, m, world29));
   EXPECT_NEAR(40.f / 970, std::stof(m[1]), 1e-6);
}

TEST_F(ParallelTemperingTest, ReturnsToBestTwiceThenRestartsAndKeepsTheBestOfAllStarts)
{
   // Only x < 0.05 reaches -10 and the start is there: nothing ever improves on it.
   ScriptedObj a("a", 0.01f);
   a.mCost = [](float x) { return x < 0.05f ? -10.f : -1.f; };
   opt.AddObject(a);
   opt.UseAnnealing(ANNEALING_SMART, 1, 1e-6f, ANNEALING_EXPONENTIAL, 8, 0.125f, 0, 0, 6000);
   opt.UseTempering(ANNEALING_SMART, 1, 1e-6f, ANNEALING_EXPONENTIAL, 8, 0.125f);
   long nbTrial = 27000;
   const std::string out = VarnexTest::RunCaptured(opt, nbTrial, false, 0);
   // Triggers at 9000 and 18000 revert the worlds; the one at 27000 restarts at random.
   EXPECT_EQ(2, CountOf(out, "\n\nMore than 6000trials since best!: reverting all worlds to "
                             "best config\n"));
   EXPECT_EQ(1, CountOf(out, "\n\nMore than 6000trials since best!: Again!!! Restart from "
                             "random config\n"));
   // The run ends right after the restart: the negative best of the first start wins.
   EXPECT_LT(a.mX, 0.05f);
   EXPECT_FLOAT_EQ(-10.f, opt.GetCurrentCost());
   EXPECT_FLOAT_EQ(-10.f, opt.GetBestCost());
}

TEST_F(ParallelTemperingTest, SilentRunPrintsNothingButRefreshesTheWindow)
{
   ToyLandscape toy("toy");
   opt.AddObject(toy);
   VarnexTest::OpenFakeWindow(opt);
   long nbTrial = 6000;
   EXPECT_EQ("", VarnexTest::RunCaptured(opt, nbTrial, true, 0));
   EXPECT_EQ(2, gWindow->mNbRefresh);
   EXPECT_GE(gWindow->mNbSync, 2); // new bests and the end of the run
   opt.WXDestroy();
}

TEST_F(ParallelTemperingTest, TheWindowIsToldTheTrialsStillToGo)
{
   ToyLandscape toy("toy");
   opt.AddObject(toy);
   VarnexTest::OpenFakeWindow(opt);
   long nbTrial = 6000;
   VarnexTest::RunCaptured(opt, nbTrial, true, 0);
   // A progress step every 3000 trials, after the step's trials are counted off.
   EXPECT_EQ(gWindow->mTrialsToGo, (std::vector<long>{3000, 0}));
   opt.WXDestroy();
}
