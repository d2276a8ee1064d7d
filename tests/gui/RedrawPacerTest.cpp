#include <gtest/gtest.h>

#include <chrono>

#include <wx/utils.h>
#include <wx/window.h>

#include "GuiTestSupport.h"
#include "gui/OptimizationRunner.h"
#include "gui/RedrawPacer.h"

using namespace Varnex;
using namespace VarnexTest;

namespace
{
class CountingWindow : public wxWindow
{
public:
   using wxWindow::wxWindow;
   void Refresh(bool erase = true, const wxRect* rect = nullptr) override
   {
      ++mNbRefresh;
      wxWindow::Refresh(erase, rect);
   }
   int mNbRefresh = 0;
};

class RedrawPacing : public GuiTest
{
};
} // namespace

// Out of a run every request is drawn at once. During one, the requests within the interval
// after a redraw make one redraw when it is over: the last drawing handed over is shown, and
// no more often than a person can follow.
TEST_F(RedrawPacing, DuringARunRequestsAreMergedUntilTheIntervalIsOver)
{
   auto* window = new CountingWindow(mpFrame, wxID_ANY);
   RedrawPacer pacer(window);
   pacer.Request();
   pacer.Request();
   EXPECT_EQ(window->mNbRefresh, 2);

   ASSERT_TRUE(GetOptimizationRunner().Claim()); // a run as the program sees one
   for (int i = 0; i < 50; ++i)
      pacer.Request();
   EXPECT_EQ(window->mNbRefresh, 2) << "the last redraw is younger than the interval";
   const auto start = std::chrono::steady_clock::now();
   while (window->mNbRefresh == 2 &&
          std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
   {
      PumpEvents();
      wxMilliSleep(5);
   }
   EXPECT_EQ(window->mNbRefresh, 3) << "one redraw for all the requests";
   PumpEvents();
   EXPECT_EQ(window->mNbRefresh, 3);
   GetOptimizationRunner().Release();
}
