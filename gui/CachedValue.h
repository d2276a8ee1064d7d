#ifndef VARNEX_GUI_CACHEDVALUE_H
#define VARNEX_GUI_CACHEDVALUE_H

#include <optional>
#include <utility>

#include "gui/WXCrystObjBasic.h"

namespace Varnex
{

// A field's copy of its value: what its control is to show, the value before it (for
// RevertValue), and whether the control shows it yet. Guarded by GuiCacheMutex(), which each
// call takes: the worker follows the model while the main thread writes the control.
template <class T> class CachedValue
{
public:
   explicit CachedValue(const T& value = T{}, const T& previous = T{})
       : mValue(value), mPrevious(previous)
   {
   }

   // A new value read from the model: kept when it differs, the old one becoming the previous.
   // True when it differed.
   bool Follow(const T& value)
   {
      const GuiCacheLock lock(GuiCacheMutex());
      if (value == mValue)
         return false;
      mPrevious = std::exchange(mValue, value);
      mChanged = true;
      return true;
   }
   // A value the owner pushes in; the previous stays.
   void Set(const T& value)
   {
      const GuiCacheLock lock(GuiCacheMutex());
      if (value == mValue)
         return;
      mValue = value;
      mChanged = true;
   }
   // What the user typed: the control shows it already.
   void Commit(const T& typed)
   {
      const GuiCacheLock lock(GuiCacheMutex());
      mPrevious = std::exchange(mValue, typed);
   }
   // The value an edit replaces, kept for RevertValue when the model held another than shown.
   void KeepAsPrevious(const T& value)
   {
      const GuiCacheLock lock(GuiCacheMutex());
      mPrevious = value;
   }
   // The previous value is shown again; returned, for a field that puts it back into the model.
   T Revert()
   {
      const GuiCacheLock lock(GuiCacheMutex());
      mValue = mPrevious;
      mChanged = true;
      return mValue;
   }
   // The control is to be written again, with the same value.
   void MarkChanged()
   {
      const GuiCacheLock lock(GuiCacheMutex());
      mChanged = true;
   }
   T Get() const
   {
      const GuiCacheLock lock(GuiCacheMutex());
      return mValue;
   }
   // The value to write into the control, once per change: nothing when the control shows it.
   // The caller writes it with no lock held.
   std::optional<T> TakeChange()
   {
      const GuiCacheLock lock(GuiCacheMutex());
      if (!std::exchange(mChanged, false))
         return std::nullopt;
      return mValue;
   }

private:
   T mValue;
   T mPrevious;
   bool mChanged = true;
};

} // namespace Varnex

#endif
