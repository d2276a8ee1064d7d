#ifndef VARNEX_CRYSTAL_SPACEGROUP_H
#define VARNEX_CRYSTAL_SPACEGROUP_H

#include <string>
#include <vector>

#include "core/CrystVector.h"
#include "core/RefinableObjClock.h"
#include "core/VectorTypes.h"
#include "crystal/AsymmetricUnit.h"
#include "crystal/SpaceGroupKit.h"

namespace Varnex
{

// A space group built from the symbol a user typed (Hermann-Mauguin, number, Schoenflies or Hall
// symbol), answering the symmetry questions of the crystal and the diffraction code from the
// kit's integer operator set. Coordinates and Miller indices come in as floats.
class SpaceGroup
{
public:
   SpaceGroup();

   void ChangeSymbol(const std::string& symbol);
   // An unparsable symbol is reported and leaves the group built from the previous symbol.
   void InitFromSymbol(const std::string& symbol);

   const std::string& GetSymbol() const { return mSymbol; }
   // The tabulated number, 0 when the operators match no tabulated setting.
   int GetSpaceGroupNumber() const { return mSymbolRecord.mNumber; }
   const SgSymbolRecord& GetSymbolRecord() const { return mSymbolRecord; }
   const SgOps& GetSgOps() const { return mSgOps; }
   bool IsCentrosymmetric() const { return mHasInversionCenter; }
   bool HasInversionCenter() const { return mHasInversionCenter; }
   bool IsInversionCenterAtOrigin() const { return mIsInversionCenterAtOrigin; }

   int GetNbTranslationVectors() const { return mSgOps.mNbLatticeTranslation; }
   // One row per lattice translation, in fractions of the cell edges, in the kit's order.
   const CrystMatrix<float>& GetTranslationVectors() const { return mTranslationVectors; }

   // noCenter drops the inverted copies, noTransl the lattice translations.
   int GetNbSymmetricPositions(bool noCenter = false, bool noTransl = false) const;
   // One row (x, y, z) per symmetric position: translations outermost, then the Seitz matrices,
   // then the inverted copies of all of them. Only noIdentical folds the coordinates into [0, 1)
   // and drops positions within 1e-5 of an earlier one. Allocates nothing but the result.
   CrystMatrix<float> GetSymmetricPositions(float x, float y, float z, bool noCenter = false,
                                            bool noTransl = false, bool noIdentical = false) const;
   // f(position) for every position (no flag set), in the same order, each in one vector (the
   // fourth lane 0): for the loops of a trial, which use them without a trip through memory.
   template <class F> void ForEachSymmetricPosition(float x, float y, float z, F&& f) const
   {
      ForEachPosition(x, y, z, mSgOps.mNbLatticeTranslation, mHasInversionCenter, f);
   }

   // 1 equivalent, 2 Friedel mates only, 0 neither.
   int AreReflectionsEquivalent(float h1, float k1, float l1, float h2, float k2, float l2) const;
   CrystMatrix<float> GetEquivalentReflections(float h, float k, float l,
                                               bool excludeFriedelMate = false,
                                               bool forceFriedelLaw = false) const;
   bool IsSystematicallyAbsent(float h, float k, float l) const;
   // The number of Seitz matrices leaving the index unchanged (centring and inversion not counted).
   int GetExpectedIntensityFactor(float h, float k, float l) const;

   // 0 = x, 1 = y, 2 = z for monoclinic groups, 0 for all others.
   int GetUniqueAxis() const { return mUniqueAxis; }
   const AsymmetricUnit& GetAsymUnit() const { return mAsymmetricUnit; }
   // Ticked each time the group is (re)built.
   const RefinableObjClock& GetClock() const { return mClock; }

   // The summary of the group, on standard output.
   void Print() const;

   // Seitz matrix s in floats, for loops that place many positions: its rotation by columns (x,
   // y and z's coefficients, four floats each, the last 0), so that a position's three
   // coordinates are one vector sum, and its translation in fractions of the edges (a vector
   // too, the last lane 0); the same numbers as the integer operator gives.
   const Float4* GetSeitzColumns(int s) const { return &mSeitzColumn[3 * s]; }
   const Float4& GetSeitzTranslation(int s) const { return mSeitzTranslation[s]; }

private:
   // The float operators above, and the translation of every proper position (lattice
   // translation t plus that of Seitz matrix s, / 12, at t * nbSeitz + s).
   void FillFloatOperators();
   // Each position is r0 * x + r1 * y + r2 * z + t, summed left to right, on every axis at once:
   // translations outermost, then the Seitz matrices, then the inverted copies (the inversion's
   // translation minus the proper position, computed again).
   template <class F>
   void ForEachPosition(float x, float y, float z, int nbTranslation, bool inverted, F&& f) const
   {
      const int nbSeitz = mSgOps.mNbSeitzMatrix;
      for (int pass = 0; pass < (inverted ? 2 : 1); ++pass)
      {
         const Float4* translation = mProperTranslation.data();
         for (int t = 0; t < nbTranslation; ++t)
            for (int s = 0; s < nbSeitz; ++s, ++translation)
            {
               const Float4* column = &mSeitzColumn[3 * s];
               const Float4 proper = column[0] * x + column[1] * y + column[2] * z + *translation;
               f(pass == 0 ? proper : mInversionTranslation - proper);
            }
      }
   }

   std::string mSymbol = "P1";
   SgOps mSgOps;
   bool mHasInversionCenter = false;
   bool mIsInversionCenterAtOrigin = true;
   SgSymbolRecord mSymbolRecord;
   AsymmetricUnit mAsymmetricUnit;
   RefinableObjClock mClock;
   int mUniqueAxis = 0;
   CrystMatrix<float> mTranslationVectors;
   std::vector<Float4> mSeitzColumn, mSeitzTranslation, mProperTranslation;
   Float4 mInversionTranslation = {0, 0, 0, 0};
};

} // namespace Varnex

#endif
