#ifndef VARNEX_CORE_INFORMUSER_H
#define VARNEX_CORE_INFORMUSER_H

#include <string>

namespace Varnex
{

// Progress and information texts of the model go through this hook; the interactive mode points
// it at the main window's status bar.
using InformUserFunction = void (*)(const std::string& text);
extern InformUserFunction gInformUserHook;

// The default: the text and an end of line on standard output.
void DefaultInformUser(const std::string& text);

} // namespace Varnex

#endif
