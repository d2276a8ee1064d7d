#include "crystal/ZMatrixPlacement.h"

#include <cmath>

namespace Varnex
{

namespace
{

// Below this the bond and angle atoms give no direction.
constexpr float kMinReferenceDistance = 1e-5f;
// Beyond this |cos(bond angle)| the atom lies on the line of its bond and angle atoms.
constexpr float kCollinearCos = 0.999999f;

// P = P(b) + offset, the offset being the local coordinates (r cos t, r sin t cos p,
// -r sin t sin p) turned so that the local x axis runs from b to a and the dihedral atom d
// lies at the torsion angle 0. v = P(a) - P(b), w = P(d) - P(b), |v| >= 1e-5.
void PlaceFromReferences(float vx, float vy, float vz, float wx, float wy, float wz, float r,
                         float t, float p, float out[3])
{
   const float norm = std::sqrt(vx * vx + vy * vy + vz * vz);
   const float cosT = std::cos(t);
   if (std::fabs(cosT) >= kCollinearCos)
   {
      const float s = r * cosT / norm;
      out[0] = s * vx;
      out[1] = s * vy;
      out[2] = s * vz;
      return;
   }
   const float xl = r * cosT;
   const float yl = std::cos(p) * (r * std::sin(t));
   const float zl = std::sin(p) * (-r * std::sin(t));
   // A direction close to z has no reliable azimuth: work with x and z exchanged. The test is
   // relative to |v| so that reference atoms closer than a tenth of an angstrom still give a
   // well-conditioned frame after the exchange.
   const bool swap = std::hypot(vx, vy) < 0.1f * norm;
   if (swap)
   {
      const float vx0 = vx;
      vx = vz;
      vz = -vx0;
      const float wx0 = wx;
      wx = wz;
      wz = -wx0;
   }
   const float rho = std::hypot(vx, vy);
   const float ca = vx / rho;
   const float sa = vy / rho;
   const float w1x = ca * wx + sa * wy;
   const float w1y = ca * wy - sa * wx;
   const float cb = vz / norm;
   // Rounding can take cb a hair beyond 1.
   const float sb = std::sqrt(std::fmax(0.f, 1.f - cb * cb));
   const float w2z = sb * wz - cb * w1x;
   const float rho2 = std::hypot(w1y, w2z);
   float yl2 = yl;
   float zl2 = zl;
   if (rho2 > 1e-5f)
   {
      const float cg = w1y / rho2;
      const float sg = w2z / rho2;
      yl2 = cg * yl - sg * zl;
      zl2 = cg * zl + sg * yl;
   }
   const float t1 = sb * xl - cb * zl2;
   const float t2 = sb * zl2 + cb * xl;
   const float u1 = ca * t1 - sa * yl2;
   const float u2 = ca * yl2 + sa * t1;
   if (swap)
   {
      out[0] = -t2;
      out[1] = u2;
      out[2] = u1;
   }
   else
   {
      out[0] = u1;
      out[1] = u2;
      out[2] = t2;
   }
}

} // namespace

void ZMatrixRotation(float phi, float chi, float psi, CrystMatrix<float>& m)
{
   const float cphi = std::cos(phi), sphi = std::sin(phi);
   const float cchi = std::cos(chi), schi = std::sin(chi);
   const float cpsi = std::cos(psi), spsi = std::sin(psi);
   const float rphi[3][3] = {{cphi, -sphi, 0}, {sphi, cphi, 0}, {0, 0, 1}};
   const float rchi[3][3] = {{cchi, 0, -schi}, {0, 1, 0}, {schi, 0, cchi}};
   const float rpsi[3][3] = {{1, 0, 0}, {0, cpsi, -spsi}, {0, spsi, cpsi}};
   float chiPhi[3][3];
   for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
         chiPhi[i][j] = rchi[i][0] * rphi[0][j] + rchi[i][1] * rphi[1][j] + rchi[i][2] * rphi[2][j];
   m.Resize(3, 3);
   for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
         m(i, j) =
             chiPhi[i][0] * rpsi[0][j] + chiPhi[i][1] * rpsi[1][j] + chiPhi[i][2] * rpsi[2][j];
}

long PlaceZMatrix(const ZMatrixRowGeometry* rows, long nbRow, const CrystMatrix<float>& rotation,
                  float* x, float* y, float* z)
{
   if (nbRow <= 0)
      return -1;
   x[0] = y[0] = z[0] = 0;
   // Rows 1 and 2 in the unrotated frame, then turned; every later row follows from them.
   float local[2][3] = {{0, 0, 0}, {0, 0, 0}};
   if (nbRow > 1)
      local[0][0] = rows[1].bondLength;
   if (nbRow > 2)
   {
      const float r = rows[2].bondLength;
      const float t = rows[2].bondAngle;
      local[1][0] = rows[2].bondAtom != 0 ? local[0][0] - r * std::cos(t) : r * std::cos(t);
      local[1][1] = r * std::sin(t);
   }
   for (long j = 1; j < nbRow && j < 3; ++j)
   {
      const float* l = local[j - 1];
      x[j] = rotation(0, 0) * l[0] + rotation(0, 1) * l[1] + rotation(0, 2) * l[2];
      y[j] = rotation(1, 0) * l[0] + rotation(1, 1) * l[1] + rotation(1, 2) * l[2];
      z[j] = rotation(2, 0) * l[0] + rotation(2, 1) * l[1] + rotation(2, 2) * l[2];
   }
   for (long j = 3; j < nbRow; ++j)
   {
      const ZMatrixRowGeometry& row = rows[j];
      const long b = row.bondAtom, a = row.angleAtom, d = row.dihedAtom;
      const float vx = x[a] - x[b], vy = y[a] - y[b], vz = z[a] - z[b];
      if (std::sqrt(vx * vx + vy * vy + vz * vz) < kMinReferenceDistance)
         return j;
      float offset[3];
      PlaceFromReferences(vx, vy, vz, x[d] - x[b], y[d] - y[b], z[d] - z[b], row.bondLength,
                          row.bondAngle, row.dihedralAngle, offset);
      x[j] = x[b] + offset[0];
      y[j] = y[b] + offset[1];
      z[j] = z[b] + offset[2];
   }
   return -1;
}

} // namespace Varnex
