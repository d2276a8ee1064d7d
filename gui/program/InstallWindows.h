#ifndef VARNEX_GUI_PROGRAM_INSTALLWINDOWS_H
#define VARNEX_GUI_PROGRAM_INSTALLWINDOWS_H

class wxWindow;

namespace Varnex
{

class RefinableObj;
class WXRefinableObj;

// Fills every window factory of the model (core/WindowFactories.h) with the GUI's builders.
// Called once, before the first window; batch mode never calls it.
void InstallWindowFactories();

// The window of an object that has no window class of its own: the generic window with the
// "Parameters" menu and one field per parameter.
WXRefinableObj* MakeGenericWindow(wxWindow* parent, RefinableObj& obj);

} // namespace Varnex

#endif
