/*
 * Drives the windows of a powder pattern's background, crystalline phase and March-Dollase texture
 * with menu and button events, then checks the model objects behind them. The fixture creates the
 * pattern's window first and adds the two components afterwards, so the tests can fetch component
 * windows that they never create themselves. A test queues the replies to dialogs, sends the
 * command that opens them, and then reads both the record of shown dialogs and the model.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <wx/button.h>
#include <wx/textctrl.h>

#include "GuiTestSupport.h"
#include "core/VarnexException.h"
#include "ScriptedDialogs.h"
#include "crystal/Crystal.h"
#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternBackground.h"
#include "diffraction/PowderPatternDiffraction.h"
#include "diffraction/TextureMarchDollase.h"
#include "gui/WXFieldRefPar.h"
#include "gui/WXScrolledPage.h"
#include "gui/WXTextFields.h"
#include "gui/objects/WXPowderPattern.h"
#include "gui/objects/WXPowderPatternBackground.h"
#include "gui/objects/WXPowderPatternDiffraction.h"
#include "gui/objects/WXTextureMarchDollase.h"
#include "support/TestSupport.h"

using namespace Varnex;
using namespace VarnexTest;

namespace
{
// ModelWindow and W are reached from each other only through the wxWindow side of the object,
// hence two run-time casts. A null or unrelated pointer gives null at either step, so one
// assertion on the result is enough.
template <class W> W* As(ModelWindow* window)
{
   return dynamic_cast<W*>(dynamic_cast<wxWindow*>(window));
}

// Takes the first child that is a button. Without one it returns an empty string, so the
// comparison in the test fails instead of a null pointer being used.
std::string ButtonText(WXFieldChoice* field)
{
   wxWindowList children = field->GetChildren();
   for (wxWindow* child : children)
      if (auto* button = dynamic_cast<wxButton*>(child))
         return button->GetLabel().utf8_string();
   return "";
}

class PowderComponentWindows : public GuiTest
{
protected:
   void SetUp() override
   {
      GuiTest::SetUp();
      mCrystal.SetName("PbSO4");
      mOther.SetName("Celestine");
      // The factor 0.0174533 turns degrees into radians. The grid starts at 10 degrees with steps
      // of 0.02, so its 3000 points end at 10 + 2999 * 0.02 = 69.98 degrees.
      mPattern.SetPowderPatternPar(10 * 0.0174533f, 0.02f * 0.0174533f, 3000);
      auto* window = As<WXPowderPattern>(mPattern.WXCreate(mpPage));
      mpPage->AddWindow(window);
      mpBackground = new PowderPatternBackground;
      mpPhase = new PowderPatternDiffraction;
      mpPhase->SetCrystal(mCrystal);
      mPattern.AddPowderPatternComponent(*mpBackground);
      mPattern.AddPowderPatternComponent(*mpPhase);
      PumpEvents();
   }
   // Both crystals are declared before the pattern and so are destroyed after it. Keep this order:
   // the phase in the pattern refers to one of them by address.
   Crystal mCrystal{8.48f, 5.40f, 6.96f, "Pnma"};
   Crystal mOther{8.36f, 5.35f, 6.87f, "Pnma"};
   PowderPattern mPattern;
   PowderPatternBackground* mpBackground = nullptr;
   PowderPatternDiffraction* mpPhase = nullptr;
   ScriptedDialogsScope mDialogs;
};
} // namespace

TEST_F(PowderComponentWindows, BackgroundImportAndCancel)
{
   auto* window = As<WXPowderPatternBackground>(mpBackground->WXGet());
   ASSERT_NE(window, nullptr);
   EXPECT_EQ(window->GetNameField()->GetForegroundColour(), wxColour(0, 255, 0));
   // The reply has to be queued before the command is sent, because the dialog opens while the
   // command runs.
   mDialogs->Cancel();
   SendMenuCommand(window, WXPowderPatternBackground::GetImportId());
   EXPECT_EQ(mDialogs->GetShown().at(0).message, "Choose background file with 2Theta Ibackgd");
   EXPECT_EQ(mDialogs->GetShown()[0].kind, "open");
   EXPECT_EQ(mpBackground->GetNbPar(), 0) << "no background point after a cancel";

   const TempDir dir;
   const std::string file = (dir.path() / "background.txt").string();
   // The unnamed stream is closed at the end of this statement, so the three lines are on disk
   // before the import reads them.
   std::ofstream(file) << "10 200\n40 150\n70 120\n";
   mDialogs->Answer(file);
   SendMenuCommand(window, WXPowderPatternBackground::GetImportId());
   EXPECT_EQ(mpBackground->GetNbPar(), 3);

   // A file that is not numbers is refused with the file and the line; the points stay.
   const std::string notNumbers = (dir.path() / "notes.txt").string();
   std::ofstream(notNumbers) << "10 210\nbackground measured on Monday\n";
   mDialogs->Answer(notNumbers);
   try
   {
      CoutCapture quiet;
      // The importer's exception is expected to pass through the event handling up to this test;
      // the failure below is reached only if nothing was thrown.
      SendMenuCommand(window, WXPowderPatternBackground::GetImportId());
      ADD_FAILURE() << "the file was taken";
   }
   catch (const VarnexException& e)
   {
      EXPECT_NE(std::string(e.what()).find(notNumbers + ", line 2: \"background\" is not a number"),
                std::string::npos)
         << e.what();
   }
   EXPECT_EQ(mpBackground->GetNbPar(), 3);
   // The refused file began with a valid line that gives 210 at 10 degrees. Reading 200 here
   // proves that this line was not kept either.
   EXPECT_FLOAT_EQ(mpBackground->GetInterpPointIntensity()(0), 200.f);
}

TEST_F(PowderComponentWindows, PhaseCrystalProfileFieldsAndChooser)
{
   auto* window = As<WXPowderPatternDiffraction>(mpPhase->WXGet());
   ASSERT_NE(window, nullptr);
   EXPECT_EQ(ButtonText(window->GetCrystalField()), "PbSO4");
   for (const char* name : {"U", "V", "W", "Eta0", "Eta1"})
      EXPECT_NE(window->FindWindowByLabel(std::string(name) + ":R"), nullptr) << name;
   EXPECT_NE(mpPhase->GetPar("Global Biso")->WXGet(), nullptr);

   // The event is handed directly to the window's handler and is fully processed when ProcessEvent
   // returns, so the results can be checked at once. The same event object serves for both clicks.
   wxCommandEvent click(wxEVT_BUTTON, WXPowderPatternDiffraction::GetCrystalButtonId());
   mDialogs->Cancel();
   window->GetEventHandler()->ProcessEvent(click);
   EXPECT_EQ(mDialogs->GetShown().at(0).message, "Choose a Crystal Structure:");
   // Addresses are compared, since the phase must refer to the crystal itself and not to a copy of
   // it.
   EXPECT_EQ(&mpPhase->GetCrystal(), &mCrystal);

   // The chooser is answered with the crystal's index in the global registry, looked up rather
   // than assumed, as text.
   mDialogs->Answer(std::to_string(gAllCrystals.Find(mOther)));
   window->GetEventHandler()->ProcessEvent(click);
   EXPECT_EQ(&mpPhase->GetCrystal(), &mOther);
   EXPECT_EQ(ButtonText(window->GetCrystalField()), "Celestine");
   mOther.SetName("SrSO4");
   window->SyncFromModel();
   EXPECT_EQ(ButtonText(window->GetCrystalField()), "SrSO4");

   const TempDir dir;
   const std::string file = (dir.path() / "fhkl.txt").string();
   mDialogs->Answer(file);
   SendMenuCommand(window, WXPowderPatternDiffraction::GetSaveFhklId());
   EXPECT_EQ(mDialogs->GetShown().back().message, "Choose a file to save to");
   EXPECT_EQ(mDialogs->GetShown().back().initial, "*.txt");
   // Only the size is checked: an empty or almost empty file fails, while the content is free to
   // change.
   EXPECT_GT(std::filesystem::file_size(file), 100u);
}

TEST_F(PowderComponentWindows, AddPhaseTwiceGivesTwoTextureRows)
{
   TextureMarchDollase& texture = mpPhase->GetTextureMarchDollase();
   auto* phaseWindow = As<WXPowderPatternDiffraction>(mpPhase->WXGet());
   WXTextureMarchDollase* textureWindow = nullptr;
   // The texture window is found by its type among the children of the phase window; the pointer
   // stays null if there is none.
   for (unsigned int i = 0; i < phaseWindow->GetChildren().GetNb(); ++i)
      if (auto* w = dynamic_cast<WXTextureMarchDollase*>(phaseWindow->GetChildren().Get(i)))
         textureWindow = w;
   ASSERT_NE(textureWindow, nullptr);
   {
      CoutCapture out;
      SendMenuCommand(textureWindow, WXTextureMarchDollase::GetAddPhaseId());
      SendMenuCommand(textureWindow, WXTextureMarchDollase::GetAddPhaseId());
   }
   ASSERT_EQ(texture.GetNbPhase(), 2);
   for (long p = 0; p < 2; ++p)
   {
      auto* row = As<WXTexturePhaseMarchDollase>(texture.GetPhaseRegistry().GetObject(p).WXGet());
      ASSERT_NE(row, nullptr);
      ASSERT_EQ(row->GetChildren().GetNb(), 5u);
      // Values of a new texture phase in the order of the row's fields. The text is compared, so
      // the six decimals count too, and the second row must start with the same values as the
      // first.
      const char* const values[] = {"0.000000", "1.000000", "1.000000", "0.000000", "0.000000"};
      for (unsigned int f = 0; f < 5; ++f)
         EXPECT_EQ(
             dynamic_cast<WXFieldRefPar*>(row->GetChildren().Get(f))->GetValueBox()->GetValue(),
             values[f]);
   }
   mpFrame->SetSize(1100, 700);
   SaveScreenshot(mpFrame, "powder-components");
}
