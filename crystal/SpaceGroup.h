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
   // Every position (no flag set), 3 floats each, into room for GetNbSymmetricPositions() of
   // them: for the loops of a trial.
   void GetSymmetricPositions(float x, float y, float z, float* rows) const;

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
   // coordinates are one vector sum, and its translation in fractions of the edges (3 values);
   // the same numbers as the integer operator gives.
   const Float4* GetSeitzColumns(int s) const { return &mSeitzColumn[3 * s]; }
   const float* GetSeitzTranslation(int s) const { return &mSeitzTranslation[3 * s]; }

private:
   // The float operators above, and the translation of every proper position (lattice
   // translation t plus that of Seitz matrix s, / 12, at 3 * (t * nbSeitz + s)).
   void FillFloatOperators();
   // The rows of GetSymmetricPositions, unfolded: 3 * nbTranslation * Seitz matrices * (inverted
   // ? 2 : 1) floats.
   void FillSymmetricPositions(float* rows, float x, float y, float z, int nbTranslation,
                               bool inverted) const;

   std::string mSymbol = "P1";
   SgOps mSgOps;
   bool mHasInversionCenter = false;
   bool mIsInversionCenterAtOrigin = true;
   SgSymbolRecord mSymbolRecord;
   AsymmetricUnit mAsymmetricUnit;
   RefinableObjClock mClock;
   int mUniqueAxis = 0;
   CrystMatrix<float> mTranslationVectors;
   std::vector<Float4> mSeitzColumn;
   std::vector<float> mSeitzTranslation, mProperTranslation;
   float mInversionTranslation[3] = {0, 0, 0};
};

} // namespace Varnex

#endif
