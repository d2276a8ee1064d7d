#include "gui/Tooltips.h"

#include <map>

#include <wx/tooltip.h>
#include <wx/window.h>

namespace Varnex
{

namespace
{
bool gTooltipsEnabled = true;

// The windows with a tooltip and its text, also while it is not shown. Main thread only.
std::map<wxWindow*, wxString>& WindowTooltips()
{
   static std::map<wxWindow*, wxString> tooltips;
   return tooltips;
}

void Apply(wxWindow* window, const wxString& text)
{
   if (gTooltipsEnabled)
      window->SetToolTip(text);
   else
      window->UnsetToolTip();
}
} // namespace

bool AreTooltipsEnabled()
{
   return gTooltipsEnabled;
}

void EnableTooltips(bool enabled)
{
   gTooltipsEnabled = enabled;
   wxToolTip::Enable(enabled);
   for (const auto& [window, text] : WindowTooltips())
      Apply(window, text);
}

void SetWindowTooltip(wxWindow* window, const std::string& text)
{
   auto& tooltips = WindowTooltips();
   if (tooltips.find(window) == tooltips.end())
      window->Bind(wxEVT_DESTROY, [window](wxWindowDestroyEvent& event) {
         // The event also rises from the window's children.
         if (event.GetEventObject() == window)
            WindowTooltips().erase(window);
         event.Skip();
      });
   tooltips[window] = wxString::FromUTF8(text);
   Apply(window, tooltips[window]);
}

} // namespace Varnex
