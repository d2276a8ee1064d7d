#ifndef VARNEX_CORE_SAVEALL_H
#define VARNEX_CORE_SAVEALL_H

#include <functional>
#include <iosfwd>
#include <string>

namespace Varnex
{

// Saves the whole environment to a file; returns false when the file could not be written.
// The XML persistence installs the full writer; until then only the root element is written.
using SaveAllFunction = bool (*)(const std::string& fileName);
void SetSaveAllHook(SaveAllFunction hook);
bool XMLCrystFileSaveAll(const std::string& fileName);

// Writes through a temporary file in the same folder and renames it over the target only when
// everything was written, so a failed save never destroys the previous file.
bool WriteFileSafely(const std::string& fileName, const std::function<void(std::ostream&)>& write);

// The current UTC time formatted with strftime.
std::string UtcTimeText(const char* format);

} // namespace Varnex

#endif
