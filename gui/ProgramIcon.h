#ifndef VARNEX_GUI_PROGRAMICON_H
#define VARNEX_GUI_PROGRAMICON_H

class wxIconBundle;
class wxTopLevelWindow;

namespace Varnex
{

// The program's own icon, "Tarkel", drawn here at 16, 32 and 48 pixels: a unit cell seen in
// perspective on a dark blue tile, three atoms bonded inside it. Main thread only.
const wxIconBundle& ProgramIcons();
// Every frame of the program carries it.
void SetProgramIcon(wxTopLevelWindow* window);

} // namespace Varnex

#endif
