/*
 * Defines the one table of window factories and reports which of its entries are still null, by
 * name and in table order.
 */
#include "core/WindowFactories.h"

#include <iterator>
#include <utility>

namespace Varnex
{

// Constant-initialised to null pointers, so other static initialisers can fill it without its own
// start-up wiping them out later.
WindowFactories gWindowFactories;

std::vector<std::string> UnsetWindowFactories()
{
   const WindowFactories& f = gWindowFactories;
   const std::pair<const char*, bool> entries[] = {
      {"refinableObj", f.refinableObj != nullptr},
      {"refinablePar", f.refinablePar != nullptr},
      {"option", f.option != nullptr},
      {"zAtom", f.zAtom != nullptr},
      {"molAtom", f.molAtom != nullptr},
      {"molBond", f.molBond != nullptr},
      {"molBondAngle", f.molBondAngle != nullptr},
      {"molDihedralAngle", f.molDihedralAngle != nullptr},
      {"texturePhase", f.texturePhase != nullptr},
      {"monteCarloObj", f.monteCarloObj != nullptr},
      {"crystalRegistry", f.crystalRegistry != nullptr},
      {"powderPatternRegistry", f.powderPatternRegistry != nullptr},
      {"singleCrystalRegistry", f.singleCrystalRegistry != nullptr},
      {"optimizationRegistry", f.optimizationRegistry != nullptr},
      {"scattererRegistry", f.scattererRegistry != nullptr},
      {"scatteringPowerRegistry", f.scatteringPowerRegistry != nullptr},
      {"componentRegistry", f.componentRegistry != nullptr},
      {"zAtomRegistry", f.zAtomRegistry != nullptr},
      {"texturePhaseRegistry", f.texturePhaseRegistry != nullptr},
   };
   // Compares sizes, so a factory added without an entry stops the build: 19 pointers of 8 bytes
   // make 152. Only the count is checked; a name paired with the wrong member still compiles.
   static_assert(sizeof(WindowFactories) == std::size(entries) * sizeof(void*),
                 "every factory is listed here");
   std::vector<std::string> unset;
   for (const auto& [name, isSet] : entries)
      if (!isSet)
         unset.emplace_back(name);
   return unset;
}

} // namespace Varnex
