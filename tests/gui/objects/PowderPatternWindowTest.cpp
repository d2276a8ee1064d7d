/*
 * Works a powder pattern's window through its menus: simulation, excluded regions, radiation,
 * components, scale fits and file import. A test queues the replies in the order in which the
 * dialogs will open, runs the command, and checks the dialogs shown as well as the pattern. Input
 * that is cancelled or refused has to leave the pattern as it was. Several tests also check that a
 * command refreshes the window by itself, without a call to SyncFromModel.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "GuiTestSupport.h"
#include "ScriptedDialogs.h"
#include "core/Angles.h"
#include "core/VarnexException.h"
#include "crystal/Crystal.h"
#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternBackground.h"
#include "diffraction/PowderPatternDiffraction.h"
#include "gui/WXFieldRefPar.h"
#include "gui/WXScrolledPage.h"
#include "gui/WXTextFields.h"
#include "gui/WindowIds.h"
#include "gui/objects/WXPowderPattern.h"
#include "gui/objects/WXPowderPatternGraph.h"
#include "gui/objects/WXRadiation.h"
#include "support/TestSupport.h"

using namespace Varnex;
using namespace VarnexTest;

namespace
{
using Command = WXPowderPattern::Command;

// Lists a menu's entries as the user reads them: separators are skipped, and GetItemLabelText
// leaves out mnemonics and shortcuts, so changing those does not break the comparison.
std::vector<std::string> ItemsOf(const wxMenu& menu)
{
   std::vector<std::string> items;
   for (const wxMenuItem* item : menu.GetMenuItems())
      if (!item->IsSeparator())
         items.push_back(item->GetItemLabelText().utf8_string());
   // The toolkit shows a menu's title as its first item.
   if (!menu.GetTitle().empty() && !items.empty() && items.front() == menu.GetTitle())
      items.erase(items.begin());
   return items;
}

// The pattern starts without points. A test that needs some has to run the simulation or an import
// first.
class PowderPatternWindow : public GuiTest
{
protected:
   void SetUp() override
   {
      GuiTest::SetUp();
      mpWindow = dynamic_cast<WXPowderPattern*>(dynamic_cast<wxWindow*>(mPattern.WXCreate(mpPage)));
      mpPage->AddWindow(mpWindow);
   }
   // The command has been carried out when this returns, and an exception thrown by it reaches the
   // caller; the import test depends on that.
   void Run(Command c) { SendMenuCommand(mpWindow, WXPowderPattern::GetId(c)); }
   // Queues one reply per dialog, first in, first out. A reply too many would be taken by a later
   // dialog, so the number must match the dialogs that really open.
   void Answer(std::initializer_list<const char*> answers)
   {
      for (const char* a : answers)
         mDialogs->Answer(a);
   }

   PowderPattern mPattern;
   WXPowderPattern* mpWindow = nullptr;
   ScriptedDialogsScope mDialogs;
};
} // namespace

TEST_F(PowderPatternWindow, MenusFieldsAndRadiationRow)
{
   const WXCrystMenuBar& bar = mpWindow->GetMenuBar();
   // Stops the test on another count, since the loop below indexes the titles, the menu ids and
   // the expected lists by the same number.
   ASSERT_EQ(bar.GetNbMenu(), 5);
   // Whole lists are compared, so a missing, additional or moved entry fails. The order within the
   // radiation list also matters to the test that selects tubes by offset.
   const std::vector<std::vector<std::string>> expected = {
       {"Save spectrum (text)", "Simulation mode (no obs. spectrum)", "Import Fullprof Pattern",
        "Import PSI(DMC) Pattern", "Import ILL(D1A-D1B) Pattern (D1A5)", "Import Xdd Pattern",
        "Import Sietronics CPI Pattern", "Import FullProf format #4",
        "Import Multi-Detector Format (LLB G42)", "Import 2Theta-Obs-Sigma Pattern",
        "Import 2Theta-Obs Pattern"},
       {"Fix all"},
       {"Add Interpolated Background", "Add Crystalline Phase"},
       {"Neutron", "X-Rays", "Monochromatic Wavelength", "X-Ray Tube Ag Ka12", "X-Ray Tube Ag Ka1",
        "X-Ray Tube Mo Ka12", "X-Ray Tube Mo Ka1", "X-Ray Tube Cu Ka12", "X-Ray Tube Cu Ka1",
        "X-Ray Tube Fe Ka12", "X-Ray Tube Fe Ka1", "X-Ray Tube Cr Ka12", "X-Ray Tube Cr Ka1"},
       {"Show Graph", "Fit Scale for R", "Fit Scale for Rw", "Add 2Theta excluded region"}};
   const char* const titles[] = {"Data", "Parameters", "Components", "Radiation", "Pattern"};
   for (int i = 0; i < 5; ++i)
   {
      EXPECT_EQ(bar.GetButton(i)->GetLabel(), titles[i]);
      EXPECT_EQ(ItemsOf(bar.GetMenu(WXPowderPattern::GetMenuIds()[static_cast<size_t>(i)])),
                expected[static_cast<size_t>(i)]);
   }
   EXPECT_EQ(mpWindow->GetNameField()->GetForegroundColour(), wxColour(255, 0, 0));

   auto* radiation =
       dynamic_cast<WXRadiation*>(dynamic_cast<wxWindow*>(mPattern.GetRadiation().WXGet()));
   ASSERT_NE(radiation, nullptr);
   // The size is asserted before the children are fetched by index. Index 2 is the wavelength
   // field, and the radiation test reads it by that index too.
   ASSERT_EQ(radiation->GetChildren().GetNb(), 6u);
   EXPECT_NE(dynamic_cast<WXFieldOption*>(radiation->GetChildren().Get(0)), nullptr);
   EXPECT_NE(dynamic_cast<WXFieldOption*>(radiation->GetChildren().Get(1)), nullptr);
   EXPECT_NE(dynamic_cast<WXFieldRefPar*>(radiation->GetChildren().Get(2)), nullptr);
   SaveScreenshot(mpFrame, "powder-pattern-window");
}

TEST_F(PowderPatternWindow, SimulationDefaultsCancelAndRefusedCounts)
{
   Answer({"0", "100", "1000"});
   Run(Command::Simulate);
   const auto& shown = mDialogs->GetShown();
   ASSERT_EQ(shown.size(), 3u);
   EXPECT_EQ(shown[0].message, "2Theta Min");
   EXPECT_EQ(shown[0].caption, "Enter minimum 2Theta (degrees)");
   EXPECT_EQ(shown[0].initial, "0");
   EXPECT_EQ(shown[1].message, "2Theta Max");
   EXPECT_EQ(shown[1].caption, "Enter maximum 2Theta (degrees)");
   EXPECT_EQ(shown[1].initial, "100");
   EXPECT_EQ(shown[2].message, "Number of points");
   EXPECT_EQ(shown[2].caption, "Enter the number of points");
   EXPECT_EQ(shown[2].initial, "1000");
   // The count is asserted before the loop below reads 1000 observed values by index.
   ASSERT_EQ(mPattern.GetNbPoint(), 1000u);
   EXPECT_FLOAT_EQ(mPattern.GetTThetaMin(), 0);
   // 1000 points enclose 999 steps, so a step is 100/999, about 0.1001 degree, and the last point
   // falls on 100. The pattern stores it in radians.
   EXPECT_FLOAT_EQ(mPattern.GetTThetaStep(), 100.f / 999 * kDegToRadF);
   for (long i = 0; i < 1000; ++i)
      ASSERT_EQ(mPattern.GetPowderPatternObs()(i), 1.f);

   // Cancel at the second dialog; counts below 2 or absurd are refused with a message.
   mDialogs->Answer("10");
   // The third dialog does not open after this cancel, so no reply is queued for it; one left over
   // would shift the replies of the loop below.
   mDialogs->Cancel();
   Run(Command::Simulate);
   for (const char* count : {"1", "abc", "2000000000"})
   {
      // The limits are valid each time, so only the count can be the reason for refusal. A single
      // point would leave no step to divide the range by.
      Answer({"10", "20", count});
      Run(Command::Simulate);
      // The message comes after the three input dialogs and is therefore the last one recorded.
      EXPECT_EQ(mDialogs->GetShown().back().kind, "message") << count;
      EXPECT_EQ(mDialogs->GetShown().back().caption, "Whooops");
   }
   // After one cancel and three refusals the first simulation still stands, in its number of
   // points and in its step.
   EXPECT_EQ(mPattern.GetNbPoint(), 1000u);
   EXPECT_FLOAT_EQ(mPattern.GetTThetaStep(), 100.f / 999 * kDegToRadF);
}

TEST_F(PowderPatternWindow, ExcludedRegionsInDegreesMinAboveMaxIgnored)
{
   // Three pairs of minimum and maximum: 10 to 5 is ignored, 5 to 5 is kept although it has no
   // width, and 20 to 30 is kept.
   Answer({"10", "5", "5", "5", "20", "30"});
   for (int i = 0; i < 3; ++i)
      Run(Command::ExcludedRegion);
   EXPECT_EQ(mDialogs->GetShown()[0].caption, "Enter Min 2Theta to exclude (degrees):");
   EXPECT_EQ(mDialogs->GetShown()[1].message, "Max 2Theta");
   EXPECT_EQ(mDialogs->GetShown()[1].initial, "5");
   // Two of the three regions remain. Index 0 is the region at 5 degrees and index 1 the one
   // ending at 30, both in radians although they were typed in degrees.
   ASSERT_EQ(mPattern.GetExcludedRegionMin2Theta().GetNbElement(), 2);
   EXPECT_FLOAT_EQ(mPattern.GetExcludedRegionMin2Theta()(0), 5 * kDegToRadF);
   EXPECT_FLOAT_EQ(mPattern.GetExcludedRegionMax2Theta()(0), 5 * kDegToRadF);
   EXPECT_FLOAT_EQ(mPattern.GetExcludedRegionMax2Theta()(1), 30 * kDegToRadF);
}

TEST_F(PowderPatternWindow, RadiationMenuTubesAndWavelength)
{
   const Radiation& r = mPattern.GetRadiation();
   // Tube commands follow each other in menu order, two per element: first Ka12, then Ka1. Cu is
   // the third element after Ag and Mo, so its pair has the offsets 4 and 5.
   Run(static_cast<Command>(static_cast<int>(Command::TubeFirst) + 4)); // Cu Ka12
   EXPECT_EQ(r.GetXRayTubeName(), "Cu");
   EXPECT_EQ(r.GetSpectrumType(), 1);
   EXPECT_FLOAT_EQ(r.GetXRayTubeAlpha2Alpha1Ratio(), 0.5f);
   Run(static_cast<Command>(static_cast<int>(Command::TubeFirst) + 5)); // Cu Ka1
   // The Ka1 entry selects a tube of its own, named after the element with A1 appended.
   EXPECT_EQ(r.GetXRayTubeName(), "CuA1");
   Run(static_cast<Command>(static_cast<int>(Command::TubeFirst) + 1)); // Ag Ka1
   EXPECT_EQ(r.GetXRayTubeName(), "AgA1");

   mDialogs->Answer("2");
   Run(Command::Wavelength);
   EXPECT_EQ(mDialogs->GetShown().back().message, "new Wavelength)");
   EXPECT_EQ(mDialogs->GetShown().back().caption, "Enter new Wavelength (Angstroems)");
   EXPECT_EQ(mDialogs->GetShown().back().initial, "1");
   EXPECT_FLOAT_EQ(r.GetWavelength()(0), 2);
   // A cancelled dialog must keep the wavelength of 2 set just before.
   mDialogs->Cancel();
   Run(Command::Wavelength);
   EXPECT_FLOAT_EQ(r.GetWavelength()(0), 2);

   Run(Command::Neutron);
   EXPECT_EQ(r.GetRadiationType(), 0);
   Run(Command::XRays);
   EXPECT_EQ(r.GetRadiationType(), 1);
   // The wavelength field follows.
   auto* radiation = dynamic_cast<WXRadiation*>(dynamic_cast<wxWindow*>(r.WXGet()));
   auto* field = dynamic_cast<WXFieldRefPar*>(radiation->GetChildren().Get(2));
   // No SyncFromModel is called here, so the commands themselves have to refresh the field. The
   // value 2 has also survived the change to neutrons and back.
   EXPECT_EQ(field->GetValueBox()->GetValue(), "2.000000");
}

TEST_F(PowderPatternWindow, ComponentsPhaseChooserAndTheTwentyFirstRefused)
{
   Crystal crystal(8.48f, 5.40f, 6.96f, "Pnma");
   crystal.SetName("PbSO4");
   // Cancelling the chooser must not leave a phase without a crystal in the pattern.
   mDialogs->Cancel();
   Run(Command::AddPhase);
   EXPECT_EQ(mPattern.GetNbPowderPatternComponent(), 0);
   EXPECT_EQ(mDialogs->GetShown().back().message, "Choose a Crystal Structure:");

   // The reply is the crystal's index in the global registry, which depends on what else is
   // registered and so is looked up.
   mDialogs->Answer(std::to_string(gAllCrystals.Find(crystal)));
   Run(Command::AddPhase);
   ASSERT_EQ(mPattern.GetNbPowderPatternComponent(), 1);
   // The cast to a reference throws if the component is of another type, so the lines below can
   // rely on the phase.
   auto& phase = dynamic_cast<PowderPatternDiffraction&>(mPattern.GetPowderPatternComponent(0));
   EXPECT_EQ(&phase.GetCrystal(), &crystal);
   EXPECT_NE(phase.WXGet(), nullptr) << "shown in the component list";

   // One phase is present already, so 19 backgrounds fill the pattern up to its limit of 20.
   while (mPattern.GetNbPowderPatternComponent() < PowderPattern::kMaxNbComponent)
      Run(Command::AddBackground);
   EXPECT_NE(mPattern.GetPowderPatternComponent(19).WXGet(), nullptr);
   // Remembering the count shows that the refusal adds exactly one dialog, the message.
   const size_t nbShown = mDialogs->GetShown().size();
   Run(Command::AddBackground);
   EXPECT_EQ(mPattern.GetNbPowderPatternComponent(), 20);
   ASSERT_EQ(mDialogs->GetShown().size(), nbShown + 1);
   EXPECT_EQ(mDialogs->GetShown().back().kind, "message");
   EXPECT_EQ(mDialogs->GetShown().back().caption, "Whooops");
   // No reply is queued for this command: the limit has to be checked before the user is asked for
   // a crystal.
   Run(Command::AddPhase);
   EXPECT_EQ(mPattern.GetNbPowderPatternComponent(), 20);
   EXPECT_EQ(mDialogs->GetNbUnanswered(), 0) << "refused before the chooser";
}

TEST_F(PowderPatternWindow, ScaleFitsOnlyWithAGraph)
{
   Answer({"10", "20", "100"});
   Run(Command::Simulate);
   // With a component present there is a scale factor at index 0 that a fit could change.
   mPattern.AddPowderPatternComponent(*new PowderPatternBackground);
   const float scale = mPattern.GetScaleFactor(0);
   Run(Command::FitScaleR);
   Run(Command::FitScaleRw);
   // Compared exactly and not within a tolerance, because without a graph the factor must not be
   // computed anew at all.
   EXPECT_EQ(mPattern.GetScaleFactor(0), scale) << "no graph open: nothing happens";
}

namespace
{
// The wildcard is what the file dialog must start with; it differs between the formats.
struct ImportCase
{
   Command command;
   std::string file;
   std::string wildcard;
   unsigned int nbPoint; // 0: any number above 1
};
} // namespace

TEST_F(PowderPatternWindow, EveryImporterFromTheMenuAndARefusedFileChangesNothing)
{
   // The macro has to be a quoted string, because the compiler joins it to the literal that
   // follows.
   const std::string own = VARNEX_GUI_TEST_DATA_DIR "/diffraction/powder/";
   // The menu skips no header line: the fixtures of the two column formats have one.
   const TempDir dir;
   const std::string xy = (dir.path() / "pattern.xy").string(),
                     xys = (dir.path() / "pattern.xys").string();
   // Both streams are unnamed and close at the end of their statements, so the files are complete
   // before an import opens them.
   std::ofstream(xy) << "10.00 100\n10.02 103\n10.04 99\n";
   std::ofstream(xys) << "10.00 100 10\n10.02 103 10.1\n10.04 99 9.9\n";
   const std::string shared = VARNEX_GUI_TEST_DATA_DIR "/../../../shared/data/powder/";
   std::vector<ImportCase> cases = {
       {Command::ImportFullprof, own + "fullprof.dat", "*.*", 0},
       {Command::ImportPSI, own + "psi_dmc.dat", "*.*", 0},
       {Command::ImportILL, own + "ill_d1a.dat", "*.*", 0},
       {Command::ImportXdd, own + "xdd.xdd", "*.xdd", 0},
       {Command::ImportCPI, own + "sietronics.cpi", "*.cpi", 0},
       {Command::ImportFullprof4, own + "fullprof4.dat", "*.*", 0},
       {Command::ImportLLBG42, own + "llbg42.dat", "*.*", 0},
       {Command::Import2ThetaObsSigma, xys, "*.*", 3},
       {Command::Import2ThetaObs, xy, "*.*", 3},
   };
   // The larger data files are optional. The presence of this one file decides for all three
   // cases, so they have to be installed together.
   if (std::filesystem::exists(shared + "PbSO4-CuKa.xys"))
   {
      cases.push_back({Command::ImportILL, shared + "D1A5.dat", "*.*", 1680});
      cases.push_back({Command::ImportPSI, shared + "PSI_DMC.dat", "*.*", 3200});
      cases.push_back({Command::Import2ThetaObsSigma, shared + "PbSO4-CuKa.xys", "*.*", 6001});
   }
   // The imports run one after another on the same pattern, so each must replace the points of the
   // one before: the two files of three lines both give 3, not 6.
   for (const ImportCase& c : cases)
   {
      mDialogs->Answer(c.file);
      Run(c.command);
      EXPECT_EQ(mDialogs->GetShown().back().message, "Choose a file");
      EXPECT_EQ(mDialogs->GetShown().back().kind, "open");
      EXPECT_EQ(mDialogs->GetShown().back().initial, c.wildcard) << c.file;
      if (c.nbPoint > 0)
         EXPECT_EQ(mPattern.GetNbPoint(), c.nbPoint) << c.file;
      else
         EXPECT_GT(mPattern.GetNbPoint(), 1u) << c.file;
      // The array of observed values must have the length of the grid, or code that walks both
      // would run past an end.
      EXPECT_EQ(mPattern.GetPowderPatternObs().GetNbElement(), long(mPattern.GetNbPoint()));
   }

   const unsigned int nb = mPattern.GetNbPoint();
   const float first = mPattern.GetPowderPatternObs()(0);
   // Two files that the chosen importer cannot read: one of another format, and one of the right
   // columns but with a header line, which the menu import does not skip.
   for (const auto& [command, file] :
        {std::pair{Command::ImportXdd, own + "sietronics.cpi"},
         {Command::Import2ThetaObsSigma, own + "two_theta_obs_sigma.xys"}})
   {
      mDialogs->Answer(file);
      EXPECT_THROW(Run(command), VarnexException) << file;
      // The count and the first intensity are those of the last good import, so the importer may
      // not touch the pattern before the file has proved readable.
      EXPECT_EQ(mPattern.GetNbPoint(), nb);
      EXPECT_EQ(mPattern.GetPowderPatternObs()(0), first);
   }
   mDialogs->Cancel();
   Run(Command::ImportFullprof);
   EXPECT_EQ(mPattern.GetNbPoint(), nb);
}

// A graph open on a pattern that has no points yet: a component added computes nothing, so no
// error is raised and no emergency file written.
TEST_F(PowderPatternWindow, ComponentsAddWithAGraphOpenOnAPatternWithoutPoints)
{
   TempDir dir;
   Crystal crystal(8.48f, 5.40f, 6.96f, "Pnma");
   crystal.SetName("PbSO4");
   Run(Command::ShowGraph);
   // The graph has to be open before the components are added, since it is what could ask for a
   // calculation.
   ASSERT_NE(mpWindow->GetGraph(), nullptr);
   const std::string phase = std::to_string(gAllCrystals.Find(crystal));
   for (Command c : {Command::AddPhase, Command::AddBackground})
   {
      const size_t nbShown = mDialogs->GetShown().size();
      // Only the phase command opens a chooser. A reply queued for the background would stay
      // behind unused.
      if (c == Command::AddPhase)
         mDialogs->Answer(phase);
      // Declared within the loop, so the output of each command is captured and searched
      // separately.
      CoutCapture out;
      Run(c);
      // Postponed events are handled before the output is read, so an error raised by a later
      // redraw would be noticed as well.
      PumpEvents();
      EXPECT_EQ(out.str().find("holds no reflections"), std::string::npos) << out.str();
      // The chooser accounts for one dialog when a phase is added, and a background needs none;
      // anything beyond that would be an error message.
      EXPECT_EQ(mDialogs->GetShown().size(), nbShown + (c == Command::AddPhase ? 1 : 0))
         << "no error message";
   }
   EXPECT_EQ(mPattern.GetNbPowderPatternComponent(), 2);
   EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "no emergency file";
}

// "Simulation mode" replaces the observed pattern: the graph and the agreement figures show the
// new one at once, the figures as a fresh refresh computes them.
TEST_F(PowderPatternWindow, SimulationRefreshesTheGraphAndTheFigures)
{
   const TempDir dir;
   // The background rises from 100 to 200, so the agreement with an observed intensity of 1
   // depends on the range, and a different range gives a different figure.
   std::ofstream("background.txt") << "10 100\n20 200\n";
   auto* background = new PowderPatternBackground;
   mPattern.AddPowderPatternComponent(*background);
   {
      CoutCapture quiet;
      background->ImportUserBackground("background.txt");
   }
   // Searches the window's children for the field labelled Rwp and returns the text on display,
   // not the model's value, so an outdated display can be detected.
   const auto rwpShown = [this] {
      for (unsigned int i = 0; i < mpWindow->GetChildren().GetNb(); ++i)
         if (auto* f = dynamic_cast<WXFieldPar<float>*>(mpWindow->GetChildren().Get(i)))
            if (f->GetLabelControl()->GetLabel() == "Rwp")
               return TextOf(dynamic_cast<wxTextCtrl*>(f->FindWindow(kIdEditControl)));
      // If the field is missing, both readings give this text, and the later check that they
      // differ fails.
      return std::string("no field");
   };
   Answer({"10", "20", "100"});
   Run(Command::Simulate);
   Run(Command::ShowGraph);
   ASSERT_NE(mpWindow->GetGraph(), nullptr);
   const std::string first = rwpShown();

   Answer({"15", "20", "300"});
   Run(Command::Simulate);
   // The second simulation has 300 points against 100 before. Nothing is refreshed by hand in
   // between, so the command has to update the open graph.
   EXPECT_EQ(mpWindow->GetGraph()->GetView().GetNbPoint(), 300) << "the graph shows the new one";
   const std::string second = rwpShown();
   // The range is now 15 to 20 degrees, where the background runs from 150 to 200. An equal figure
   // would mean that the old one is still displayed.
   EXPECT_NE(second, first);
   // An explicit refresh must not change the text: the command has already shown the final figure
   // and not an intermediate one.
   mpWindow->SyncFromModel();
   EXPECT_EQ(rwpShown(), second) << "already the model's figure";
}
