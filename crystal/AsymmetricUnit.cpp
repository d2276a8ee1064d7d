#include "crystal/AsymmetricUnit.h"

#include <cstdint>
#include <vector>

#include "crystal/SpaceGroup.h"

namespace Varnex
{

namespace
{

// The search runs in exact integer arithmetic: test points (i/13 + 1/100) and the operators'
// twelfths are whole numbers of 7800ths, the candidate limits whole numbers of 24ths. Images of
// special test points fall exactly on a limit (x - y + 1/3 with x = y in hexagonal groups), and
// float rounding would decide arbitrarily whether they lie inside.
constexpr int kDenominator = 7800;
constexpr int kPerTwelfth = kDenominator / 12;
constexpr int kPer24th = kDenominator / 24;
constexpr int kNbStep = 13;
constexpr int kNbTestPoint = kNbStep * kNbStep * kNbStep;

int Fold(long v)
{
   const long r = v % kDenominator;
   return static_cast<int>(r < 0 ? r + kDenominator : r);
}

// Every symmetric copy (translations, Seitz matrices, inverted copies) of every test point,
// folded into the cell.
std::vector<std::uint16_t> TestPointImages(const SgOps& ops, int nbPositions)
{
   std::vector<std::uint16_t> images;
   images.reserve(static_cast<size_t>(kNbTestPoint) * nbPositions * 3);
   const bool inverted = ops.mInversionFlag == 2;
   for (int i = 0; i < kNbStep; ++i)
      for (int j = 0; j < kNbStep; ++j)
         for (int k = 0; k < kNbStep; ++k)
         {
            const long p[3] = {6 * (100 * i + 13), 6 * (100 * j + 13), 6 * (100 * k + 13)};
            for (int sign = 0; sign < (inverted ? 2 : 1); ++sign)
               for (int t = 0; t < ops.mNbLatticeTranslation; ++t)
                  for (int s = 0; s < ops.mNbSeitzMatrix; ++s)
                  {
                     const SgSeitzMatrix& smx = ops.mSeitzMatrix[s];
                     for (int row = 0; row < 3; ++row)
                     {
                        long v = smx.mR[3 * row] * p[0] + smx.mR[3 * row + 1] * p[1] +
                                 smx.mR[3 * row + 2] * p[2] +
                                 kPerTwelfth * (smx.mT[row] + ops.mLatticeTranslation[t][row]);
                        if (sign == 1)
                           v = kPerTwelfth * ops.mInversionTranslation[row] - v;
                        images.push_back(static_cast<std::uint16_t>(Fold(v)));
                     }
                  }
         }
   return images;
}

} // namespace

void AsymmetricUnit::SetSpaceGroup(const SpaceGroup& spg)
{
   mXmin = mYmin = mZmin = 0;
   mXmax = mYmax = mZmax = 1;
   if (spg.GetSpaceGroupNumber() == 1)
      return;

   const int nbPositions = spg.GetNbSymmetricPositions();
   const std::vector<std::uint16_t> images = TestPointImages(spg.GetSgOps(), nbPositions);
   auto holdsACopyOfEveryPoint = [&](int xmax, int ymax, int zmax)
   {
      const std::uint16_t* p = images.data();
      for (int point = 0; point < kNbTestPoint; ++point, p += 3 * nbPositions)
      {
         bool inside = false;
         for (int n = 0; n < nbPositions && !inside; ++n)
            inside = p[3 * n] < xmax && p[3 * n + 1] < ymax && p[3 * n + 2] < zmax;
         if (!inside)
            return false;
      }
      return true;
   };

   // 1/8, 1/6, 1/4, 1/3, 1/2, 2/3, 3/4, 1 in 24ths. Products of these never differ by less than
   // two units of 1/24^3, so equal volumes are exactly equal.
   const int limits[8] = {3, 4, 6, 8, 12, 16, 18, 24};
   int bestVolume = 24 * 24 * 24;
   int best[3] = {24, 24, 24};
   // Among boxes of equal volume the last one tried wins: z is cut before y, y before x.
   for (int ix = 0; ix < 8; ++ix)
      for (int iy = 0; iy < 8; ++iy)
         for (int iz = 0; iz < 8; ++iz)
         {
            const int volume = limits[ix] * limits[iy] * limits[iz];
            if (volume > bestVolume)
               break;
            if (holdsACopyOfEveryPoint(kPer24th * limits[ix], kPer24th * limits[iy],
                                       kPer24th * limits[iz]))
            {
               best[0] = limits[ix];
               best[1] = limits[iy];
               best[2] = limits[iz];
               bestVolume = volume;
               break;
            }
         }
   mXmax = best[0] / 24.0f;
   mYmax = best[1] / 24.0f;
   mZmax = best[2] / 24.0f;
}

} // namespace Varnex
