/*
 * Finds the flips a molecule can make at atoms with three or more bonds, and carries out a chosen
 * one. BuildFlipGroups walks the connectivity table and tries two candidates, a mirror flip and an
 * exchange flip, for each pair of neighbours of such an atom, storing with each the atoms it
 * turns. ApplyFlip takes one stored group, works out axis and angle from the atoms' present
 * positions and leaves the turning to RotateAtomGroup. The groups hold atom indices, so they must
 * be built again once the connectivity has changed.
 */
#include <algorithm>
#include <cmath>
#include <iostream>
#include <numbers>

#include "core/InformUser.h"
#include "molecule/Molecule.h"

namespace Varnex
{

namespace
{
struct Vec3
{
   float x, y, z;
};

Vec3 Position(const MolAtom& atom)
{
   return {atom.GetX(), atom.GetY(), atom.GetZ()};
}

Vec3 operator-(const Vec3& a, const Vec3& b)
{
   return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vec3 operator/(const Vec3& a, float s)
{
   return {a.x / s, a.y / s, a.z / s};
}

float Dot(const Vec3& a, const Vec3& b)
{
   return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3 Cross(const Vec3& a, const Vec3& b)
{
   return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Norm(const Vec3& a)
{
   return std::sqrt(Dot(a, a));
}

Vec3 MidPoint(const Vec3& a, const Vec3& b)
{
   return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
}

void PrintNames(std::ostream& out, const Molecule& molecule, const MolIndexSet& atoms)
{
   for (const unsigned long i : atoms)
      out << molecule.GetAtom(static_cast<long>(i)).GetName() << "  ";
}
} // namespace

void Molecule::BuildFlipGroups()
{
   BuildConnectivity();
   if (mFlipGroupClock > mConnectivityClock)
      return;
   mFlipGroups.clear();
   const unsigned long nbAtom = mvpAtom.size();
   for (const auto& [centre, around] : mConnectivity)
   {
      if (around.size() < 3)
         continue;
      for (auto j = around.begin(); j != around.end(); ++j)
         for (auto k = std::next(j); k != around.end(); ++k)
         {
            FlipGroup& mirror =
                mFlipGroups.emplace_back(*mvpAtom[centre], *mvpAtom[*j], *mvpAtom[*k]);
            bool ring = false;
            unsigned long total = 0;
            for (const unsigned long m : around)
            {
               if (m == *j || m == *k)
                  continue;
               // The centre goes in first as a barrier, so the walk from m cannot pass through it
               // into the other branches. If the walk still reaches j or k, m shares a ring with
               // that atom, and turning the branch without it would tear the ring.
               MolIndexSet& branch =
                   mirror.mvRotatedChainList.emplace_back(mvpAtom[m], MolIndexSet{centre}).second;
               ExpandAtomGroup(m, mConnectivity, branch);
               branch.erase(centre);
               ring = ring || branch.count(*j) != 0 || branch.count(*k) != 0;
               total += branch.size();
            }
            // A flip that turns more than half of the atoms is dropped. In ethane (8 atoms), with
            // two hydrogens of one carbon as the pair, the mirror flip would turn 1 + 4 = 5 atoms
            // and goes, since 8 < 10; the exchange flip turns only the 2 hydrogens and stays.
            if (nbAtom < 2 * total || ring)
               mFlipGroups.pop_back();

            FlipGroup& exchange =
                mFlipGroups.emplace_back(*mvpAtom[centre], *mvpAtom[*j], *mvpAtom[*k]);
            MolIndexSet& branches =
                exchange.mvRotatedChainList.emplace_back(mvpAtom[centre], MolIndexSet{centre})
                    .second;
            ExpandAtomGroup(*j, mConnectivity, branches);
            ExpandAtomGroup(*k, mConnectivity, branches);
            branches.erase(centre);
            if (nbAtom < 2 * branches.size())
               mFlipGroups.pop_back();
         }
   }

   // A stream without a buffer drops what is written to it, so a quiet run goes through the same
   // loop.
   std::ostream discard(nullptr);
   std::ostream& out = IsQuietRun() ? discard : std::cout;
   for (const FlipGroup& group : mFlipGroups)
   {
      if (group.IsExchange())
      {
         out << "Flip group from atom " << group.mpAtom0->GetName() << ",exchanging bonds with "
             << group.mpAtom1->GetName() << " and " << group.mpAtom2->GetName()
             << ", resulting in a 180\xB0 rotation of atoms : ";
         PrintNames(out, *this, group.mvRotatedChainList.front().second);
      }
      else
      {
         out << "Flip group with respect to: " << group.mpAtom1->GetName() << "-"
             << group.mpAtom0->GetName() << "-" << group.mpAtom2->GetName() << " : ";
         for (const auto& [atom, branch] : group.mvRotatedChainList)
         {
            out << "    -" << atom->GetName() << ":";
            PrintNames(out, *this, branch);
         }
      }
      out << std::endl;
   }
   mFlipGroupClock.Tick();
}

bool Molecule::ApplyFlip(const FlipGroup& group)
{
   // All or nothing: a flip that would move a fixed atom is not made.
   for (const auto& branch : group.mvRotatedChainList)
      if (HasFixedAtom(branch.second))
         return false;
   const Vec3 c = Position(*group.mpAtom0);
   const Vec3 a1 = Position(*group.mpAtom1);
   const Vec3 a2 = Position(*group.mpAtom2);
   if (group.IsExchange())
   {
      // A half turn about the line from the midpoint of the two atoms to the centre swaps them
      // exactly when both bonds have the same length; otherwise each takes the other's direction
      // at its own distance.
      const Vec3 axis = c - MidPoint(a1, a2);
      return RotateAtomGroup(*group.mpAtom0, axis.x, axis.y, axis.z,
                             group.mvRotatedChainList.front().second,
                             static_cast<float>(std::numbers::pi));
   }
   const Vec3 u1 = (a1 - c) / Norm(a1 - c);
   const Vec3 u2 = (a2 - c) / Norm(a2 - c);
   const Vec3 e = (a2 - a1) / Norm(a2 - a1);
   const Vec3 w = (c - MidPoint(a1, a2)) / Norm(c - MidPoint(a1, a2));
   if (!(std::fabs(Dot(u1, u2)) > 0.05f * std::sqrt(Dot(u1, u1) * Dot(u2, u2))))
      return false;
   const Vec3 normal = Cross(u1, u2);
   const float normalLength = Norm(normal);
   // Collinear atoms define no plane.
   if (!(normalLength > 1e-6f))
      return false;
   const Vec3 n = normal / normalLength;
   bool moved = false;
   for (const auto& [atom, branch] : group.mvRotatedChainList)
   {
      const Vec3 p = (Position(*atom) - c) / Norm(Position(*atom) - c);
      const float s = Dot(p, e);
      // Squared length of the part of p perpendicular to e. Dividing by its root leaves the sine
      // of the elevation above the plane, seen along the axis.
      const float across = 1 - s * s;
      // A branch atom on the line through the centre parallel to the edge has no elevation.
      if (!(across > 1e-12f))
         continue;
      // Rounding can take the ratio a little past +-1.
      const float ratio = std::clamp(Dot(p, n) / std::sqrt(across), -1.f, 1.f);
      const float h = std::asin(ratio);
      // Turning by -2h takes elevation h to -h on the side of w; on the far side the sense is
      // reversed, and the full turn added to 2h changes nothing. With s = 0.6 and Dot(p, n) = 0.4
      // the ratio is 0.4 / 0.8 = 0.5, so h is 30 degrees and the angle -60 or 420.
      const float angle = Dot(p, w) >= 0 ? -2 * h : static_cast<float>(2 * (std::numbers::pi + h));
      // The call stands before the || so that it runs for every branch that gets here, even after
      // one has moved.
      moved = RotateAtomGroup(*group.mpAtom0, e.x, e.y, e.z, branch, angle) || moved;
   }
   return moved;
}

} // namespace Varnex
