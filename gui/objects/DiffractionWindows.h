#ifndef VARNEX_GUI_OBJECTS_DIFFRACTIONWINDOWS_H
#define VARNEX_GUI_OBJECTS_DIFFRACTIONWINDOWS_H

class wxWindow;

namespace Varnex
{

class ModelWindow;
class RefinableObj;

// The window of a diffraction object (radiation, powder pattern and its components,
// single-crystal data), or null for an object of another kind.
ModelWindow* MakeDiffractionWindow(wxWindow* parent, RefinableObj& obj);

} // namespace Varnex

#endif
