/*
 * Checks how RunBatch shares out trials and saves its result, using an optimiser that only counts.
 * The optimiser notes each count it is given and lowers it through the reference, so the recorded
 * values show the order of the runs. The other tests cover a batch of no trials and a save that
 * fails.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/TarkelMain.h"
#include "optim/OptimizationObj.h"
#include "support/TestSupport.h"

using namespace Varnex;

namespace
{
// Records the trial count each run receives and uses up to 30 of them.
class CountingOptimizer : public OptimizationObj
{
public:
   explicit CountingOptimizer(const std::string& name) : OptimizationObj(name)
   {
      // RunBatch is handed no optimiser, so the test object has to be in the global registry to be
      // run.
      gAllOptimizationObjs.Register(*this);
   }
   void RunSearch(long& nbTrial, bool, float) override
   {
      mReceived.push_back(nbTrial);
      // The minimum keeps the count from going below zero: with 10 left, only 10 are taken.
      nbTrial -= std::min(nbTrial, 30L);
   }
   void XMLOutput(std::ostream&, int) const override {}
   void XMLInput(std::istream&, const XMLCrystTag&) override {}
   OptimizationWindow* WXCreate(ModelWindow*) override { return nullptr; }
   OptimizationWindow* WXGet() const override { return nullptr; }
   void WXDestroy() override {}
   void WXDetach() override {}

   std::vector<long> mReceived;
};
} // namespace

TEST(BatchRun, EveryOptimizerRunsFiveTimesOnOneSharedTrialCount)
{
   VarnexTest::TempDir dir;
   CountingOptimizer first("first"), second("second");
   VarnexTest::CoutCapture out;
   EXPECT_EQ(kExitSuccess, RunBatch(100, true, 0, "out.xml"));
   EXPECT_EQ((std::vector<long>{100, 70, 40, 10, 0}), first.mReceived);
   // The first optimiser makes all its five runs before the second begins, so nothing is left for
   // it; it is still called five times.
   EXPECT_EQ((std::vector<long>{0, 0, 0, 0, 0}), second.mReceived);
   EXPECT_TRUE(std::filesystem::exists("out.xml"));
   EXPECT_EQ("End of Tarkel execution. Bye !\n", out.str());
}

TEST(BatchRun, NoTrialsRunsNothingAndStillSaves)
{
   VarnexTest::TempDir dir;
   CountingOptimizer only("only");
   VarnexTest::CoutCapture out;
   EXPECT_EQ(kExitSuccess, RunBatch(0, false, 0, "out.xml"));
   // A batch that begins with 0 trials makes no call at all, unlike a count that runs out midway.
   EXPECT_TRUE(only.mReceived.empty());
   EXPECT_TRUE(std::filesystem::exists("out.xml"));
}

TEST(BatchRun, FailedSaveIsReportedAndNotSuccess)
{
   VarnexTest::TempDir dir;
   VarnexTest::CoutCapture out;
   EXPECT_EQ(kExitFailure, RunBatch(0, false, 0, "no/such/folder/out.xml"));
   EXPECT_NE(
       std::string::npos,
       out.str().find("could not write \"no/such/folder/out.xml\": No such file or directory"));
   EXPECT_EQ(std::string::npos, out.str().find("Bye")) << out.str();
}
