#ifndef VARNEX_GUI_OBJECTS_WXPOWDERPATTERNGRAPH_H
#define VARNEX_GUI_OBJECTS_WXPOWDERPATTERNGRAPH_H

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include <wx/window.h>

#include "gui/CommandTable.h"
#include "gui/RedrawPacer.h"
#include "gui/objects/PowderGraphView.h"

class wxDC;
class wxFrame;
class wxMenu;

namespace Varnex
{

class WXPowderPattern;

// The plot of one powder pattern: observed intensities in cyan with light-grey error bars,
// calculated ones in red, black axes with ticks, against 2theta in degrees. A left drag zooms,
// a left double-click shows everything again, the frame's status bar tells what is under the
// pointer, a right click offers "&Update". SetGraphData, from any thread, hands the graph a copy
// of the data, taken over by the main thread at its next paint; the two threads exchange only a
// pointer under the lock, so the worker never waits for the main thread's drawing. During a run
// the redraws follow the hand-overs at a capped rate.
class WXPowderPatternGraph : public wxWindow
{
public:
   // The owner may be null (a graph fed by hand); else it is told when the graph goes.
   WXPowderPatternGraph(wxFrame* frame, WXPowderPattern* owner);
   ~WXPowderPatternGraph() override;

   // 2theta of the first point and step in radians. beingRefined says that the data come from
   // a run: the graph then asks the model nothing until new data come from outside a run.
   void SetGraphData(const std::vector<float>& obs, const std::vector<float>& calc, float tthetaMin,
                     float tthetaStep, const std::vector<float>& sigma,
                     const RefinableObjClock& patternClock, bool beingRefined = false);
   // Main thread, as what follows.
   void ResetGraphRange();
   // The owner goes first: the graph must not call it any more.
   void ForgetOwner() { mpOwner = nullptr; }
   // What is shown, with the data handed over last.
   PowderGraphView GetView();

   // Draws a view into a device context of that size: the paint of the window, also usable
   // with a memory context.
   static void Draw(wxDC& dc, const PowderGraphView& view, const wxSize& size);

   static int GetUpdateMenuId();
   wxMenu* GetPopupMenu() const { return mpPopupMenu; }

private:
   enum class Command
   {
      Update
   };
   static const CommandTable<WXPowderPatternGraph, Command>& Commands();
   void OnPaint(wxPaintEvent& event);
   void OnMouse(wxMouseEvent& event);
   void OnUpdateMenu(wxCommandEvent& event);
   void OnRedraw(wxUpdateUIEvent& event);
   void PostRedraw();
   void ShowStatus(float ttheta, float intensity);
   // Takes the data handed over, if any, into the view: with a try-lock for a paint, which never
   // waits.
   void TakeHandedOver(bool wait);

   WXPowderPattern* mpOwner;
   wxFrame* mpFrame;
   wxMenu* mpPopupMenu;
   // One hand-over of data, copied by the thread that calls SetGraphData.
   struct HandedOver
   {
      std::vector<float> obs, calc, sigma;
      float tthetaMin = 0, tthetaStep = 0;
      RefinableObjClock patternClock;
      bool beingRefined = false;
   };
   // Guards mpHandedOver only, for the exchange of the pointer.
   std::mutex mMutex;
   std::unique_ptr<HandedOver> mpHandedOver;
   // Main thread only: what is shown, and whether it came from a run.
   PowderGraphView mView;
   bool mBeingRefined = false;
   RedrawPacer mPacer{this};
   std::atomic<bool> mRedrawPosted{false};
   bool mDragging = false;
   float mDragTTheta = 0, mDragIntensity = 0;
};

} // namespace Varnex

#endif
