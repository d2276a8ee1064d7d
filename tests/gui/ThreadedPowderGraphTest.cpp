/*
 * Stresses the powder graph with two threads: a worker changes a background value and updates the
 * pattern's display, while the main thread forces paints and runs events. They share the pattern,
 * the graph and an atomic flag that ends the paint loop. After the join the events are run once
 * more, and the graph's data must match the pattern's last calculation.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "GuiTestSupport.h"
#include "ScriptedDialogs.h"
#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternBackground.h"
#include "gui/WXScrolledPage.h"
#include "gui/WindowIds.h"
#include "gui/objects/WXPowderPattern.h"
#include "gui/objects/WXPowderPatternGraph.h"
#include "support/TestSupport.h"

using namespace Varnex;
using namespace VarnexTest;

namespace
{
class ThreadedRefreshPowderGraph : public GuiTest
{
};
} // namespace

// During a run the worker recomputes the pattern and hands the graph a copy, while the main
// thread paints and refreshes; neither waits for the other's drawing. Also run under
// ThreadSanitizer.
TEST_F(ThreadedRefreshPowderGraph, WorkerFeedsTheGraphWhileTheMainThreadPaints)
{
   PowderPattern pattern;
   // 0.0174533 is the number of radians in a degree: the pattern starts at 10 degrees with a step
   // of 0.01, so its 6000 points end at 69.99, inside the 5 to 80 degrees of the background file
   // below.
   pattern.SetPowderPatternPar(10 * 0.0174533f, 0.01f * 0.0174533f, 6000);
   CrystVector<float> obs(6000);
   obs = 100.f;
   pattern.SetPowderPatternObs(obs);
   const TempDir dir;
   const std::string file = (dir.path() / "background.txt").string();
   // The temporary stream is closed at the end of the statement, before the import opens the file.
   std::ofstream(file) << "5 50\n40 80\n80 60\n";
   auto* background = new PowderPatternBackground;
   background->ImportUserBackground(file);
   pattern.AddPowderPatternComponent(*background);

   auto* window = dynamic_cast<WXPowderPattern*>(dynamic_cast<wxWindow*>(pattern.WXCreate(mpPage)));
   mpPage->AddWindow(window);
   SendMenuCommand(window, WXPowderPattern::GetId(WXPowderPattern::Command::ShowGraph));
   WXPowderPatternGraph* graph = window->GetGraph();
   ASSERT_NE(graph, nullptr);

   std::atomic<bool> done{false};
   // The lambda refers to locals of this test, so the thread must be joined before they go.
   std::thread worker(
       [&]
       {
          for (int i = 0; i < 60; ++i)
          {
             // Runs from 50 to 109. The suffix makes the argument a long; a plain 0 would also be
             // a null pointer constant.
             background->GetPar(0L).SetValue(50.f + i);
             pattern.UpdateDisplay();
          }
          // Set after the last update, so the main thread keeps painting until the worker has
          // finished its work.
          done = true;
       });
   int nbPaint = 0;
   while (!done)
   {
      graph->Refresh(false);
      // Refresh only marks the window as needing a paint; Update carries it out now, so that
      // paints really overlap with the worker.
      graph->Update();
      PumpEvents();
      ++nbPaint;
   }
   worker.join();
   // The last update may have come after the final pass of the loop, so its events still have to
   // run.
   PumpEvents();
   EXPECT_GT(nbPaint, 0);
   const PowderGraphView view = graph->GetView();
   ASSERT_EQ(view.GetNbPoint(), 6000);
   ASSERT_EQ(view.GetNbCalcPoint(), 6000);
   EXPECT_EQ(view.GetCalc()[0], pattern.GetPowderPatternCalc()(0)) << "the last hand-over";
   // The file's background values reach 80 at most, so a first point above 100 reflects the
   // worker's late values.
   EXPECT_GT(view.GetCalc()[0], 100.f);
}
