#ifndef VARNEX_CRYSTAL_ZMATRIXPLACEMENT_H
#define VARNEX_CRYSTAL_ZMATRIXPLACEMENT_H

#include "core/CrystVector.h"

namespace Varnex
{

// One Z-matrix row as the placement reads it: 0-based references to earlier rows and the
// internal coordinates (angstrom, radians). Row 0 reads nothing, row 1 its bond length, row 2
// its bond atom (0 or 1), bond length and bond angle; every later row reads everything.
struct ZMatrixRowGeometry
{
   long bondAtom = 0;
   long angleAtom = 0;
   long dihedAtom = 0;
   float bondLength = 0;
   float bondAngle = 0;
   float dihedralAngle = 0;
};

// The orientation of a Z-matrix scatterer: M = Rchi Rphi Rpsi, with Rphi a turn about z, Rchi
// about y (x goes towards -z) and Rpsi about x. Writes a 3 x 3 matrix.
void ZMatrixRotation(float phi, float chi, float psi, CrystMatrix<float>& m);

// Places the rows in the scatterer's orthonormal frame, before the translation to the pivot:
// row 0 at the origin, row 1 on the rotated x axis, row 2 in the rotated xy plane, every later
// row at its bond length from its bond atom, its bond angle with the angle atom and its torsion
// angle (IUPAC sign) with the dihedral atom. The references must point at earlier rows.
// Returns -1 when every row is placed; otherwise the first row whose bond and angle atoms lie
// closer than 1e-5 angstrom, which is left, with every row after it, as it was.
long PlaceZMatrix(const ZMatrixRowGeometry* rows, long nbRow, const CrystMatrix<float>& rotation,
                  float* x, float* y, float* z);

} // namespace Varnex

#endif
