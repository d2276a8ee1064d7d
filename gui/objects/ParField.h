#ifndef VARNEX_GUI_OBJECTS_PARFIELD_H
#define VARNEX_GUI_OBJECTS_PARFIELD_H

#include <string>

#include "core/RefinablePar.h"
#include "gui/WXCrystObjBasic.h"

namespace Varnex
{

// The field of a parameter under a window, with the window's label and width, refine and limit
// boxes. The parameter owns it from then on: a parameter that goes first takes its field along.
inline WXCrystObjBasic* ParField(WXCrystObjBasic* parent, RefinablePar& par,
                                 const std::string& label, int width)
{
   return dynamic_cast<WXCrystObjBasic*>(par.WXCreate(parent, label, width, true, true));
}

} // namespace Varnex

#endif
