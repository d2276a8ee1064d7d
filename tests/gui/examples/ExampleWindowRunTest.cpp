/*
 * Solves a structure through the main window and judges the result by numbers. Menu commands and
 * typed text load the example and start the optimiser, while the test's own loop pumps events
 * until the runner is idle. The window is then closed and the registries are emptied, and the stop
 * file is loaded and measured beside the published structure. The figures therefore come from what
 * was written to disk, not from objects left in memory.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <wx/textctrl.h>
#include <wx/utils.h>

#include "GuiTestSupport.h"
#include "ScriptedDialogs.h"
#include "app/CompareSolution.h"
#include "app/SolutionComparison.h"
#include "app/TarkelMain.h"
#include "core/ObjRegistry.h"
#include "gui/OptimizationRunner.h"
#include "gui/WXMonteCarloObj.h"
#include "gui/WindowIds.h"
#include "gui/program/InteractiveStart.h"
#include "gui/program/WXCrystMainFrame.h"
#include "optim/MonteCarloObj.h"
#include "support/TestSupport.h"
#include "xml/EnvironmentFile.h"

using namespace Varnex;
using namespace VarnexTest;

namespace
{
const std::string kExamples = VARNEX_EXAMPLES_DIR;
} // namespace

// Anglesite solved as a user solves it in the main window: loaded from the "File" menu,
// randomised, run from the optimiser's window on the "Global Optimization" page with the trials
// of the batch example test, and the stop file measured against the published structure as the
// batch example is.
TEST(ExampleWindowRun, AnglesiteIsSolvedFromTheMainWindow)
{
   // The stop file is looked for in this directory after the run, so it has to outlive both the
   // window and the comparison.
   TempDir dir;
   auto* frame = new WXCrystMainFrame(MainWindowTitle(), wxPoint(0, 0), wxSize(700, 500), false);
   PumpEvents();
   {
      ScriptedDialogsScope dialogs;
      dialogs->Answer(kExamples + "/PbSO4.xml");
      CoutCapture quiet;
      SendMenuCommand(frame, WXCrystMainFrame::GetCommandId(WXCrystMainFrame::kLoad));
      ASSERT_EQ(dialogs->GetShown().size(), 1u) << "the file dialog, and no failure";
   }
   ASSERT_EQ(gAllOptimizationObjs.GetNb(), 1);
   auto& optimizer = dynamic_cast<MonteCarloObj&>(gAllOptimizationObjs.GetObject(0));
   auto* window = dynamic_cast<WXMonteCarloObj*>(optimizer.WXGet());
   ASSERT_NE(window, nullptr);
   // Starts the search away from the loaded positions, so that a good result has to come from the
   // run.
   optimizer.RandomStart();
   auto* trials =
       dynamic_cast<wxTextCtrl*>(window->GetTrialCountField().FindWindow(kIdEditControl));
   TypeInto(trials, "500000");
   PressEnter(trials);

   {
      CoutCapture output;
      SendMenuCommand(window, kIdRunOptimization.GetId());
      const auto start = std::chrono::steady_clock::now();
      bool shot = false;
      // The five minutes only end the waiting. The assertion after the loop turns a run that is
      // still active into a failure.
      while (GetOptimizationRunner().IsActive() &&
             std::chrono::steady_clock::now() - start < std::chrono::minutes(5))
      {
         PumpEvents();
         wxMilliSleep(5);
         if (!shot && std::chrono::steady_clock::now() - start > std::chrono::seconds(1))
         {
            SaveScreenshot(frame, "anglesite-run");
            shot = true;
         }
      }
      PumpEvents();
      ASSERT_FALSE(GetOptimizationRunner().IsActive());
      EXPECT_NE(output.str().find("Exiting refinement thread"), std::string::npos);
   }
   // The field counts down the trials still to do: from 500000 to 0 when the run was not cut
   // short.
   EXPECT_EQ(TextOf(trials), "0");
   frame->Close(true);
   PumpEvents();

   const std::string stopFile = (dir.path() / kOptimizationStopFile).string();
   ASSERT_TRUE(std::filesystem::exists(stopFile));
   DeleteEnvironment();
   CoutCapture quiet;
   const SolutionFigures published = LoadAndMeasure(kExamples + "/PbSO4-published.xml");
   const SolutionFigures solved = LoadAndMeasure(stopFile);
   const StructureComparison comparison =
       CompareStructures(*published.mpCrystal, *solved.mpCrystal);
   EXPECT_LT(comparison.mMaxDistance, 0.1f) << comparison.mMaxLabel;
   // Allows 3% above the published figure: for a published cost of 1000, the solved one must stay
   // below 1030.
   EXPECT_LT(solved.mCost, 1.03f * published.mCost) << published.mCost;
   EXPECT_LT(solved.mRwp, 1.03f * published.mRwp) << published.mRwp;
   DeleteEnvironment();
}
