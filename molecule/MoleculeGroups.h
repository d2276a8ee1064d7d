#ifndef VARNEX_MOLECULE_MOLECULEGROUPS_H
#define VARNEX_MOLECULE_MOLECULEGROUPS_H

#include <list>
#include <map>
#include <set>
#include <utility>

namespace Varnex
{

class MolAtom;

// Atom indices (positions in the molecule's atom list), ascending. They stay valid only while the
// atom list is unchanged; the molecule's clocks make sure every set is rebuilt after a change.
using MolIndexSet = std::set<unsigned long>;
// Atom index to the indices of the atoms bonded to it.
using MolConnectivityTable = std::map<unsigned long, MolIndexSet>;

// "No stop atom" for ExpandAtomGroup.
constexpr unsigned long kNoStopAtom = static_cast<unsigned long>(-1);

// Adds to `group` every atom reachable from `start` through bonds. Atoms already in the group are
// barriers that are not crossed; the stop atom is added but not crossed. Iterative, so a long
// chain cannot exhaust the stack.
void ExpandAtomGroup(unsigned long start, const MolConnectivityTable& table, MolIndexSet& group,
                     unsigned long stop = kNoStopAtom);

// Atoms that turn together about the axis from the first to the second axis atom, through the
// first; the set never holds the axis atoms.
struct MolRotorGroup
{
   MolRotorGroup(const MolAtom& atom1, const MolAtom& atom2, MolIndexSet atoms)
       : mpAtom1(&atom1), mpAtom2(&atom2), mvRotatedAtomList(std::move(atoms))
   {
   }
   const MolAtom* mpAtom1;
   const MolAtom* mpAtom2;
   MolIndexSet mvRotatedAtomList;
};

// A flip at a centre atom with three or more neighbours, defined by two of them. An exchange flip
// has a single branch whose atom is the centre itself and turns the branches of the two atoms by
// a half turn so that they swap places; a mirror flip has one branch per other neighbour and
// moves each to its mirror position with respect to the plane of the centre and the two atoms.
struct MolFlipGroup
{
   using Branch = std::pair<const MolAtom*, MolIndexSet>;
   MolFlipGroup(const MolAtom& centre, const MolAtom& atom1, const MolAtom& atom2)
       : mpAtom0(&centre), mpAtom1(&atom1), mpAtom2(&atom2)
   {
   }
   bool IsExchange() const
   {
      return !mvRotatedChainList.empty() && mvRotatedChainList.front().first == mpAtom0;
   }
   const MolAtom* mpAtom0;
   const MolAtom* mpAtom1;
   const MolAtom* mpAtom2;
   std::list<Branch> mvRotatedChainList;
   // Accepted conformation moves that applied this flip; nothing reads it.
   int mNbAccept = 0;
};

} // namespace Varnex

#endif
