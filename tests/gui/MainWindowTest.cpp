/*
 * Drives the main window the way a user does and checks the model, the windows and the status bar
 * afterwards. Each test opens the frame through the fixture, sends menu commands, and queues
 * answers for the dialogs those commands will raise. Commands act on the global registries, whose
 * own windows show one child for each object, so most tests compare a registry's count with the
 * children shown. Because the registries are shared by the whole program, TearDown empties them
 * and destroys the frame before the next test starts.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include <wx/iconbndl.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include "GuiTestSupport.h"
#include "ScriptedDialogs.h"
#include "core/InformUser.h"
#include "core/RefinablePar.h"
#include "crystal/Crystal.h"
#include "diffraction/DiffractionDataSingleCrystal.h"
#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternComponent.h"
#include "gui/WXFieldRefPar.h"
#include "gui/WXRefinableObj.h"
#include "gui/WXRegistry.h"
#include "gui/Tooltips.h"
#include "gui/WXTextFields.h"
#include "gui/objects/WXCrystal.h"
#include "gui/objects/WXPowderPattern.h"
#include "gui/WindowIds.h"
#include "gui/program/InteractiveStart.h"
#include "gui/program/WXCrystMainFrame.h"
#include "optim/OptimizationObj.h"
#include "support/TestSupport.h"
#include "xml/EnvironmentFile.h"

using namespace Varnex;
using namespace VarnexTest;

namespace
{
const std::string kEnvironment = std::string(VARNEX_GUI_TEST_DATA_DIR) + "/xml/diffraction_environment.xml";

// ModelWindow is the model's view of a window, so the first cast crosses over to the toolkit's
// class and the second goes down to the wanted one. A null pointer or a window of another kind
// gives null, which callers must check where it can happen.
template <class W> W* As(ModelWindow* window)
{
   return dynamic_cast<W*>(dynamic_cast<wxWindow*>(window));
}

// The object windows a registry window shows (its title line is not one).
unsigned int NbShown(RegistryWindow* registryWindow)
{
   return As<WXRegistryBase>(registryWindow)->GetChildren().GetNb();
}

// Frees what a test created, newest first, as the program does at its end.
void DeleteEverything()
{
   // The optimization objects go first, while the model objects are still alive.
   gAllOptimizationObjs.DeleteAll();
   while (gTopRefinableObjs.GetNb() > 0)
   {
      RefinableObj* obj = &gTopRefinableObjs.GetObject(gTopRefinableObjs.GetNb() - 1);
      // Taking the object out of the registry shortens it, which is what ends the loop. The
      // pointer is fetched beforehand, as the registry can no longer give it afterwards.
      gTopRefinableObjs.Unregister(*obj);
      delete obj;
   }
}

class MainWindow : public ::testing::Test
{
protected:
   // The model objects are deleted while the frame still exists, so their windows go before their
   // parents. Destroy only schedules the deletion of a top-level window; pumping the events
   // carries it out, and only then can gMainFrame be expected to be null.
   void TearDown() override
   {
      DeleteEverything();
      if (mpFrame != nullptr)
         mpFrame->Destroy();
      PumpEvents();
      EXPECT_EQ(gMainFrame, nullptr);
      EXPECT_EQ(gInformUserHook, &DefaultInformUser) << "messages go back to standard output";
   }
   // The frame is created with new and not deleted here: the toolkit frees it after Destroy.
   // Objects loaded before this call must be picked up by the new window. The events are pumped so
   // that pending work is done before a test looks at it.
   WXCrystMainFrame* Open()
   {
      mpFrame = new WXCrystMainFrame(MainWindowTitle(), wxPoint(50, 50), wxSize(550, 400), false);
      UseStatusBarForMessages(mpFrame);
      PumpEvents();
      return mpFrame;
   }
   // Any dialog answer has to be queued before this call, since the command runs to its end,
   // dialogs included, before it returns.
   void Command(WXCrystMainFrame::Command command)
   {
      SendMenuCommand(mpFrame, WXCrystMainFrame::GetCommandId(command));
      PumpEvents();
   }
   WXCrystMainFrame* mpFrame = nullptr;
   TempDir mDir;
};
} // namespace

TEST_F(MainWindow, OpensWithMenusFourPagesTheOptimizationPageAndTheWelcome)
{
   Open();
   // Searching backwards from position 0 can match only at the start, so this tests the prefix.
   EXPECT_EQ(mpFrame->GetTitle().rfind("TARKEL: ", 0), 0u);
   EXPECT_TRUE(mpFrame->GetTitle().EndsWith(" v1.5"));
   EXPECT_EQ(mpFrame->GetPosition(), wxPoint(50, 50));
   wxMenuBar* menus = mpFrame->GetMenuBar();
   ASSERT_EQ(menus->GetMenuCount(), 3u);
   EXPECT_EQ(menus->GetMenuLabel(0), "&File");
   EXPECT_EQ(menus->GetMenuLabel(1), "&Objects");
   EXPECT_EQ(menus->GetMenuLabel(2), "&Help");
   // The item is looked up by its command id, and its label includes the mnemonic and, after the
   // tab, the shortcut key.
   EXPECT_EQ(menus->GetMenu(0)->FindItem(WXCrystMainFrame::GetCommandId(WXCrystMainFrame::kExit))
                ->GetItemLabel(),
             "E&xit\tAlt-Q");
   wxNotebook* notebook = mpFrame->GetNotebook();
   ASSERT_EQ(notebook->GetPageCount(), 4u);
   EXPECT_EQ(notebook->GetPageText(0), "Crystals");
   EXPECT_EQ(notebook->GetPageText(1), "Powder Diffraction");
   EXPECT_EQ(notebook->GetPageText(2), "Single Crystal Diffraction");
   EXPECT_EQ(notebook->GetPageText(3), "Global Optimization");
   EXPECT_EQ(notebook->GetSelection(), 3);
   EXPECT_EQ(mpFrame->GetStatusBar()->GetStatusText(0), "Welcome to Varnex++!");
   EXPECT_EQ(As<WXRegistryBase>(gAllCrystals.WXGet())->GetTitle()->GetLabel(),
             "List of all Crystals");
}

TEST_F(MainWindow, NewCrystalTwiceGivesTwoWindowsOnTheCrystalsPage)
{
   Open();
   Command(WXCrystMainFrame::kNewCrystal);
   Command(WXCrystMainFrame::kNewCrystal);
   ASSERT_EQ(gAllCrystals.GetNb(), 2);
   EXPECT_EQ(NbShown(gAllCrystals.WXGet()), 2u);
   for (long i = 0; i < 2; ++i)
   {
      auto* window = As<WXRefinableObj>(gAllCrystals.GetObject(i).WXGet());
      // Stops the test here if the crystal has no window, because the next lines dereference it.
      ASSERT_NE(window, nullptr);
      EXPECT_EQ(window->GetNameField()->GetValue(), "Change Me!");
      EXPECT_EQ(window->GetParent(), As<wxWindow>(gAllCrystals.WXGet()));
   }
   Command(WXCrystMainFrame::kNewPowderPattern);
   ASSERT_EQ(gAllPowderPatterns.GetNb(), 1);
   EXPECT_FLOAT_EQ(gAllPowderPatterns.GetObject(0).GetMaxSinThetaOvLambda(), 0.4f);
   EXPECT_EQ(NbShown(gAllPowderPatterns.WXGet()), 1u);
   Command(WXCrystMainFrame::kNewMonteCarlo);
   ASSERT_EQ(gAllOptimizationObjs.GetNb(), 1);
   EXPECT_EQ(gAllOptimizationObjs.GetObject(0).GetName(), "Change Me!");
}

TEST_F(MainWindow, NewSingleCrystalDataAsksForACrystalAndCancelCreatesNothing)
{
   Open();
   ScriptedDialogsScope dialogs;
   Command(WXCrystMainFrame::kNewSingleCrystal);
   // The list of shown dialogs keeps growing within one scope, so later checks in this test expect
   // two entries and read index 1.
   ASSERT_EQ(dialogs->GetShown().size(), 1u) << "no crystal: said, and nothing asked";
   EXPECT_EQ(dialogs->GetShown()[0].kind, "message");
   EXPECT_EQ(gAllDiffractionDataSingleCrystals.GetNb(), 0);

   Command(WXCrystMainFrame::kNewCrystal);
   // A cancelled choice must leave the registry empty although a crystal is now available.
   dialogs->Cancel();
   Command(WXCrystMainFrame::kNewSingleCrystal);
   ASSERT_EQ(dialogs->GetShown().size(), 2u);
   EXPECT_EQ(dialogs->GetShown()[1].caption, "Choose");
   EXPECT_EQ(dialogs->GetShown()[1].message, "Choose a Crystal Structure:");
   EXPECT_EQ(dialogs->GetShown()[1].choices, std::vector<std::string>{"Crystal:Change Me!"});
   EXPECT_EQ(gAllDiffractionDataSingleCrystals.GetNb(), 0);

   // The answer to a choice is the index of the entry, here the only crystal.
   dialogs->Answer("0");
   Command(WXCrystMainFrame::kNewSingleCrystal);
   ASSERT_EQ(gAllDiffractionDataSingleCrystals.GetNb(), 1);
   DiffractionDataSingleCrystal& data = gAllDiffractionDataSingleCrystals.GetObject(0);
   EXPECT_EQ(data.GetName(), "Change Me!");
   EXPECT_FLOAT_EQ(data.GetMaxSinThetaOvLambda(), 0.4f);
   EXPECT_EQ(NbShown(gAllDiffractionDataSingleCrystals.WXGet()), 1u);
}

TEST_F(MainWindow, ObjectsLoadedBeforeTheStartAreShownAndLoadAddsMore)
{
   // Loaded while no window exists, so this covers the registry windows being filled from objects
   // that are already there.
   ASSERT_TRUE(XMLCrystFileLoadAll(kEnvironment).IsOk());
   Open();
   EXPECT_EQ(NbShown(gAllCrystals.WXGet()), 2u);
   EXPECT_EQ(NbShown(gAllPowderPatterns.WXGet()), 1u);
   EXPECT_EQ(NbShown(gAllDiffractionDataSingleCrystals.WXGet()), 1u);

   ScriptedDialogsScope dialogs;
   dialogs->Answer(kEnvironment);
   Command(WXCrystMainFrame::kLoad);
   EXPECT_EQ(dialogs->GetShown().at(0).message, "Choose File :");
   EXPECT_EQ(dialogs->GetShown()[0].initial, "*.xml");
   // Loading adds to what is present and replaces nothing: 2 crystals from before the start and 2
   // from the same file give 4.
   EXPECT_EQ(gAllCrystals.GetNb(), 4);
   EXPECT_EQ(NbShown(gAllCrystals.WXGet()), 4u) << "a file of two crystals adds two windows";
}

TEST_F(MainWindow, SaveCommitsTypedTextFirstAndSaveThenLoadRoundTrips)
{
   Open();
   Command(WXCrystMainFrame::kNewCrystal);
   Crystal& crystal = gAllCrystals.GetObject(0);
   auto* field = As<WXFieldRefPar>(crystal.GetPar("a")->WXGet());
   ASSERT_NE(field, nullptr);
   // The text is only typed, not confirmed. Without a commit at the start of the save command, the
   // file would hold the old length.
   TypeInto(field->GetValueBox(), "12.5");

   ScriptedDialogsScope dialogs;
   const std::string file = (mDir.path() / "all.xml").string();
   dialogs->Answer(file);
   Command(WXCrystMainFrame::kSave);
   EXPECT_EQ(dialogs->GetShown().at(0).kind, "save");
   EXPECT_EQ(dialogs->GetShown()[0].message, "Choose File to save all objects:");
   EXPECT_FLOAT_EQ(crystal.GetPar("a")->GetValue(), 12.5f);

   // Deletes the crystal while the frame stays open, so its window has to leave the list too. The
   // reference and the field pointer from above are dead from here on, which is why the checks
   // below fetch the crystal from the registry again.
   DeleteEverything();
   EXPECT_EQ(NbShown(gAllCrystals.WXGet()), 0u);
   dialogs->Answer(file);
   Command(WXCrystMainFrame::kLoad);
   ASSERT_EQ(gAllCrystals.GetNb(), 1);
   EXPECT_EQ(gAllCrystals.GetObject(0).GetName(), "Change Me!");
   EXPECT_FLOAT_EQ(gAllCrystals.GetObject(0).GetPar("a")->GetValue(), 12.5f)
      << "the typed value was saved";
   EXPECT_EQ(NbShown(gAllCrystals.WXGet()), 1u);
}

// A file that fails half-way: a crystal read whole, then one with an unknown space group and a
// parameter that is not a number.
const char* const kDamagedEnvironment = R"(<Varnex>
  <Crystal Name="Read whole" SpaceGroup="P -1">
    <Par Refined="0" Limited="1" Min="1" Max="100" Name="a">4.27</Par>
  </Crystal>
  <Crystal Name="Damaged" SpaceGroup="Q 9 nonsense">
    <Par Refined="0" Limited="1" Min="1" Max="100" Name="a">four</Par>
  </Crystal>
</Varnex>
)";

// The saved environment without its date.
std::string SavedWithoutDate(const std::filesystem::path& file)
{
   std::string text = ReadFile(file);
   // The pattern is 7 characters long, so the search for the closing quote starts at the first
   // character of the value. If the attribute starts at 10 and its value is one character, the
   // closing quote is at 18 and 18 + 1 - 10 = 9 characters go. Text without the attribute comes
   // back unchanged.
   const std::size_t date = text.find(" Date=\"");
   if (date != std::string::npos)
      text.erase(date, text.find('"', date + 7) + 1 - date);
   return text;
}

TEST_F(MainWindow, FailedLoadLeavesTheEnvironmentAndTheNextSaveAsTheyWere)
{
   Open();
   ASSERT_TRUE(XMLCrystFileLoadAll(kEnvironment).IsOk());
   PumpEvents();
   // The counts are taken at three levels: top objects, crystals, and all refinable objects. The
   // last also shows up parts left behind by a crystal that was only half read.
   const long nbTop = gTopRefinableObjs.GetNb();
   const long nbCrystals = gAllCrystals.GetNb();
   const long nbRefinable = gAllRefinableObjs.GetNb();
   const unsigned int nbShown = NbShown(gAllCrystals.WXGet());
   ScriptedDialogsScope dialogs;
   // Saved before the failed load, so that the whole environment can be compared as text and not
   // just by its counts.
   const std::filesystem::path before = mDir.path() / "before.xml";
   dialogs->Answer(before.string());
   Command(WXCrystMainFrame::kSave);

   const std::filesystem::path damaged = mDir.path() / "damaged.xml";
   std::ofstream(damaged) << kDamagedEnvironment;
   dialogs->Answer(damaged.string());
   {
      // Holds back what the failing load prints, for the length of that command only.
      CoutCapture out;
      Command(WXCrystMainFrame::kLoad);
   }
   // The save dialog, the load dialog and the message about the failure, in that order.
   ASSERT_EQ(dialogs->GetShown().size(), 3u);
   EXPECT_EQ(dialogs->GetShown()[2].message.rfind("Could not load " + damaged.string(), 0), 0u);
   EXPECT_EQ(gTopRefinableObjs.GetNb(), nbTop);
   EXPECT_EQ(gAllCrystals.GetNb(), nbCrystals);
   EXPECT_EQ(gAllRefinableObjs.GetNb(), nbRefinable) << "the half-read parts went too";
   EXPECT_EQ(NbShown(gAllCrystals.WXGet()), nbShown) << "and their windows";

   const std::filesystem::path after = mDir.path() / "after.xml";
   dialogs->Answer(after.string());
   Command(WXCrystMainFrame::kSave);
   // The date is cut out of both texts because the two saves happen at different times.
   EXPECT_EQ(SavedWithoutDate(after), SavedWithoutDate(before));
}

TEST_F(MainWindow, ModelMessagesGoToTheStatusBarFromAnyThread)
{
   Open();
   CoutCapture out;
   gInformUserHook("Loading the crystal...");
   EXPECT_EQ(mpFrame->GetStatusBar()->GetStatusText(0), "Loading the crystal...");
   std::thread worker([] { gInformUserHook("From the worker"); });
   // Waiting for the thread proves that its message has been handed over. The status bar still
   // shows the old text, because a message from another thread waits in the event queue until the
   // main thread handles it; toolkit windows may be touched from the main thread only.
   worker.join();
   EXPECT_EQ(mpFrame->GetStatusBar()->GetStatusText(0), "Loading the crystal...");
   PumpEvents();
   EXPECT_EQ(mpFrame->GetStatusBar()->GetStatusText(0), "From the worker");
   EXPECT_EQ(out.str(), "") << "nothing on standard output";
}

TEST_F(MainWindow, ExceptionLeavingACommandIsShownAndTheProgramGoesOn)
{
   Open();
   ScriptedDialogsScope dialogs;
   // A fresh id, so that the throwing handler does not take the place of a real command.
   const int throwingId = WindowIdCounter().GetId();
   mpFrame->Bind(wxEVT_MENU, [](wxCommandEvent&) { throw std::runtime_error("no such file"); },
                 throwingId);
   wxCommandEvent event(wxEVT_MENU, throwingId);
   event.SetEventObject(mpFrame);
   // HandleWindowEvent does not let an exception out to the caller but passes it to the
   // application's handler, which is what shows the dialog.
   mpFrame->HandleWindowEvent(event);
   ASSERT_EQ(dialogs->GetShown().size(), 1u);
   EXPECT_EQ(dialogs->GetShown()[0].caption, "Whooops");
   EXPECT_EQ(dialogs->GetShown()[0].message, "no such file");
   Command(WXCrystMainFrame::kNewCrystal);
   EXPECT_EQ(gAllCrystals.GetNb(), 1) << "the next command works";
}

TEST_F(MainWindow, ToggleTooltipTwiceLeavesThemOnAndAboutNamesTheVersion)
{
   Open();
   Command(WXCrystMainFrame::kNewCrystal);
   // The toolkit's own switch does nothing under GTK 3: the windows themselves lose their tips.
   const auto tipOf = [](long crystal) {
      // The text "none" covers both a missing field and a field without a tip.
      auto* field = As<WXFieldRefPar>(gAllCrystals.GetObject(crystal).GetPar("a")->WXGet());
      const wxToolTip* tip = field != nullptr ? field->GetToolTip() : nullptr;
      return tip != nullptr ? tip->GetTip().utf8_string() : std::string("none");
   };
   const std::string tip = "right-click label to change limits";
   EXPECT_EQ(tipOf(0), tip);
   Command(WXCrystMainFrame::kToggleTooltips);
   EXPECT_FALSE(AreTooltipsEnabled());
   EXPECT_EQ(tipOf(0), "none");
   // The second crystal is made while tips are off. It must start without one, yet keep its text
   // somewhere, as switching on again has to bring it up.
   Command(WXCrystMainFrame::kNewCrystal);
   EXPECT_EQ(tipOf(1), "none") << "a window made while tooltips are off";
   // The switch is shared by the whole program, so ending with it on also leaves it on for the
   // tests that follow.
   Command(WXCrystMainFrame::kToggleTooltips);
   EXPECT_TRUE(AreTooltipsEnabled());
   EXPECT_EQ(tipOf(0), tip);
   EXPECT_EQ(tipOf(1), tip);
   ScriptedDialogsScope dialogs;
   Command(WXCrystMainFrame::kAbout);
   ASSERT_EQ(dialogs->GetShown().size(), 1u);
   EXPECT_EQ(dialogs->GetShown()[0].caption, "About Tarkel");
   EXPECT_NE(dialogs->GetShown()[0].message.find("1.5"), std::string::npos);
}

// The program's own icon, read back through the toolkit, on the main window and on the frames
// the object windows open (a 3-D view, a powder graph).
TEST_F(MainWindow, EveryFrameCarriesTheProgramIcon)
{
   Open();
   Command(WXCrystMainFrame::kNewCrystal);
   Command(WXCrystMainFrame::kNewPowderPattern);
   As<WXCrystal>(gAllCrystals.GetObject(0).WXGet())->Open3DView();
   SendMenuCommand(As<wxWindow>(gAllPowderPatterns.GetObject(0).WXGet()),
                   WXPowderPattern::GetId(WXPowderPattern::Command::ShowGraph));
   PumpEvents();
   int nbFrames = 0;
   // Goes through all top-level windows of the program, so the count of 3 below stands for the
   // main window, the 3-D view and the graph, and a window left over from elsewhere would break
   // it.
   for (wxWindow* window : wxTopLevelWindows)
   {
      auto* frame = dynamic_cast<wxTopLevelWindow*>(window);
      ASSERT_NE(frame, nullptr);
      ++nbFrames;
      const wxIconBundle icons = frame->GetIcons();
      EXPECT_EQ(icons.GetIconCount(), 3u) << frame->GetTitle();
      // FALLBACK_NONE forbids the bundle to offer another size instead, so each width is that of a
      // real icon.
      for (const int size : {16, 32, 48})
         EXPECT_EQ(icons.GetIcon(size, wxIconBundle::FALLBACK_NONE).GetWidth(), size)
            << frame->GetTitle();
   }
   EXPECT_EQ(nbFrames, 3);

   wxBitmap bitmap;
   bitmap.CopyFromIcon(mpFrame->GetIcons().GetIcon(48, wxIconBundle::FALLBACK_NONE));
   wxImage icon = bitmap.ConvertToImage();
   // Both pictures are enlarged four times, 48 to 192 and 16 to 64, without blending, so the
   // pixels stay visible. Scale returns a new image; the colour counts below still work on the 48
   // pixel icon.
   SaveImage(icon.Scale(192, 192, wxIMAGE_QUALITY_NEAREST), "program-icon");
   wxBitmap small;
   small.CopyFromIcon(mpFrame->GetIcons().GetIcon(16, wxIconBundle::FALLBACK_NONE));
   SaveImage(small.ConvertToImage().Scale(64, 64, wxIMAGE_QUALITY_NEAREST), "program-icon-16");
   // Features: the dark blue tile, the three atoms, the white cell, see-through corners.
   EXPECT_GT(CountColour(icon, wxColour(20, 40, 110), 10), 48 * 48 / 4) << "the tile";
   // The tile has to cover more than a quarter of the icon, 576 of 2304 pixels, while an atom is
   // small and needs just over 10 pixels of its colour.
   for (const wxColour& atom :
        {wxColour(230, 60, 40), wxColour(250, 200, 40), wxColour(60, 160, 250)})
      EXPECT_GT(CountColour(icon, atom, 10), 10) << atom.GetAsString().utf8_string();
   EXPECT_GT(CountColour(icon, wxColour(200, 210, 230), 10), 40) << "the cell";
   ASSERT_TRUE(icon.HasMask() || icon.HasAlpha());
   // Transparency may arrive as an alpha channel or as a mask, so the corner is tested with
   // whichever the image has.
   EXPECT_TRUE(icon.HasAlpha() ? icon.GetAlpha(0, 0) == 0 : icon.IsTransparent(0, 0))
      << "a rounded corner";
}

TEST_F(MainWindow, ExitClosesTheWindow)
{
   Open();
   Command(WXCrystMainFrame::kExit);
   EXPECT_EQ(gMainFrame, nullptr);
   // The window is already gone, and TearDown would otherwise call Destroy on a dangling pointer.
   mpFrame = nullptr;
}

TEST_F(MainWindow, ScreenshotsOfEveryPageWithObjects)
{
   ASSERT_TRUE(XMLCrystFileLoadAll(kEnvironment).IsOk());
   Open();
   mpFrame->SetSize(wxSize(700, 500));
   // The names follow the order of the notebook's pages, as the page number is the index.
   const char* const names[] = {"main-crystals", "main-powder", "main-single-crystal",
                                "main-optimization"};
   for (int page = 0; page < 4; ++page)
   {
      mpFrame->GetNotebook()->SetSelection(page);
      // The newly selected page has to be laid out and painted before it is captured.
      PumpEvents();
      const std::string path = SaveScreenshot(mpFrame, names[page]);
      // Every page shows its registry's title line, blue on light yellow.
      const wxImage image = GrabWindow(mpFrame);
      // The background fills an area and must show more than 300 pixels, while the thin letters of
      // the title need only 20.
      EXPECT_GT(CountColour(image, wxColour(250, 250, 200), 4), 300) << path;
      EXPECT_GT(CountColour(image, wxColour(0, 0, 255), 60), 20) << path;
   }
}
