/*
 * Places a part's controls side by side in a horizontal sizer and keeps the window fitted around
 * them.
 */
#include "gui/objects/WXPartRow.h"

#include <wx/sizer.h>

#include "gui/WXCrystObj.h"

namespace Varnex
{

WXPartRow::WXPartRow(wxWindow* parent)
    : WXCrystObjBasic(parent), mpSizer(new wxBoxSizer(wxHORIZONTAL))
{
   SetSizer(mpSizer);
}

void WXPartRow::AddToRow(wxWindow* control)
{
   mpSizer->Add(control, 0, wxALIGN_CENTER_VERTICAL);
}

bool WXPartRow::Layout()
{
   mpSizer->Layout();
   mpSizer->Fit(this);
   return WXCrystObjBasic::Layout();
}

void WXPartRow::FitInOwner()
{
   const wxSize before = GetSize();
   Layout();
   // An unchanged size stops here, which spares the enclosing window a new layout.
   if (GetSize() == before)
      return;
   if (auto* owner = dynamic_cast<WXCrystObj*>(GetParent()))
      owner->Layout();
}

} // namespace Varnex
