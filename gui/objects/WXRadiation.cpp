/*
 * Lays out one horizontal row of fields for a radiation: its options first, then the wavelength
 * parameter and three plain numbers. Each field goes into the sizer, which places it, and into
 * mList, through which SyncFromModel and RefreshControls reach it. Detach clears mpRadiation under
 * the GUI cache lock, and the destructor then leaves the radiation alone.
 */
#include "gui/objects/WXRadiation.h"

#include <wx/sizer.h>

#include "diffraction/Radiation.h"
#include "gui/WXFieldRefPar.h"
#include "gui/WXTextFields.h"
#include "gui/WindowIds.h"
#include "gui/objects/ParField.h"

namespace Varnex
{

WXRadiation::WXRadiation(wxWindow* parent, Radiation* radiation)
    : WXCrystObjBasic(parent), mpRadiation(radiation), mpSizer(new wxBoxSizer(wxHORIZONTAL))
{
   const auto add = [this](WXCrystObjBasic* field)
   {
      // An option's window that is not a WXCrystObjBasic comes out of the dynamic_cast as null and
      // is left out of both sizer and list.
      if (field == nullptr)
         return;
      mpSizer->Add(field);
      mList.Add(field);
   };
   for (long i = 0; i < radiation->GetNbOption(); ++i)
      add(dynamic_cast<WXCrystObjBasic*>(radiation->GetOption(i).WXCreate(this)));
   add(ParField(this, *radiation->GetPar(radiation->GetWavelength().GetData()), "Wavelength:", 50));
   add(new WXFieldPar<float>(this, "Linear Polar Rate:", -1, &radiation->LinearPolarRate(), 50));
   add(new WXFieldPar<float>(this, "Tube-DeltaLambda:", -1, &radiation->XRayTubeDeltaLambda(), 50));
   add(new WXFieldPar<float>(this, "Tube-Alpha2/Alpha1:", -1,
                             &radiation->XRayTubeAlpha2Alpha1Ratio(), 50));
   SyncFromModel();
   SetSizer(mpSizer);
   mpSizer->Layout();
   mpSizer->SetSizeHints(this);
}

WXRadiation::~WXRadiation()
{
   if (mpRadiation != nullptr)
      mpRadiation->WXDetach();
}

void WXRadiation::Detach()
{
   const GuiCacheLock lock(GuiCacheMutex());
   mpRadiation = nullptr;
}

void WXRadiation::SyncFromModel()
{
   mList.SyncAllFromModel();
   RefreshOrPost();
}

void WXRadiation::RefreshControls()
{
   mList.RefreshAllControls();
}

} // namespace Varnex
