#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "../objects/CrystalWindowFixture.h"
#include "GuiTestSupport.h"
#include "crystal/Crystal.h"
#include "diffraction/PowderPattern.h"
#include "gui/OptimizationRunner.h"
#include "gui/WXMonteCarloObj.h"
#include "gui/WXOptimizationObj.h"
#include "gui/canvas/WXGLCrystalCanvas.h"
#include "gui/objects/WXCrystal.h"
#include "gui/objects/WXPowderPattern.h"
#include "gui/objects/WXPowderPatternGraph.h"
#include "optim/MonteCarloObj.h"
#include "support/TestSupport.h"
#include "xml/EnvironmentFile.h"

using namespace Varnex;
using namespace VarnexTest;

namespace
{
using Clock = std::chrono::steady_clock;

// A frozen event loop never comes back to fail a test: after the limit the program says what
// froze and ends.
class FreezeWatchdog
{
public:
   FreezeWatchdog(std::string what, std::chrono::seconds limit)
       : mThread(
             [this, what = std::move(what), limit]
             {
                std::unique_lock<std::mutex> lock(mMutex);
                if (mDone.wait_for(lock, limit, [this] { return mIsDone; }))
                   return;
                std::fprintf(stderr, "FROZEN: %s did not return within %llds\n", what.c_str(),
                             static_cast<long long>(limit.count()));
                std::fflush(stderr);
                std::_Exit(3);
             })
   {
   }
   ~FreezeWatchdog()
   {
      {
         const std::lock_guard<std::mutex> lock(mMutex);
         mIsDone = true;
      }
      mDone.notify_all();
      mThread.join();
   }

private:
   std::mutex mMutex;
   std::condition_variable mDone;
   bool mIsDone = false;
   std::thread mThread;
};

// The watchdog's limit: far above what a hover costs even under ThreadSanitizer.
constexpr std::chrono::seconds kFrozen{120};

// The measured PbSO4 pattern with its crystal and optimiser, each in its window, the graph
// open beside them.
class WindowsNeverFreeze : public GuiTest
{
protected:
   void SetUp() override
   {
      GuiTest::SetUp();
      CoutCapture quiet;
      ASSERT_TRUE(
          XMLCrystFileLoadAll(VARNEX_GUI_TEST_DATA_DIR "/../../examples/PbSO4-CuKa.xml").IsOk());
      ASSERT_GT(gAllCrystals.GetNb(), 0);
      ASSERT_GT(gAllPowderPatterns.GetNb(), 0);
      ASSERT_GT(gAllOptimizationObjs.GetNb(), 0);
      mpCrystal = &gAllCrystals.GetObject(0);
      mpCrystalWindow = AddWindowOf<WXCrystal>(*mpCrystal);
      mpPatternWindow = AddWindowOf<WXPowderPattern>(gAllPowderPatterns.GetObject(0));
      mpOptimizer = dynamic_cast<MonteCarloObj*>(&gAllOptimizationObjs.GetObject(0));
      ASSERT_NE(mpOptimizer, nullptr);
      mpOptimWindow = dynamic_cast<WXMonteCarloObj*>(mpOptimizer->WXCreate(mpPage));
      if (mpOptimWindow != nullptr)
         mpPage->AddWindow(mpOptimWindow);
      ASSERT_TRUE(mpCrystalWindow && mpPatternWindow && mpOptimWindow);
      SendMenuCommand(mpPatternWindow,
                      WXPowderPattern::GetId(WXPowderPattern::Command::ShowGraph));
      mpGraph = mpPatternWindow->GetGraph();
      ASSERT_NE(mpGraph, nullptr);
      mpGraph->GetParent()->SetSize(0, 500, 600, 400);
      PumpEvents();
   }
   void TearDown() override
   {
      StopOptimizationAndWait();
      DeleteEnvironment();
      GuiTest::TearDown();
   }

   template <class W> W* AddWindowOf(RefinableObj& obj)
   {
      obj.WXCreate(mpPage);
      W* window = WindowOf<W>(obj);
      if (window != nullptr)
         mpPage->AddWindow(window);
      return window;
   }

   void Open3DView()
   {
      mpCrystalWindow->Open3DView();
      mpCanvas = mpCrystalWindow->GetGLCanvas();
      ASSERT_NE(mpCanvas, nullptr);
      mpCanvas->GetParent()->SetSize(620, 500, 400, 400);
      PumpEvents();
   }

   // The pointer moving over a window with a repaint pending, as a real pointer meets a window
   // that a run, a closed menu or an uncovering keeps redrawing; the event loop runs between
   // moves. Until the time is over or, given a run, until the run has ended.
   long Hover(wxWindow* window, std::chrono::milliseconds duration, bool untilRunEnds = false)
   {
      const FreezeWatchdog watchdog("the event loop with the pointer over a window", kFrozen);
      const wxSize size = window->GetClientSize();
      const auto end = Clock::now() + duration;
      long nbMove = 0;
      while (untilRunEnds ? GetOptimizationRunner().IsActive() : Clock::now() < end)
      {
         window->Refresh(false);
         wxMouseEvent move(wxEVT_MOTION);
         move.m_x = size.x * int(1 + nbMove % 10) / 12;
         move.m_y = size.y * int(1 + nbMove % 7) / 9;
         move.SetEventObject(window);
         window->ProcessWindowEvent(move);
         PumpEvents();
         ++nbMove;
      }
      return nbMove;
   }

   void StartRun(long nbTrial)
   {
      wxTextCtrl* count = TextControlOf(&mpOptimWindow->GetTrialCountField());
      TypeInto(count, std::to_string(nbTrial));
      PressEnter(count);
      SendMenuCommand(mpOptimWindow, kIdRunOptimization.GetId());
      ASSERT_TRUE(GetOptimizationRunner().IsActive());
   }

   // The run's end reaches the main thread as a posted event.
   void WaitForRunEnd()
   {
      const FreezeWatchdog watchdog("the end of the run", kFrozen);
      while (GetOptimizationRunner().IsActive())
      {
         PumpEvents();
         wxMilliSleep(1);
      }
      PumpEvents();
   }

   // A run that the pointer hovers over the window until it has ended by itself; its stop
   // file is written.
   void HoverOverARun(wxWindow* window)
   {
      const TempDir dir; // the stop file
      CoutCapture quiet;
      StartRun(20000);
      const long nbMove = Hover(window, {}, true);
      WaitForRunEnd();
      EXPECT_GT(nbMove, 0);
      EXPECT_EQ(TextOf(TextControlOf(&mpOptimWindow->GetTrialCountField())), "0")
          << "every trial was run";
      EXPECT_TRUE(std::filesystem::exists(dir.path() / kOptimizationStopFile));
   }

   // Opens the graph's menu with a right click and closes it with Escape, typed on the screen
   // once the menu is up.
   void OpenAndCloseTheMenu()
   {
      const FreezeWatchdog watchdog("the graph's menu", kFrozen);
      wxTimer escape;
      escape.Bind(wxEVT_TIMER,
                  [](wxTimerEvent&)
                  {
                     wxUIActionSimulator keys;
                     keys.Char(WXK_ESCAPE);
                  });
      escape.StartOnce(300);
      const wxSize size = mpGraph->GetClientSize();
      wxMouseEvent click(wxEVT_RIGHT_DOWN);
      click.m_x = size.x / 2;
      click.m_y = size.y / 2;
      click.SetRightDown(true);
      click.SetEventObject(mpGraph);
      mpGraph->ProcessWindowEvent(click);
      escape.Stop();
      PumpEvents();
   }

   Crystal* mpCrystal = nullptr;
   MonteCarloObj* mpOptimizer = nullptr;
   WXCrystal* mpCrystalWindow = nullptr;
   WXPowderPattern* mpPatternWindow = nullptr;
   WXMonteCarloObj* mpOptimWindow = nullptr;
   WXPowderPatternGraph* mpGraph = nullptr;
   WXGLCrystalCanvas* mpCanvas = nullptr;
};
} // namespace

// The pointer over the graph with a repaint pending: the status bar's text paints the graph at
// once, which must not wait for the graph's own data.
TEST_F(WindowsNeverFreeze, PointerOverTheGraph)
{
   EXPECT_GT(Hover(mpGraph, std::chrono::milliseconds(1500)), 0);
   const std::string status =
       dynamic_cast<wxFrame*>(mpGraph->GetParent())->GetStatusBar()->GetStatusText(0).utf8_string();
   EXPECT_EQ(status.substr(0, 7), "2Theta=") << status;
}

TEST_F(WindowsNeverFreeze, PointerOverTheGraphMidRun)
{
   HoverOverARun(mpGraph);
}

// The menu leaves the graph to repaint where it was.
TEST_F(WindowsNeverFreeze, PointerOverTheGraphAfterItsMenu)
{
   OpenAndCloseTheMenu();
   EXPECT_GT(Hover(mpGraph, std::chrono::milliseconds(1000)), 0);
   const TempDir dir;
   CoutCapture quiet;
   StartRun(20000);
   OpenAndCloseTheMenu();
   Hover(mpGraph, {}, true);
   WaitForRunEnd();
   EXPECT_TRUE(std::filesystem::exists(dir.path() / kOptimizationStopFile));
}

TEST_F(WindowsNeverFreeze, PointerOverThe3DViewMidRun)
{
   Open3DView();
   HoverOverARun(mpCanvas);
}
