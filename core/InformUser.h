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

// Whether the optimisation running on this thread was asked to be quiet: the objects it moves
// then keep their progress reports to themselves too, and so do the runs nested in it.
bool IsQuietRun();

// Makes the runs of this thread quiet while it lives, when asked; an outer quiet run stays so.
class QuietRunScope
{
public:
   explicit QuietRunScope(bool quiet);
   ~QuietRunScope();
   QuietRunScope(const QuietRunScope&) = delete;
   QuietRunScope& operator=(const QuietRunScope&) = delete;

private:
   bool mOuter;
};

} // namespace Varnex

#endif
