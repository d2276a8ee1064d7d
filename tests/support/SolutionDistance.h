#ifndef VARNEX_TESTS_SOLUTIONDISTANCE_H
#define VARNEX_TESTS_SOLUTIONDISTANCE_H

#include <algorithm>
#include <cmath>
#include <limits>

#include "crystal/Crystal.h"

namespace VarnexTest
{

// The distance (A) from the orthonormal point p to the nearest symmetric copy of the fractional
// position (x, y, z), over neighbouring cells.
inline float DistanceModuloSymmetry(const Varnex::Crystal& crystal, const float p[3], float x,
                                    float y, float z)
{
   const Varnex::CrystMatrix<float> copies = crystal.GetSpaceGroup().GetSymmetricPositions(x, y, z);
   float best = std::numeric_limits<float>::max();
   for (long r = 0; r < copies.GetNbRow(); ++r)
      for (int i = -1; i <= 1; ++i)
         for (int j = -1; j <= 1; ++j)
            for (int k = -1; k <= 1; ++k)
            {
               float u = copies(r, 0) + i - std::floor(copies(r, 0));
               float v = copies(r, 1) + j - std::floor(copies(r, 1));
               float w = copies(r, 2) + k - std::floor(copies(r, 2));
               crystal.FracToOrthCoords(u, v, w);
               best = std::min(best, std::hypot(u - p[0], v - p[1], w - p[2]));
            }
   return best;
}

// The largest distance of the crystal's first nb scatterers from their true fractional
// positions, modulo the group's operations and, for all atoms together, the eight origin shifts
// by half cell edges that a centrosymmetric primitive group such as P21/c allows.
inline float LargestDistanceFromTruth(const Varnex::Crystal& crystal, const float truth[][3],
                                      int nb)
{
   float best = std::numeric_limits<float>::max();
   for (int shift = 0; shift < 8; ++shift)
   {
      float worst = 0;
      for (int a = 0; a < nb; ++a)
      {
         const Varnex::Scatterer& atom = crystal.GetScatterer(a);
         float p[3] = {atom.GetX() + 0.5f * (shift & 1), atom.GetY() + 0.5f * ((shift >> 1) & 1),
                       atom.GetZ() + 0.5f * (shift >> 2)};
         crystal.FracToOrthCoords(p[0], p[1], p[2]);
         worst = std::max(
             worst, DistanceModuloSymmetry(crystal, p, truth[a][0], truth[a][1], truth[a][2]));
      }
      best = std::min(best, worst);
   }
   return best;
}

} // namespace VarnexTest

#endif
