/*
 * Shows a spherical scattering power with a row for radius and Biso, and a menu command that asks
 * for its colour. The command table is built once, on first use, and serves both to fill the menu
 * and to bind the handler. Detach sets mpSphere to null, after which the colour command does
 * nothing.
 */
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
} // namespace

const CommandTable<WXScatteringPowerSphere, WXScatteringPowerSphere::Command>&
WXScatteringPowerSphere::Commands()
{
   static const CommandTable<WXScatteringPowerSphere, Command> table(
       {{kIdMenuColour.GetId(), "Set RGB Colour", &WXScatteringPowerSphere::OnChangeColour,
         Command::SetColour}});
   return table;
}

WXScatteringPowerSphere::WXScatteringPowerSphere(wxWindow* parent, ScatteringPowerSphere* sphere)
    : WXRefinableObj(parent, sphere), mpSphere(sphere)
{
   mpNameField->SetForegroundColour(wxColour(0, 200, 0));
   GetMenuBar().AddMenu("Colour", kIdMenuColour.GetId());
   Commands().AddTo(GetMenuBar());
   wxBoxSizer* row = AddRow();
   // A parameter the sphere does not have, or whose window is not a WXCrystObjBasic, is skipped,
   // so the row may hold fewer than two fields.
   for (const auto& [name, label] : {std::pair{"Radius", "Radius:"}, std::pair{"Biso", "Biso:"}})
      if (RefinablePar* par = sphere->GetPar(name))
         if (auto* field =
                 dynamic_cast<WXCrystObjBasic*>(par->WXCreate(this, label, 50, true, true)))
            AddChild(field, row);
   Commands().Bind(*this);
   SyncFromModel();
   Layout();
}

int WXScatteringPowerSphere::GetColourCommandId()
{
   return Commands().GetId(Command::SetColour);
}

void WXScatteringPowerSphere::Detach()
{
   {
      const GuiCacheLock lock(GuiCacheMutex());
      // The lock covers just the pointer and is released before the base class's Detach runs.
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
