#include "molecule/MolGeometry.h"

#include <cmath>

#include "core/Angles.h"
#include "molecule/MolAtom.h"

namespace Varnex
{

namespace
{
struct Vec3
{
   float x, y, z;
};

Vec3 Difference(const MolAtom& a, const MolAtom& b)
{
   return {a.GetX() - b.GetX(), a.GetY() - b.GetY(), a.GetZ() - b.GetZ()};
}

float Dot(const Vec3& a, const Vec3& b)
{
   return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3 Cross(const Vec3& a, const Vec3& b)
{
   return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The angle between two vectors from its cosine, with the 1e-6 that keeps zero lengths finite.
float AngleBetween(const Vec3& a, const Vec3& b)
{
   const float c = Dot(a, b) / std::sqrt(Dot(a, a) * Dot(b, b) + 1e-6f);
   if (c >= 1)
      return 0;
   if (c <= -1)
      return kPiF;
   return std::acos(c);
}
} // namespace

float BondLength(const MolAtom& atom1, const MolAtom& atom2)
{
   const Vec3 d = Difference(atom1, atom2);
   return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

float BondAngle(const MolAtom& atom1, const MolAtom& atom2, const MolAtom& atom3)
{
   return AngleBetween(Difference(atom1, atom2), Difference(atom3, atom2));
}

float DihedralAngle(const MolAtom& atom1, const MolAtom& atom2, const MolAtom& atom3,
                    const MolAtom& atom4)
{
   const Vec3 u = Difference(atom1, atom2);
   const Vec3 w = Difference(atom3, atom2);
   const Vec3 v = Difference(atom4, atom3);
   const float magnitude = AngleBetween(Cross(u, w), Cross(v, w));
   // The sign of the triple product of the bond vectors, as atan2(|b2| b1.(b2 x b3), ...) has it.
   return Dot(u, Cross(v, w)) >= 0 ? magnitude : -magnitude;
}

} // namespace Varnex
