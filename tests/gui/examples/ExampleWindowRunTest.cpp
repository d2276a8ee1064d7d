#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <wx/textctrl.h>
#include <wx/utils.h>

#include "GuiTestSupport.h"
#include "app/CompareSolution.h"
#include "app/SolutionComparison.h"
#include "app/TarkelMain.h"
#include "core/ObjRegistry.h"
#include "gui/OptimizationRunner.h"
#include "gui/WXMonteCarloObj.h"
#include "gui/WXScrolledPage.h"
#include "gui/WindowIds.h"
#include "optim/MonteCarloObj.h"
#include "support/TestSupport.h"
#include "xml/EnvironmentFile.h"

using namespace Varnex;
using namespace VarnexTest;

namespace
{
const std::string kExamples = VARNEX_EXAMPLES_DIR;

class ExampleWindowRun : public GuiTest
{
};
} // namespace

// Anglesite solved as a user solves it on the optimisation page: loaded, randomised, run from
// the optimiser's window with the trials of the batch example test, and the stop file measured
// against the published structure as the batch example is.
TEST_F(ExampleWindowRun, AnglesiteIsSolvedFromTheOptimizationWindow)
{
   TempDir dir;
   {
      CoutCapture quiet;
      ASSERT_TRUE(XMLCrystFileLoadAll(kExamples + "/PbSO4.xml").IsOk());
   }
   auto* page = dynamic_cast<wxWindow*>(gAllOptimizationObjs.WXCreate(mpPage));
   ASSERT_NE(page, nullptr);
   mpPage->AddWindow(page);
   MonteCarloObj& optimizer = dynamic_cast<MonteCarloObj&>(gAllOptimizationObjs.GetObject(0));
   auto* window = dynamic_cast<WXMonteCarloObj*>(optimizer.WXGet());
   ASSERT_NE(window, nullptr);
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
      while (GetOptimizationRunner().IsActive() &&
             std::chrono::steady_clock::now() - start < std::chrono::minutes(5))
      {
         PumpEvents();
         wxMilliSleep(5);
         if (!shot && std::chrono::steady_clock::now() - start > std::chrono::seconds(1))
         {
            SaveScreenshot(mpFrame, "anglesite-run");
            shot = true;
         }
      }
      PumpEvents();
      ASSERT_FALSE(GetOptimizationRunner().IsActive());
      EXPECT_NE(output.str().find("Exiting refinement thread"), std::string::npos);
   }
   EXPECT_EQ(TextOf(trials), "0");

   const std::string stopFile = (dir.path() / kOptimizationStopFile).string();
   ASSERT_TRUE(std::filesystem::exists(stopFile));
   DeleteEnvironment();
   CoutCapture quiet;
   const SolutionFigures published = LoadAndMeasure(kExamples + "/PbSO4-published.xml");
   const SolutionFigures solved = LoadAndMeasure(stopFile);
   const StructureComparison comparison =
       CompareStructures(*published.mpCrystal, *solved.mpCrystal);
   EXPECT_LT(comparison.mMaxDistance, 0.1f) << comparison.mMaxLabel;
   EXPECT_LT(solved.mCost, 1.03f * published.mCost) << published.mCost;
   EXPECT_LT(solved.mRwp, 1.03f * published.mRwp) << published.mRwp;
   DeleteEnvironment();
}
