#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "GuiTestSupport.h"
#include "ScriptedDialogs.h"
#include "core/SaveAll.h"
#include "crystal/Atom.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"
#include "gui/OptimizationRunner.h"
#include "gui/WXFieldRefPar.h"
#include "gui/WXMonteCarloObj.h"
#include "gui/WXScrolledPage.h"
#include "gui/WindowIds.h"
#include "gui/program/InteractiveStart.h"
#include "gui/program/WXCrystMainFrame.h"
#include "optim/MonteCarloObj.h"
#include "support/TestSupport.h"

using namespace Varnex;
using namespace VarnexTest;

namespace
{
// Four oxygens crowded into a small P1 cell: the anti-bump cost is the only cost, cheap, and
// far from its minimum at the start.
std::unique_ptr<Crystal> MakeCrowdedCrystal()
{
   auto crystal = std::make_unique<Crystal>(6.f, 6.f, 6.f, "P1");
   crystal->SetName("crowded");
   auto* oxygen = new ScatteringPowerAtom("Oxygen", "O");
   crystal->AddScatteringPower(oxygen);
   for (int i = 0; i < 4; ++i)
      crystal->AddScatterer(new Atom(0.1f * i, 0.1f, 0.1f, "O" + std::to_string(i), oxygen));
   crystal->SetAntiBumpDistance(*oxygen, *oxygen, 2.5f);
   return crystal;
}

wxTextCtrl* TextControlOf(wxWindow* field)
{
   return dynamic_cast<wxTextCtrl*>(field->FindWindow(kIdEditControl));
}

// The "Optimized object:" lines, in the window's order.
std::vector<WXFieldName*> ObjectLines(const WXCrystObj& window)
{
   std::vector<WXFieldName*> lines;
   for (unsigned int i = 0; i < window.GetChildren().GetNb(); ++i)
      if (auto* line = dynamic_cast<WXFieldName*>(window.GetChildren().Get(i)))
         if (line->GetLabelControl()->GetLabel() == "Optimized object:")
            lines.push_back(line);
   return lines;
}

// The environment file without its first element, which holds the time of the save.
std::string EnvironmentWithoutDate(const std::string& file)
{
   const std::string text = ReadFile(file);
   return text.substr(text.find("</Varnex>"));
}

class OptimizationWindowTest : public GuiTest
{
protected:
   void SetUp() override
   {
      GuiTest::SetUp();
      mpCrystal = MakeCrowdedCrystal();
      mpOptimizer = std::make_unique<MonteCarloObj>("search");
      mpWindow = dynamic_cast<WXMonteCarloObj*>(mpOptimizer->WXCreate(mpPage));
      ASSERT_NE(mpWindow, nullptr);
      mpPage->AddWindow(mpWindow);
      PumpEvents();
   }
   void TearDown() override
   {
      StopOptimizationAndWait();
      mpOptimizer.reset();
      mpCrystal.reset();
      GuiTest::TearDown();
   }

   void AddCrystal()
   {
      ScriptedDialogsScope dialogs;
      dialogs->Answer(std::to_string(gTopRefinableObjs.Find(*mpCrystal)));
      SendMenuCommand(mpWindow, kIdAddObjectToOptimize.GetId());
   }
   void SetTrials(const std::string& text)
   {
      wxTextCtrl* control = TrialsControl();
      TypeInto(control, text);
      PressEnter(control);
   }
   wxTextCtrl* TrialsControl() const { return TextControlOf(&mpWindow->GetTrialCountField()); }
   // Runs the event loop until the run has ended (or a minute has gone).
   void WaitForRunEnd()
   {
      const auto start = std::chrono::steady_clock::now();
      while (GetOptimizationRunner().IsActive() &&
             std::chrono::steady_clock::now() - start < std::chrono::minutes(1))
      {
         PumpEvents();
         wxMilliSleep(1);
      }
      PumpEvents();
      ASSERT_FALSE(GetOptimizationRunner().IsActive());
   }

   TempDir mDir;
   std::unique_ptr<Crystal> mpCrystal;
   std::unique_ptr<MonteCarloObj> mpOptimizer;
   WXMonteCarloObj* mpWindow = nullptr;
};

class OptimizationRunTest : public OptimizationWindowTest
{
};
} // namespace

TEST_F(OptimizationWindowTest, NewWindowShowsTheDefaultsAndAddAppendsTheObjectLine)
{
   EXPECT_EQ(mpWindow->GetNameField()->GetLabelControl()->GetLabel(), "Global Optimization:");
   EXPECT_EQ(mpWindow->GetNameField()->GetValue(), "search");
   EXPECT_EQ(TextOf(TrialsControl()), "100000000");
   EXPECT_TRUE(ObjectLines(*mpWindow).empty());
   std::vector<std::string> limits;
   for (unsigned int i = 0; i < mpWindow->GetChildren().GetNb(); ++i)
      if (auto* field = dynamic_cast<WXFieldPar<float>*>(mpWindow->GetChildren().Get(i)))
         limits.push_back(field->GetLabelControl()->GetLabel().utf8_string() + " " +
                          TextOf(TextControlOf(field)));
   EXPECT_EQ(limits,
             (std::vector<std::string>{"Temperature Max: 1.000000", "Temperature Min: 0.000001",
                                       "Amplitude Max: 8.000000", "Amplitude Min: 0.125000"}));

   ScriptedDialogsScope dialogs;
   dialogs->Answer(std::to_string(gTopRefinableObjs.Find(*mpCrystal)));
   SendMenuCommand(mpWindow, kIdAddObjectToOptimize.GetId());
   ASSERT_EQ(dialogs->GetShown().size(), 1u);
   EXPECT_EQ(dialogs->GetShown()[0].message, "Choose object to optimize:");
   ASSERT_EQ(mpOptimizer->GetObjRegistry().GetNb(), 1);
   const std::vector<WXFieldName*> lines = ObjectLines(*mpWindow);
   ASSERT_EQ(lines.size(), 1u);
   EXPECT_EQ(lines[0]->GetValue(), "Crystal:crowded");
   EXPECT_GT(lines[0]->GetPosition().y, mpWindow->GetTrialCountField().GetPosition().y);
   SaveScreenshot(mpFrame, "monte-carlo-window");
   const wxImage image = GrabWindow(mpWindow->GetNameField()->GetLabelControl());
   EXPECT_GT(CountColour(image, wxColour(255, 0, 0), 60), 20) << "the red optimiser label";
}

// Names link the objects of a saved file (a pattern names its crystal, an optimiser what it
// moves): an emptied name field is refused and shows the name again.
TEST_F(OptimizationWindowTest, EmptyNameIsRefusedAndTheOldOneKept)
{
   auto* crystalWindow = dynamic_cast<WXCrystObj*>(mpCrystal->WXCreate(mpPage));
   ASSERT_NE(crystalWindow, nullptr);
   mpPage->AddWindow(crystalWindow);
   PumpEvents();
   struct Case
   {
      WXCrystObj* window;
      std::function<std::string()> name;
   };
   const Case cases[] = {{crystalWindow, [&] { return mpCrystal->GetName(); }},
                         {mpWindow, [&] { return mpOptimizer->GetName(); }}};
   for (const Case& c : cases)
   {
      const std::string before = c.name();
      wxTextCtrl* control = TextControlOf(c.window->GetNameField());
      ScriptedDialogsScope dialogs;
      TypeInto(control, "");
      PressEnter(control);
      EXPECT_EQ(c.name(), before);
      EXPECT_EQ(TextOf(control), before) << "the field shows the name again";
      ASSERT_EQ(dialogs->GetShown().size(), 1u) << before;
      EXPECT_EQ(dialogs->GetShown()[0].caption, "Whooops");
      EXPECT_NE(dialogs->GetShown()[0].message.find("may not be empty"), std::string::npos);
      TypeInto(control, "renamed " + before);
      PressEnter(control);
      EXPECT_EQ(c.name(), "renamed " + before) << "a name that is not empty still goes through";
   }
}

// A whole run from the window: the worker's lines on standard output, the count down to 0, and
// the stop file holding the environment as the run left it.
TEST_F(OptimizationRunTest, RunCountsDownAndWritesTheStopFile)
{
   AddCrystal();
   SetTrials("2000");
   std::string output;
   {
      CoutCapture capture;
      SendMenuCommand(mpWindow, kIdRunOptimization.GetId());
      WaitForRunEnd();
      output = capture.str();
   }
   EXPECT_NE(output.find("\nEntering refinement thread \n\n"), std::string::npos);
   EXPECT_NE(output.find("\nExiting refinement thread \n\n"), std::string::npos);
   EXPECT_LT(output.find("Entering refinement"), output.find("Exiting refinement"));
   EXPECT_EQ(TextOf(TrialsControl()), "0");
   EXPECT_GE(mpOptimizer->GetTrialCounter(), 2000);
   ASSERT_TRUE(std::filesystem::exists(kOptimizationStopFile));
   ASSERT_TRUE(XMLCrystFileSaveAll("now.xml"));
   EXPECT_EQ(EnvironmentWithoutDate(kOptimizationStopFile), EnvironmentWithoutDate("now.xml"));
   EXPECT_TRUE(mpCrystal->GetPar("a")->IsFixed()) << "the cell stays fixed after the run";
}

// A new optimiser holds nothing: Run would spend its 100000000 trials on nothing, printing
// each; it is refused with a message naming the optimiser.
TEST_F(OptimizationRunTest, RunWithNothingToOptimizeIsRefused)
{
   ScriptedDialogsScope dialogs;
   std::string output;
   {
      CoutCapture capture;
      SendMenuCommand(mpWindow, kIdRunOptimization.GetId());
      PumpEvents();
      output = capture.str();
   }
   EXPECT_FALSE(GetOptimizationRunner().IsActive());
   ASSERT_EQ(dialogs->GetShown().size(), 1u);
   EXPECT_EQ(dialogs->GetShown()[0].caption, "Nothing to optimize");
   EXPECT_NE(dialogs->GetShown()[0].message.find("\"search\" has nothing to optimize"),
             std::string::npos);
   EXPECT_EQ(output, "");
   EXPECT_EQ(mpOptimizer->GetTrialCounter(), 0);
   EXPECT_EQ(TextOf(TrialsControl()), "100000000");
   EXPECT_FALSE(std::filesystem::exists(kOptimizationStopFile));
}

// A stop file that cannot be written is shown on the main thread when the run ends, whether it
// ends by itself or because the program closes.
TEST_F(OptimizationRunTest, AStopFileThatCannotBeWrittenIsShownWhenTheRunEnds)
{
   AddCrystal();
   std::filesystem::create_directory(kOptimizationStopFile);
   const std::function<void()> enders[] = {[this] { WaitForRunEnd(); },
                                           [] { StopOptimizationAndWait(); }};
   for (const auto& end : enders)
   {
      SetTrials("2000");
      ScriptedDialogsScope dialogs;
      CoutCapture quiet;
      SendMenuCommand(mpWindow, kIdRunOptimization.GetId());
      end();
      PumpEvents();
      ASSERT_EQ(dialogs->GetShown().size(), 1u);
      EXPECT_EQ(dialogs->GetShown()[0].kind, "message");
      EXPECT_EQ(dialogs->GetShown()[0].message,
                "The end of the optimization was not saved: could not write "
                "\"Tarkel-LastOptimizationStop.xml\": Is a directory; any earlier file of that "
                "name is kept");
   }
}

// A negative count asks for a goal cost: reached, the run ends early; cancelled, it runs all
// its trials with no goal.
TEST_F(OptimizationRunTest, NegativeCountAsksForAGoalCost)
{
   AddCrystal();
   struct Case
   {
      std::optional<std::string> answer;
      bool endsEarly;
   };
   for (const Case& c : {Case{"0.15", true}, Case{std::nullopt, false}})
   {
      SetTrials("-20000");
      ScriptedDialogsScope dialogs;
      dialogs->Answer(c.answer);
      CoutCapture quiet;
      SendMenuCommand(mpWindow, kIdRunOptimization.GetId());
      WaitForRunEnd();
      ASSERT_EQ(dialogs->GetShown().size(), 1u);
      EXPECT_EQ(dialogs->GetShown()[0].caption, "Goal Cost");
      EXPECT_EQ(dialogs->GetShown()[0].message, "Enter desired cost for the optimization to stop");
      EXPECT_EQ(dialogs->GetShown()[0].initial, ".20");
      const long left = std::stol(TextOf(TrialsControl()));
      if (c.endsEarly)
      {
         EXPECT_GT(left, 0);
         EXPECT_LT(mpOptimizer->GetBestCost(), 0.15f);
      }
      else
         EXPECT_EQ(left, 0);
   }
}

// While a long run goes: the field follows the count, a typed count is ignored, a second Run
// and Add are refused with a message, and Stop ends the run, which still writes the stop file.
TEST_F(OptimizationRunTest, StopEndsALongRunAndEverythingElseWaits)
{
   AddCrystal();
   CoutCapture quiet;
   SendMenuCommand(mpWindow, kIdRunOptimization.GetId());
   const auto start = std::chrono::steady_clock::now();
   while (TextOf(TrialsControl()) == "100000000" &&
          std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
      PumpEvents();
   const long shown = std::stol(TextOf(TrialsControl()));
   EXPECT_LT(shown, 100000000) << "the field follows the run";
   EXPECT_FALSE(TrialsControl()->IsEditable());
   EXPECT_FALSE(mpWindow->GetNameField()->IsEnabled());
   for (unsigned int i = 0; i < mpWindow->GetChildren().GetNb(); ++i)
   {
      if (auto* option = dynamic_cast<WXFieldOption*>(mpWindow->GetChildren().Get(i)))
      {
         EXPECT_FALSE(option->IsEnabled()) << "the search's parameters are locked";
      }
   }
   SetTrials("5");
   EXPECT_NE(TextOf(TrialsControl()), "5");
   {
      ScriptedDialogsScope dialogs;
      SendMenuCommand(mpWindow, kIdRunOptimization.GetId());
      SendMenuCommand(mpWindow, kIdAddObjectToOptimize.GetId());
      ASSERT_EQ(dialogs->GetShown().size(), 2u);
      EXPECT_EQ(dialogs->GetShown()[0].caption, "Huh ?");
      EXPECT_EQ(dialogs->GetShown()[0].message, "The optimization is already running !");
      EXPECT_EQ(dialogs->GetShown()[1].kind, "message") << "no chooser while the run goes";
   }
   // The toolkit's theme fades controls into their disabled look.
   for (const auto shot = std::chrono::steady_clock::now();
        std::chrono::steady_clock::now() - shot < std::chrono::milliseconds(500);)
      PumpEvents();
   SaveScreenshot(mpFrame, "monte-carlo-window-running");
   SendMenuCommand(mpWindow, kIdStopOptimization.GetId());
   WaitForRunEnd();
   EXPECT_TRUE(std::filesystem::exists(kOptimizationStopFile));
   const long left = std::stol(TextOf(TrialsControl()));
   EXPECT_GT(left, 0);
   EXPECT_LE(left, shown);
   EXPECT_TRUE(TrialsControl()->IsEditable());
   SetTrials("5");
   EXPECT_EQ(TextOf(TrialsControl()), "5");
}

// Whatever ends a run's window or optimiser, or the program, first stops the run and waits for
// it and its stop file.
TEST_F(OptimizationRunTest, ClosingDuringARunStopsAndWaits)
{
   AddCrystal();
   const std::function<void()> closers[] = {
       [] { StopOptimizationAndWait(); },
       [this] { mpOptimizer->WXDestroy(); },
       [this] { mpOptimizer.reset(); },
   };
   for (const auto& close : closers)
   {
      std::filesystem::remove(kOptimizationStopFile);
      if (mpOptimizer == nullptr)
         mpOptimizer = std::make_unique<MonteCarloObj>("search");
      if (mpOptimizer->WXGet() == nullptr)
         mpWindow = dynamic_cast<WXMonteCarloObj*>(mpOptimizer->WXCreate(mpPage));
      mpOptimizer->AddObject(*mpCrystal);
      CoutCapture quiet;
      SendMenuCommand(mpWindow, kIdRunOptimization.GetId());
      while (!mpOptimizer->IsOptimizing())
         wxMilliSleep(1);
      close();
      EXPECT_FALSE(GetOptimizationRunner().IsActive());
      EXPECT_TRUE(std::filesystem::exists(kOptimizationStopFile));
      PumpEvents();
   }
}

// Closing the main window during a run stops the run and waits for it and its stop file; until
// then Load, Save and the New commands are refused, since the run moves and saves the objects.
TEST(OptimizationRunMainWindow, ClosingTheMainWindowStopsAndWaitsAndLoadSaveAndNewAreRefused)
{
   TempDir dir;
   auto crystal = MakeCrowdedCrystal();
   auto* frame = new WXCrystMainFrame(MainWindowTitle(), wxPoint(0, 0), wxSize(700, 500), false);
   auto optimizer = std::make_unique<MonteCarloObj>("search");
   optimizer->AddObject(*crystal);
   auto* window = dynamic_cast<WXMonteCarloObj*>(optimizer->WXGet());
   ASSERT_NE(window, nullptr) << "shown on the optimisation page";
   PumpEvents();
   CoutCapture quiet;
   SendMenuCommand(window, kIdRunOptimization.GetId());
   {
      ScriptedDialogsScope dialogs;
      for (WXCrystMainFrame::Command command :
           {WXCrystMainFrame::kLoad, WXCrystMainFrame::kSave, WXCrystMainFrame::kNewCrystal,
            WXCrystMainFrame::kNewPowderPattern, WXCrystMainFrame::kNewSingleCrystal,
            WXCrystMainFrame::kNewMonteCarlo})
         SendMenuCommand(frame, WXCrystMainFrame::GetCommandId(command));
      ASSERT_EQ(dialogs->GetShown().size(), 6u);
      for (const ScriptedDialogs::Shown& shown : dialogs->GetShown())
      {
         EXPECT_EQ(shown.kind, "message");
         EXPECT_EQ(shown.caption, "Huh ?");
      }
   }
   EXPECT_EQ(gTopRefinableObjs.GetNb(), 1);
   EXPECT_EQ(gAllOptimizationObjs.GetNb(), 1);

   SendMenuCommand(frame, WXCrystMainFrame::GetCommandId(WXCrystMainFrame::kExit));
   EXPECT_FALSE(GetOptimizationRunner().IsActive());
   EXPECT_TRUE(std::filesystem::exists(kOptimizationStopFile));
   PumpEvents();
   EXPECT_EQ(optimizer->WXGet(), nullptr) << "its window went with the main window";
}
