/*
 * Spaces out a window's repaints: Request either redraws at once or leaves a single timer shot
 * pending, and both paths end in Redraw, which restarts the interval.
 */
#include "gui/RedrawPacer.h"

#include <wx/window.h>

#include "gui/OptimizationRunner.h"

namespace Varnex
{

RedrawPacer::RedrawPacer(wxWindow* window) : mpWindow(window)
{
   mTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Redraw(); });
}

void RedrawPacer::Request()
{
   if (mTimer.IsRunning())
      return;
   const auto since = std::chrono::steady_clock::now() - mLastRedraw;
   if (!GetOptimizationRunner().IsActive() || since >= kInterval)
   {
      Redraw();
      return;
   }
   const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(kInterval - since);
   // The cast drops fractions, hence the added millisecond: 79.6 ms left becomes 79, then 80.
   mTimer.StartOnce(static_cast<int>(wait.count()) + 1);
}

void RedrawPacer::Redraw()
{
   mLastRedraw = std::chrono::steady_clock::now();
   mpWindow->Refresh(false);
}

} // namespace Varnex
