/*
 * Adds one row with x, y, z and occupancy to the general object window. The constructor creates
 * the row once; MakePositionFields fills it and can be called again, since it adds a field only
 * for a parameter that has no window yet. Detach clears this class's pointer before the base class
 * does its own part.
 */
#include "gui/objects/WXScatterer.h"

#include <utility>

#include <wx/sizer.h>

#include "crystal/Scatterer.h"
#include "gui/WXTextFields.h"

namespace Varnex
{

WXScatterer::WXScatterer(wxWindow* parent, Scatterer* scatterer)
    : WXRefinableObj(parent, scatterer), mpScatterer(scatterer), mpRow(AddRow())
{
   mpNameField->SetForegroundColour(wxColour(0, 100, 0));
   scatterer->RefinableObj::Print();
   MakePositionFields();
   SyncFromModel();
   Layout();
}

void WXScatterer::Detach()
{
   {
      const GuiCacheLock lock(GuiCacheMutex());
      mpScatterer = nullptr;
   }
   WXRefinableObj::Detach();
}

void WXScatterer::MakePositionFields()
{
   if (mpScatterer == nullptr)
      return;
   const float* xyz = mpScatterer->GetXYZData();
   // Parameters are looked up by the address of the value they refine, not by name: xyz + 1 finds
   // the one for y.
   const std::pair<const float*, const char*> fields[] = {
       {xyz, "x:"}, {xyz + 1, "y:"}, {xyz + 2, "z:"}, {mpScatterer->GetOccupancyData(), "Occup:"}};
   for (const auto& [value, label] : fields)
   {
      // A dummy atom has no occupancy parameter; a field that exists stays.
      const long index = mpScatterer->FindPar(value);
      if (index < 0 || mpScatterer->GetPar(index).WXGet() != nullptr)
         continue;
      RefinablePar& par = mpScatterer->GetPar(index);
      if (auto* field = dynamic_cast<WXCrystObjBasic*>(par.WXCreate(this, label, 50, true, true)))
         AddChild(field, mpRow);
   }
}

} // namespace Varnex
