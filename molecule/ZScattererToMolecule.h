#ifndef VARNEX_MOLECULE_ZSCATTERERTOMOLECULE_H
#define VARNEX_MOLECULE_ZSCATTERERTOMOLECULE_H

#include <memory>

namespace Varnex
{

class Molecule;
class ZScatterer;

// A flexible molecule of the Z-matrix scatterer's crystal (not added to it) with the
// scatterer's name, one atom per row at the row's current Cartesian position, power, name and
// occupancy, and its centre at the mean of the rows. Restraints (sigma 0.01, delta 0.05): a bond
// and a bond angle for each row whose length or angle parameter is fixed (its value) or limited
// (the middle of its limits); a bond between two non-dummy atoms closer than 1.1 times the sum
// of their radii; a bond angle at every atom for each pair of its bonded neighbours, at its
// current value. A scatterer without rows raises VarnexException.
std::unique_ptr<Molecule> ConvertZScattererToMolecule(ZScatterer& scatterer);

} // namespace Varnex

#endif
