#include "gui/objects/MoleculeWindowIds.h"

#include <array>
#include <cstddef>

#include "gui/WindowIds.h"

namespace Varnex
{

namespace
{
// An array's elements are constructed in order: the ids follow the enumeration.
const std::array<WindowIdCounter, static_cast<std::size_t>(MoleculeWindowId::Count)> kIds{};
} // namespace

int GetMoleculeWindowId(MoleculeWindowId id)
{
   return kIds[static_cast<std::size_t>(id)].GetId();
}

} // namespace Varnex
