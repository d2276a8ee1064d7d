/*
 * Plays a short Monte Carlo run through the GUI and compares the figures left on screen with those
 * computed afresh from the stop file. The test loads the PbSO4 example, randomizes the
 * configuration, types a trial count, sends the run command and pumps events until the runner is
 * idle. It then reads the figures as text, closes the frame, empties the environment and loads the
 * stop file. The order matters because both halves find their objects in the same global
 * registries.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "GuiTestSupport.h"
#include "diffraction/PowderPattern.h"
#include "gui/OptimizationRunner.h"
#include "gui/WXMonteCarloObj.h"
#include "gui/WXTextFields.h"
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
const std::string kExamples = VARNEX_GUI_TEST_DATA_DIR "/../../examples/";

// The number a figure field of an object window shows.
float ShownFigure(ModelWindow* modelWindow, const std::string& label)
{
   // A window that is not a WXCrystObj becomes null here and skips the loop, so a wrong window and
   // an unknown label both end in the recorded failure. ADD_FAILURE does not stop the test; the 0
   // is just a value to return.
   auto* window = dynamic_cast<WXCrystObj*>(modelWindow);
   for (unsigned int i = 0; window != nullptr && i < window->GetChildren().GetNb(); ++i)
      if (auto* field = dynamic_cast<WXFieldPar<float>*>(window->GetChildren().Get(i)))
         if (field->GetLabelControl()->GetLabel() == label)
            return std::strtof(
               TextOf(dynamic_cast<wxTextCtrl*>(field->FindWindow(kIdEditControl))).c_str(),
               nullptr);
   ADD_FAILURE() << "no field " << label;
   return 0;
}
} // namespace

// When a run ends, the powder pattern's window shows the Chi^2 and Rwp of the configuration the
// stop file holds, as the file reloaded gives them.
TEST(RunEndFigures, PatternWindowShowsTheFiguresOfTheSavedConfiguration)
{
   TempDir dir;
   auto* frame = new WXCrystMainFrame(MainWindowTitle(), wxPoint(0, 0), wxSize(700, 500), false);
   PumpEvents();
   {
      CoutCapture quiet;
      ASSERT_TRUE(frame->LoadFile(kExamples + "PbSO4.xml"));
   }
   ASSERT_EQ(gAllOptimizationObjs.GetNb(), 1);
   ASSERT_EQ(gAllPowderPatterns.GetNb(), 1);
   auto& optimizer = dynamic_cast<MonteCarloObj&>(gAllOptimizationObjs.GetObject(0));
   auto* window = dynamic_cast<WXMonteCarloObj*>(optimizer.WXGet());
   ASSERT_NE(window, nullptr);
   optimizer.RandomStart();
   auto* trials =
      dynamic_cast<wxTextCtrl*>(window->GetTrialCountField().FindWindow(kIdEditControl));
   TypeInto(trials, "30000");
   PressEnter(trials);
   {
      CoutCapture quiet;
      SendMenuCommand(window, kIdRunOptimization.GetId());
      // The loop has to pump events for the GUI to go on working during the run. The two-minute
      // limit keeps a stuck run from hanging the suite; the assertion after the loop then reports
      // it.
      const auto start = std::chrono::steady_clock::now();
      while (GetOptimizationRunner().IsActive() &&
             std::chrono::steady_clock::now() - start < std::chrono::minutes(2))
      {
         PumpEvents();
         wxMilliSleep(5);
      }
      PumpEvents();
   }
   ASSERT_FALSE(GetOptimizationRunner().IsActive());
   ModelWindow* patternWindow = gAllPowderPatterns.GetObject(0).WXGet();
   const float shownChi2 = ShownFigure(patternWindow, "Chi^2");
   const float shownRwp = ShownFigure(patternWindow, "Rwp");
   frame->Close(true);
   PumpEvents();

   // The old objects go first, so that index 0 of the registry is the pattern read from the stop
   // file.
   DeleteEnvironment();
   {
      CoutCapture quiet;
      ASSERT_TRUE(XMLCrystFileLoadAll(kOptimizationStopFile).IsOk());
   }
   PowderPattern& reloaded = gAllPowderPatterns.GetObject(0);
   reloaded.Prepare();
   // The file holds six significant digits.
   EXPECT_NEAR(shownChi2, reloaded.GetChi2(), 1e-3f * reloaded.GetChi2());
   // The tolerance is relative: an Rw of 0.2 may differ by 0.0002.
   EXPECT_NEAR(shownRwp, reloaded.GetRw(), 1e-3f * reloaded.GetRw());
   DeleteEnvironment();
}
