/*
 * Builds the window of a global optimiser and keeps its name field in step with the model.
 * SyncFromModel copies the name into a cache on whichever thread calls it, and RefreshControls
 * later moves that cache into the name field, directly on the main thread or through a queued
 * refresh from a worker. The cache and its mNeedsRefresh flag are shared between the threads under
 * GuiCacheMutex(). The add and stop commands fetch the optimiser afresh and do nothing when it is
 * null.
 */
#include "gui/WXOptimizationObj.h"

#include <chrono>
#include <utility>

#include <wx/thread.h>

#include "core/RefinableObj.h"
#include "gui/ChooseObject.h"
#include "gui/OptimizationRunner.h"
#include "gui/WXTextFields.h"
#include "gui/WindowIds.h"
#include "optim/OptimizationObj.h"

namespace Varnex
{

// Drawn in this order: the menu "Optimized Objects" and its command, the menu "Run/Stop" and
// its two commands.
namespace
{
const WindowIdCounter kIdMenuOptimizedObjects;
} // namespace
const WindowIdCounter kIdAddObjectToOptimize;
namespace
{
const WindowIdCounter kIdMenuRunStop;
} // namespace
const WindowIdCounter kIdRunOptimization;
const WindowIdCounter kIdStopOptimization;

const CommandTable<WXOptimizationObj>& WXOptimizationObj::Commands()
{
   using Window = WXOptimizationObj;
   using Table = CommandTable<Window>;
   const int objects = kIdMenuOptimizedObjects.GetId(), run = kIdMenuRunStop.GetId();
   // Built once, at the first call, and kept. The ids must have been drawn by then: a call during
   // another module's static initialisation could store zeros for good.
   static const Table table({
       {objects, "Add object to optimize", &Window::OnMenuAddObjectToOptimize, std::nullopt,
        kIdAddObjectToOptimize.GetId()},
       {run, "Run Optimization", &Window::OnMenuRunOptimization, std::nullopt,
        kIdRunOptimization.GetId()},
       {run, "Stop Optimization", &Window::OnMenuStopOptimization, std::nullopt,
        kIdStopOptimization.GetId()},
   });
   return table;
}

WXOptimizationObj::WXOptimizationObj(wxWindow* parent, OptimizationObj* obj)
    : WXCrystObj(parent, wxHORIZONTAL, true), mpMenuBar(new WXCrystMenuBar(this))
{
   mpNameField->SetLabelText("Global Optimization:");
   mpNameField->SetForegroundColour(wxColour(255, 0, 0));
   AddChild(mpMenuBar);
   mpMenuBar->AddMenu("Optimized Objects", kIdMenuOptimizedObjects.GetId());
   mpMenuBar->AddMenu("Run/Stop", kIdMenuRunStop.GetId());
   Commands().AddTo(*mpMenuBar);
   for (long i = 0; i < obj->GetObjRegistry().GetNb(); ++i)
      AddOptimizedObjectLine(obj->GetObjRegistry().GetObject(i));

   Commands().Bind(*this);
}

void WXOptimizationObj::OnMenuAddObjectToOptimize(wxCommandEvent&)
{
   ValidatePendingInput();
   OptimizationObj* obj = GetOptimizationObj();
   if (obj == nullptr || RefuseWhileOptimizing(this))
      return;
   int index = 0;
   if (RefinableObj* chosen =
           ChooseObjectFromRegistry(gTopRefinableObjs, this, "Choose object to optimize:", index))
      obj->AddObject(*chosen);
}

void WXOptimizationObj::AddOptimizedObjectLine(const RefinableObj& obj)
{
   ValidatePendingInput();
   auto* line = new WXFieldName(this, "Optimized object:", this, -1, 300, false);
   line->SetValue(obj.GetClassName() + ":" + obj.GetName());
   AddChild(line);
   Layout();
}

void WXOptimizationObj::OnMenuStopOptimization(wxCommandEvent&)
{
   if (OptimizationObj* obj = GetOptimizationObj())
      obj->RequestStop();
}

void WXOptimizationObj::SyncFromModel()
{
   WXCrystObj::SyncFromModel();
   {
      // Taken after the base call, because child fields such as WXFieldString lock the same mutex
      // in their own SyncFromModel.
      const GuiCacheLock lock(GuiCacheMutex());
      const OptimizationObj* obj = GetOptimizationObj();
      if (obj != nullptr && obj->GetName() != mCacheName)
      {
         mCacheName = obj->GetName();
         mNeedsRefresh = true;
      }
   }
   if (wxIsMainThread())
      RefreshControls();
   else
      PostRefresh();
}

void WXOptimizationObj::PostRefresh()
{
   // A person reads a few refreshes a second; more would only keep the main thread busy.
   const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
   // Both sides are steady-clock ticks: a call 40 ms after the last post is dropped, one at 100 ms
   // goes on. A dropped call loses no name, since the cache and its flag wait for the next
   // refresh.
   if (now - mLastPostTime < kMinRefreshInterval.count())
      return;
   // The time moves on only when a refresh was really queued, so a refused one does not hold back
   // the next attempt.
   if (QueueRefresh())
      mLastPostTime = now;
}

void WXOptimizationObj::RefreshControls()
{
   {
      const GuiCacheLock lock(GuiCacheMutex());
      if (std::exchange(mNeedsRefresh, false))
         mpNameField->SetValue(mCacheName);
   }
   // Must follow SetValue, which fills only the field's own cache; the control is written by a
   // refresh.
   WXCrystObj::RefreshControls();
}

bool WXOptimizationObj::OnNameChanged(int fieldId)
{
   if (fieldId != kIdNameField)
      return false;
   OptimizationObj* obj = GetOptimizationObj();
   if (obj == nullptr)
      return true;
   if (const std::optional<std::string> name = CommittedObjectName(obj->GetName()))
      obj->SetName(*name);
   return true;
}

} // namespace Varnex
