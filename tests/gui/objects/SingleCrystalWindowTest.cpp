/*
 * Drives the window of a single-crystal data set through its menu and button commands, with
 * scripted answers standing in for the user at the dialogs. The fixture builds a cubic crystal and
 * an empty data set, and puts the data set's window on the test page. A test queues answers, runs
 * a command, then looks at the model, the window's figures or the record of dialogs shown. Answers
 * must be queued before the command that uses them, in the order in which the dialogs open. That
 * record runs through a whole test, so indices into it count from the test's first dialog.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <utility>
#include <vector>
#include <string>

#include <wx/button.h>
#include <wx/menu.h>

#include "GuiTestSupport.h"
#include "ScriptedDialogs.h"
#include "crystal/Crystal.h"
#include "diffraction/DiffractionDataSingleCrystal.h"
#include "gui/WXField.h"
#include "gui/WXScrolledPage.h"
#include "gui/WXTextFields.h"
#include "gui/WindowIds.h"
#include "gui/objects/WXDiffractionSingleCrystal.h"
#include "support/TestSupport.h"

using namespace Varnex;
using namespace VarnexTest;

namespace
{
using Command = WXDiffractionSingleCrystal::Command;

// Takes the label of the first child that is a wxButton, converted to UTF-8 for comparison with
// std::string. A field without a button gives an empty string.
std::string ButtonText(WXFieldChoice* field)
{
   for (wxWindow* child : field->GetChildren())
      if (auto* button = dynamic_cast<wxButton*>(child))
         return button->GetLabel().utf8_string();
   return "";
}

// The data set starts without a crystal; a test that needs one calls SetCrystal or goes through
// the chooser.
class SingleCrystalWindow : public GuiTest
{
protected:
   void SetUp() override
   {
      GuiTest::SetUp();
      mCrystal.SetName("Cubic");
      mpWindow = dynamic_cast<WXDiffractionSingleCrystal*>(
          dynamic_cast<wxWindow*>(mData.WXCreate(mpPage)));
      mpPage->AddWindow(mpWindow);
   }
   void Run(Command c)
   {
      // The crystal chooser is opened by a button in the window, not by a menu item, so it needs a
      // wxEVT_BUTTON event with the command's id. The event is processed at once, and the dialogs
      // have been answered by the time Run returns.
      if (c == Command::CrystalButton)
      {
         wxCommandEvent click(wxEVT_BUTTON, WXDiffractionSingleCrystal::GetId(c));
         mpWindow->GetEventHandler()->ProcessEvent(click);
      }
      else
         SendMenuCommand(mpWindow, WXDiffractionSingleCrystal::GetId(c));
   }
   // Declared before mData because members are destroyed in reverse order: the data set, which may
   // refer to this crystal, goes before it.
   Crystal mCrystal{5.f, 5.f, 5.f, "Pm-3m"};
   DiffractionDataSingleCrystal mData;
   WXDiffractionSingleCrystal* mpWindow = nullptr;
   ScriptedDialogsScope mDialogs;
};
} // namespace

TEST_F(SingleCrystalWindow, MenusJanaDisabledCrystalChooserAndGoFZero)
{
   const wxMenu& file = mpWindow->GetMenuBar().GetMenu(kIdMenuFile);
   EXPECT_FALSE(file.IsEnabled(WXDiffractionSingleCrystal::GetId(Command::ImportJanaM91)));
   EXPECT_TRUE(file.IsEnabled(WXDiffractionSingleCrystal::GetId(Command::ImportIobs)));
   const wxMenu& radiation =
       mpWindow->GetMenuBar().GetMenu(WXDiffractionSingleCrystal::GetRadiationMenuId());
   // The tube commands are reached by their offset from TubeFirst, so their order in the enum
   // matters here and in the presets test below.
   EXPECT_EQ(radiation.GetLabelText(WXDiffractionSingleCrystal::GetId(
                 static_cast<Command>(static_cast<int>(Command::TubeFirst) + 5))),
             "X-Ray Tube Cu Ka1");
   EXPECT_EQ(mpWindow->GetFigures()[1], 0.f) << "GoF without observations";

   // The crystal exists but has not been given to the data set, so a refresh has nothing to show
   // and must keep the button's text.
   const std::string before = ButtonText(mpWindow->GetCrystalField());
   mpWindow->SyncFromModel();
   EXPECT_EQ(ButtonText(mpWindow->GetCrystalField()), before) << "no crystal: left as it was";
   mDialogs->Cancel();
   Run(Command::CrystalButton);
   EXPECT_FALSE(mData.HasCrystal());
   EXPECT_EQ(mDialogs->GetShown().at(0).message, "Choose a Crystal Structure:");
   // A choice is answered with its index as text. The index is looked up because it is the
   // crystal's place in the global registry.
   mDialogs->Answer(std::to_string(gAllCrystals.Find(mCrystal)));
   Run(Command::CrystalButton);
   ASSERT_TRUE(mData.HasCrystal());
   EXPECT_EQ(ButtonText(mpWindow->GetCrystalField()), "Cubic");
   SaveScreenshot(mpFrame, "single-crystal-window");
}

TEST_F(SingleCrystalWindow, SimulationMethodsAndCancels)
{
   mData.SetCrystal(mCrystal);
   // The first run is cancelled at the theta question, the second at the method question. That
   // makes three dialogs in the record: theta at 0, theta again at 1 and the method choice at 2.
   mDialogs->Cancel();
   Run(Command::Simulate);
   mDialogs->Answer("50");
   mDialogs->Cancel();
   Run(Command::Simulate);
   EXPECT_EQ(mData.GetNbRefl(), 0);
   const auto& shown = mDialogs->GetShown();
   EXPECT_EQ(shown.at(0).message, "Theta Max");
   EXPECT_EQ(shown[0].caption, "Enter maximum Theta (degrees)");
   EXPECT_EQ(shown[0].initial, "50");
   EXPECT_EQ(shown.at(2).caption, "Choose method for Reflection generation");
   ASSERT_EQ(shown[2].choices.size(), 2u);
   EXPECT_EQ(shown[2].choices[1], "only unique reflections");

   // Answer 0 takes the first method, which gives the full list, and answer 1 takes \"only unique
   // reflections\".
   mDialogs->Answer("50");
   mDialogs->Answer("0");
   Run(Command::Simulate);
   const long all = mData.GetNbRefl();
   mDialogs->Answer("50");
   mDialogs->Answer("1");
   Run(Command::Simulate);
   const long unique = mData.GetNbRefl();
   EXPECT_GT(unique, 0);
   // A general reflection has 48 equivalents in this group but special ones have fewer, 1 0 0 for
   // instance 6, so the ratio stays below 48 and the test asks for more than 10.
   EXPECT_GT(all, 10 * unique) << "Pm-3m has 48 operations";
}

// An import or a simulation changes the data: the figures follow at once, as a fresh refresh
// computes them.
TEST_F(SingleCrystalWindow, FiguresFollowAnImportAndASimulation)
{
   mData.SetCrystal(mCrystal);
   const std::string file =
       VARNEX_GUI_TEST_DATA_DIR "/diffraction/single_crystal/iobs_unsorted.hkl";
   std::array<float, 4> before = mpWindow->GetFigures();
   // Each command is paired with the answers to its dialogs: file and reflection count for the
   // import, maximum theta and method index for the simulation.
   const std::vector<std::pair<Command, std::vector<std::string>>> commands = {
       {Command::ImportIobs, {file, "3"}}, {Command::Simulate, {"50", "1"}}};
   for (const auto& [command, answers] : commands)
   {
      for (const std::string& a : answers)
         mDialogs->Answer(a);
      Run(command);
      const std::array<float, 4> after = mpWindow->GetFigures();
      EXPECT_NE(after, before) << "the data changed";
      // If the command had left the figures stale, this refresh would change them and the next
      // comparison would fail.
      mpWindow->SyncFromModel();
      EXPECT_EQ(mpWindow->GetFigures(), after) << "already the model's figures";
      // The simulation is compared with the figures after the import, not with those of the empty
      // data set.
      before = after;
   }
}

TEST_F(SingleCrystalWindow, ImportsRefuseACountBelowOneAndRadiationPresets)
{
   mData.SetCrystal(mCrystal);
   const std::string file =
       VARNEX_GUI_TEST_DATA_DIR "/diffraction/single_crystal/iobs_unsorted.hkl";
   // Zero, a negative number and a word that is no number must all be refused with a notice, and
   // the data set must still be empty afterwards.
   for (const char* count : {"0", "-3", "none"})
   {
      mDialogs->Answer(file);
      mDialogs->Answer(count);
      Run(Command::ImportIobs);
      EXPECT_EQ(mDialogs->GetShown().back().caption, "Whooops") << count;
   }
   EXPECT_EQ(mData.GetNbRefl(), 0);
   mDialogs->Answer(file);
   mDialogs->Answer("3");
   Run(Command::ImportIobs);
   // Entries 0 and 1 belong to the first refused import, since the record also holds the dialogs
   // of the three refusals.
   EXPECT_EQ(mDialogs->GetShown().at(0).message, "Choose file to import from");
   EXPECT_EQ(mDialogs->GetShown().at(1).caption, "Enter The number of reflections to import");
   EXPECT_EQ(mData.GetNbRefl(), 3);

   Run(static_cast<Command>(static_cast<int>(Command::TubeFirst) + 1)); // Ag Ka1
   EXPECT_EQ(mData.GetRadiation().GetXRayTubeName(), "AgA1");
   Run(static_cast<Command>(static_cast<int>(Command::TubeFirst) + 2)); // Mo Ka12
   EXPECT_EQ(mData.GetRadiation().GetXRayTubeName(), "Mo");
   mDialogs->Answer("2");
   Run(Command::Wavelength);
   EXPECT_FLOAT_EQ(mData.GetRadiation().GetWavelength()(0), 2);
   Run(Command::Neutron);
   EXPECT_EQ(mData.GetRadiation().GetRadiationType(), 0);
}
