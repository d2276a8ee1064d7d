/*
 * Derives which atoms are bonded to which, walks that graph to collect groups, and turns groups of
 * atoms as rigid bodies. Atoms are handled by their index in the atom list, so table and groups
 * hold only as long as that list keeps its order. Coordinates are written directly into the atoms,
 * so the functions that move them tick the position and scatterer clocks themselves.
 */
#include <cmath>
#include <iostream>
#include <vector>

#include "core/InformUser.h"
#include "core/RefinablePar.h"
#include "molecule/Molecule.h"
#include "molecule/Quaternion.h"

namespace Varnex
{

// Atoms already in the group on entry act as walls, while the stop atom is added but not passed.
// In a chain 0-1-2-3-4, starting at 1 with group {0} and stop 3 gives {0, 1, 2, 3}. A start
// already in the group adds nothing.
void ExpandAtomGroup(unsigned long start, const MolConnectivityTable& table, MolIndexSet& group,
                     unsigned long stop)
{
   // The set reached does not depend on the order of the walk: every atom reachable from the
   // start without passing through an atom of the group or through the stop atom.
   std::vector<unsigned long> pending{start};
   while (!pending.empty())
   {
      const unsigned long atom = pending.back();
      pending.pop_back();
      // An atom can be pending twice, for instance in a ring; the failed second insertion is what
      // ends the walk there.
      if (!group.insert(atom).second || atom == stop)
         continue;
      const auto neighbours = table.find(atom);
      // An atom without bonds has no entry in the table.
      if (neighbours == table.end())
         continue;
      for (auto n = neighbours->second.rbegin(); n != neighbours->second.rend(); ++n)
         if (group.count(*n) == 0)
            pending.push_back(*n);
   }
}

void Molecule::BuildConnectivity()
{
   if (mConnectivityClock > mBondListClock && mConnectivityClock > mAtomListClock)
      return;
   std::map<const MolAtom*, unsigned long> index;
   for (unsigned long i = 0; i < mvpAtom.size(); ++i)
      index[mvpAtom[i]] = i;
   mConnectivity.clear();
   for (const MolBond* bond : mvpBond)
   {
      const unsigned long i1 = index.at(&bond->GetAtom1());
      const unsigned long i2 = index.at(&bond->GetAtom2());
      // Entered both ways, so a walk can cross the bond from either end.
      mConnectivity[i1].insert(i2);
      mConnectivity[i2].insert(i1);
   }
   // A stream without a buffer is in a failed state and drops whatever is written to it.
   std::ostream discard(nullptr);
   std::ostream& out = IsQuietRun() ? discard : std::cout;
   for (const auto& [atom, neighbours] : mConnectivity)
   {
      out << "Atom " << mvpAtom[atom]->GetName() << " is connected to atoms: ";
      for (const unsigned long n : neighbours)
         out << mvpAtom[n]->GetName() << "  ";
      out << std::endl;
   }
   mConnectivityClock.Tick();
}

const MolConnectivityTable& Molecule::GetConnectivityTable()
{
   BuildConnectivity();
   return mConnectivity;
}

bool Molecule::IsAtomFixed(unsigned long i) const
{
   const unsigned long nbCoordinate = 3 * mvpAtom.size();
   // The cache holds pointers to parameters, so it is rebuilt when the atom count or the parameter
   // list changes. The fixed and used flags are read afresh below and need no rebuild.
   if (mvpAtomCoordPar.size() != nbCoordinate || GetClockParList() > mAtomCoordParClock)
   {
      mvpAtomCoordPar.assign(nbCoordinate, nullptr);
      for (unsigned long a = 0; a < mvpAtom.size(); ++a)
      {
         const float* values[] = {&mvpAtom[a]->X(), &mvpAtom[a]->Y(), &mvpAtom[a]->Z()};
         for (int k = 0; k < 3; ++k)
         {
            const long par = FindPar(values[k]);
            mvpAtomCoordPar[3 * a + k] = par < 0 ? nullptr : &GetPar(par);
         }
      }
      mAtomCoordParClock.Tick();
   }
   // Three entries per atom: atom 2 has entries 6, 7 and 8. A coordinate without a parameter
   // counts as fixed.
   for (unsigned long k = 3 * i; k < 3 * i + 3; ++k)
   {
      const RefinablePar* par = mvpAtomCoordPar[k];
      if (par == nullptr || par->IsFixed() || !par->IsUsed())
         return true;
   }
   return false;
}

bool Molecule::HasFixedAtom(const MolIndexSet& atoms) const
{
   for (const unsigned long i : atoms)
      if (IsAtomFixed(i))
         return true;
   return false;
}

bool Molecule::RotateAtomGroup(const MolAtom& centre, float vx, float vy, float vz,
                               const MolIndexSet& atoms, float angle)
{
   if (std::fabs(vx) + std::fabs(vy) + std::fabs(vz) < 1e-6f)
      return false;
   // A fixed atom must stay where it is, and turning only the rest would bend the group.
   if (HasFixedAtom(atoms))
      return false;
   const Quaternion q = Quaternion::FromAxisAngle(angle, vx, vy, vz);
   // Turning offsets from the centre leaves the centre atom in place even when it belongs to the
   // set.
   const float x0 = centre.GetX(), y0 = centre.GetY(), z0 = centre.GetZ();
   for (const unsigned long i : atoms)
   {
      MolAtom& atom = *mvpAtom[i];
      float x = atom.GetX() - x0, y = atom.GetY() - y0, z = atom.GetZ() - z0;
      q.Rotate(x, y, z);
      atom.X() = x + x0;
      atom.Y() = y + y0;
      atom.Z() = z + z0;
   }
   mAtomPositionClock.Tick();
   mClockScatterer.Tick();
   return true;
}

bool Molecule::RotateAtomGroup(const MolAtom& atom1, const MolAtom& atom2, const MolIndexSet& atoms,
                               float angle)
{
   // Swapping the two atoms reverses the axis and so the sense of the turn; coinciding atoms give
   // a null axis and false.
   return RotateAtomGroup(atom1, atom2.GetX() - atom1.GetX(), atom2.GetY() - atom1.GetY(),
                          atom2.GetZ() - atom1.GetZ(), atoms, angle);
}

void Molecule::SaveConformation(std::vector<float>& coordinates) const
{
   coordinates.resize(3 * mvpAtom.size());
   for (unsigned long i = 0; i < mvpAtom.size(); ++i)
   {
      coordinates[3 * i] = mvpAtom[i]->GetX();
      coordinates[3 * i + 1] = mvpAtom[i]->GetY();
      coordinates[3 * i + 2] = mvpAtom[i]->GetZ();
   }
}

// The coordinates must come from SaveConformation with the same atoms in the same order, because
// they are matched by index alone.
void Molecule::RestoreConformation(const std::vector<float>& coordinates)
{
   for (unsigned long i = 0; i < mvpAtom.size(); ++i)
   {
      mvpAtom[i]->X() = coordinates[3 * i];
      mvpAtom[i]->Y() = coordinates[3 * i + 1];
      mvpAtom[i]->Z() = coordinates[3 * i + 2];
   }
   mAtomPositionClock.Tick();
   mClockScatterer.Tick();
}

} // namespace Varnex
