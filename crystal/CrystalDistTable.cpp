#include <algorithm>
#include <cmath>

#include "core/NearImageKernels.h"
#include "core/VectorTypes.h"
#include "crystal/Crystal.h"

namespace Varnex
{

namespace
{

// Fractional coordinates in the table are 14-bit fixed-point numbers, 16384 units per edge:
// differences are folded to the nearest image along each axis with an integer mask, and the
// lattice translations around it are searched.
constexpr long kFixedOne = 16384;
constexpr float kFixedOneF = 16384.f;
constexpr long kFixedMask = kFixedOne - 1;
constexpr int kMask = static_cast<int>(kFixedMask);
constexpr int kHalf = static_cast<int>(kFixedOne / 2);
// Spans of fewer positions are sieved in place, not by the vector sieve.
constexpr long kVectorSieveFrom = 8;
// Rows search each run of components of one kind by itself when the runs hold this many kept
// positions on average.
constexpr long kKindRunFrom = 8;
// Tables of fewer rows, or with more than one moved component in this many rows, are searched
// whole for a moved component: the sieves of the rows would cost more than they spare.
constexpr long kMarkRowsFrom = 32;
constexpr long kMarkRowsPerMoved = 8;

// trunc(v * 16384) reduced to its low 14 bits (two's complement, so -0.25 gives 12288). From
// 2^23 on a float is a whole number of cells, 0; so are infinities and NaN.
int ToFixedPoint(float v)
{
   if (!(std::fabs(v) < 8388608.f))
      return 0;
   return static_cast<int>(static_cast<long>(v * kFixedOne) & kFixedMask);
}

// Below this on every axis, each symmetric position times 16384 fits an int (a rotation row sums
// at most three coordinates, and a translation adds less than two cells), so the positions are
// converted without a check each: trunc and the low 14 bits are the same in int and long.
constexpr float kPlainConversionBelow = 1000.f;

// The signed difference of two fixed-point coordinates, folded to the nearest image:
// -8192 .. 8191.
inline int FoldedDifference(int p, int r)
{
   return ((p - r + kHalf) & kMask) - kHalf;
}

} // namespace

void Crystal::CalcDistTable(float margin) const
{
   UpdateComponentList();
   // Brings the matrices up to date, so that their clock tells whether the lattice changed.
   UpdateMatrices();
   const bool sameLattice =
       mClockDistTable > GetClockMatrices() && mClockDistTable > GetSpaceGroup().GetClock();
   const bool sameCutoffs = !mDistTableCutoffsChanged && margin <= mDistTableMargin;
   if (sameLattice && sameCutoffs && mClockDistTable > mClockScattCompList)
      return;
   mDistTableMargin = std::max(mDistTableMargin, margin);
   const bool kindsChanged = UpdateDistTableKinds();
   const bool incremental =
       sameLattice && sameCutoffs && !kindsChanged &&
       static_cast<long>(mvDistTableSq.size()) == mScattCompList.GetNbComponent();
   if (!incremental || !UpdateDistTable())
      BuildDistTable();
   mDistTableCutoffsChanged = false;
   mClockDistTable.Tick();
}

void Crystal::RequestAntiBumpReach(const std::vector<int>& entryOf, long nbPow) const
{
   // The same entries, powers and kinds as when last asked: the same request.
   bool same = mClockAntiBumpReach > mClockAntiBumpParam &&
               mClockAntiBumpReach > mScatteringPowerRegistry.GetClockList();
   std::vector<int>& indices = mAntiBumpReachIndices;
   indices.resize(nbPow);
   for (long k = 0; k < nbPow; ++k)
   {
      const int index = mScatteringPowerRegistry.GetObject(k).GetDynamicalOccupancyIndex();
      same = same && indices[k] == index;
      indices[k] = index;
   }
   if (same)
      return;
   mClockAntiBumpReach.Tick();
   std::vector<PairReach>& reach = mAntiBumpReachScratch;
   reach.clear();
   for (long k1 = 0; k1 < nbPow; ++k1)
      for (long k2 = 0; k2 < nbPow; ++k2)
         if (const int k = entryOf[k1 * nbPow + k2]; k >= 0)
            reach.push_back(PairReach{indices[k1], indices[k2], mvAntiBumpDistance[k].mPar.mDist2});
   std::sort(reach.begin(), reach.end());
   if (reach == mAntiBumpReach)
      return;
   mAntiBumpReach.swap(reach);
   mDistTableCutoffsChanged = true;
}

bool Crystal::UpdateDistTableKinds() const
{
   DistTableWorkspace& w = mDistTableWorkspace;
   if (mDistTableCutoffsChanged)
   {
      w.mKindIndex.clear();
      for (const PairReach& r : mAntiBumpReach)
         if (w.mKindIndex.empty() || w.mKindIndex.back() != r.mIndex1)
            w.mKindIndex.push_back(r.mIndex1);
      w.mNbKind = static_cast<int>(w.mKindIndex.size()) + 1;
   }
   const long nbComp = mScattCompList.GetNbComponent();
   // No pair of kinds asked: every component is of kind 0, as when last looked at.
   if (!mDistTableCutoffsChanged && w.mKindIndex.empty() &&
       static_cast<long>(w.mComponentKind.size()) == nbComp)
      return false;
   w.mKindNow.resize(nbComp);
   // Neighbouring components mostly share their power: its kind is looked up once for them.
   const ScatteringPower* last = nullptr;
   int kind = 0;
   for (long i = 0; i < nbComp; ++i)
   {
      const ScatteringPower* pow = mScattCompList(i).mpScattPow;
      if (pow != last || i == 0)
      {
         last = pow;
         kind = 0;
         if (pow != nullptr)
         {
            const auto it = std::find(w.mKindIndex.begin(), w.mKindIndex.end(),
                                      pow->GetDynamicalOccupancyIndex());
            if (it != w.mKindIndex.end())
               kind = static_cast<int>(it - w.mKindIndex.begin()) + 1;
         }
      }
      w.mKindNow[i] = kind;
   }
   if (w.mKindNow == w.mComponentKind)
      return false;
   w.mComponentKind.swap(w.mKindNow);
   return true;
}

void Crystal::SetDistTableCutoffs() const
{
   DistTableWorkspace& w = mDistTableWorkspace;
   const int nbKind = w.mNbKind;
   const float margin2 = mDistTableMargin * mDistTableMargin;
   w.mPairCutoff2.assign(static_cast<std::size_t>(nbKind) * nbKind, margin2);
   auto kindOf = [&w](int index)
   {
      return static_cast<int>(std::find(w.mKindIndex.begin(), w.mKindIndex.end(), index) -
                              w.mKindIndex.begin()) +
             1;
   };
   for (const PairReach& r : mAntiBumpReach)
   {
      float& c2 = w.mPairCutoff2[kindOf(r.mIndex1) * nbKind + kindOf(r.mIndex2)];
      c2 = std::max(c2, r.mDist2);
   }
}

// Why no contact is missed. A fractional coordinate of a Cartesian vector v is its dot product
// with a reciprocal basis vector, u_k = a*_k . v, so |u_k| <= |a*_k| |v|: an image closer than
// the cutoff R differs from the reference by at most R |a*_k| along every axis k (the cutoff
// across the lattice planes, the reach). Every kept position is taken with every lattice
// translation that brings its difference within that reach on all three axes, which makes the
// search complete in any cell, however short its edges or oblique its axes; an atom's own
// translations are images like the others. Each pair of kinds of atom is searched at its own
// cutoff and reach. In restricted mode, the reference lies in the asymmetric-unit box, so every
// image within R lies in the box extended by the longest reach on each side (modulo 1): the
// positions outside it are left out without loss.
void Crystal::BuildDistTable() const
{
   DistTableWorkspace& w = mDistTableWorkspace;
   const long nbComp = mScattCompList.GetNbComponent();
   const SpaceGroup& spg = GetSpaceGroup();
   w.mNbSym = spg.GetNbSymmetricPositions(false, false);

   const AsymmetricUnit& asu = spg.GetAsymUnit();
   const float boxMax[3] = {asu.Xmax(), asu.Ymax(), asu.Zmax()};
   const double ca = std::cos(LatticePar(3)), cb = std::cos(LatticePar(4)),
                cg = std::cos(LatticePar(5));
   const double volumeFactor = std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg);
   const double reciprocal[3] = {std::sin(LatticePar(3)) / (LatticePar(0) * volumeFactor),
                                 std::sin(LatticePar(4)) / (LatticePar(1) * volumeFactor),
                                 std::sin(LatticePar(5)) / (LatticePar(2) * volumeFactor)};
   SetDistTableCutoffs();
   const int nbKind = w.mNbKind;
   w.mPairReach.resize(3 * nbKind * nbKind);
   w.mKindReach.assign(3 * nbKind, 0);
   int widest[3] = {0, 0, 0};
   for (int pair = 0; pair < nbKind * nbKind; ++pair)
      for (int k = 0; k < 3; ++k)
      {
         // Two units more than the reach, for the rounding of the fixed-point coordinates; held
         // to 16 cells, which only a nearly flat cell or an edge under a sixteenth of the cutoff
         // would need.
         const double reach =
             std::ceil(std::sqrt(w.mPairCutoff2[pair]) * reciprocal[k] * kFixedOne) + 2;
         const int r = static_cast<int>(reach < 16 * kFixedOne ? reach : 16 * kFixedOne);
         w.mPairReach[3 * pair + k] = r;
         int& farthest = w.mKindReach[3 * (pair / nbKind) + k];
         farthest = std::max(farthest, r);
         widest[k] = std::max(widest[k], r);
      }
   for (int k = 0; k < 3; ++k)
   {
      // Left out: the positions beyond the box's end by more than the reach and short of the
      // cell's end by more than it.
      const long skipFrom = static_cast<long>(boxMax[k] * kFixedOne) + widest[k];
      const long skipTo = kFixedOne - widest[k];
      w.mSkipFrom[k] = skipFrom <= skipTo ? static_cast<int>(skipFrom) : kFixedOne;
      w.mSkipSpan[k] = skipFrom <= skipTo ? static_cast<unsigned>(skipTo - skipFrom) : 0u;
      w.mBox[k] = static_cast<int>(boxMax[k] * kFixedOne);
   }
   const CrystMatrix<float>& orth = GetOrthMatrix();
   const float scaled[6] = {orth(0, 0), orth(0, 1), orth(0, 2), orth(1, 1), orth(1, 2), orth(2, 2)};
   for (int k = 0; k < 6; ++k)
      w.mOrth[k] = scaled[k] / kFixedOne;

   const std::size_t nbSlot = static_cast<std::size_t>(nbComp) * w.mNbSym;
   w.mSymmetry.resize(nbSlot);
   w.mX.resize(nbSlot);
   w.mY.resize(nbSlot);
   w.mZ.resize(nbSlot);
   w.mNbKept.resize(nbComp);
   w.mReference.resize(nbComp);
   w.mPlacedXYZ.resize(3 * nbComp);
   // Restricted mode keeps only the positions near the asymmetric-unit box; it needs every
   // component to have a position inside the box.
   w.mRestricted = boxMax[0] * boxMax[1] * boxMax[2] < 0.6f;
   for (long i = 0; i < nbComp; ++i)
      if (!PlaceComponent(i))
      {
         w.mRestricted = false;
         for (long j = 0; j <= i; ++j)
            PlaceComponent(j);
      }

   GatherKeptPositions(true);

   mvDistTableSq.resize(nbComp);
   for (long i = 0; i < nbComp; ++i)
   {
      NeighbourHood& row = mvDistTableSq[i];
      row.mIndex = i;
      row.mUniquePosSymmetryIndex = w.mSymmetry[w.mReference[i]];
      row.mvNeighbour.clear();
      AppendContacts(i, 0, nbComp, row.mvNeighbour);
   }
}

bool Crystal::UpdateDistTable() const
{
   DistTableWorkspace& w = mDistTableWorkspace;
   const long nbComp = mScattCompList.GetNbComponent();
   w.mMoved.clear();
   bool sameCounts = true;
   for (long i = 0; i < nbComp; ++i)
   {
      const ScatteringComponent& comp = mScattCompList(i);
      const float* placed = &w.mPlacedXYZ[3 * i];
      if (comp.mX == placed[0] && comp.mY == placed[1] && comp.mZ == placed[2])
         continue;
      const int nbKept = w.mNbKept[i];
      if (!PlaceComponent(i))
         return false;
      sameCounts = sameCounts && nbKept == w.mNbKept[i];
      w.mMoved.push_back(i);
   }
   if (w.mMoved.empty())
      return true;
   GatherKeptPositions(!sameCounts);

   // The rows of the moved components are rebuilt whole; the others keep their contacts with
   // the components that stayed, in component order, and get new ones with those that moved.
   std::vector<char>& moved = w.mIsMoved;
   moved.assign(nbComp, 0);
   for (long i : w.mMoved)
   {
      moved[i] = 1;
      NeighbourHood& row = mvDistTableSq[i];
      row.mUniquePosSymmetryIndex = w.mSymmetry[w.mReference[i]];
      row.mvNeighbour.clear();
      AppendContacts(i, 0, nbComp, row.mvNeighbour);
   }
   const bool marked = MarkRowsWithinReach();
   const char* reachable = w.mReachable.data();
   std::vector<Neighbour>& merged = w.mRowScratch;
   for (long i = 0; i < nbComp; ++i)
   {
      if (moved[i])
         continue;
      std::vector<Neighbour>& row = mvDistTableSq[i].mvNeighbour;
      merged.clear();
      auto it = row.begin();
      bool changed = false;
      for (std::size_t m = 0; m < w.mMoved.size(); ++m)
      {
         const long c = w.mMoved[m];
         while (it != row.end() && it->mNeighbourIndex < c)
            merged.push_back(*it++);
         for (; it != row.end() && it->mNeighbourIndex == c; ++it)
            changed = true;
         if (marked && !reachable[m * nbComp + i])
            continue;
         const std::size_t before = merged.size();
         AppendContacts(i, c, c + 1, merged);
         changed = changed || merged.size() != before;
      }
      if (!changed)
         continue;
      merged.insert(merged.end(), it, row.end());
      row.assign(merged.begin(), merged.end());
   }
   return true;
}

// A row meets a moved component only if the nearest image of one of its kept positions lies
// within the row's reach of that component's kind on every axis (at one cell or more, every row
// may). The folded difference has the same magnitude seen from either end, so one sieve of the
// rows' references per kept position finds them all; with few rows, or many moved, searching
// them all costs less than the sieves.
bool Crystal::MarkRowsWithinReach() const
{
   DistTableWorkspace& w = mDistTableWorkspace;
   const long nbComp = static_cast<long>(w.mFlatReference.size());
   if (nbComp < kMarkRowsFrom || static_cast<long>(w.mMoved.size()) * kMarkRowsPerMoved > nbComp)
      return false;
   w.mReachable.assign(w.mMoved.size() * nbComp, 0);
   w.mReferenceX.resize(nbComp);
   w.mReferenceY.resize(nbComp);
   w.mReferenceZ.resize(nbComp);
   w.mRowsNear.resize(nbComp);
   for (long c = 0; c < nbComp; ++c)
   {
      const long r = w.mFlatReference[c];
      w.mReferenceX[c] = w.mFlatX[r];
      w.mReferenceY[c] = w.mFlatY[r];
      w.mReferenceZ[c] = w.mFlatZ[r];
   }
   for (std::size_t m = 0; m < w.mMoved.size(); ++m)
   {
      const long c = w.mMoved[m];
      char* mark = &w.mReachable[m * nbComp];
      const int* reach = &w.mKindReach[3 * w.mComponentKind[c]];
      if (reach[0] >= kFixedOne || reach[1] >= kFixedOne || reach[2] >= kFixedOne)
      {
         std::fill(mark, mark + nbComp, 1);
         continue;
      }
      for (long p = w.mFlatBegin[c]; p < w.mFlatBegin[c + 1]; ++p)
      {
         const int position[3] = {w.mFlatX[p], w.mFlatY[p], w.mFlatZ[p]};
         const long nbNear =
             SelectNearImages(w.mReferenceX.data(), w.mReferenceY.data(), w.mReferenceZ.data(),
                              nbComp, position, reach, w.mRowsNear.data());
         for (long k = 0; k < nbNear; ++k)
            mark[w.mRowsNear[k]] = 1;
      }
   }
   return true;
}

bool Crystal::PlaceComponent(long i) const
{
   DistTableWorkspace& w = mDistTableWorkspace;
   const ScatteringComponent& comp = mScattCompList(i);
   w.mPlacedXYZ[3 * i] = comp.mX;
   w.mPlacedXYZ[3 * i + 1] = comp.mY;
   w.mPlacedXYZ[3 * i + 2] = comp.mZ;
   const bool plain = std::fabs(comp.mX) < kPlainConversionBelow &&
                      std::fabs(comp.mY) < kPlainConversionBelow &&
                      std::fabs(comp.mZ) < kPlainConversionBelow;
   const long begin = i * w.mNbSym;
   long slot = begin;
   long reference = -1;
   int symmetry = 0;
   GetSpaceGroup().ForEachSymmetricPosition(
       comp.mX, comp.mY, comp.mZ,
       [&](Float4 position)
       {
          const int j = symmetry++;
          int ix, iy, iz;
          if (plain)
          {
             const Int4 fixed = __builtin_convertvector(position * kFixedOneF, Int4) & kMask;
             ix = fixed[0];
             iy = fixed[1];
             iz = fixed[2];
          }
          else
          {
             ix = ToFixedPoint(position[0]);
             iy = ToFixedPoint(position[1]);
             iz = ToFixedPoint(position[2]);
          }
          if (w.mRestricted)
          {
             // Unsigned, a position before the skipped span wraps beyond it.
             const bool skipped = (static_cast<unsigned>(ix - w.mSkipFrom[0]) <= w.mSkipSpan[0]) |
                                  (static_cast<unsigned>(iy - w.mSkipFrom[1]) <= w.mSkipSpan[1]) |
                                  (static_cast<unsigned>(iz - w.mSkipFrom[2]) <= w.mSkipSpan[2]);
             if (skipped)
                return;
             if (ix <= w.mBox[0] && iy <= w.mBox[1] && iz <= w.mBox[2])
                reference = slot;
          }
          else
             reference = slot;
          w.mSymmetry[slot] = j;
          w.mX[slot] = ix;
          w.mY[slot] = iy;
          w.mZ[slot] = iz;
          ++slot;
       });
   w.mNbKept[i] = static_cast<int>(slot - begin);
   w.mReference[i] = reference;
   return reference >= 0;
}

void Crystal::GatherKeptPositions(bool whole) const
{
   DistTableWorkspace& w = mDistTableWorkspace;
   const long nbComp = static_cast<long>(w.mNbKept.size());
   auto copy = [&w](long c, long to, bool owner)
   {
      const long from = c * w.mNbSym;
      for (long k = 0; k < w.mNbKept[c]; ++k)
      {
         w.mFlatX[to + k] = w.mX[from + k];
         w.mFlatY[to + k] = w.mY[from + k];
         w.mFlatZ[to + k] = w.mZ[from + k];
         w.mFlatSymmetry[to + k] = w.mSymmetry[from + k];
         if (owner)
         {
            w.mFlatComponent[to + k] = c;
            w.mFlatKind[to + k] = w.mComponentKind[c];
         }
      }
      w.mFlatReference[c] = to + w.mReference[c] - from;
   };
   if (!whole)
   {
      // The moved components keep their slots, and with them their component and kind.
      for (long c : w.mMoved)
         copy(c, w.mFlatBegin[c], false);
      return;
   }
   w.mFlatBegin.resize(nbComp + 1);
   w.mFlatReference.resize(nbComp);
   long nbKept = 0;
   for (long c = 0; c < nbComp; ++c)
   {
      w.mFlatBegin[c] = nbKept;
      nbKept += w.mNbKept[c];
   }
   w.mFlatBegin[nbComp] = nbKept;
   w.mFlatX.resize(nbKept);
   w.mFlatY.resize(nbKept);
   w.mFlatZ.resize(nbKept);
   w.mFlatSymmetry.resize(nbKept);
   w.mFlatComponent.resize(nbKept);
   w.mFlatKind.resize(nbKept);
   w.mNearScratch.resize(nbKept);
   for (long c = 0; c < nbComp; ++c)
      copy(c, w.mFlatBegin[c], true);
   long nbRun = nbComp > 0 ? 1 : 0;
   for (long c = 1; c < nbComp; ++c)
      nbRun += w.mComponentKind[c] != w.mComponentKind[c - 1];
   w.mSearchByKindRuns = w.mNbKind > 1 && nbRun * kKindRunFrom <= nbKept;
}

namespace
{
// The lattice translations t (in cells) that bring a folded difference d within the reach e:
// |d + 16384 t| <= e, for t from lo to hi.
inline bool TranslationRange(int d, int e, int& lo, int& hi)
{
   lo = -((d + e) >> 14); // ceil((-e - d) / 16384)
   hi = (e - d) >> 14;    // floor((e - d) / 16384)
   return lo <= hi;
}

// The differences d + 16384 t within a reach e below one cell, in increasing order of t: the
// folded difference d and the image one cell the other way, each when it is within the reach.
// Returns their number, 0 to 2.
inline int ImagesWithinACell(int d, int e, float (&u)[2])
{
   const int other = d < 0 ? d + kFixedOne : d - kFixedOne;
   const int lo = std::min(d, other), hi = std::max(d, other);
   int n = 0;
   if (lo >= -e && lo <= e)
      u[n++] = static_cast<float>(lo);
   if (hi >= -e && hi <= e)
      u[n++] = static_cast<float>(hi);
   return n;
}

// The search of one reference's contacts among a span of kept positions: the images within the
// reach of each pair of kinds on every axis (in fixed point) and within the pair's squared
// cutoff, appended in the order of the positions, then of the translations along z, y and x.
struct ContactSearch
{
   const int *mX, *mY, *mZ, *mSymmetry;
   const long* mComponent;
   const int* mKind;          // per position
   const int* mPairReach;     // per kind of the other component, from the reference's kind
   const float* mPairCutoff2; // the same
   long mReference;
   int mRx, mRy, mRz;
   float mM00, mM01, mM02, mM11, mM12, mM22;
   int* mNear; // room for the sieve's choice

   // The same search held to one pair of kinds, for a span of that kind alone.
   ContactSearch ForPair(const int* pairReach, const float* pairCutoff2) const
   {
      ContactSearch search = *this;
      search.mPairReach = pairReach;
      search.mPairCutoff2 = pairCutoff2;
      return search;
   }

   __attribute__((always_inline)) void Append(long p, float ux, float uy, float uz, float cutoff2,
                                              std::vector<Crystal::Neighbour>& out) const
   {
      const float x = ux * mM00 + uy * mM01 + uz * mM02;
      const float y = uy * mM11 + uz * mM12;
      const float z = uz * mM22;
      const float d2 = x * x + y * y + z * z;
      if (d2 <= cutoff2)
         out.push_back(Crystal::Neighbour{mComponent[p], mSymmetry[p], d2});
   }

   // Any reach: every translation that brings the difference within it.
   void AnyReach(long begin, long end, std::vector<Crystal::Neighbour>& out) const
   {
      for (long p = begin; p < end; ++p)
      {
         const int pair = mKind[p];
         const int* reach = mPairReach + 3 * pair;
         int lx, hx, ly, hy, lz, hz;
         const int dx = FoldedDifference(mX[p], mRx), dy = FoldedDifference(mY[p], mRy),
                   dz = FoldedDifference(mZ[p], mRz);
         if (!TranslationRange(dx, reach[0], lx, hx) || !TranslationRange(dy, reach[1], ly, hy) ||
             !TranslationRange(dz, reach[2], lz, hz))
            continue;
         for (int tz = lz; tz <= hz; ++tz)
            for (int ty = ly; ty <= hy; ++ty)
               for (int tx = lx; tx <= hx; ++tx)
                  // Not the reference itself.
                  if (p != mReference || tx != 0 || ty != 0 || tz != 0)
                     Append(p, static_cast<float>(dx + tx * kFixedOne),
                            static_cast<float>(dy + ty * kFixedOne),
                            static_cast<float>(dz + tz * kFixedOne), mPairCutoff2[pair], out);
      }
   }

   // The sieve's choice when every reach is below half a cell: the nearest image is the only
   // one within it. kOneKind: every position is of one kind, the pair at mPairReach.
   template <bool kOneKind>
   void NearestImages(long begin, long nbNear, std::vector<Crystal::Neighbour>& out) const
   {
      const float rowCutoff2 = mPairCutoff2[0];
      for (long k = 0; k < nbNear; ++k)
      {
         const long p = begin + mNear[k];
         if (p == mReference)
            continue;
         const int dx = FoldedDifference(mX[p], mRx), dy = FoldedDifference(mY[p], mRy),
                   dz = FoldedDifference(mZ[p], mRz);
         // With one kind, every pair is the one the sieve held to its reach.
         float cutoff2 = rowCutoff2;
         if constexpr (!kOneKind)
         {
            const int pair = mKind[p];
            const int* reach = mPairReach + 3 * pair;
            if (std::abs(dx) > reach[0] || std::abs(dy) > reach[1] || std::abs(dz) > reach[2])
               continue;
            cutoff2 = mPairCutoff2[pair];
         }
         Append(p, static_cast<float>(dx), static_cast<float>(dy), static_cast<float>(dz), cutoff2,
                out);
      }
   }

   // A row's reach below one cell: the sieve keeps the positions whose nearest image is within
   // it on every axis, a small fraction of them when the reach is short; each is then held to
   // its own pair's reach. Below half a cell the nearest image is the only one; beyond, an axis
   // may also have the one a cell the other way.
   template <bool kOneKind>
   void WithinACell(long begin, long end, const int* rowReach,
                    std::vector<Crystal::Neighbour>& out) const
   {
      long nbNear = 0;
      if (end - begin >= kVectorSieveFrom)
      {
         const int reference[3] = {mRx, mRy, mRz};
         nbNear = SelectNearImages(mX + begin, mY + begin, mZ + begin, end - begin, reference,
                                   rowReach, mNear);
      }
      else
         // A few positions: the vector sieve's call would cost more than it saves. Stores
         // unconditionally, so that the loop has no branch to mispredict.
         for (long p = begin; p < end; ++p)
         {
            mNear[nbNear] = static_cast<int>(p - begin);
            nbNear += (std::abs(FoldedDifference(mX[p], mRx)) <= rowReach[0]) &
                      (std::abs(FoldedDifference(mY[p], mRy)) <= rowReach[1]) &
                      (std::abs(FoldedDifference(mZ[p], mRz)) <= rowReach[2]);
         }
      // The row's reach is the farthest of its pairs': below half a cell, every pair's is.
      if (rowReach[0] < kHalf && rowReach[1] < kHalf && rowReach[2] < kHalf)
      {
         NearestImages<kOneKind>(begin, nbNear, out);
         return;
      }
      for (long k = 0; k < nbNear; ++k)
      {
         const long p = begin + mNear[k];
         // With one kind, every pair is the one the sieve held to its reach.
         const int pair = kOneKind ? 0 : mKind[p];
         const int* reach = mPairReach + 3 * pair;
         const float cutoff2 = mPairCutoff2[pair];
         const int dx = FoldedDifference(mX[p], mRx), dy = FoldedDifference(mY[p], mRy),
                   dz = FoldedDifference(mZ[p], mRz);
         if (reach[0] < kHalf && reach[1] < kHalf && reach[2] < kHalf)
         {
            if (p != mReference &&
                (kOneKind || (std::abs(dx) <= reach[0] && std::abs(dy) <= reach[1] &&
                              std::abs(dz) <= reach[2])))
               Append(p, static_cast<float>(dx), static_cast<float>(dy), static_cast<float>(dz),
                      cutoff2, out);
            continue;
         }
         float ux[2], uy[2], uz[2];
         const int nx = ImagesWithinACell(dx, reach[0], ux),
                   ny = ImagesWithinACell(dy, reach[1], uy),
                   nz = ImagesWithinACell(dz, reach[2], uz);
         for (int tz = 0; tz < nz; ++tz)
            for (int ty = 0; ty < ny; ++ty)
               for (int tx = 0; tx < nx; ++tx)
                  // Not the reference itself.
                  if (p != mReference || ux[tx] != 0 || uy[ty] != 0 || uz[tz] != 0)
                     Append(p, ux[tx], uy[ty], uz[tz], cutoff2, out);
      }
   }
};
} // namespace

void Crystal::AppendContacts(long i, long first, long last, std::vector<Neighbour>& out) const
{
   const DistTableWorkspace& w = mDistTableWorkspace;
   const long r = w.mFlatReference[i];
   const int rowKind = w.mComponentKind[i];
   const ContactSearch search{w.mFlatX.data(),
                              w.mFlatY.data(),
                              w.mFlatZ.data(),
                              w.mFlatSymmetry.data(),
                              w.mFlatComponent.data(),
                              w.mFlatKind.data(),
                              &w.mPairReach[3 * rowKind * w.mNbKind],
                              &w.mPairCutoff2[rowKind * w.mNbKind],
                              r,
                              w.mFlatX[r],
                              w.mFlatY[r],
                              w.mFlatZ[r],
                              w.mOrth[0],
                              w.mOrth[1],
                              w.mOrth[2],
                              w.mOrth[3],
                              w.mOrth[4],
                              w.mOrth[5],
                              mDistTableWorkspace.mNearScratch.data()};
   // The row searches as far as the farthest pair of its kind reaches.
   const int* reach = &w.mKindReach[3 * rowKind];
   const long begin = w.mFlatBegin[first], end = w.mFlatBegin[last];
   if (reach[0] >= kFixedOne || reach[1] >= kFixedOne || reach[2] >= kFixedOne)
      search.AnyReach(begin, end, out);
   else if (w.mNbKind == 1)
      search.WithinACell<true>(begin, end, reach, out);
   else if (!w.mSearchByKindRuns)
      search.WithinACell<false>(begin, end, reach, out);
   else
      // Each run of one kind is sieved at its pair's own reach, which spares the candidates that
      // only the row's farthest pair would reach; the contacts come out in the same order.
      for (long c = first; c < last;)
      {
         const int kind = w.mComponentKind[c];
         long next = c + 1;
         while (next < last && w.mComponentKind[next] == kind)
            ++next;
         const int pair = rowKind * w.mNbKind + kind;
         const ContactSearch span = search.ForPair(&w.mPairReach[3 * pair], &w.mPairCutoff2[pair]);
         span.WithinACell<true>(w.mFlatBegin[c], w.mFlatBegin[next], span.mPairReach, out);
         c = next;
      }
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
   // The dynamical occupancy correction (Favre-Nicolin & Cerny 2002, J. Appl. Cryst. 35, 734):
   // atoms of one kind that overlap (an atom on a special position meeting its own copies, an
   // atom shared by two polyhedra) are counted once. Each neighbour of the same kind at d below
   // the overlap distance d1 weighs |(d1 - max(d - d2, 0) - d2) / (d1 - d2)|, d2 the merge
   // distance: 1 up to d2, falling linearly to 0 at d1. The occupancy is divided by 1 + the sum.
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
