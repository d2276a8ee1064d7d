#include "gui/objects/WXScatteringPowerSphere.h"

#include <utility>

#include <wx/sizer.h>

#include "crystal/ScatteringPowerSphere.h"
#include "gui/WXTextFields.h"
#include "gui/WindowIds.h"
#include "gui/objects/ColourCommand.h"

namespace Varnex
{

namespace
{
const WindowIdCounter kIdMenuColour;
const WindowIdCounter kIdSetColour;
} // namespace

WXScatteringPowerSphere::WXScatteringPowerSphere(wxWindow* parent, ScatteringPowerSphere* sphere)
    : WXRefinableObj(parent, sphere), mpSphere(sphere)
{
   mpNameField->SetForegroundColour(wxColour(0, 200, 0));
   GetMenuBar().AddMenu("Colour", kIdMenuColour.GetId());
   GetMenuBar().AddMenuItem(kIdMenuColour.GetId(), kIdSetColour.GetId(), "Set RGB Colour");
   wxBoxSizer* row = AddRow();
   for (const auto& [name, label] : {std::pair{"Radius", "Radius:"}, std::pair{"Biso", "Biso:"}})
      if (RefinablePar* par = sphere->GetPar(name))
         if (auto* field =
                 dynamic_cast<WXCrystObjBasic*>(par->WXCreate(this, label, 50, true, true)))
            AddChild(field, row);
   Bind(wxEVT_MENU, &WXScatteringPowerSphere::OnChangeColour, this, kIdSetColour.GetId());
   SyncFromModel();
   Layout();
}

int WXScatteringPowerSphere::GetColourCommandId()
{
   return kIdSetColour.GetId();
}

void WXScatteringPowerSphere::Detach()
{
   {
      const GuiCacheLock lock(GuiCacheMutex());
      mpSphere = nullptr;
   }
   WXRefinableObj::Detach();
}

void WXScatteringPowerSphere::OnChangeColour(wxCommandEvent&)
{
   if (mpSphere != nullptr)
      AskScatteringPowerColour(this, *mpSphere);
}

} // namespace Varnex
