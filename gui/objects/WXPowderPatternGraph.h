#ifndef VARNEX_GUI_OBJECTS_WXPOWDERPATTERNGRAPH_H
#define VARNEX_GUI_OBJECTS_WXPOWDERPATTERNGRAPH_H

#include <atomic>
#include <mutex>
#include <vector>

#include <wx/window.h>

#include "gui/CommandTable.h"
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
// pointer, a right click offers "&Update". It draws only its own copy of the data, which
// SetGraphData replaces from any thread under a lock; a paint that finds the lock taken draws
// the copy it drew last, so neither thread waits for the other's drawing.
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
   void ResetGraphRange();
   // The owner goes first: the graph must not call it any more. Main thread.
   void ForgetOwner() { mpOwner = nullptr; }
   // A copy of what is shown, taken under the lock.
   PowderGraphView GetView() const;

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
   // What the status bar tells of the point under the pointer, copied under the lock.
   struct PointerStatus
   {
      float ttheta = 0, intensity = 0;
      long gridPoint = 0;
      bool beingRefined = false;
   };
   void ShowStatus(const PointerStatus& status);

   WXPowderPattern* mpOwner;
   wxFrame* mpFrame;
   wxMenu* mpPopupMenu;
   // Guards mView and mBeingRefined, and is held only to copy or change them: never across a
   // toolkit call, which may paint this window at once.
   mutable std::mutex mMutex;
   PowderGraphView mView;
   bool mBeingRefined = false;
   // What the last paint drew; main thread only.
   PowderGraphView mPainted;
   std::atomic<bool> mRedrawPosted{false};
   bool mDragging = false;
   float mDragTTheta = 0, mDragIntensity = 0;
};

} // namespace Varnex

#endif
