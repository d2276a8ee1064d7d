/*
 * Keeps the six lattice values, derives from them the matrices that convert coordinates, and
 * applies the ties of the crystal system. Init sets the group and values, registers the
 * parameters, computes the matrices and then writes the ties into storage. Later changes are
 * noticed through clocks: a derived result counts as current only while its own clock is later
 * than those of the lattice, the space group and the constraint option. Reads between a change and
 * the next ConstrainLatticeToSpaceGroup apply the ties on the fly, so LatticePar and the matrices
 * agree with the constrained lattice even when the stored values do not yet.
 */
#include "crystal/UnitCell.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <ostream>

#include "core/Angles.h"
#include "core/Format.h"
#include "core/MatrixInversionError.h"
#include "core/RefParType.h"
#include "core/RefinablePar.h"
#include "core/VarnexException.h"

namespace Varnex
{

namespace
{

constexpr float kHexagonalGamma = 2.0943952f; // 120 degrees

// How the crystal system ties lattice value i (a, b, c, alpha, beta, gamma).
enum class LatticeTie
{
   // Free values are the only independent ones. The two EqualTo ties point at value 0 or 3, which
   // is itself Free wherever they are used, so one lookup resolves a tie without following a
   // chain.
   Free,
   RightAngle,
   HexagonalGamma,
   EqualToA,
   EqualToAlpha
};

// For tabulated numbers above 2. Rhombohedral axes (R groups with the "R" suffix) keep a = b = c
// and alpha = beta = gamma: hexagonal constraints would give a lattice the group's 3-fold axis
// along [111] does not fit.
LatticeTie TieOf(int i, int number, int uniqueAxis, bool rhombohedralAxes)
{
   // The tests run upward, so each range starts where the previous one ended. Numbers 1 and 2
   // would land in this monoclinic branch, which is why callers check ConstraintsApply first. With
   // number 14 and unique axis 1, i = 4 gives 4 - 3 = 1 and beta stays free, while alpha and gamma
   // become right angles.
   if (number <= 15)
      return (i >= 3 && i - 3 != uniqueAxis) ? LatticeTie::RightAngle : LatticeTie::Free;
   if (number <= 74)
      return i >= 3 ? LatticeTie::RightAngle : LatticeTie::Free;
   if (number <= 142)
   {
      if (i >= 3)
         return LatticeTie::RightAngle;
      return i == 1 ? LatticeTie::EqualToA : LatticeTie::Free;
   }
   if (number <= 194)
   {
      // The number alone cannot decide here, because the same R group is tabulated on both kinds
      // of axes. On rhombohedral axes only a and alpha remain free; on hexagonal axes a and c do.
      if (rhombohedralAxes)
      {
         if (i == 1 || i == 2)
            return LatticeTie::EqualToA;
         return (i == 4 || i == 5) ? LatticeTie::EqualToAlpha : LatticeTie::Free;
      }
      if (i == 3 || i == 4)
         return LatticeTie::RightAngle;
      if (i == 5)
         return LatticeTie::HexagonalGamma;
      return i == 1 ? LatticeTie::EqualToA : LatticeTie::Free;
   }
   // Cubic groups remain: three right angles, and b and c follow a.
   if (i >= 3)
      return LatticeTie::RightAngle;
   return i == 0 ? LatticeTie::Free : LatticeTie::EqualToA;
}

const char* const kParNames[6] = {"a", "b", "c", "alpha", "beta", "gamma"};

} // namespace

// The size of mCellDim must stay fixed from here on, since the refinable parameters hold the
// addresses of its elements.
UnitCell::UnitCell() : mCellDim(6)
{
   mBMatrix.Resize(3, 3);
   mOrthMatrix.Resize(3, 3);
   mOrthMatrixInvert.Resize(3, 3);
   // Has to precede Init, which reads the option's choice through ConstraintsApply.
   InitOptions();
   const double halfPi = std::numbers::pi / 2;
   // P1 ties nothing, so these three different lengths and oblique angles, about 95.7, 101.5 and
   // 107.2 degrees, are kept as given.
   Init(10, 11, 12, static_cast<float>(halfPi + 0.1), static_cast<float>(halfPi + 0.2),
        static_cast<float>(halfPi + 0.3), "P1", "");
}

UnitCell::~UnitCell() = default;

const std::string& UnitCell::GetClassName() const
{
   static const std::string className = "UnitCell";
   return className;
}

// The group is changed first because the used flags, the matrices and the constraints below all
// depend on it.
void UnitCell::Init(float a, float b, float c, float alpha, float beta, float gamma,
                    const std::string& spaceGroupSymbol, const std::string& name)
{
   mSpaceGroup.ChangeSymbol(spaceGroupSymbol);
   mCellDim(0) = a;
   mCellDim(1) = b;
   mCellDim(2) = c;
   mCellDim(3) = alpha;
   mCellDim(4) = beta;
   mCellDim(5) = gamma;
   // The values changed: whoever follows the lattice clock must see it.
   mClockLatticePar.Tick();
   // With both derived clocks put back, UpdateMatrices and ConstrainLatticeToSpaceGroup do their
   // full work below instead of returning early.
   mClockMetricMatrix.Reset();
   mClockLatticeParUpdate.Reset();
   InitRefParList();
   UpdateMatrices();
   ConstrainLatticeToSpaceGroup();
   SetName(name);
}

void UnitCell::InitOptions()
{
   // Static storage keeps the name and choices alive for every cell whose option is given pointers
   // to them.
   static const std::string name = "Constrain Lattice to SpaceGroup Symmetry";
   static const std::string choices[2] = {"Yes (Default)",
                                          "No (Allow Crystallographic Pseudo-Symmetry)"};
   mConstrainLatticeToSpaceGroup.Init(2, &name, choices);
   mConstrainLatticeToSpaceGroup.SetChoice(0);
   AddOption(&mConstrainLatticeToSpaceGroup);
}

// Choice 0 is the "Yes" entry. Triclinic groups, and number 0 for a group that is not tabulated,
// impose nothing on the lattice.
bool UnitCell::ConstraintsApply() const
{
   return mConstrainLatticeToSpaceGroup.GetChoice() == 0 && mSpaceGroup.GetSpaceGroupNumber() > 2;
}

// Reads only stored values and changes none, so it gives the right answer whether or not the ties
// have already been written back.
float UnitCell::ConstrainedValue(int i) const
{
   if (!ConstraintsApply())
      return mCellDim(i);
   switch (TieOf(i, mSpaceGroup.GetSpaceGroupNumber(), mSpaceGroup.GetUniqueAxis(),
                 mSpaceGroup.GetSymbolRecord().mExtension == "R"))
   {
   case LatticeTie::RightAngle:
      return kHalfPiF;
   case LatticeTie::HexagonalGamma:
      return kHexagonalGamma;
   case LatticeTie::EqualToA:
      return mCellDim(0);
   case LatticeTie::EqualToAlpha:
      return mCellDim(3);
   case LatticeTie::Free:
      break;
   }
   return mCellDim(i);
}

bool UnitCell::IsLaterThanInputs(const RefinableObjClock& clock) const
{
   // The comparisons are strict: a result must be later than all three inputs, and one newer input
   // is enough to make it out of date.
   return clock > mClockLatticePar && clock > mSpaceGroup.GetClock() &&
          clock > mConstrainLatticeToSpaceGroup.GetClock();
}

float UnitCell::LatticePar(int i) const
{
   if (i < 0 || i > 5)
      throw VarnexException("UnitCell::LatticePar(int) :trying to access parameter>5!");
   // Once the ties are in storage the stored value is the answer; otherwise they are evaluated for
   // this call only, which keeps the method const.
   if (IsLaterThanInputs(mClockLatticeParUpdate))
      return mCellDim(i);
   return ConstrainedValue(i);
}

void UnitCell::ConstrainLatticeToSpaceGroup()
{
   if (IsLaterThanInputs(mClockLatticeParUpdate))
      return;
   if (ConstraintsApply())
   {
      // All six values are collected before the first is written, so each is derived from the
      // lattice as it stood on entry.
      float constrained[6];
      for (int i = 0; i < 6; ++i)
         constrained[i] = ConstrainedValue(i);
      for (int i = 0; i < 6; ++i)
         mCellDim(i) = constrained[i];
   }
   // Ticked even when no constraint applies, so that LatticePar can take its short path. The
   // lattice clock is left alone: the effective values are the same as before, and matrices
   // already computed from them remain valid.
   mClockLatticeParUpdate.Tick();
}

namespace
{
// Names the crystal and its lattice, in Angstrom and degrees.
VarnexException InvalidCell(const UnitCell& cell, const std::string& why)
{
   // Uses LatticePar, so the message shows the constrained values that failed rather than the
   // stored ones.
   char lattice[200];
   std::snprintf(lattice, sizeof(lattice), "a=%g b=%g c=%g alpha=%g beta=%g gamma=%g",
                 cell.LatticePar(0), cell.LatticePar(1), cell.LatticePar(2),
                 cell.LatticePar(3) * kRadToDeg, cell.LatticePar(4) * kRadToDeg,
                 cell.LatticePar(5) * kRadToDeg);
   return VarnexException(cell.GetClassName() + " \"" + cell.GetName() + "\": " + why + " (" +
                          lattice + ")");
}
} // namespace

void UnitCell::UpdateMatrices() const
{
   if (IsLaterThanInputs(mClockMetricMatrix))
      return;
   const double a = LatticePar(0), b = LatticePar(1), c = LatticePar(2);
   const double alpha = LatticePar(3), beta = LatticePar(4), gamma = LatticePar(5);
   const double ca = std::cos(alpha), cb = std::cos(beta), cg = std::cos(gamma);
   const double sa = std::sin(alpha), sb = std::sin(beta), sg = std::sin(gamma);
   // The square of the cell volume over a b c. Three right angles give 1; alpha = beta = 60 with
   // gamma = 150 degrees gives about -0.68, which no cell can have. Writing the test as a negated
   // comparison also catches NaN.
   const double f2 = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;
   // Angles within their limits can still form no cell once freed; the matrices would be
   // meaningless, so the caller hears of it.
   if (!(f2 > 0))
      throw InvalidCell(*this, "alpha, beta and gamma do not form a cell");
   const double f = std::sqrt(f2); // volume / (a b c)
   // Reciprocal lengths carry no factor of 2 pi: a right-angled cell with a = 10 has a* = 0.1.
   const double aStar = sa / (a * f), bStar = sb / (b * f), cStar = sg / (c * f);
   const double alphaStar = std::acos((cb * cg - ca) / (sb * sg));
   const double betaStar = std::acos((ca * cg - cb) / (sa * sg));
   const double gammaStar = std::acos((ca * cb - cg) / (sa * sb));

   // Busing and Levy: x along a*, z along c.
   mBMatrix = 0;
   mBMatrix(0, 0) = static_cast<float>(aStar);
   mBMatrix(0, 1) = static_cast<float>(bStar * std::cos(gammaStar));
   mBMatrix(0, 2) = static_cast<float>(cStar * std::cos(betaStar));
   mBMatrix(1, 1) = static_cast<float>(bStar * std::sin(gammaStar));
   mBMatrix(1, 2) = static_cast<float>(-cStar * std::sin(betaStar) * ca);
   mBMatrix(2, 2) = static_cast<float>(1 / c);

   // x along a.
   mOrthMatrix = 0;
   mOrthMatrix(0, 0) = static_cast<float>(a);
   mOrthMatrix(0, 1) = static_cast<float>(b * cg);
   mOrthMatrix(0, 2) = static_cast<float>(c * cb);
   mOrthMatrix(1, 1) = static_cast<float>(b * sg);
   mOrthMatrix(1, 2) = static_cast<float>(-c * sb * std::cos(alphaStar));
   mOrthMatrix(2, 2) = static_cast<float>(1 / cStar);

   // Both inverses are kept so that the backward conversions cost only a product.
   try
   {
      mOrthMatrixInvert = MatrixInverse(mOrthMatrix);
      mBMatrixInvert = MatrixInverse(mBMatrix);
   }
   catch (const MatrixInversionError&)
   {
      throw InvalidCell(*this, "the cell is too flat to be inverted");
   }
   // Reached only when everything succeeded. After a throw the clock still lags, so the next call
   // tries again rather than using half-updated matrices.
   mClockMetricMatrix.Tick();
}

const CrystMatrix<float>& UnitCell::GetBMatrix() const
{
   UpdateMatrices();
   return mBMatrix;
}

const CrystMatrix<float>& UnitCell::GetOrthMatrix() const
{
   UpdateMatrices();
   return mOrthMatrix;
}

namespace
{
void Apply(const CrystMatrix<float>& m, float& x, float& y, float& z)
{
   // The arguments are both input and output, so the old values are saved before x is overwritten.
   // With a = b = 5 and gamma = 120 degrees, the orthonormal matrix takes (0, 1, 0) to about
   // (-2.5, 4.33, 0).
   const float x0 = x, y0 = y, z0 = z;
   x = m(0, 0) * x0 + m(0, 1) * y0 + m(0, 2) * z0;
   y = m(1, 0) * x0 + m(1, 1) * y0 + m(1, 2) * z0;
   z = m(2, 0) * x0 + m(2, 1) * y0 + m(2, 2) * z0;
}
} // namespace

void UnitCell::FracToOrthCoords(float& x, float& y, float& z) const
{
   UpdateMatrices();
   Apply(mOrthMatrix, x, y, z);
}

void UnitCell::OrthToFracCoords(float& x, float& y, float& z) const
{
   UpdateMatrices();
   Apply(mOrthMatrixInvert, x, y, z);
}

void UnitCell::HKLToOrthCoords(float& h, float& k, float& l) const
{
   UpdateMatrices();
   Apply(mBMatrix, h, k, l);
}

void UnitCell::OrthToHKLCoords(float& x, float& y, float& z) const
{
   UpdateMatrices();
   Apply(mBMatrixInvert, x, y, z);
}

void UnitCell::InitRefParList()
{
   // A tied value is marked unused because it follows from another value or from a fixed angle.
   bool used[6];
   for (int i = 0; i < 6; ++i)
      used[i] = !ConstraintsApply() ||
                TieOf(i, mSpaceGroup.GetSpaceGroupNumber(), mSpaceGroup.GetUniqueAxis(),
                      mSpaceGroup.GetSymbolRecord().mExtension == "R") == LatticeTie::Free;
   if (GetNbPar() > 0)
   {
      for (int i = 0; i < 6; ++i)
      {
         // Parameters are found by the address of their value, so this does not depend on their
         // position in the list.
         const long index = FindPar(&mCellDim(i));
         if (index >= 0)
            GetPar(index).SetUsed(used[i]);
      }
      return;
   }
   for (int i = 0; i < 6; ++i)
   {
      const bool length = i < 3;
      // Lengths range from 1 to 100 angstrom and angles from 0.5 to 3 radians, about 29 to 172
      // degrees; angles also get the factor that turns radians into degrees.
      RefinablePar par(kParNames[i], &mCellDim(i), length ? 1.0f : 0.5f, length ? 100.0f : 3.0f,
                       length ? gParTypeLatticeLength : gParTypeLatticeAngle, 0, true, true,
                       used[i], false, length ? 1.0f : kRadToDegF, 1.0f);
      par.SetDerivStep(1e-4f);
      // Ties the parameter to the lattice clock, on which the detection of outdated matrices and
      // constraints relies.
      par.AttachClock(mClockLatticePar);
      AddPar(par);
   }
}

void UnitCell::Print(std::ostream& os) const
{
   // Throws for a lattice that forms no cell before any text is written.
   UpdateMatrices();
   os << "UnitCell : " << GetName() << "(" << mSpaceGroup.GetSymbol() << ")" << std::endl;
   os << "    Cell dimensions : ";
   for (int i = 0; i < 6; ++i)
   {
      const double value = i < 3 ? mCellDim(i) : mCellDim(i) * kRadToDeg;
      if (i > 0)
         os << "  ";
      os << FormatFloat(static_cast<float>(value), 8, 5);
   }
   os << std::endl;
}

} // namespace Varnex
