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
   // The largest iso-surface built, in bytes of its nodes and triangles: a box many cells wide
   // would otherwise take gigabytes and minutes.
   static constexpr std::size_t kMaxIsosurfaceBytes = std::size_t(64) << 20;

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

   // Empty when the nodes of an iso-surface over the box (see BuildIsosurface) fit within
   // kMaxIsosurfaceBytes; else the refusal, naming the map and the size.
   std::string RefuseIsosurfaceBox(const FractionalBox& fourierBox,
                                   const FractionalBox& displayBox) const;
   // The triangles of the iso-surface at contour value c, in Cartesian angstrom, over the nodes of
   // the Fourier box, or of the display box while the Fourier box is unset (xMin == xMax). None,
   // with the refusal through the inform-user hook, when its nodes and triangles would take more
   // than kMaxIsosurfaceBytes.
   std::vector<IsoTriangle> BuildIsosurface(float c, const FractionalBox& fourierBox,
                                            const FractionalBox& displayBox) const;
   // Draws them as one batch of triangles with normals.
   void BuildIsosurfaceList(float c, const FractionalBox& fourierBox,
                            const FractionalBox& displayBox, DrawingSink& sink) const;

private:
   // The first node and the node count on each axis of the box used; false for a box that
   // holds no node or is not finite.
   bool IsosurfaceNodes(const FractionalBox& fourierBox, const FractionalBox& displayBox,
                        long first[3], long count[3]) const;

   const Crystal& mCrystal;
   CrystArray3D<float> mGrid;
   std::string mName;
};

} // namespace Varnex

#endif
