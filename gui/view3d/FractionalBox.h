#ifndef VARNEX_VIEW3D_FRACTIONALBOX_H
#define VARNEX_VIEW3D_FRACTIONALBOX_H

namespace Varnex
{

// A box of fractional coordinates: what the 3-D view shows, or where it builds iso-surfaces.
struct FractionalBox
{
   float xMin, xMax, yMin, yMax, zMin, zMax;

   // Strictly inside on every axis.
   bool Contains(float x, float y, float z) const
   {
      return xMin < x && x < xMax && yMin < y && y < yMax && zMin < z && z < zMax;
   }
};

// The box the crystal window draws by default: the cell and a margin of 0.1.
inline constexpr FractionalBox kStandardDisplayBox = {-0.1f, 1.1f, -0.1f, 1.1f, -0.1f, 1.1f};

} // namespace Varnex

#endif
