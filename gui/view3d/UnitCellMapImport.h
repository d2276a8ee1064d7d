#ifndef VARNEX_VIEW3D_UNITCELLMAPIMPORT_H
#define VARNEX_VIEW3D_UNITCELLMAPIMPORT_H

#include <iosfwd>
#include <string>
#include <vector>

#include "core/CrystVector.h"
#include "gui/view3d/FractionalBox.h"
#include "gui/view3d/MarchingCubes.h"

namespace Varnex
{

class Crystal;
class DrawingSink;

// One Fourier map over the unit cell of a crystal, read from a ".grd" file: a title line, six
// numbers (ignored), the node counts nx ny nz, then nx ny nz values with z fastest and x slowest.
// Node (i, j, k) lies at fractional (i/nx, j/ny, k/nz) and the map repeats with period 1.
class UnitCellMapImport
{
public:
   // Larger grids are refused.
   static constexpr long kMaxGridPoints = 512L * 512L * 512L;
   // An iso-surface needing more nodes than this (a box far larger than the cell) is not built.
   static constexpr long kMaxIsosurfaceNodes = 1L << 27;

   // Reads the crystal's unit cell whenever it builds an iso-surface.
   explicit UnitCellMapImport(const Crystal& crystal);

   // False, with "Error opening file: " or "Error reading file: " and the file name through the
   // inform-user hook, when the file cannot be opened or is not a whole map (title over 99
   // characters, a missing or malformed number, a count below 1, more than kMaxGridPoints nodes,
   // fewer values than the counts announce); the map is then unchanged. On success the name is
   // the file name without its directory.
   bool ImportGrdFile(const std::string& fileName);
   // The same from a stream; the file name names the map and the messages.
   bool ImportGrd(std::istream& is, const std::string& fileName);

   const std::string& GetName() const { return mName; }
   // Layer k, row j, column i hold node (i, j, k).
   const CrystArray3D<float>& GetGrid() const { return mGrid; }
   // The node reached by truncating n x toward zero on each axis, taken periodically (for a
   // negative coordinate the node above the point). 0 before a map is read.
   float GetValue(float x, float y, float z) const;

   // The triangles of the iso-surface at contour value c, in Cartesian angstrom, over the nodes of
   // the Fourier box, or of the display box while the Fourier box is unset (xMin == xMax).
   std::vector<IsoTriangle> BuildIsosurface(float c, const FractionalBox& fourierBox,
                                            const FractionalBox& displayBox) const;
   // Draws them as one batch of triangles with normals.
   void BuildIsosurfaceList(float c, const FractionalBox& fourierBox,
                            const FractionalBox& displayBox, DrawingSink& sink) const;

private:
   const Crystal& mCrystal;
   CrystArray3D<float> mGrid;
   std::string mName;
};

} // namespace Varnex

#endif
