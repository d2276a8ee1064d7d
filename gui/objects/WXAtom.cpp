/*
 * Adds the scattering power button to the scatterer's window. ReadModel copies the power's name
 * into a cache under the cache mutex and raises mNeedsRefresh when it changed; RefreshControls
 * carries the cached name to the button. A click goes the other way, through OnChangeScattPow,
 * which reinitialises the atom and then synchronises the window.
 */
#include "gui/objects/WXAtom.h"

#include "crystal/Atom.h"
#include "crystal/Crystal.h"
#include "gui/ChooseObject.h"
#include "gui/WXField.h"
#include "gui/WindowIds.h"

namespace Varnex
{

namespace
{
const WindowIdCounter kIdPowerButton;
} // namespace

WXAtom::WXAtom(wxWindow* parent, Atom* atom)
    : WXScatterer(parent, atom), mpAtom(atom),
      mpPowerField(new WXFieldChoice(this, kIdPowerButton.GetId(), "Scattering Power:", 80))
{
   AddChild(mpPowerField);
   Bind(wxEVT_BUTTON, &WXAtom::OnChangeScattPow, this, kIdPowerButton.GetId());
   SyncFromModel();
   Layout();
}

int WXAtom::GetPowerButtonId()
{
   return kIdPowerButton.GetId();
}

void WXAtom::Detach()
{
   {
      // ReadModel tests the pointer under this same mutex, so it cannot be cleared halfway through
      // a read.
      const GuiCacheLock lock(GuiCacheMutex());
      mpAtom = nullptr;
   }
   WXScatterer::Detach();
}

void WXAtom::ReadModel()
{
   {
      const GuiCacheLock lock(GuiCacheMutex());
      if (mpAtom != nullptr)
      {
         const ScatteringPower* power = mpAtom->GetScatteringPower();
         const std::string name = power != nullptr ? power->GetName() : "";
         // An optional without a value differs from any string, so the first read raises the flag
         // even when the name is empty.
         if (name != mCachePowerName)
         {
            mCachePowerName = name;
            mNeedsRefresh = true;
         }
      }
   }
}

void WXAtom::RefreshControls()
{
   // The name is copied out so that the button is set after the mutex is released.
   std::optional<std::string> powerName;
   {
      const GuiCacheLock lock(GuiCacheMutex());
      if (mNeedsRefresh)
         powerName = mCachePowerName.value_or("");
   }
   if (powerName)
      mpPowerField->SetValue(*powerName);
   WXScatterer::RefreshControls();
}

void WXAtom::OnChangeScattPow(wxCommandEvent&)
{
   if (mpAtom == nullptr || !mpAtom->HasCrystal())
      return;
   int index = 0;
   const ScatteringPower* power =
       ChooseObjectFromRegistry(mpAtom->GetCrystal().GetScatteringPowerRegistry(), this,
                                "Choose a new Scattering Power", index);
   if (power == nullptr)
      return;
   // The atom's parameters are rebuilt, and their fields go with the old ones.
   mpAtom->Init(mpAtom->GetX(), mpAtom->GetY(), mpAtom->GetZ(), mpAtom->GetName(), power,
                mpAtom->GetOccupancy());
   // Has to follow Init, as the position fields must belong to the new parameters.
   MakePositionFields();
   SyncFromModel();
   Layout();
}

} // namespace Varnex
