/*
 * Brings window updates from any thread to the main thread and tracks the one field with
 * uncommitted text. A refresh requested elsewhere becomes a posted event, and the handler bound in
 * the constructor runs RefreshControls. The mutex and the pending field are shared by all windows
 * of the program.
 */
#include "gui/WXCrystObjBasic.h"

#include <algorithm>
#include <utility>

#include <wx/thread.h>

#include "gui/WXField.h"
#include "gui/WindowIds.h"

namespace Varnex
{

namespace
{
WXField* gPendingField = nullptr;
} // namespace

std::recursive_mutex& GuiCacheMutex()
{
   static std::recursive_mutex mutex;
   return mutex;
}

WXCrystObjBasic::WXCrystObjBasic(wxWindow* parent) : wxPanel(parent, wxID_ANY)
{
   Bind(
       wxEVT_UPDATE_UI,
       [this](wxUpdateUIEvent&)
       {
          // Cleared before the refresh, so a change arriving while the controls are written posts
          // a new event instead of being lost.
          mRefreshPosted = false;
          RefreshControls();
       },
       kIdUpdateUI);
}

WXCrystObjBasic::~WXCrystObjBasic()
{
   // While the parent itself is being destroyed it is no longer one of ours here.
   if (auto* owner = dynamic_cast<WXCrystObjBasic*>(GetParent()))
      owner->ForgetChild(this);
}

void WXCrystObjBasic::RequestEnable(bool enable)
{
   if (wxIsMainThread())
      Enable(enable);
   else
      CallAfter([this, enable] { Enable(enable); });
}

void WXCrystObjBasic::RefreshOrPost()
{
   if (wxIsMainThread())
      RefreshControls();
   else
      QueueRefresh();
}

bool WXCrystObjBasic::QueueRefresh()
{
   // Test and set are one atomic step, so of two threads calling together only one posts.
   if (mRefreshPosted.exchange(true))
      return false;
   wxQueueEvent(this, new wxUpdateUIEvent(kIdUpdateUI));
   return true;
}

void WXCrystObjBasicList::Remove(WXCrystObjBasic* window)
{
   const auto it = std::find(mList.begin(), mList.end(), window);
   if (it == mList.end())
      return;
   *it = mList.back();
   mList.pop_back();
}

void WXCrystObjBasicList::SyncAllFromModel()
{
   for (std::size_t i = 0; i < mList.size(); ++i)
      mList[i]->SyncFromModel();
}

void WXCrystObjBasicList::RefreshAllControls()
{
   for (std::size_t i = 0; i < mList.size(); ++i)
      mList[i]->RefreshControls();
}

WXField* GetPendingField()
{
   return gPendingField;
}

void SetPendingField(WXField* field)
{
   gPendingField = field;
}

void ValidatePendingInput()
{
   // Emptied before the commit, because WriteText leaves a pending field's control alone and would
   // turn away CommitEdit's own refresh.
   if (WXField* field = std::exchange(gPendingField, nullptr))
      field->CommitEdit();
}

} // namespace Varnex
