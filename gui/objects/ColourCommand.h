#ifndef VARNEX_GUI_OBJECTS_COLOURCOMMAND_H
#define VARNEX_GUI_OBJECTS_COLOURCOMMAND_H

class wxWindow;

namespace Varnex
{

class ScatteringPower;

// "Set RGB Colour": asks red, green and blue in turn (each shown with %g) and sets the three
// once all are answered; a Cancel leaves the colour as it was. Values are taken as typed.
void AskScatteringPowerColour(wxWindow* parent, ScatteringPower& power);

} // namespace Varnex

#endif
