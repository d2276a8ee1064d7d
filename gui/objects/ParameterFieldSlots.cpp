/*
 * Keeps the fields of a row in step with parameters that may come and go. Resolve works in two
 * passes: under the cache mutex it forgets deleted fields and notes parameters without one, then
 * it makes the new fields with the mutex released. SyncAll and RefreshAll call through the stored
 * pointers, so Resolve has to run first once parameters may have been rebuilt.
 */
#include "gui/objects/ParameterFieldSlots.h"

#include <utility>

#include <wx/sizer.h>
#include <wx/thread.h>

#include "core/RefinableObj.h"
#include "core/RefinablePar.h"
#include "gui/WXCrystObjBasic.h"
#include "gui/WXFieldRefPar.h"

namespace Varnex
{

ParameterFieldSlots::ParameterFieldSlots(WXCrystObjBasic* row, wxBoxSizer* sizer, int width,
                                         bool hasBoxes)
    : mpRow(row), mpSizer(sizer), mWidth(width), mHasBoxes(hasBoxes)
{
}

void ParameterFieldSlots::Add(const float* value, const std::string& label)
{
   // The item count is taken once, at the first slot, so the controls that stand before the fields
   // must already be in the sizer.
   if (mSlots.empty())
      mFirstPosition = mpSizer->GetItemCount();
   mSlots.push_back({value, label});
}

int ParameterFieldSlots::PositionOf(std::size_t i) const
{
   // With two controls ahead and slots 0 and 2 filled, slot 1 gets position 3, and inserting there
   // moves slot 2's field to 4.
   std::size_t position = mFirstPosition;
   for (std::size_t k = 0; k < i; ++k)
      if (mSlots[k].field != nullptr)
         ++position;
   return static_cast<int>(position);
}

void ParameterFieldSlots::Resolve(RefinableObj* obj)
{
   std::vector<std::pair<std::size_t, RefinablePar*>> missing;
   {
      const GuiCacheLock lock(GuiCacheMutex());
      for (std::size_t i = 0; i < mSlots.size(); ++i)
      {
         Slot& slot = mSlots[i];
         RefinablePar* par = nullptr;
         if (obj != nullptr)
         {
            const long index = obj->FindPar(slot.value);
            if (index >= 0)
               par = &obj->GetPar(index);
         }
         // The window a parameter holds is the field it made; any other means ours was deleted.
         if (slot.field != nullptr && (par == nullptr || par->WXGet() != slot.field))
            slot.field = nullptr;
         // A parameter whose window was made elsewhere is left alone. Off the main thread the slot
         // stays empty until a later call on it.
         if (slot.field == nullptr && par != nullptr && par->WXGet() == nullptr &&
             wxIsMainThread())
            missing.emplace_back(i, par);
      }
   }
   // Making a field is a toolkit call: out of the lock.
   for (const auto& [i, par] : missing)
   {
      auto* field = dynamic_cast<WXFieldRefPar*>(
          par->WXCreate(mpRow, mSlots[i].label, mWidth, mHasBoxes, mHasBoxes));
      if (field == nullptr)
         continue;
      int position = 0;
      {
         // Each new field is stored before the next position is worked out, so fields made in this
         // loop are counted too.
         const GuiCacheLock lock(GuiCacheMutex());
         position = PositionOf(i);
         mSlots[i].field = field;
      }
      mpSizer->Insert(position, field, 0, wxALIGN_CENTER_VERTICAL);
   }
}

std::vector<WXFieldRefPar*> ParameterFieldSlots::Fields() const
{
   std::vector<WXFieldRefPar*> fields;
   const GuiCacheLock lock(GuiCacheMutex());
   for (const Slot& slot : mSlots)
      if (slot.field != nullptr)
         fields.push_back(slot.field);
   return fields;
}

void ParameterFieldSlots::SyncAll()
{
   for (WXFieldRefPar* field : Fields())
      field->SyncFromModel();
}

void ParameterFieldSlots::RefreshAll()
{
   for (WXFieldRefPar* field : Fields())
      field->RefreshControls();
}

} // namespace Varnex
