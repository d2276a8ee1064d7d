/*
 * Builds the scattering components, in fractional coordinates, from the atoms' Cartesian ones.
 * Successive passes over one list copy the raw coordinates, average them, then centre, turn,
 * convert and shift each component. A comparison of clocks skips the work when they show no
 * change, and the list's own clock is ticked last.
 */
#include <cmath>

#include "core/VarnexException.h"
#include "crystal/Crystal.h"
#include "molecule/Molecule.h"

namespace Varnex
{

void Molecule::UpdateComponentList() const
{
   if (mClockScattCompList > mAtomPositionClock && mClockScattCompList > mOrientationClock &&
       mClockScattCompList > mAtomScattPowClock && mClockScattCompList > mClockScatterer)
      return;
   const Quaternion& q = mOrientation;
   const float norm2 = q.Q0() * q.Q0() + q.Q1() * q.Q1() + q.Q2() * q.Q2() + q.Q3() * q.Q3();
   // Written as a negation so that a NaN norm is caught too; the throw comes before the list is
   // touched.
   if (!(norm2 > 0) || !std::isfinite(norm2))
      throw VarnexException("Molecule::UpdateComponentList(): the orientation of Molecule:" +
                            GetName() + " is a zero quaternion, which is no rotation");
   // Moves may leave the quaternion off unit length; only its direction turns the molecule.
   const Quaternion rotation = q.GetUnit();

   const long n = GetNbComponent();
   // Resized only when the atom count changed, so the components keep their other fields.
   if (mComponentList.GetNbComponent() != n)
   {
      mComponentList.Reset();
      for (long i = 0; i < n; ++i)
         mComponentList.AddComponent();
   }
   for (long i = 0; i < n; ++i)
   {
      ScatteringComponent& c = mComponentList(i);
      const MolAtom& atom = *mvpAtom[i];
      c.mpScattPow = atom.GetScatteringPower();
      c.mX = atom.GetX();
      c.mY = atom.GetY();
      c.mZ = atom.GetZ();
      c.mOccupancy = atom.GetOccupancy() * mOccupancy;
   }
   float mx = 0, my = 0, mz = 0;
   for (long i = 0; i < n; ++i)
   {
      mx += mComponentList(i).mX;
      my += mComponentList(i).mY;
      mz += mComponentList(i).mZ;
   }
   if (n > 0)
   {
      mx /= n;
      my /= n;
      mz /= n;
   }
   // The turn must be about the mean and in Cartesian axes, so it precedes the conversion; the
   // centre is fractional, so it is added after. Atoms at x = 1 and 3 have mean 2 and are turned
   // from -1 and 1.
   for (long i = 0; i < n; ++i)
   {
      ScatteringComponent& c = mComponentList(i);
      c.mX -= mx;
      c.mY -= my;
      c.mZ -= mz;
      rotation.Rotate(c.mX, c.mY, c.mZ);
      GetCrystal().OrthToFracCoords(c.mX, c.mY, c.mZ);
      c.mX += mXYZ(0);
      c.mY += mXYZ(1);
      c.mZ += mXYZ(2);
   }
   mClockScattCompList.Tick();
}

} // namespace Varnex
