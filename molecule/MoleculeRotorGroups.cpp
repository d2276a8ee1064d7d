#include <iostream>
#include <numbers>
#include <string>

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
   const MolIndexSet noNeighbour;
   const auto neighbours = [&](unsigned long i) -> const MolIndexSet&
   {
      const auto pos = mConnectivity.find(i);
      return pos == mConnectivity.end() ? noNeighbour : pos->second;
   };

   // Everything on one side of a bond, and each branch on one side.
   for (const MolBond* bond : mvpBond)
   {
      const MolAtom& a1 = bond->GetAtom1();
      const MolAtom& a2 = bond->GetAtom2();
      const unsigned long i1 = index.at(&a1);
      const unsigned long i2 = index.at(&a2);
      for (const auto& [pivot, partner] : {std::pair(i1, i2), std::pair(i2, i1)})
      {
         const MolIndexSet& around = neighbours(pivot);
         mRotorGroupsBond.emplace_back(a1, a2, MolIndexSet{i1, i2});
         MolIndexSet& side = mRotorGroupsBond.back().mvRotatedAtomList;
         for (const unsigned long n : around)
         {
            if (n == partner)
               continue;
            ExpandAtomGroup(n, mConnectivity, side);
            if (around.size() > 2)
            {
               mRotorGroupsSingleChain.emplace_back(a1, a2, MolIndexSet{i1, i2});
               MolIndexSet& chain = mRotorGroupsSingleChain.back().mvRotatedAtomList;
               ExpandAtomGroup(n, mConnectivity, chain);
               if (!KeepsSide(chain, i1, i2, limit))
                  mRotorGroupsSingleChain.pop_back();
            }
         }
         if (!KeepsSide(side, i1, i2, limit))
            mRotorGroupsBond.pop_back();
      }
   }

   // Chains between two atoms, turned about the line joining them.
   for (unsigned long u = 0; u < nbAtom; ++u)
      for (unsigned long w = u + 1; w < nbAtom; ++w)
         for (const unsigned long n : neighbours(u))
         {
            if (n == w)
               continue;
            MolIndexSet chain{u};
            ExpandAtomGroup(n, mConnectivity, chain, w);
            if (chain.count(w) == 0 || chain.size() < 3 || chain.size() >= limit)
               continue;
            chain.erase(u);
            chain.erase(w);
            mRotorGroupsInternal.emplace_back(*mvpAtom[u], *mvpAtom[w], std::move(chain));
         }

   std::ostream discard(nullptr);
   std::ostream& out = IsQuietRun() ? discard : std::cout;
   // Of identical groups the first met stays.
   RotorGroupList* lists[] = {&mRotorGroupsBond, &mRotorGroupsSingleChain, &mRotorGroupsInternal};
   for (int i = 0; i < 3; ++i)
      for (const RotorGroup& g1 : *lists[i])
         for (int j = i; j < 3; ++j)
            for (auto g2 = lists[j]->begin(); g2 != lists[j]->end();)
            {
               if (&*g2 == &g1 || !AreIdentical(g1, *g2))
               {
                  ++g2;
                  continue;
               }
               out << "Identical groups:" << std::endl
                   << "    G1:" << GroupText(*this, g1) << std::endl
                   << "    G2:" << GroupText(*this, *g2) << std::endl;
               g2 = lists[j]->erase(g2);
            }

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
