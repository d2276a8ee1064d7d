#include <algorithm>
#include <cmath>

#include "core/Angles.h"
#include "core/Random.h"
#include "core/RefParType.h"
#include "crystal/Crystal.h"

namespace Varnex
{

void Crystal::SetAntiBumpDistance(const ScatteringPower& power1, const ScatteringPower& power2,
                                  float dist)
{
   SetAntiBumpDistance(power1, power2, dist, &power1 == &power2);
}

void Crystal::SetAntiBumpDistance(const ScatteringPower& power1, const ScatteringPower& power2,
                                  float dist, bool allowMerge)
{
   mvAntiBumpDistance.push_back(
       AntiBumpEntry{&power1, &power2, BumpMergePar{dist * dist, allowMerge}});
   mClockAntiBumpParam.Tick();
}

void Crystal::RemoveAntiBumpDistance(const ScatteringPower& power1, const ScatteringPower& power2)
{
   std::erase_if(mvAntiBumpDistance,
                 [&](const AntiBumpEntry& e)
                 {
                    return (e.mpPower1 == &power1 && e.mpPower2 == &power2) ||
                           (e.mpPower1 == &power2 && e.mpPower2 == &power1);
                 });
   mClockAntiBumpParam.Tick();
}

// The anti-bump penalty (after Favre-Nicolin & Cerny 2002, J. Appl. Cryst. 35, 734, in the
// form written here): each pair of atoms closer than its anti-bump distance d0, at r = d / d0,
// costs v^2 with v = 10 tan(pi/2 (1 - r)), or v = 5 sin(pi r) for a pair that may merge. The
// table holds the contacts of the asymmetric unit: the number of symmetric positions scales
// the sum to the cell.
float Crystal::CalcAntiBumpCost() const
{
   if (mvAntiBumpDistance.empty())
      return 0;
   // Kinds of atom are positions in the power registry: each occupancy-correction index maps to
   // the last power that has it.
   const long nbPow = mScatteringPowerRegistry.GetNb();
   auto kindOf = [&](const ScatteringPower* pow) -> int
   {
      if (pow == nullptr)
         return -1;
      const int index = pow->GetDynamicalOccupancyIndex();
      for (long p = nbPow - 1; p >= 0; --p)
         if (mScatteringPowerRegistry.GetObject(p).GetDynamicalOccupancyIndex() == index)
            return static_cast<int>(p);
      return -1;
   };
   std::vector<int>& entryOf = mDistTableWorkspace.mEntryOf;
   entryOf.assign(nbPow * nbPow, -1);
   for (std::size_t k = 0; k < mvAntiBumpDistance.size(); ++k)
   {
      const int k1 = kindOf(mvAntiBumpDistance[k].mpPower1);
      const int k2 = kindOf(mvAntiBumpDistance[k].mpPower2);
      if (k1 < 0 || k2 < 0)
         continue;
      entryOf[k1 * nbPow + k2] = static_cast<int>(k);
      entryOf[k2 * nbPow + k1] = static_cast<int>(k);
   }
   // The table needs to hold each pair of kinds no farther apart than its anti-bump distance.
   RequestAntiBumpReach(entryOf, nbPow);
   CalcDistTable(0.f);
   if (mClockAntiBumpCost > mClockAntiBumpParam && mClockAntiBumpCost > mClockDistTable)
      return mAntiBumpCost;

   const long nbComp = mScattCompList.GetNbComponent();
   std::vector<int>& kind = mDistTableWorkspace.mKind;
   kind.resize(nbComp);
   for (long i = 0; i < nbComp; ++i)
      kind[i] = kindOf(mScattCompList(i).mpScattPow);

   double cost = 0;
   for (long i = 0; i < nbComp; ++i)
   {
      if (kind[i] < 0)
         continue;
      const int* row = entryOf.data() + kind[i] * nbPow;
      for (const Neighbour& n : mvDistTableSq[i].mvNeighbour)
      {
         const int kn = kind[n.mNeighbourIndex];
         if (kn < 0)
            continue;
         const int k = row[kn];
         if (k < 0)
            continue;
         const BumpMergePar& par = mvAntiBumpDistance[k].mPar;
         if (n.mDist2 > par.mDist2)
            continue;
         const float ratio = std::sqrt(n.mDist2 / par.mDist2);
         float v;
         // An atom on or near a special position meets its own copies: they may merge, as
         // the dynamical occupancy correction counts them once.
         if (par.mCanOverlap || n.mNeighbourIndex == i)
            v = 10 * 0.5f * std::sin(kPiF * ratio); // sin(pi (1 - r))
         else
            // Capped, so that two atoms on the same spot cost much but not infinitely.
            v = 10 * std::tan(kHalfPiF * std::min(1 - ratio, 0.99f));
         cost += v * v;
      }
   }
   mAntiBumpCost = static_cast<float>(cost) * GetSpaceGroup().GetNbSymmetricPositions(false, false);
   mClockAntiBumpCost.Tick();
   return mAntiBumpCost;
}

void Crystal::RandomMove(float mutationAmplitude, const RefParType* type)
{
   if (IsRandomMoveDone())
      return;
   const long n = mScattererRegistry.GetNb();
   // A swap moves translations only, so it is made only when they are among the types asked for.
   if (RandomUniform() >= 0.02f || n < 2 || !gParTypeTranslation->IsKindOf(type))
   {
      RefinableObj::RandomMove(mutationAmplitude, type);
      return;
   }
   const long i = VarnexRand() % n;
   const long j = (i + VarnexRand() % (n - 1) + 1) % n;
   Scatterer& si = mScattererRegistry.GetObject(i);
   Scatterer& sj = mScattererRegistry.GetObject(j);
   const float xi = si.GetX(), yi = si.GetY(), zi = si.GetZ();
   const float xj = sj.GetX(), yj = sj.GetY(), zj = sj.GetZ();
   si.SetX(xj);
   si.SetY(yj);
   si.SetZ(zj);
   sj.SetX(xi);
   sj.SetY(yi);
   sj.SetZ(zi);
   SetRandomMoveDone();
}

} // namespace Varnex
