#ifndef VARNEX_GUI_WXOPTIMIZATIONOBJ_H
#define VARNEX_GUI_WXOPTIMIZATIONOBJ_H

#include <chrono>
#include <string>

#include "gui/CommandTable.h"
#include "gui/WXCrystObj.h"
#include "gui/WindowIds.h"

class wxUpdateUIEvent;

namespace Varnex
{

class OptimizationObj;
class RefinableObj;

// The commands of the optimisation windows.
extern const WindowIdCounter kIdAddObjectToOptimize;
extern const WindowIdCounter kIdRunOptimization;
extern const WindowIdCounter kIdStopOptimization;

// The window of a global optimiser: its name in red, the menus "Optimized Objects" and
// "Run/Stop", and one read-only line per object it optimises. The run itself belongs to the
// window of each kind of optimiser.
class WXOptimizationObj : public WXCrystObj
{
public:
   WXOptimizationObj(wxWindow* parent, OptimizationObj* obj);

   // Lets the user choose a top-level object (crystal, powder pattern, single-crystal data) to
   // optimise; refused while a run goes.
   virtual void OnMenuAddObjectToOptimize(wxCommandEvent& event);
   // One more "Optimized object:" line, "Class:Name", at the bottom of the window.
   virtual void AddOptimizedObjectLine(const RefinableObj& obj);
   virtual void OnMenuRunOptimization(wxCommandEvent& event) = 0;
   virtual void OnMenuStopOptimization(wxCommandEvent& event);
   // Null once the optimiser has gone.
   virtual OptimizationObj* GetOptimizationObj() const = 0;

   // The children, then the optimiser's name; on another thread only one refresh is posted,
   // however often it is called.
   void SyncFromModel() override;
   void RefreshControls() override;
   bool OnNameChanged(int fieldId) override;

   WXCrystMenuBar& GetMenuBar() const { return *mpMenuBar; }

protected:
   // Posts one refresh to the main thread unless one is pending already. Any thread.
   void PostRefresh();

private:
   static const CommandTable<WXOptimizationObj>& Commands();

   WXCrystMenuBar* mpMenuBar;
   std::string mCacheName;
   // Steady-clock ticks of the last post; only the worker posts.
   std::chrono::steady_clock::rep mLastPostTime = 0;
   static constexpr std::chrono::steady_clock::duration kMinRefreshInterval =
       std::chrono::milliseconds(100);
};

} // namespace Varnex

#endif
