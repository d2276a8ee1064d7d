#ifndef VARNEX_VIEW3D_MARCHINGCUBES_H
#define VARNEX_VIEW3D_MARCHINGCUBES_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Varnex
{

// One sample of a block of map values: its position (any Cartesian frame and unit) and value.
struct GridPoint
{
   float x = 0, y = 0, z = 0;
   float value = 0;
};

// One triangle of an iso-surface: three vertices, then the normal at each vertex.
struct IsoTriangle
{
   float vertex[3][3];
   float normal[3][3];
};

// The triangles of the iso-surface at contour value c through a block of ncx x ncy x ncz cells
// (classic marching cubes, W. E. Lorensen and H. E. Cline, Computer Graphics 21 (1987) 163-169,
// with P. Bourke's tables). The block holds (ncx+1)(ncy+1)(ncz+1) points, node (i, j, k) at index
// (i (ncy+1) + j)(ncz+1) + k; the nodes must form a regular (possibly oblique) lattice. A corner
// at or below c counts as inside. The normals are minus the Cartesian gradient of the values
// (central differences, one-sided on the faces of the block), not normalised: for a density they
// point out of the dense region. The march stops as soon as it holds more than maxTriangles: a
// result longer than maxTriangles means a surface larger than the caller can take.
std::vector<IsoTriangle> MarchingCubes(int ncx, int ncy, int ncz, float c,
                                       const std::vector<GridPoint>& points,
                                       std::size_t maxTriangles = SIZE_MAX);

// The point on the segment a-b where the value crosses c; a itself when the two values are
// within 1e-5 of each other.
void InterpolateEdgeVertex(const GridPoint& a, const GridPoint& b, float c, float out[3]);

// Bourke's tables: for each cube index (bit n set when corner n is inside), the 12-bit mask of
// the cut edges and up to five triangles as edge triples, ended by -1.
extern const int gMarchingCubesEdgeTable[256];
extern const int gMarchingCubesTriangleTable[256][16];

} // namespace Varnex

#endif
