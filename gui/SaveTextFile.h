#ifndef VARNEX_GUI_SAVETEXTFILE_H
#define VARNEX_GUI_SAVETEXTFILE_H

#include <functional>
#include <iosfwd>
#include <string>

class wxWindow;

namespace Varnex
{

// Writes a file of a window's command through the safe writer, numbers in the C locale. A
// failure keeps any earlier file of that name and is shown over the window with the reason.
// True when the file was written.
bool SaveTextFile(wxWindow* parent, const std::string& fileName,
                  const std::function<void(std::ostream&)>& write);

} // namespace Varnex

#endif
