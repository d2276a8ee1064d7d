#ifndef VARNEX_GUI_PROGRAM_FOURIERMAPSATSTART_H
#define VARNEX_GUI_PROGRAM_FOURIERMAPSATSTART_H

#include <string>
#include <vector>

namespace Varnex
{

// The maps named on the command line, in order, in the 3-D view of the first crystal, opened for
// them. Without a crystal the user is told so and no map is read.
void OpenFourierMapsAtStart(const std::vector<std::string>& fileNames);

} // namespace Varnex

#endif
