#ifndef VARNEX_GUI_OBJECTS_WXSCATTERINGPOWERSPHERE_H
#define VARNEX_GUI_OBJECTS_WXSCATTERINGPOWERSPHERE_H

#include "gui/CommandTable.h"
#include "gui/WXRefinableObj.h"

namespace Varnex
{

class ScatteringPowerSphere;

// The window of a spherical shell of scattering matter: its radius, its Biso and the "Colour"
// menu.
class WXScatteringPowerSphere : public WXRefinableObj
{
public:
   WXScatteringPowerSphere(wxWindow* parent, ScatteringPowerSphere* sphere);

   void Detach() override;
   static int GetColourCommandId();

private:
   enum class Command
   {
      SetColour
   };
   static const CommandTable<WXScatteringPowerSphere, Command>& Commands();
   void OnChangeColour(wxCommandEvent& event);

   ScatteringPowerSphere* mpSphere;
};

} // namespace Varnex

#endif
