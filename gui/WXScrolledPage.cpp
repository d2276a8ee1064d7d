#include "gui/WXScrolledPage.h"

#include <wx/sizer.h>
#include <wx/thread.h>

namespace Varnex
{

WXScrolledPage::WXScrolledPage(wxWindow* parent, int verticalUnits)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL)
{
   // Steps of 10 pixels; the virtual size follows the content, so nothing tall is cut off.
   SetScrollbars(10, 10, 0, verticalUnits);
   SetScrollRate(10, 10);
   SetSizer(new wxBoxSizer(wxVERTICAL));
}

void WXScrolledPage::RequestEnable(bool enable)
{
   if (wxIsMainThread())
      Enable(enable);
   else
      CallAfter([this, enable] { Enable(enable); });
}

void WXScrolledPage::AddWindow(wxWindow* window)
{
   GetSizer()->Add(window, 0);
   Layout();
   FitInside();
}

wxWindow* ToWxWindow(ModelWindow* window)
{
   return dynamic_cast<wxWindow*>(window);
}

} // namespace Varnex
