/*
 * Checks that a model changed on a worker thread reaches its window only through the main thread's
 * event loop. The worker sets values and calls UpdateDisplay; the controls keep their old text
 * until PumpEvents runs on the main thread. The same call made on the main thread shows its result
 * at once. Enabling and disabling the window around an optimisation follows the same rule.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <wx/textctrl.h>

#include "GuiTestSupport.h"
#include "SampleObject.h"
#include "core/RefinablePar.h"
#include "gui/WXFieldRefPar.h"
#include "gui/WXRefinableObj.h"
#include "gui/WXScrolledPage.h"
#include "gui/WXTextFields.h"
#include "gui/WindowIds.h"

using namespace Varnex;
using namespace VarnexTest;

namespace
{
class ThreadedRefresh : public GuiTest
{
};
} // namespace

// The worker of an optimisation only copies values and posts one refresh; the controls change
// when the main thread runs its loop. Also run under ThreadSanitizer.
TEST_F(ThreadedRefresh, SyncFromAnotherThreadChangesNoControlUntilTheLoopRuns)
{
   SampleObject obj("worker");
   auto* window = dynamic_cast<WXRefinableObj*>(dynamic_cast<wxWindow*>(obj.WXCreate(mpPage)));
   ASSERT_NE(window, nullptr);
   mpPage->AddWindow(window);
   auto* field = dynamic_cast<WXFieldRefPar*>(dynamic_cast<wxWindow*>(obj.GetPar("x")->WXGet()));
   ASSERT_NE(field, nullptr);
   ASSERT_EQ(TextOf(field->GetValueBox()), "0.250000");

   int nbRefreshEvents = 0;
   window->Bind(
      wxEVT_UPDATE_UI,
      [&](wxUpdateUIEvent& event)
      {
         // Counts the refresh requests as they are delivered, not as they are posted.
         ++nbRefreshEvents;
         // Without Skip the event would stop here, and the window's own handler would not bring
         // the controls up to date.
         event.Skip();
      },
      kIdUpdateUI);

   std::thread worker(
      [&]
      {
         for (int i = 1; i <= 100; ++i)
         {
            // The last pass gives 0.25 + 100 * 0.005 = 0.75, the value expected after the events
            // have run.
            obj.GetPar("x")->SetValue(0.25f + i * 0.005f);
            obj.SetName("moved");
            obj.UpdateDisplay();
         }
      });
   // The worker is finished but no event has been run since, so the old text below shows that the
   // controls wait for the main loop and not merely for the worker.
   worker.join();
   EXPECT_EQ(TextOf(field->GetValueBox()), "0.250000") << "no control changed on the worker";
   EXPECT_EQ(window->GetNameField()->GetValue(), "worker");

   PumpEvents();
   EXPECT_EQ(TextOf(field->GetValueBox()), "0.750000");
   EXPECT_EQ(window->GetNameField()->GetValue(), "moved");
   EXPECT_EQ(nbRefreshEvents, 1) << "a hundred syncs post one refresh";

   obj.GetPar("x")->SetValue(0.5f);
   // No PumpEvents follows: the check just after it passes only if the controls were written
   // within this call.
   obj.UpdateDisplay();
   EXPECT_EQ(TextOf(field->GetValueBox()), "0.500000") << "on the main thread at once";

   // The main thread refreshing while the worker syncs: what ThreadSanitizer watches.
   std::atomic<bool> done{false};
   std::thread busyWorker(
      [&]
      {
         // The final pass, i = 200, sets 200 * 0.005 = 1 and the name "even"; both are checked at
         // the end.
         for (int i = 0; i <= 200; ++i)
         {
            obj.GetPar("x")->SetValue(i * 0.005f);
            obj.SetName(i % 2 == 0 ? "even" : "odd");
            obj.UpdateDisplay();
         }
         // Last statement of the worker, so the loop below pumps events during the whole series of
         // updates.
         done = true;
      });
   while (!done)
      PumpEvents();
   busyWorker.join();
   // A refresh posted after the last pass of the loop is still waiting; without this the final
   // values might not be shown.
   PumpEvents();
   EXPECT_EQ(TextOf(field->GetValueBox()), "1.000000");
   EXPECT_EQ(window->GetNameField()->GetValue(), "even");
}

TEST_F(ThreadedRefresh, EnableRequestedFromAnotherThreadIsAppliedOnTheMainThread)
{
   SampleObject obj("worker");
   auto* window = dynamic_cast<WXRefinableObj*>(dynamic_cast<wxWindow*>(obj.WXCreate(mpPage)));
   ASSERT_NE(window, nullptr);
   // Joined at once, so the request is complete while the window is still enabled: only the event
   // loop disables it.
   std::thread worker([&] { obj.BeginOptimization(false, false); });
   worker.join();
   EXPECT_TRUE(window->IsEnabled());
   PumpEvents();
   EXPECT_FALSE(window->IsEnabled());
   // Called on the main thread, so the window is enabled again without running events.
   obj.EndOptimization();
   EXPECT_TRUE(window->IsEnabled());
}
