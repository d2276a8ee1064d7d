#ifndef VARNEX_GUI_WINDOWIDS_H
#define VARNEX_GUI_WINDOWIDS_H

#include <cstdint>

namespace Varnex
{

// Ids shared by every window. Each window module draws the rest of its ids from the counter
// below, which starts above these and above the toolkit's own (wxID_HIGHEST is 5999).
enum FixedWindowId : int32_t
{
   kIdMenuFile = 6000,
   kIdSaveXml = 6001,
   kIdLoadXml = 6002,
   kIdMenuParameters = 6003,
   kIdFixAll = 6004,
   kIdUnfixAll = 6005,
   kIdRandomize = 6006,
   kIdUpdateUI = 6007,
   kIdCollapse = 6008,
   kIdNameField = 6009,
   kIdEditControl = 6010
};

// One id drawn from the program-wide counter at construction. Modules keep them as
// module-level statics, so ids are fixed once static initialisation is over.
class WindowIdCounter
{
public:
   WindowIdCounter();
   int32_t GetId() const { return mId; }

private:
   int32_t mId;
};

} // namespace Varnex

#endif
