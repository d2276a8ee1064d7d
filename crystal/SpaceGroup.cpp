/*
 * Turns a symbol into symmetry operators and answers from them where the copies of a point lie and
 * how reflections relate. InitFromSymbol does the building: it fills the integer operators, with
 * translations in twelfths of the cell edges, then derives the flags, float copies and unique
 * axis, and ticks the clock last. Position queries sum the float copies while reflection queries
 * use the integer matrices, so both must come from the same build. Indices are compared with a
 * small tolerance because they arrive as floats.
 */
#include "crystal/SpaceGroup.h"

#include <cmath>
#include <iostream>
#include <memory>

#include "core/InformUser.h"

namespace Varnex
{

namespace
{

// Positions before duplicates are dropped: on the stack for every tabulated group (at most
// 24 x 4 x 2 positions), on the heap only for the larger groups of exotic Hall symbols.
class PositionScratch
{
public:
   static constexpr int kStackPositions = 192;
   explicit PositionScratch(int nbPositions)
   {
      if (nbPositions > kStackPositions)
      {
         mHeapRows = std::make_unique<float[]>(3 * static_cast<size_t>(nbPositions));
         mHeapDuplicate = std::make_unique<bool[]>(nbPositions);
      }
   }
   float* Rows() { return mHeapRows ? mHeapRows.get() : mStackRows; }
   bool* Duplicate() { return mHeapDuplicate ? mHeapDuplicate.get() : mStackDuplicate; }

private:
   float mStackRows[3 * kStackPositions];
   bool mStackDuplicate[kStackPositions];
   std::unique_ptr<float[]> mHeapRows;
   std::unique_ptr<bool[]> mHeapDuplicate;
};

// fmod keeps the sign of its argument, so a negative remainder moves up one cell: -1.25 gives
// -0.25, then 0.75.
float FoldIntoCell(float v)
{
   v = std::fmod(v, 1.0f);
   if (v < 0)
      v += 1.0f;
   return v;
}

float FractionalPart(float v)
{
   return v - std::floor(v);
}

// (h, k, l) times R, the rotation part row by row: the index seen through the operator.
void TransformIndex(const SgSeitzMatrix& smx, float h, float k, float l, float& h1, float& k1,
                    float& l1)
{
   const auto& r = smx.mR;
   h1 = h * r[0] + k * r[3] + l * r[6];
   k1 = h * r[1] + k * r[4] + l * r[7];
   l1 = h * r[2] + k * r[5] + l * r[8];
}

} // namespace

SpaceGroup::SpaceGroup()
{
   InitFromSymbol("P1");
}

void SpaceGroup::ChangeSymbol(const std::string& symbol)
{
   InitFromSymbol(symbol);
}

void SpaceGroup::InitFromSymbol(const std::string& symbol)
{
   (*gInformUserHook)("Initializing spacegroup: " + symbol);
   // The old operators are gone from here on, so a failed parse below has to rebuild them.
   ResetSgOps(mSgOps);
   // Text the tables know is built from its tabulated Hall symbol; other text is tried as a Hall
   // symbol itself, and its record is then found by comparing operators.
   if (LookupSpaceGroupSymbol(symbol, mSymbolRecord) > 0)
      ParseHallSymbol(mSymbolRecord.mHall, mSgOps);
   else if (ParseHallSymbol(symbol, mSgOps) < 1)
   {
      std::cout << "An Error occured ! Cannot build SpaceGroup Info :";
      std::cout << "Cannot understand Spacegroup Symbol !";
      // mSymbol starts as P1 and changes only once a symbol is understood, so it names a group
      // that can be rebuilt and the recursion goes one level deep. The rebuild ticks the clock
      // too.
      const std::string previous = mSymbol;
      InitFromSymbol(previous);
      (*gInformUserHook)("Could not understand spacegroup symbol: " + symbol);
      return;
   }
   else
      IdentifyTabulatedSetting(mSgOps, mSymbolRecord);
   mSymbol = symbol;

   mHasInversionCenter = mSgOps.mInversionFlag == 2;
   // Also true without any centre, so read it together with mHasInversionCenter.
   mIsInversionCenterAtOrigin = !mHasInversionCenter || (mSgOps.mInversionTranslation[0] == 0 &&
                                                         mSgOps.mInversionTranslation[1] == 0 &&
                                                         mSgOps.mInversionTranslation[2] == 0);

   mTranslationVectors.Resize(mSgOps.mNbLatticeTranslation, 3);
   for (int i = 0; i < mSgOps.mNbLatticeTranslation; ++i)
      for (int j = 0; j < 3; ++j)
         mTranslationVectors(i, j) = mSgOps.mLatticeTranslation[i][j] / 12.0f;

   FillFloatOperators();
   mAsymmetricUnit.SetSpaceGroup(*this);

   mUniqueAxis = 0;
   const int number = mSymbolRecord.mNumber;
   if (number >= 3 && number <= 15)
   {
      // A Hall symbol may omit the axis letter of its first rotation, which then means z.
      // Otherwise the first letter found decides: in "-P 2ybc", 'y' - 'x' gives 1.
      mUniqueAxis = 2;
      for (char c : mSymbolRecord.mHall)
         if (c == 'x' || c == 'y' || c == 'z')
         {
            mUniqueAxis = c - 'x';
            break;
         }
   }

   Print();
   mClock.Tick();
   (*gInformUserHook)("Initializing spacegroup: " + symbol + "... Done");
}

int SpaceGroup::GetNbSymmetricPositions(bool noCenter, bool noTransl) const
{
   // noTransl keeps just the first lattice translation, here and in GetSymmetricPositions, so that
   // one has to be the zero vector.
   const int nbTranslation = noTransl ? 1 : mSgOps.mNbLatticeTranslation;
   const int nbInversion = (mHasInversionCenter && !noCenter) ? 2 : 1;
   // Coincident positions are counted separately: 24 matrices, 4 translations and a centre give
   // 192 even for a point on a symmetry element.
   return mSgOps.mNbSeitzMatrix * nbTranslation * nbInversion;
}

// Has to follow every change of mSgOps, since ForEachPosition takes its loop counts from there but
// its numbers from these vectors.
void SpaceGroup::FillFloatOperators()
{
   const int nbSeitz = mSgOps.mNbSeitzMatrix;
   mSeitzColumn.resize(3 * nbSeitz);
   mSeitzTranslation.resize(nbSeitz);
   mProperTranslation.resize(nbSeitz * mSgOps.mNbLatticeTranslation);
   for (int s = 0; s < nbSeitz; ++s)
   {
      const SgSeitzMatrix& smx = mSgOps.mSeitzMatrix[s];
      for (int c = 0; c < 3; ++c)
         mSeitzColumn[3 * s + c] =
             Float4{static_cast<float>(smx.mR[c]), static_cast<float>(smx.mR[3 + c]),
                    static_cast<float>(smx.mR[6 + c]), 0};
      mSeitzTranslation[s] = Float4{smx.mT[0] / 12.0f, smx.mT[1] / 12.0f, smx.mT[2] / 12.0f, 0};
      for (int t = 0; t < mSgOps.mNbLatticeTranslation; ++t)
      {
         const auto& lattice = mSgOps.mLatticeTranslation[t];
         // The sum is not reduced to one cell: a screw part of 6 plus a centring part of 6 gives
         // 12 / 12 = 1. The index must match the loop order of ForEachPosition, which walks this
         // vector with a running pointer.
         mProperTranslation[t * nbSeitz + s] =
             Float4{(smx.mT[0] + lattice[0]) / 12.0f, (smx.mT[1] + lattice[1]) / 12.0f,
                    (smx.mT[2] + lattice[2]) / 12.0f, 0};
      }
   }
   const auto& inversion = mSgOps.mInversionTranslation;
   mInversionTranslation =
       Float4{inversion[0] / 12.0f, inversion[1] / 12.0f, inversion[2] / 12.0f, 0};
}

CrystMatrix<float> SpaceGroup::GetSymmetricPositions(float x, float y, float z, bool noCenter,
                                                     bool noTransl, bool noIdentical) const
{
   const int nbSeitz = mSgOps.mNbSeitzMatrix;
   const int nbTranslation = noTransl ? 1 : mSgOps.mNbLatticeTranslation;
   const bool inverted = mHasInversionCenter && !noCenter;
   const int nbProper = nbSeitz * nbTranslation;
   const int nbPositions = nbProper * (inverted ? 2 : 1);

   // Without noIdentical the rows go straight into the result.
   PositionScratch scratch(noIdentical ? nbPositions : 0);
   CrystMatrix<float> result;
   if (!noIdentical)
      result.Resize(nbPositions, 3);
   float* rows = noIdentical ? scratch.Rows() : result.GetData();

   float* row = rows;
   // The callback runs nbPositions times and fills the buffer exactly; row is captured by
   // reference so that it advances between calls.
   ForEachPosition(x, y, z, nbTranslation, inverted,
                   [&row](Float4 r)
                   {
                      row[0] = r[0];
                      row[1] = r[1];
                      row[2] = r[2];
                      row += 3;
                   });
   if (!noIdentical)
      return result;

   // Folding comes before the comparison so that copies a whole cell apart, such as 0.25 and 1.25,
   // coincide.
   for (int i = 0; i < 3 * nbPositions; ++i)
      rows[i] = FoldIntoCell(rows[i]);
   // A position is dropped when an earlier one, kept or not, lies within 1e-5 on every axis.
   bool* duplicate = scratch.Duplicate();
   int nbKept = 0;
   for (int i = 0; i < nbPositions; ++i)
   {
      const float* p = rows + 3 * i;
      duplicate[i] = false;
      for (int j = 0; j < i && !duplicate[i]; ++j)
      {
         const float* q = rows + 3 * j;
         duplicate[i] = std::fabs(p[0] - q[0]) < 1e-5f && std::fabs(p[1] - q[1]) < 1e-5f &&
                        std::fabs(p[2] - q[2]) < 1e-5f;
      }
      if (!duplicate[i])
         ++nbKept;
   }
   result.Resize(nbKept, 3);
   float* kept = result.GetData();
   for (int i = 0; i < nbPositions; ++i)
      if (!duplicate[i])
         for (int j = 0; j < 3; ++j)
            *kept++ = rows[3 * i + j];
   return result;
}

int SpaceGroup::AreReflectionsEquivalent(float h1, float k1, float l1, float h2, float k2,
                                         float l2) const
{
   int found = 0;
   for (int s = 0; s < mSgOps.mNbSeitzMatrix; ++s)
   {
      float h, k, l;
      TransformIndex(mSgOps.mSeitzMatrix[s], h2, k2, l2, h, k, l);
      if (std::fabs(h - h1) + std::fabs(k - k1) + std::fabs(l - l1) < 0.001f)
         return 1;
      // Only noted, because a later matrix may still give an exact match and the answer 1.
      if (std::fabs(h + h1) + std::fabs(k + k1) + std::fabs(l + l1) < 0.001f)
         found = 2;
   }
   // With a centre the opposite index is a true equivalent: (1 2 3) and (-1 -2 -3) give 2 in P1
   // but 1 in P-1.
   if (found == 2 && mHasInversionCenter)
      return 1;
   return found;
}

CrystMatrix<float> SpaceGroup::GetEquivalentReflections(float h, float k, float l,
                                                        bool excludeFriedelMate,
                                                        bool forceFriedelLaw) const
{
   float kept[kSgMaxSeitzMatrices][3];
   int nbKept = 0;
   for (int s = 0; s < mSgOps.mNbSeitzMatrix; ++s)
   {
      float h1, k1, l1;
      TransformIndex(mSgOps.mSeitzMatrix[s], h, k, l, h1, k1, l1);
      bool duplicate = false;
      for (int j = 0; j < nbKept && !duplicate; ++j)
      {
         const float* q = kept[j];
         // An index opposite to a kept one is dropped as well, so one member stands for each
         // Friedel pair.
         duplicate = std::fabs(h1 - q[0]) + std::fabs(k1 - q[1]) + std::fabs(l1 - q[2]) < 0.001f ||
                     std::fabs(h1 + q[0]) + std::fabs(k1 + q[1]) + std::fabs(l1 + q[2]) < 0.001f;
      }
      if (!duplicate)
      {
         kept[nbKept][0] = h1;
         kept[nbKept][1] = k1;
         kept[nbKept][2] = l1;
         ++nbKept;
      }
   }
   // excludeFriedelMate overrides the other two conditions. In P1, (1 2 3) gives one row, and
   // forceFriedelLaw adds (-1 -2 -3); row nbKept + i is the mate of row i.
   const bool addFriedel = (mHasInversionCenter || forceFriedelLaw) && !excludeFriedelMate;
   CrystMatrix<float> result(addFriedel ? 2 * nbKept : nbKept, 3);
   for (int i = 0; i < nbKept; ++i)
      for (int j = 0; j < 3; ++j)
      {
         result(i, j) = kept[i][j];
         if (addFriedel)
            result(nbKept + i, j) = -kept[i][j];
      }
   return result;
}

// An operator that maps the index onto itself multiplies the structure factor by a phase, so
// unless that phase is a whole number of turns the structure factor must be zero. For a twofold
// screw along y with translation (0, 6, 0), the index (0 1 0) gives 6 / 12, half a turn, and is
// absent; (0 2 0) gives 12 / 12 and passes this operator.
bool SpaceGroup::IsSystematicallyAbsent(float h, float k, float l) const
{
   // For whole indices the first term is a whole number and leaves the fraction unchanged. The
   // 0.001 lifts a phase that rounding left just under a whole number, which would otherwise read
   // as nearly 1. Real fractions are at least 1/12, well above the 0.01 limit.
   const float offset = 3 * (std::fabs(h) + std::fabs(k) + std::fabs(l)) + 0.001f;
   const auto& inv = mSgOps.mInversionTranslation;
   for (int s = 0; s < mSgOps.mNbSeitzMatrix; ++s)
   {
      const SgSeitzMatrix& smx = mSgOps.mSeitzMatrix[s];
      float h1, k1, l1;
      TransformIndex(smx, h, k, l, h1, k1, l1);
      const float p = h * smx.mT[0] + k * smx.mT[1] + l * smx.mT[2];
      const bool keepsIndex = std::fabs(h - h1) + std::fabs(k - k1) + std::fabs(l - l1) < 0.01f;
      const bool invertedKeepsIndex =
          mHasInversionCenter && std::fabs(h + h1) + std::fabs(k + k1) + std::fabs(l + l1) < 0.01f;
      if (!keepsIndex && !invertedKeepsIndex)
         continue;
      // The identity keeps every index, so this loop also finds absences due to centring alone:
      // with (6, 6, 6), the index (1 0 0) gives 6 / 12.
      for (int t = 0; t < mSgOps.mNbLatticeTranslation; ++t)
      {
         const auto& lt = mSgOps.mLatticeTranslation[t];
         const float q = p + h * lt[0] + k * lt[1] + l * lt[2];
         if (keepsIndex && FractionalPart(offset + q / 12) > 0.01f)
            return true;
         // The inverted operator's translation is the inversion's minus the proper one. Here (h1,
         // k1, l1) is the negated index, so the minus sign before inv restores the product with
         // (h, k, l).
         if (invertedKeepsIndex &&
             FractionalPart(offset + (-(inv[0] * h1 + inv[1] * k1 + inv[2] * l1) - q) / 12) > 0.01f)
            return true;
      }
   }
   return false;
}

// The identity counts, so the factor is at least 1. With the identity and a twofold axis along y,
// (0 1 0) gives 2 and (1 2 3) gives 1.
int SpaceGroup::GetExpectedIntensityFactor(float h, float k, float l) const
{
   int factor = 0;
   for (int s = 0; s < mSgOps.mNbSeitzMatrix; ++s)
   {
      float h1, k1, l1;
      TransformIndex(mSgOps.mSeitzMatrix[s], h, k, l, h1, k1, l1);
      if (std::fabs(h - h1) + std::fabs(k - k1) + std::fabs(l - l1) < 0.001f)
         ++factor;
   }
   return factor;
}

void SpaceGroup::Print() const
{
   std::cout << "SpaceGroup:" << std::endl;
   std::cout << "  Schoenflies symbol = " << mSymbolRecord.mSchoenflies << std::endl;
   std::cout << "  Hermann-Maugin symbol = " << mSymbolRecord.mHermannMauguin << std::endl;
   std::cout << "  Hall symbol = " << mSymbolRecord.mHall << std::endl;
   std::cout << "  SgNumber = " << mSymbolRecord.mNumber << std::endl;
   std::cout << "  Number of Seitz Matrix = " << mSgOps.mNbSeitzMatrix << std::endl;
   std::cout << "  Number of Translation Vectors = " << mSgOps.mNbLatticeTranslation << std::endl;
   std::cout << "  List of Seitz Matrices : " << std::endl;
   for (int s = 0; s < mSgOps.mNbSeitzMatrix; ++s)
      std::cout << "    " << RTMx2XYZ(mSgOps.mSeitzMatrix[s]) << std::endl;
   // An inversion sends x to t - x, so its centre lies at t / 2: a stored 6 twelfths prints as 6 /
   // 24 = 0.25.
   if (mHasInversionCenter)
      std::cout << "  There is an inversion center at " << mSgOps.mInversionTranslation[0] / 24.0f
                << " " << mSgOps.mInversionTranslation[1] / 24.0f << " "
                << mSgOps.mInversionTranslation[2] / 24.0f << std::endl;
   if (mSgOps.mNbLatticeTranslation > 0)
   {
      std::cout << "  List of Translation vectors :" << std::endl;
      for (int t = 0; t < mSgOps.mNbLatticeTranslation; ++t)
         std::cout << "     " << mTranslationVectors(t, 0) << "," << mTranslationVectors(t, 1)
                   << "," << mTranslationVectors(t, 2) << std::endl;
   }
}

} // namespace Varnex
