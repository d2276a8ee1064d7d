#ifndef VARNEX_CRYSTAL_SPACEGROUPKIT_H
#define VARNEX_CRYSTAL_SPACEGROUPKIT_H

#include <array>
#include <string>

// The space-group kit: symbol tables of the International Tables (the 530 settings, in their
// order), the Hall-symbol parser, the identification of a setting from its operators and the
// operator text. SpaceGroup computes everything else from the operator set filled here.
namespace Varnex
{

constexpr int kSgMaxLatticeTranslations = 108;
constexpr int kSgMaxSeitzMatrices = 24;

// One operator: the rotation part row by row, then the translation part in twelfths of the cell
// edges, reduced to 0..11.
struct SgSeitzMatrix
{
   std::array<int, 9> mR{1, 0, 0, 0, 1, 0, 0, 0, 1};
   std::array<int, 3> mT{0, 0, 0};
};

// A space group split as the International Tables print it: lattice (centring) translations,
// an optional inversion, and the Seitz matrices without centring translations and inversion.
// Every operator of the group is t + S or t + I(S) for a lattice translation t and a Seitz matrix
// S, where I(x) = mInversionTranslation / 12 - x.
struct SgOps
{
   int mNbLatticeTranslation = 1;
   int mInversionFlag = 1; // 1 acentric, 2 centrosymmetric
   int mNbSeitzMatrix = 1;
   std::array<std::array<int, 3>, kSgMaxLatticeTranslations> mLatticeTranslation{};
   std::array<int, 3> mInversionTranslation{0, 0, 0};
   std::array<SgSeitzMatrix, kSgMaxSeitzMatrices> mSeitzMatrix{};
};

// The tabulated setting a group was found to be; number 0 and empty texts for none.
struct SgSymbolRecord
{
   int mNumber = 0;
   std::string mSchoenflies;    // "C2h^5"
   std::string mQualifier;      // "b1": unique axis and cell choice of monoclinic settings, or
                                // the axis permutation of orthorhombic ones
   std::string mHermannMauguin; // "P 1 21/c 1"
   std::string mExtension;      // "1" or "2" (origin choice), "H" or "R" (axes), or empty
   std::string mHall;           // "-P 2ybc"
};

// Makes the operator set the identity group P1.
void ResetSgOps(SgOps& ops);

// Looks up a number ("14", "227:2"), a Hermann-Mauguin symbol with or without blanks and setting
// suffix ("P 21/c", "P21/c", "P 1 21/c 1", "Fd-3m:2", "R-3:R") or a Schoenflies symbol ("C2h^5").
// Where a symbol names two origin choices the first, origin choice 1, is taken; rhombohedral
// groups default to hexagonal axes and monoclinic numbers to unique axis b, cell choice 1.
// Returns the tabulated number (record filled) or 0 (record untouched).
int LookupSpaceGroupSymbol(const std::string& symbol, SgSymbolRecord& record);

// Parses a Hall symbol, change of basis included. Returns 1 with the operator set filled, or 0
// (operator set untouched) when the text is no Hall symbol or its operators cannot be written
// in twelfths within the limits above.
int ParseHallSymbol(const std::string& hall, SgOps& ops);

// Fills the record with the tabulated setting whose operators equal the set; number 0 when none.
void IdentifyTabulatedSetting(const SgOps& ops, SgSymbolRecord& record);

// The operator as lower-case coordinate triplet, e.g. "-x+1/2,y,z" or "x-y,x,z+1/6".
std::string RTMx2XYZ(const SgSeitzMatrix& smx);

} // namespace Varnex

#endif
