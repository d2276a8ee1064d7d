#ifndef VARNEX_MOLECULE_MOLGEOMETRY_H
#define VARNEX_MOLECULE_MOLGEOMETRY_H

namespace Varnex
{

class MolAtom;

// Geometry of a molecule's atoms, from their Cartesian coordinates, in single precision.

// The distance between two atoms (angstrom).
float BondLength(const MolAtom& atom1, const MolAtom& atom2);
// The angle at atom2, 0 to pi. A 1e-6 under the root keeps coincident atoms finite (pi/2).
float BondAngle(const MolAtom& atom1, const MolAtom& atom2, const MolAtom& atom3);
// The torsion about atom2 -> atom3, -pi to pi, with the IUPAC sign: positive when, looking along
// atom2 -> atom3, atom1 turns clockwise to eclipse atom4 (the Z-matrix convention).
float DihedralAngle(const MolAtom& atom1, const MolAtom& atom2, const MolAtom& atom3,
                    const MolAtom& atom4);

} // namespace Varnex

#endif
