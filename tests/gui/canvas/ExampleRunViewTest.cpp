/*
 * Drives the 3D crystal view with a real search and with density maps named at start-up. The first
 * test loads a crystal and its optimiser, then alternates between a search on a worker thread and
 * event handling on the main thread, checking that the scene has moved on and something is drawn.
 * The second calls the start-up function with and without a crystal and looks at which window
 * received the contours. Both work on the global registries, which are emptied after each test.
 */
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "../objects/CrystalWindowFixture.h"
#include "GuiTestSupport.h"
#include "core/InformUser.h"
#include "core/Random.h"
#include "crystal/Crystal.h"
#include "gui/canvas/WXGLCrystalCanvas.h"
#include "gui/objects/WXCrystal.h"
#include "gui/program/FourierMapsAtStart.h"
#include "optim/MonteCarloObj.h"
#include "support/TestSupport.h"
#include "xml/EnvironmentFile.h"

using namespace Varnex;
using namespace VarnexTest;

namespace
{
// The trials of each half of the run (more for a longer look: TARKEL_VIEW_RUN_TRIALS).
long HalfRunTrials()
{
   // atol gives 0 for text that does not start with a number, so such a value asks for a run of no
   // trials.
   const char* text = std::getenv("TARKEL_VIEW_RUN_TRIALS");
   return text != nullptr ? std::atol(text) : 20000;
}

// Judges a pixel by its brightest channel: (0, 0, 31) counts and (30, 30, 30) does not, so a
// near-black background adds nothing.
long CountNotBlack(const wxImage& image)
{
   long n = 0;
   for (int y = 0; y < image.GetHeight(); ++y)
      for (int x = 0; x < image.GetWidth(); ++x)
         n += std::max({image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)}) > 30;
   return n;
}
} // namespace

class ExampleRunView : public GuiTest
{
protected:
   // The registries are global and outlive a test, and the tests take GetObject(0) as their own
   // crystal, so nothing may be left in them.
   void TearDown() override
   {
      DeleteEnvironment();
      GuiTest::TearDown();
   }
};

// Anglesite from a random start, its view open while the run goes: the view shows the start,
// the middle and the end of the run, each drawn by the run itself.
TEST_F(ExampleRunView, AnglesiteSolvingInTheView)
{
   CoutCapture quiet;
   SeedRandom(3);
   ASSERT_TRUE(XMLCrystFileLoadAll(VARNEX_GUI_TEST_DATA_DIR "/../../examples/PbSO4.xml").IsOk());
   ASSERT_GT(gAllCrystals.GetNb(), 0);
   ASSERT_GT(gAllOptimizationObjs.GetNb(), 0);
   Crystal& crystal = gAllCrystals.GetObject(0);
   OptimizationObj& optimizer = gAllOptimizationObjs.GetObject(0);
   crystal.WXCreate(mpPage);
   auto* window = WindowOf<WXCrystal>(crystal);
   ASSERT_NE(window, nullptr);
   optimizer.RandomStart();
   window->SyncFromModel();
   window->Open3DView();
   WXGLCrystalCanvas* canvas = window->GetGLCanvas();
   canvas->GetParent()->SetSize(720, 0, 500, 500);
   PumpEvents();
   SaveScreenshot(canvas->GetParent(), "anglesite-start");
   for (const char* name : {"anglesite-middle", "anglesite-end"})
   {
      // The scene's number as the half begins. It is taken again after the run, and a larger one
      // then means that the run supplied a newer scene.
      unsigned long before = 0;
      window->GetScene().TakeNewer(before);
      long nbTrial = HalfRunTrials();
      // Written by the worker and polled by this thread, hence atomic. The lambda holds references
      // to it and to nbTrial, so join must come before either leaves scope.
      std::atomic<bool> done{false};
      std::thread run(
         [&]
         {
            optimizer.RunSearch(nbTrial, true, -1.0f);
            done = true;
         });
      while (!done)
         PumpEvents();
      run.join();
      // Handles what the worker posted between the last pump and its end, before the scene and the
      // pixels are looked at.
      PumpEvents();
      unsigned long after = 0;
      window->GetScene().TakeNewer(after);
      EXPECT_GT(after, before) << name;
      const wxImage shown = GrabWindow(canvas);
      SaveScreenshot(canvas->GetParent(), name);
      EXPECT_GT(CountNotBlack(shown), 2000) << name;
   }
}

namespace
{
std::vector<std::string> gInformed;
void Remember(const std::string& text)
{
   gInformed.push_back(text);
}
} // namespace

// Maps from the command line go to the first crystal, in order; with no crystal the user is told
// and nothing is read.
TEST_F(ExampleRunView, FourierMapsAtStartNeedACrystal)
{
   const std::string blob = VARNEX_GUI_TEST_DATA_DIR "/gui/view3d/blob.grd";
   const InformUserFunction previous = gInformUserHook;
   gInformUserHook = Remember;
   OpenFourierMapsAtStart({blob});
   gInformUserHook = previous;
   EXPECT_EQ(gInformed, (std::vector<std::string>{
                           "No crystal to show the Fourier map in: load one with -i"}));

   CoutCapture quiet;
   ASSERT_TRUE(XMLCrystFileLoadAll(VARNEX_GUI_TEST_DATA_DIR "/gui/canvas/cubic-p1.xml").IsOk());
   auto* second = new Crystal(5, 5, 5, "P1");
   // The second crystal's window is made first, so a choice made by the order of the windows and
   // not of the registry would show up below.
   second->WXCreate(mpPage);
   gAllCrystals.GetObject(0).WXCreate(mpPage);
   auto* window = WindowOf<WXCrystal>(gAllCrystals.GetObject(0));
   ASSERT_NE(window, nullptr);
   OpenFourierMapsAtStart({blob, VARNEX_GUI_TEST_DATA_DIR "/../../fuzz/seeds/grd/wave.grd"});
   PumpEvents();
   WXGLCrystalCanvas* canvas = window->GetGLCanvas();
   ASSERT_NE(canvas, nullptr);
   EXPECT_EQ(WindowOf<WXCrystal>(*second)->GetGLCanvas(), nullptr);
   ASSERT_EQ(canvas->GetNbContours(), 2u);
   EXPECT_EQ(canvas->GetContour(0).GetName(), "blob.grd");
   EXPECT_EQ(canvas->GetContour(1).GetName(), "wave.grd");

   // The menu's "3D Display" opens a view once.
   SendMenuCommand(window, WXCrystal::GetCommandId(WXCrystal::Command::Display3D));
   EXPECT_EQ(window->GetGLCanvas(), canvas);
   SendMenuCommand(WindowOf<WXCrystal>(*second),
                   WXCrystal::GetCommandId(WXCrystal::Command::Display3D));
   EXPECT_NE(WindowOf<WXCrystal>(*second)->GetGLCanvas(), nullptr);
}
