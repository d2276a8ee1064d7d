#ifndef VARNEX_GUI_REDRAWPACER_H
#define VARNEX_GUI_REDRAWPACER_H

#include <chrono>

#include <wx/timer.h>

class wxWindow;

namespace Varnex
{

// The pace of a view's redraws while a run hands it new drawings: a request is drawn at once
// when the last redraw is at least kInterval old, else when the interval is over, with every
// request in between merged into that one. Outside a run every request is drawn at once. A
// person follows a few pictures a second; more would only take the main thread's time (and, on
// a loaded machine, the run's). Main thread.
class RedrawPacer
{
public:
   static constexpr std::chrono::milliseconds kInterval{200};

   explicit RedrawPacer(wxWindow* window);
   void Request();

private:
   void Redraw();

   wxWindow* mpWindow;
   std::chrono::steady_clock::time_point mLastRedraw;
   wxTimer mTimer;
};

} // namespace Varnex

#endif
