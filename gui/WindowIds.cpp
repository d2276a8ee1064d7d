#include "gui/WindowIds.h"

namespace Varnex
{

namespace
{
// Constant-initialised, so drawing from it in any module's static initialiser is safe.
constinit int32_t gNextWindowId = 6099;
} // namespace

WindowIdCounter::WindowIdCounter() : mId(gNextWindowId++) {}

} // namespace Varnex
