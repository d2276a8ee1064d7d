#ifndef VARNEX_GUI_TOOLTIPS_H
#define VARNEX_GUI_TOOLTIPS_H

#include <string>

class wxWindow;

namespace Varnex
{

// The program's tooltips: on at start, switched by Help > "Toggle Tooltip". The toolkit's own
// switch does nothing under GTK 3, so each window's tooltip is put on or taken off itself.
bool AreTooltipsEnabled();
// Applies to every window given a tooltip below, and to those given one later.
void EnableTooltips(bool enabled);
// Gives a window its tooltip, shown while tooltips are on; kept until the window goes.
void SetWindowTooltip(wxWindow* window, const std::string& text);

} // namespace Varnex

#endif
