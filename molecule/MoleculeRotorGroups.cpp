#include <array>
#include <iostream>
#include <list>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "core/InformUser.h"
#include "molecule/Molecule.h"

namespace Varnex
{

namespace
{
// The three kinds of rotor group, in the order they are built, compared and tested.
const char* const kRotorGroupLabels[] = {
    "Rotation Group around bond :", "Rotation Group (single chain) around bond :",
    "Rotation Group (internal) between :"};

// "A-B : C  D  ": the axis atoms, then every atom of the set.
std::string GroupText(const Molecule& molecule, const MolRotorGroup& group)
{
   std::string text = group.mpAtom1->GetName() + "-" + group.mpAtom2->GetName() + " : ";
   for (const unsigned long i : group.mvRotatedAtomList)
      text += molecule.GetAtom(static_cast<long>(i)).GetName() + "  ";
   return text;
}

bool AreIdentical(const MolRotorGroup& g1, const MolRotorGroup& g2)
{
   const bool sameAxis = (g1.mpAtom1 == g2.mpAtom1 && g1.mpAtom2 == g2.mpAtom2) ||
                         (g1.mpAtom1 == g2.mpAtom2 && g1.mpAtom2 == g2.mpAtom1);
   return sameAxis && g1.mvRotatedAtomList == g2.mvRotatedAtomList;
}

// Takes the two axis atoms out of the set; false when what is left is empty or holds `limit`
// atoms or more.
bool KeepsSide(MolIndexSet& atoms, unsigned long i1, unsigned long i2, unsigned long limit)
{
   atoms.erase(i1);
   atoms.erase(i2);
   return !atoms.empty() && atoms.size() < limit;
}

const MolIndexSet& Neighbours(const MolConnectivityTable& table, unsigned long i)
{
   static const MolIndexSet none;
   const auto pos = table.find(i);
   return pos == table.end() ? none : pos->second;
}

// Everything on one side of the bond between atoms i1 and i2 (into sides), and each branch on
// one side of it (into chains).
void AddBondGroups(const MolBond& bond, unsigned long i1, unsigned long i2,
                   const MolConnectivityTable& table, unsigned long limit,
                   std::list<MolRotorGroup>& sides, std::list<MolRotorGroup>& chains)
{
   const MolAtom& a1 = bond.GetAtom1();
   const MolAtom& a2 = bond.GetAtom2();
   for (const auto& [pivot, partner] : {std::pair(i1, i2), std::pair(i2, i1)})
   {
      const MolIndexSet& around = Neighbours(table, pivot);
      sides.emplace_back(a1, a2, MolIndexSet{i1, i2});
      MolIndexSet& side = sides.back().mvRotatedAtomList;
      for (const unsigned long n : around)
      {
         if (n == partner)
            continue;
         ExpandAtomGroup(n, table, side);
         if (around.size() > 2)
         {
            chains.emplace_back(a1, a2, MolIndexSet{i1, i2});
            MolIndexSet& chain = chains.back().mvRotatedAtomList;
            ExpandAtomGroup(n, table, chain);
            if (!KeepsSide(chain, i1, i2, limit))
               chains.pop_back();
         }
      }
      if (!KeepsSide(side, i1, i2, limit))
         sides.pop_back();
   }
}

// Chains between two atoms, turned about the line joining them.
void AddInternalGroups(const std::vector<MolAtom*>& atoms, const MolConnectivityTable& table,
                       unsigned long limit, std::list<MolRotorGroup>& groups)
{
   const unsigned long nbAtom = atoms.size();
   for (unsigned long u = 0; u < nbAtom; ++u)
      for (unsigned long w = u + 1; w < nbAtom; ++w)
         for (const unsigned long n : Neighbours(table, u))
         {
            if (n == w)
               continue;
            MolIndexSet chain{u};
            ExpandAtomGroup(n, table, chain, w);
            if (chain.count(w) == 0 || chain.size() < 3 || chain.size() >= limit)
               continue;
            chain.erase(u);
            chain.erase(w);
            groups.emplace_back(*atoms[u], *atoms[w], std::move(chain));
         }
}

// Of identical groups, within a list and across the three, the first met stays; each one
// dropped is reported on out.
void RemoveIdenticalGroups(const Molecule& molecule,
                           const std::array<std::list<MolRotorGroup>*, 3>& lists, std::ostream& out)
{
   for (int i = 0; i < 3; ++i)
      for (const MolRotorGroup& g1 : *lists[i])
         for (int j = i; j < 3; ++j)
            for (auto g2 = lists[j]->begin(); g2 != lists[j]->end();)
            {
               if (&*g2 == &g1 || !AreIdentical(g1, *g2))
               {
                  ++g2;
                  continue;
               }
               out << "Identical groups:" << std::endl
                   << "    G1:" << GroupText(molecule, g1) << std::endl
                   << "    G2:" << GroupText(molecule, *g2) << std::endl;
               g2 = lists[j]->erase(g2);
            }
}
} // namespace

void Molecule::BuildRotorGroups()
{
   if (mRotorGroupClock > mBondListClock && mRotorGroupClock > mAtomListClock)
      return;
   BuildConnectivity();
   mRotorGroupsBond.clear();
   mRotorGroupsSingleChain.clear();
   mRotorGroupsInternal.clear();
   const unsigned long nbAtom = mvpAtom.size();
   const unsigned long limit = (nbAtom + 1) / 2;
   std::map<const MolAtom*, unsigned long> index;
   for (unsigned long i = 0; i < nbAtom; ++i)
      index[mvpAtom[i]] = i;
   for (const MolBond* bond : mvpBond)
      AddBondGroups(*bond, index.at(&bond->GetAtom1()), index.at(&bond->GetAtom2()), mConnectivity,
                    limit, mRotorGroupsBond, mRotorGroupsSingleChain);
   AddInternalGroups(mvpAtom, mConnectivity, limit, mRotorGroupsInternal);

   std::ostream discard(nullptr);
   RemoveIdenticalGroups(*this,
                         {&mRotorGroupsBond, &mRotorGroupsSingleChain, &mRotorGroupsInternal},
                         IsQuietRun() ? discard : std::cout);
   TestFreeTorsions();
   mRotorGroupClock.Tick();
}

// Each group is turned from 0 to 175 degrees in steps of 5, every step from the conformation on
// entry, and dropped when the restraint cost rises by more than 5000 in sum over the 36 steps.
void Molecule::TestFreeTorsions()
{
   std::vector<float> saved;
   SaveConformation(saved);
   const float cost0 = GetLogLikelihood();
   std::ostream discard(nullptr);
   std::ostream& out = IsQuietRun() ? discard : std::cout;
   RotorGroupList* lists[] = {&mRotorGroupsBond, &mRotorGroupsSingleChain, &mRotorGroupsInternal};
   for (int i = 0; i < 3; ++i)
      for (auto group = lists[i]->begin(); group != lists[i]->end();)
      {
         float sum = 0;
         for (int k = 0; k < 36; ++k)
         {
            RotateAtomGroup(*group->mpAtom1, *group->mpAtom2, group->mvRotatedAtomList,
                            static_cast<float>(k * std::numbers::pi / 36));
            sum += GetLogLikelihood() - cost0;
            RestoreConformation(saved);
         }
         out << kRotorGroupLabels[i] << GroupText(*this, *group)
             << "   <d(LLK)>=" << static_cast<double>(sum) / 36;
         if (0.02 * sum > 100)
         {
            out << " -> NOT a free torsion" << std::endl;
            group = lists[i]->erase(group);
         }
         else
         {
            out << " -> free torsion" << std::endl;
            ++group;
         }
      }
}

} // namespace Varnex
