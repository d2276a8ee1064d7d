#ifndef VARNEX_GUI_OBJECTS_PARAMETERFIELDSLOTS_H
#define VARNEX_GUI_OBJECTS_PARAMETERFIELDSLOTS_H

#include <string>
#include <vector>

class wxBoxSizer;

namespace Varnex
{

class RefinableObj;
class WXCrystObjBasic;
class WXFieldRefPar;

// The parameter fields of a one-line row, each found by the value its parameter drives. A
// parameter owns its field and an object may delete or rebuild its parameters, so the row finds
// its fields again at every synchronisation: a field whose parameter went is forgotten, and on
// the main thread a parameter without a field gets a new one in its slot's place in the row.
class ParameterFieldSlots
{
public:
   ParameterFieldSlots(WXCrystObjBasic* row, wxBoxSizer* sizer, int width, bool hasBoxes);

   // Slots are placed in the row in the order added, after the controls already there.
   void Add(const float* value, const std::string& label);
   // obj null once the object is gone. Takes GuiCacheMutex() for the slots; on the main thread
   // the caller must not hold it, as the fields are made here.
   void Resolve(RefinableObj* obj);
   void SyncAll();
   void RefreshAll();
   // The field of slot i, null when its parameter does not exist.
   WXFieldRefPar* GetField(std::size_t i) const { return mSlots.at(i).field; }
   std::size_t GetNb() const { return mSlots.size(); }

private:
   struct Slot
   {
      const float* value;
      std::string label;
      WXFieldRefPar* field = nullptr;
   };
   // The sizer position of slot i's field: after the fields of the slots before it.
   int PositionOf(std::size_t i) const;
   // The fields there are, copied under the lock.
   std::vector<WXFieldRefPar*> Fields() const;

   WXCrystObjBasic* mpRow;
   wxBoxSizer* mpSizer;
   int mWidth;
   bool mHasBoxes;
   std::size_t mFirstPosition = 0;
   std::vector<Slot> mSlots;
};

} // namespace Varnex

#endif
