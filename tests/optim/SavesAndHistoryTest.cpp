/*
 * Checks what a run leaves on disk: the files of best configurations, written through a
 * replaceable save hook, and the history file with its line per recorded trial. The fixture swaps
 * in recording hooks, runs the optimiser with its output captured, and the tests compare the
 * recorded saves, messages and files with that output. The hooks reach the optimiser and its
 * object through file-level pointers, so these must be set before a run that saves. The rules for
 * when a save is due and how its file is named are also tested directly, without a run.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OptimTestObjects.h"
#include "core/InformUser.h"
#include "core/Random.h"
#include "core/SaveAll.h"
#include "optim/BestConfigSave.h"
#include "optim/MonteCarloObj.h"
#include "optim/MonteCarloSchedules.h"
#include "support/CoutFormatGuard.h"
#include "support/TestSupport.h"

using namespace Varnex;
using VarnexTest::ScriptedObj;
using VarnexTest::ToyLandscape;

namespace
{
// A newline at the end of the text adds no empty last element, so the size is the number of
// written lines.
std::vector<std::string> Lines(const std::string& text)
{
   std::vector<std::string> lines;
   std::istringstream is(text);
   for (std::string line; std::getline(is, line);)
      lines.push_back(line);
   return lines;
}

// Global because the hook is a plain function with no state of its own; the fixture empties it so
// that a test counts only its own messages.
std::vector<std::string> gMessages;
void RecordMessage(const std::string& text)
{
   gMessages.push_back(text);
}

// What the save hook saw at each save: the file name, the optimiser's best cost then and the
// value of x the saved configuration had.
struct SaveRecord
{
   std::string fileName;
   float bestCost, heldX;
};
std::vector<SaveRecord> gSaves;
// Neither pointer owns anything. The fixture sets gSaved, but a test whose hook reads gSavedObj
// has to point it at its own object before running.
MonteCarloObj* gSaved = nullptr;
ScriptedObj* gSavedObj = nullptr;

// A stand-in for the environment writer: the root element and every listed optimiser.
SaveResult RecordingSaveAll(const std::string& fileName)
{
   // Recorded before the write, while the object still holds the configuration being saved, so the
   // record does not depend on the file.
   gSaves.push_back({fileName, gSaved->GetBestCost(), gSavedObj->mX});
   return WriteFileSafely(fileName,
                          [](std::ostream& os)
                          {
                             os << "<Varnex>\n";
                             for (long i = 0; i < gAllOptimizationObjs.GetNb(); ++i)
                                gAllOptimizationObjs.GetObject(i).XMLOutput(os, 1);
                             os << "</Varnex>\n";
                          });
}

// Writes no file; the text given here is expected to come back in brackets in the message to the
// user.
SaveResult FailingSaveAll(const std::string&)
{
   return SaveResult::Failure("No space left on device");
}

// Saves, messages and output are the test's; all are put back afterwards.
class SavesAndHistoryTest : public ::testing::Test
{
protected:
   // The initialiser list reads the old message hook before the body replaces it, which is what
   // lets the destructor put it back.
   SavesAndHistoryTest() : opt("run1"), mOldHook(gInformUserHook)
   {
      SeedRandom(17);
      gSaves.clear();
      gMessages.clear();
      gInformUserHook = RecordMessage;
      gSaved = &opt;
   }
   ~SavesAndHistoryTest() override
   {
      // The recording hook dereferences gSaved, which points to opt, and opt is destroyed right
      // after this body.
      SetSaveAllHook(nullptr);
      gInformUserHook = mOldHook;
   }
   // nbTrial is taken by value: RunSearch counts its argument down, and the copy lets callers pass
   // a literal. The run is not silent because tests search the output for new bests.
   std::string Run(long nbTrial)
   {
      VarnexTest::CoutCapture capture;
      opt.RunSearch(nbTrial, false, 0);
      return capture.str();
   }

   // Declared before opt, so it is destroyed after it and the directory outlasts the optimiser
   // that writes there.
   VarnexTest::TempDir dir;
   VarnexTest::CoutFormatGuard guard;
   MonteCarloObj opt;

private:
   InformUserFunction mOldHook;
};
} // namespace

TEST(BestConfigSaveTest, DueByChoiceAndFileNames)
{
   EXPECT_FALSE(IsBestConfigSaveDue(SAVE_NEVER, 1e9, 0, TrialOutcome::NewBest));
   // A timed choice needs strictly more than its interval since the last save, whatever the
   // trial's outcome. For the hour, 4000 - 399 = 3601 s is due while 4000 - 400 = 3600 s is not.
   EXPECT_TRUE(IsBestConfigSaveDue(SAVE_EVERY_DAY, 86401, 0, TrialOutcome::Rejected));
   EXPECT_FALSE(IsBestConfigSaveDue(SAVE_EVERY_DAY, 86400, 0, TrialOutcome::NewBest));
   EXPECT_TRUE(IsBestConfigSaveDue(SAVE_EVERY_HOUR, 4000, 399, TrialOutcome::Rejected));
   EXPECT_FALSE(IsBestConfigSaveDue(SAVE_EVERY_HOUR, 4000, 400, TrialOutcome::Rejected));
   EXPECT_TRUE(IsBestConfigSaveDue(SAVE_EVERY_10MN, 1201, 600, TrialOutcome::Accepted));
   EXPECT_FALSE(IsBestConfigSaveDue(SAVE_EVERY_10MN, 1200, 600, TrialOutcome::Accepted));
   EXPECT_TRUE(IsBestConfigSaveDue(SAVE_EVERY_NEW_BEST, 0, 0, TrialOutcome::NewBest));
   EXPECT_FALSE(IsBestConfigSaveDue(SAVE_EVERY_NEW_BEST, 1e9, 0, TrialOutcome::Accepted));

   EXPECT_EQ("run12024-01-31_14-05-33-Cost-12.500000.xml",
             BestConfigFileName("run1", "2024-01-31_14-05-33", 12.5f));
   // The two hyphens are the separator and the minus sign. With an empty date the cost part
   // follows the name directly.
   EXPECT_EQ("r-Cost--3.250000.xml", BestConfigFileName("r", "", -3.25f));
   struct Case
   {
      const char *name, *safe;
   };
   // Letters, digits, underscore, hyphen and dot stay; any other byte becomes an underscore, so
   // the two-byte é gives two. A leading dot or hyphen is replaced, and so is a dot followed by
   // another dot: in "..." the first two go and the last stays.
   for (const Case& c :
        {Case{"run1", "run1"}, Case{"../etc/x", "_._etc_x"}, Case{"a\\b/c", "a_b_c"},
         Case{"...", "__."}, Case{"a.b", "a.b"}, Case{"/", "_"}, Case{".hidden", "_hidden"},
         Case{"-rf x", "_rf_x"}, Case{"Fe*?<>|:\"'$`~ z", "Fe____________z"},
         Case{"caf\xc3\xa9-1_A.b", "caf__-1_A.b"}})
      EXPECT_EQ(c.safe, FileNameSafe(c.name)) << c.name;
}

TEST_F(SavesAndHistoryTest, EveryNewBestGivesOneFileCarryingItsCost)
{
   // Coarse steps, so that every new best has another cost in its name.
   ScriptedObj a("a", 0.97f);
   a.mCost = [](float x) { return std::floor(x * 20); };
   gSavedObj = &a;
   opt.AddObject(a);
   opt.GetAlgorithmOption().SetChoice(0);
   opt.GetXMLAutoSaveOption().SetChoice(SAVE_EVERY_NEW_BEST);
   SetSaveAllHook(RecordingSaveAll);
   const std::string out = Run(3000);
   const std::regex newBest("NEW Best Cost=");
   // Counting the announcements in the output gives a number that does not rely on the save hook.
   const long nbNewBest =
       std::distance(std::sregex_iterator(out.begin(), out.end(), newBest), std::sregex_iterator());
   ASSERT_GT(nbNewBest, 3);
   ASSERT_EQ(static_cast<size_t>(nbNewBest), gSaves.size());
   // The date in the name stops at seconds, so it is the cost that tells apart files saved within
   // the same second.
   const std::regex name(
       "run1\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d-Cost-(-?\\d+\\.\\d{6})\\.xml");
   for (const SaveRecord& save : gSaves)
   {
      std::smatch m;
      ASSERT_TRUE(std::regex_match(save.fileName, m, name)) << save.fileName;
      EXPECT_FLOAT_EQ(save.bestCost, std::stof(m[1]));
      // Shows that the object held the best configuration during the save, not merely that the
      // name quotes the best cost.
      EXPECT_FLOAT_EQ(save.bestCost, a.mCost(save.heldX));
      ASSERT_TRUE(std::filesystem::exists(save.fileName));
      // The periodic file holds the optimiser itself with its objects.
      const std::string content = VarnexTest::ReadFile(save.fileName);
      EXPECT_NE(std::string::npos, content.find("  <GlobalOptimObj Name=\"run1\">\n"));
      EXPECT_NE(std::string::npos,
                content.find("<RefinedObject ObjectType=\"ScriptedObj\" ObjectName=\"a\"/>"));
   }
   EXPECT_FLOAT_EQ(opt.GetBestCost(), gSaves.back().bestCost);
   EXPECT_TRUE(gMessages.empty());
}

TEST_F(SavesAndHistoryTest, EveryTenMinutesSavesTheBestAndGoesOnFromTheCurrent)
{
   // The best configuration stays at the start (x < 0.05); the run roams the flat rest.
   ScriptedObj a("a", 0.01f);
   std::vector<float> evaluated;
   a.mCost = [&evaluated](float x)
   {
      evaluated.push_back(x);
      return x < 0.05f ? 0.f : 1e-4f;
   };
   gSavedObj = &a;
   opt.AddObject(a);
   opt.GetAlgorithmOption().SetChoice(0);
   opt.GetXMLAutoSaveOption().SetChoice(SAVE_EVERY_10MN);
   // Half a second per trial: 3000 trials are 25 minutes.
   double fakeSeconds = 0;
   // A save needs more than 600 s since the last one, so saves fall near 601 s and 1201 s. A third
   // would need about 1802 s, beyond the 1500 s of the run.
   opt.SetElapsedSecondsSourceForTests([&fakeSeconds] { return fakeSeconds += 0.5; });
   SetSaveAllHook(
       [](const std::string& fileName)
       {
          gSaves.push_back({fileName, gSaved->GetBestCost(), gSavedObj->mX});
          return SaveResult();
       });
   Run(3000);
   ASSERT_EQ(2u, gSaves.size());
   for (const SaveRecord& save : gSaves)
   {
      EXPECT_EQ(0.f, save.bestCost);
      EXPECT_LT(save.heldX, 0.05f); // the file gets the best configuration
   }
   // The cost of the best configuration is evaluated for each file name; the next trial moved
   // on from where the run was, far from the best.
   size_t nbSaveSeen = 0;
   // Both neighbours are read, so the first and last evaluations are left out. Writing i + 1 <
   // size() rather than i < size() - 1 avoids unsigned wrap-around if nothing was evaluated.
   for (size_t i = 1; i + 1 < evaluated.size(); ++i)
      if (evaluated[i] < 0.05f && evaluated[i - 1] > 0.2f)
      {
         ++nbSaveSeen;
         // Had the run gone on from the saved best, this next x would have been tried from near
         // the start at 0.01.
         EXPECT_GT(evaluated[i + 1], 0.2f);
      }
   EXPECT_EQ(2u, nbSaveSeen);
}

TEST_F(SavesAndHistoryTest, UnwritableFilesAreReportedOnce)
{
   ScriptedObj a("a", 0.97f);
   a.mCost = [](float x) { return std::floor(x * 20); };
   opt.AddObject(a);
   opt.GetAlgorithmOption().SetChoice(0);
   opt.GetXMLAutoSaveOption().SetChoice(SAVE_EVERY_NEW_BEST);
   opt.GetHistoryOption().SetChoice(3);
   std::filesystem::create_directory(opt.GetHistoryFileName()); // cannot be opened as a file
   SetSaveAllHook(FailingSaveAll);
   Run(3000);
   // Every new best fails to save, yet only the first failure is reported, next to the one for the
   // history file.
   ASSERT_EQ(2u, gMessages.size());
   EXPECT_EQ("Could not write the optimization history file: GlobalOptim_history.out",
             gMessages[0]);
   EXPECT_EQ(0u, gMessages[1].find("Could not save the best configuration to file: run1"));
   EXPECT_NE(std::string::npos, gMessages[1].find("(No space left on device)"));
   EXPECT_FLOAT_EQ(opt.GetBestCost(), a.mCost(a.mX)); // the run went on regardless
}

TEST_F(SavesAndHistoryTest, OptimizerNameIsMadeSafeForTheFileName)
{
   ScriptedObj a("a", 0.97f);
   a.mCost = [](float x) { return std::floor(x * 20); };
   gSavedObj = &a;
   opt.SetName("../../outside/run");
   opt.AddObject(a);
   opt.GetAlgorithmOption().SetChoice(0);
   opt.GetXMLAutoSaveOption().SetChoice(SAVE_EVERY_NEW_BEST);
   SetSaveAllHook(RecordingSaveAll);
   Run(300);
   ASSERT_FALSE(gSaves.empty());
   // For this name the replacement gives "_.__._outside_run", which can no longer climb out of the
   // directory. The assertion above keeps the loop from passing with nothing to check.
   for (const SaveRecord& save : gSaves)
   {
      EXPECT_EQ(std::string::npos, save.fileName.find('/')) << save.fileName;
      EXPECT_EQ(std::string::npos, save.fileName.find("..")) << save.fileName;
      EXPECT_TRUE(std::filesystem::exists(dir.path() / save.fileName));
   }
}

TEST_F(SavesAndHistoryTest, HistoryHeaderAndLines)
{
   ToyLandscape toy("toy");
   opt.AddObject(toy);
   opt.GetAlgorithmOption().SetChoice(0);
   opt.GetHistoryOption().SetChoice(3);
   Run(200);
   std::vector<std::string> lines = Lines(VarnexTest::ReadFile("GlobalOptim_history.out"));
   ASSERT_EQ(201u, lines.size());
   EXPECT_EQ("Trial World Accept OverallCost x y phi ", lines[0]);
   // The third field is 0 for a rejected trial, 1 for an accepted one and 2 for a new best. The
   // second is the world, which stays 0 without tempering.
   const std::regex line("(\\d+) 0 ([012]) (\\S+)  (\\S+) (\\S+) (\\S+)");
   for (size_t i = 1; i < lines.size(); ++i)
   {
      std::smatch m;
      ASSERT_TRUE(std::regex_match(lines[i], m, line)) << lines[i];
      EXPECT_EQ(std::to_string(i), m[1].str());
      // The cost is that of the configuration on the line (6 significant digits).
      toy.mX = std::stof(m[4]);
      toy.mY = std::stof(m[5]);
      toy.mPhi = std::stof(m[6]);
      EXPECT_NEAR(toy.GetLogLikelihood(), std::stof(m[3]), 1e-3) << lines[i];
   }

   // New bests only; a new run replaces the file.
   opt.GetHistoryOption().SetChoice(1);
   Run(200);
   lines = Lines(VarnexTest::ReadFile("GlobalOptim_history.out"));
   ASSERT_GT(lines.size(), 1u);
   for (size_t i = 1; i < lines.size(); ++i)
      EXPECT_NE(std::string::npos, lines[i].find(" 0 2 ")) << lines[i];

   // Parallel tempering: the world of each trial, trials counted from 0.
   opt.GetAlgorithmOption().SetChoice(1);
   opt.GetHistoryOption().SetChoice(3);
   Run(300);
   lines = Lines(VarnexTest::ReadFile("GlobalOptim_history.out"));
   ASSERT_EQ(301u, lines.size());
   EXPECT_EQ(0u, lines[1].find("0 0 "));
   // The header takes index 0, so lines[11] is trial 10. Each of the 30 worlds runs 10 trials in
   // turn: trial 10 opens world 1 and trial 299 closes world 29.
   EXPECT_EQ(0u, lines[11].find("10 1 "));
   EXPECT_EQ(0u, lines[300].find("299 29 "));
}
