#ifndef VARNEX_VIEW3D_POVRAYOUTPUT_H
#define VARNEX_VIEW3D_POVRAYOUTPUT_H

#include <iosfwd>
#include <string>

namespace Varnex
{

class Atom;
class Scatterer;
class ZScatterer;

// POV-Ray scene text of the scatterers of a crystal, in Cartesian angstrom. An atom writes a
// colour declaration and one sphere per symmetric copy with -0.1 < x, y, z < 1.1 (only its own
// position, folded into the cell, with onlyIndependent); a dummy writes nothing. A Z-matrix
// scatterer writes only a comment, a molecule nothing.
std::ostream& POVRayOutput(std::ostream& os, const Scatterer& scatterer, bool onlyIndependent);
std::ostream& POVRayOutput(std::ostream& os, const Atom& atom, bool onlyIndependent);
std::ostream& POVRayOutput(std::ostream& os, const ZScatterer& scatterer, bool onlyIndependent);

// The name made a POV-Ray identifier: every character but letters, digits and '_' becomes '_'.
std::string POVRayIdentifier(const std::string& name);

} // namespace Varnex

#endif
