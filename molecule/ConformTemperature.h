#ifndef VARNEX_MOLECULE_CONFORMTEMPERATURE_H
#define VARNEX_MOLECULE_CONFORMTEMPERATURE_H

#include <cstdint>
#include <iosfwd>

namespace Varnex
{

class Molecule;

// The temperature of a molecule's inner Metropolis test of conformation moves after nbMove moves
// took nbTrial trials: raised while few trials end a move (ratio below 0.65), lowered while
// almost all do (above 0.75, as long as it is above 0.1). Every change writes the line
// "mRandomConformChangeTemp=" with the temperature and the molecule's restraint report.
float AdaptConformChangeTemp(float temperature, std::uint32_t nbMove, std::uint32_t nbTrial,
                             const Molecule& molecule, std::ostream& os);

} // namespace Varnex

#endif
