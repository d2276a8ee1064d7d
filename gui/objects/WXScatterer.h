#ifndef VARNEX_GUI_OBJECTS_WXSCATTERER_H
#define VARNEX_GUI_OBJECTS_WXSCATTERER_H

#include "gui/WXRefinableObj.h"

class wxBoxSizer;

namespace Varnex
{

class Scatterer;

// The window of a scatterer: the object window with one row holding its fractional position
// and occupancy, each with its refine and limit boxes. The base of the atom window.
class WXScatterer : public WXRefinableObj
{
public:
   WXScatterer(wxWindow* parent, Scatterer* scatterer);

   void Detach() override;

protected:
   // The fields go with their parameters; after the scatterer rebuilt its parameters (main
   // thread) this makes the row again for the new ones.
   void MakePositionFields();

private:
   Scatterer* mpScatterer;
   wxBoxSizer* mpRow;
};

} // namespace Varnex

#endif
