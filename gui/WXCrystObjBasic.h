#ifndef VARNEX_GUI_WXCRYSTOBJBASIC_H
#define VARNEX_GUI_WXCRYSTOBJBASIC_H

#include <atomic>
#include <mutex>
#include <vector>

#include <wx/panel.h>

#include "core/ModelWindow.h"

namespace Varnex
{

class WXField;

// Guards every window's cached model values: the optimisation's worker writes them in
// SyncFromModel while the main thread reads them in RefreshControls.
std::recursive_mutex& GuiCacheMutex();
using GuiCacheLock = std::lock_guard<std::recursive_mutex>;

// One cached value copied under the lock, for use once it is released (no control is touched
// while the lock is held).
template <class T>
T CopyCached(const T& value)
{
   const GuiCacheLock lock(GuiCacheMutex());
   return value;
}

// The base of every window and field that shows a model object. It follows its object in two
// steps: SyncFromModel copies the model's values into the window's own cache (from any thread,
// touching no control); RefreshControls writes the cache into the controls (main thread only).
class WXCrystObjBasic : public wxPanel, public ModelWindow
{
public:
   explicit WXCrystObjBasic(wxWindow* parent);
   // Leaves the child list of the enclosing object window, if any.
   ~WXCrystObjBasic() override;

   virtual void RefreshControls() = 0;
   // Applied on the main thread; from another thread it is queued there.
   void RequestEnable(bool enable) override;
   // Windows that hold no model pointer have nothing to forget.
   void Detach() override {}
   // A window inside this one is going; windows that list none have nothing to forget.
   virtual void ForgetChild(WXCrystObjBasic* /*child*/) {}

protected:
   // Refreshes the controls at once on the main thread; from another thread queues a refresh.
   void RefreshOrPost();
   // Posts one update-UI event (kIdUpdateUI) to this window unless one is on its way; its arrival
   // refreshes the controls. True when it posted. Any thread.
   bool QueueRefresh();

   // Set when the cache differs from what the controls show; guarded by GuiCacheMutex().
   bool mNeedsRefresh = true;

private:
   std::atomic<bool> mRefreshPosted{false};
};

// The child windows of a composite window, in the order added. It owns none of them.
class WXCrystObjBasicList
{
public:
   unsigned int GetNb() const { return static_cast<unsigned int>(mList.size()); }
   void Add(WXCrystObjBasic* window) { mList.push_back(window); }
   // The last window takes the place of the removed one. A window not listed is left alone.
   void Remove(WXCrystObjBasic* window);
   // Raises std::out_of_range for an index at or beyond the count.
   WXCrystObjBasic* Get(unsigned int i) const { return mList.at(i); }
   void SyncAllFromModel();
   void RefreshAllControls();

private:
   std::vector<WXCrystObjBasic*> mList;
};

// The one field holding text the user typed and has not committed yet, if any.
WXField* GetPendingField();
void SetPendingField(WXField* field);
// Commits the pending field into the model and leaves no field pending. Main thread.
void ValidatePendingInput();

} // namespace Varnex

#endif
