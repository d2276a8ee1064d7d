#include <algorithm>
#include <cmath>
#include <utility>

#include "crystal/Crystal.h"

namespace Varnex
{

namespace
{

// Fractional coordinates in the table are 14-bit fixed-point numbers, 16384 units per edge:
// differences are folded to the nearest image with an integer mask.
constexpr long kFixedOne = 16384;
constexpr long kFixedMask = kFixedOne - 1;
constexpr int kMask = static_cast<int>(kFixedMask);
constexpr int kHalf = static_cast<int>(kFixedOne / 2);

// trunc(v * 16384) reduced to its low 14 bits (two's complement, so -0.25 gives 12288).
int ToFixedPoint(float v)
{
   if (!std::isfinite(v))
      return 0;
   return static_cast<int>(static_cast<long>(v * kFixedOne) & kFixedMask);
}

// The signed difference of two fixed-point coordinates, folded to the nearest image:
// -8192 .. 8191.
inline int FoldedDifference(int p, int r)
{
   return ((p - r + kHalf) & kMask) - kHalf;
}

} // namespace

void Crystal::DistTableWorkspace::Clear()
{
   mComponent.clear();
   mSymmetry.clear();
   mX.clear();
   mY.clear();
   mZ.clear();
}

void Crystal::DistTableWorkspace::Add(long component, int symmetry, int x, int y, int z)
{
   mComponent.push_back(component);
   mSymmetry.push_back(symmetry);
   mX.push_back(x);
   mY.push_back(y);
   mZ.push_back(z);
}

void Crystal::CalcDistTable(float margin) const
{
   UpdateComponentList();
   // Brings the matrices up to date, so that their clock tells whether the lattice changed.
   UpdateMatrices();
   if (mClockDistTable > mClockScattCompList && mClockDistTable > GetClockMatrices() &&
       mClockDistTable > GetSpaceGroup().GetClock() && margin <= mDistTableMargin)
      return;
   mDistTableMaxMargin = std::max(mDistTableMaxMargin, margin);
   if (!BuildDistTable(mDistTableMaxMargin, true))
      BuildDistTable(mDistTableMaxMargin, false);
   mDistTableMargin = mDistTableMaxMargin;
   mClockDistTable.Tick();
}

bool Crystal::BuildDistTable(float margin, bool restricted) const
{
   const ScatteringComponentList& comps = mScattCompList;
   const long nbComp = comps.GetNbComponent();
   const SpaceGroup& spg = GetSpaceGroup();
   const int nbSym = spg.GetNbSymmetricPositions(false, false);

   // The neighbour lists keep their storage: each is overwritten whole below.
   mvDistTableSq.resize(nbComp);
   for (long i = 0; i < nbComp; ++i)
      mvDistTableSq[i].mIndex = i;

   // The box, and the box extended by the margin on each side, in fixed point. The margin is
   // taken across the lattice planes (margin times the reciprocal length), so that everything
   // within it is kept in oblique cells too.
   const AsymmetricUnit& asu = spg.GetAsymUnit();
   const float boxMax[3] = {asu.Xmax(), asu.Ymax(), asu.Zmax()};
   const double ca = std::cos(LatticePar(3)), cb = std::cos(LatticePar(4)),
                cg = std::cos(LatticePar(5));
   const double volumeFactor = std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg);
   const double reciprocal[3] = {std::sin(LatticePar(3)) / (LatticePar(0) * volumeFactor),
                                 std::sin(LatticePar(4)) / (LatticePar(1) * volumeFactor),
                                 std::sin(LatticePar(5)) / (LatticePar(2) * volumeFactor)};
   long upper[3], lower[3], box[3];
   for (int k = 0; k < 3; ++k)
   {
      const float extension = static_cast<float>(margin * reciprocal[k]);
      upper[k] = static_cast<long>((boxMax[k] + extension) * kFixedOne);
      lower[k] = static_cast<long>((1 - extension) * kFixedOne);
      box[k] = static_cast<long>(boxMax[k] * kFixedOne);
   }
   if (boxMax[0] * boxMax[1] * boxMax[2] >= 0.6f)
      restricted = false;

   DistTableWorkspace& pos = mDistTableWorkspace;
   pos.Clear();
   std::vector<long>& reference = pos.mReference;
   reference.assign(nbComp, -1);
   for (long i = 0; i < nbComp; ++i)
   {
      const ScatteringComponent& comp = comps(i);
      CrystMatrix<float>& xyz = pos.mSymmetricPositions;
      spg.GetSymmetricPositions(comp.mX, comp.mY, comp.mZ, xyz);
      for (int j = 0; j < nbSym; ++j)
      {
         const int ix = ToFixedPoint(xyz(j, 0)), iy = ToFixedPoint(xyz(j, 1)),
                   iz = ToFixedPoint(xyz(j, 2));
         if (restricted)
         {
            if (!((ix > lower[0] || ix < upper[0]) && (iy > lower[1] || iy < upper[1]) &&
                  (iz > lower[2] || iz < upper[2])))
               continue;
            if (ix <= box[0] && iy <= box[1] && iz <= box[2])
            {
               reference[i] = pos.GetNb();
               mvDistTableSq[i].mUniquePosSymmetryIndex = j;
            }
         }
         else
         {
            reference[i] = pos.GetNb();
            mvDistTableSq[i].mUniquePosSymmetryIndex = j;
         }
         pos.Add(i, j, ix, iy, iz);
      }
      if (reference[i] < 0)
         return false;
   }

   // Only the upper triangle of the orthonormalisation matrix is used, scaled to fixed point.
   const CrystMatrix<float>& orth = GetOrthMatrix();
   const float m00 = orth(0, 0) / kFixedOne, m01 = orth(0, 1) / kFixedOne,
               m02 = orth(0, 2) / kFixedOne, m11 = orth(1, 1) / kFixedOne,
               m12 = orth(1, 2) / kFixedOne, m22 = orth(2, 2) / kFixedOne;
   const long nbPos = pos.GetNb();
   const int* px = pos.mX.data();
   const int* py = pos.mY.data();
   const int* pz = pos.mZ.data();
   for (long k = 0; k < nbComp; ++k)
   {
      const long r = reference[k];
      const int rx = px[r], ry = py[r], rz = pz[r];
      std::vector<Neighbour>& neighbours = mvDistTableSq[k].mvNeighbour;
      neighbours.resize(nbPos - 1);
      Neighbour* out = neighbours.data();
      // Every kept position but the reference itself.
      for (const auto& [begin, end] : {std::pair<long, long>{0, r}, {r + 1, nbPos}})
         for (long p = begin; p < end; ++p)
         {
            const int dx = FoldedDifference(px[p], rx);
            const int dy = FoldedDifference(py[p], ry);
            const int dz = FoldedDifference(pz[p], rz);
            const float x = dx * m00 + dy * m01 + dz * m02;
            const float y = dy * m11 + dz * m12;
            const float z = dz * m22;
            *out++ = Neighbour{pos.mComponent[p], pos.mSymmetry[p], x * x + y * y + z * z};
         }
   }
   return true;
}

CrystMatrix<float> Crystal::CalcMinDistance2(float minDistance, float unknownValue) const
{
   CalcDistTable(4.0f);
   const long nbComp = mScattCompList.GetNbComponent();
   // Squared distances beyond 100 A count as unknown.
   const float none = 10000.f;
   CrystMatrix<float> dist2(nbComp, nbComp);
   dist2 = none;
   const float min2 = minDistance * minDistance;
   for (long i = 0; i < nbComp; ++i)
      for (const Neighbour& n : mvDistTableSq[i].mvNeighbour)
      {
         float& d2 = dist2(i, n.mNeighbourIndex);
         if (n.mDist2 < d2 && (minDistance < 0 || n.mDist2 > min2 || n.mNeighbourIndex != i))
            d2 = n.mDist2;
      }
   for (long r = 0; r < nbComp; ++r)
      for (long c = 0; c <= r; ++c)
      {
         float d2 = std::min(dist2(r, c), dist2(c, r));
         if (d2 > none - 1)
            d2 = unknownValue;
         dist2(r, c) = d2;
         dist2(c, r) = d2;
      }
   return dist2;
}

CrystMatrix<float> Crystal::GetMinDistanceTable(float minDistance) const
{
   CrystMatrix<float> dist = CalcMinDistance2(minDistance, 0.f);
   for (long i = 0; i < dist.GetNbElement(); ++i)
      dist(i) = std::sqrt(dist(i));
   return dist;
}

void Crystal::CalcDynamicalOccupancyCorrection(float overlapDist, float mergeDist) const
{
   CalcDistTable(overlapDist);
   if (mClockDynPopCorr > mClockDistTable)
      return;
   const long nbComp = mScattCompList.GetNbComponent();
   // The kind of atom of each component; -1 for a dummy.
   std::vector<int>& kind = mDistTableWorkspace.mKind;
   kind.resize(nbComp);
   for (long i = 0; i < nbComp; ++i)
   {
      const ScatteringPower* pow = mScattCompList(i).mpScattPow;
      kind[i] = pow == nullptr ? -1 : pow->GetDynamicalOccupancyIndex();
   }
   const float overlap2 = overlapDist * overlapDist;
   for (long i = 0; i < nbComp; ++i)
   {
      ScatteringComponent& comp = mScattCompList(i);
      if (kind[i] < 0)
      {
         comp.mDynPopCorr = 1;
         continue;
      }
      float sum = 0;
      for (const Neighbour& n : mvDistTableSq[i].mvNeighbour)
      {
         if (n.mDist2 >= overlap2 || kind[n.mNeighbourIndex] != kind[i])
            continue;
         const float t = std::max(std::sqrt(n.mDist2) - mergeDist, 0.f);
         sum += std::fabs((overlapDist - t - mergeDist) / (overlapDist - mergeDist));
      }
      comp.mDynPopCorr = 1 / (1 + sum);
   }
   mClockDynPopCorr.Tick();
   mDynPopCorrIsReset = false;
}

void Crystal::ResetDynamicalOccupancyCorrection() const
{
   mClockDynPopCorr.Reset();
   for (long i = 0; i < mScattCompList.GetNbComponent(); ++i)
      mScattCompList(i).mDynPopCorr = 1;
   mDynPopCorrIsReset = true;
}

} // namespace Varnex
