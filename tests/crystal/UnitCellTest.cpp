/*
 * Checks how a unit cell turns six stored lattice parameters and a space group into constrained
 * values, and those into orthogonalisation and reciprocal matrices. InitQuietly sets the
 * parameters and the symbol; the tests then read constrained values through LatticePar and
 * matrices through their getters, which recompute after a change to the lattice or the group.
 * Angles are in radians in the calls, and in degrees in printed text and in the reference file.
 * The last test compares matrices and reciprocal lengths with values that LoadCells reads from
 * that file.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "core/RefParType.h"
#include "core/VarnexException.h"
#include "crystal/UnitCell.h"
#include "support/ExceptionMessage.h"
#include "support/TestSupport.h"

using namespace Varnex;
using VarnexTest::ExceptionMessage;

namespace
{

constexpr float kHalfPi = 1.5707964f;
const float kDegree = static_cast<float>(std::numbers::pi / 180);

// Space-group builds print their summaries.
struct QuietCell
{
   // Must come before the cell: members are initialised in order, and the cell's constructor
   // already builds a P1 group. It also keeps capturing until the end of the test.
   VarnexTest::CoutCapture quiet;
   UnitCell cell;
};

// The fixed name "cell" appears in the error text that the test of invalid angles expects.
void InitQuietly(UnitCell& cell, float a, float b, float c, float alpha, float beta, float gamma,
                 const std::string& symbol)
{
   VarnexTest::CoutCapture quiet;
   cell.Init(a, b, c, alpha, beta, gamma, symbol, "cell");
}

// In parameter order: a, b, c, alpha, beta, gamma. An unused flag marks a value that the symmetry
// fixes or ties to another.
std::array<bool, 6> UsedFlags(const UnitCell& cell)
{
   std::array<bool, 6> used{};
   for (int i = 0; i < 6; ++i)
      used[i] = cell.GetPar(i).IsUsed();
   return used;
}

TEST(UnitCell, NewCell)
{
   QuietCell q;
   const UnitCell& cell = q.cell;
   EXPECT_EQ(cell.GetClassName(), "UnitCell");
   EXPECT_EQ(cell.GetName(), "");
   EXPECT_EQ(cell.GetSpaceGroup().GetSymbol(), "P1");
   // The default angles are pi/2 plus 0.1, 0.2 and 0.3, so a new cell is triclinic and no two
   // parameters are equal.
   const float expected[6] = {10, 11, 12, 1.6707963f, 1.7707963f, 1.8707964f};
   const char* names[6] = {"a", "b", "c", "alpha", "beta", "gamma"};
   ASSERT_EQ(cell.GetNbPar(), 6);
   for (int i = 0; i < 6; ++i)
   {
      SCOPED_TRACE(names[i]);
      const RefinablePar& par = cell.GetPar(i);
      EXPECT_EQ(par.GetName(), names[i]);
      EXPECT_FLOAT_EQ(cell.LatticePar(i), expected[i]);
      EXPECT_FLOAT_EQ(par.GetValue(), expected[i]);
      EXPECT_TRUE(par.IsUsed());
      EXPECT_TRUE(par.IsFixed());
      EXPECT_TRUE(par.IsLimited());
      EXPECT_FALSE(par.IsPeriodic());
      EXPECT_FLOAT_EQ(par.GetDerivStep(), 1e-4f);
      // The first three parameters are lengths and the rest angles, which differ in type, limits,
      // move step and display scale. The scale 57.29578 is 180/pi, which shows radians as degrees.
      const bool length = i < 3;
      EXPECT_EQ(par.GetType(), length ? gParTypeLatticeLength : gParTypeLatticeAngle);
      EXPECT_FLOAT_EQ(par.GetMin(), length ? 1.f : 0.5f);
      EXPECT_FLOAT_EQ(par.GetMax(), length ? 100.f : 3.f);
      EXPECT_FLOAT_EQ(par.GetMoveStep(), length ? 0.99f : 0.025f);
      EXPECT_FLOAT_EQ(par.GetDisplayScale(), length ? 1.f : 57.29578f);
   }
   ASSERT_EQ(cell.GetNbOption(), 1);
   const RefObjOpt& option = cell.GetOption(0);
   EXPECT_EQ(option.GetName(), "Constrain Lattice to SpaceGroup Symmetry");
   EXPECT_EQ(option.GetNbChoice(), 2);
   EXPECT_EQ(option.GetChoice(), 0);
   EXPECT_EQ(option.GetChoiceName(0), "Yes (Default)");
   EXPECT_EQ(option.GetChoiceName(1), "No (Allow Crystallographic Pseudo-Symmetry)");
   // A new cell registers itself in the global list, where Find gives a non-negative index for a
   // known object.
   EXPECT_GE(gAllRefinableObjs.Find(q.cell), 0);
}

TEST(UnitCell, PrintWritesNameSymbolAndStoredValues)
{
   QuietCell q;
   std::ostringstream out;
   q.cell.Print(out);
   // The degrees go through the float formatter: 95.729575 and 107.188734 round up.
   EXPECT_EQ(out.str(), "UnitCell : (P1)\n"
                        "    Cell dimensions : 10.00000   11.00000   12.00000   95.72958   "
                        "101.45915   107.18874 \n");
}

TEST(UnitCell, LatticeParOutOfRangeThrows)
{
   QuietCell q;
   // One value past each end of the valid range 0..5; both give the same message.
   for (int i : {6, -1})
      EXPECT_EQ(ExceptionMessage([&] { q.cell.LatticePar(i); }),
                "UnitCell::LatticePar(int) :trying to access parameter>5!");
}

TEST(UnitCell, TetragonalCellTiesBToA)
{
   QuietCell q;
   UnitCell& cell = q.cell;
   // The input breaks the tetragonal rules on purpose, with b different from a and no right angle,
   // so each constraint has something to correct.
   InitQuietly(cell, 5, 7, 9, 1.f, 1.2f, 1.4f, "136");
   EXPECT_EQ(cell.GetSpaceGroup().GetSpaceGroupNumber(), 136);
   EXPECT_FLOAT_EQ(cell.LatticePar(1), 5);
   // The parameter object itself holds 5 as well, so the 7 given to Init is overwritten and not
   // merely hidden by LatticePar.
   EXPECT_FLOAT_EQ(cell.GetPar("b")->GetValue(), 5) << "Init writes the constraints";
   EXPECT_EQ(UsedFlags(cell), (std::array<bool, 6>{true, false, true, false, false, false}));
   for (int i = 3; i < 6; ++i)
      EXPECT_FLOAT_EQ(cell.LatticePar(i), kHalfPi);

   // The optimiser moves a: b follows at once, and the matrices with it.
   const RefinableObjClock before = cell.GetClockMatrices();
   cell.GetPar("a")->SetValue(6);
   EXPECT_FLOAT_EQ(cell.LatticePar(1), 6);
   // With gamma at 90 degrees this element is simply b, so it shows whether the matrix has picked
   // up the new a.
   EXPECT_FLOAT_EQ(cell.GetOrthMatrix()(1, 1), 6);
   EXPECT_TRUE(before < cell.GetClockMatrices());
   // Taken after the recomputation; a second request without any change must leave the clock where
   // it is.
   const RefinableObjClock after = cell.GetClockMatrices();
   cell.GetOrthMatrix();
   EXPECT_FALSE(after < cell.GetClockMatrices()) << "nothing changed: no recomputation";
}

TEST(UnitCell, OptionNoLeavesTheLatticeFree)
{
   QuietCell q;
   UnitCell& cell = q.cell;
   // Has to be set before Init, which would otherwise write the constrained values over the ones
   // passed in.
   cell.GetOption(0).SetChoice(1);
   InitQuietly(cell, 5, 7, 9, 1.f, 1.2f, 1.4f, "136");
   EXPECT_FLOAT_EQ(cell.LatticePar(1), 7);
   EXPECT_FLOAT_EQ(cell.GetPar("b")->GetValue(), 7);
   EXPECT_EQ(UsedFlags(cell), (std::array<bool, 6>{true, true, true, true, true, true}));
}

// Each case lists which parameters stay free and the values expected after the constraints. The
// unique axis decides which monoclinic angle is kept: beta for b, gamma for c, alpha for a.
// Trigonal and hexagonal settings on hexagonal axes force gamma to 2.0943952, which is 120
// degrees, while rhombohedral axes copy a to b and c, and alpha to beta and gamma.
TEST(UnitCell, ConstraintsOfEachCrystalSystem)
{
   // Stored values a = 5, b = 7, c = 9, alpha = 1.0, beta = 1.2, gamma = 1.4.
   struct Case
   {
      std::string symbol;
      std::array<bool, 6> used;
      std::array<float, 6> constrained;
   };
   const float r = kHalfPi;
   const std::vector<Case> cases = {
       {"P1", {1, 1, 1, 1, 1, 1}, {5, 7, 9, 1.0f, 1.2f, 1.4f}},
       {"P-1", {1, 1, 1, 1, 1, 1}, {5, 7, 9, 1.0f, 1.2f, 1.4f}},
       {"P 1 21/c 1", {1, 1, 1, 0, 1, 0}, {5, 7, 9, r, 1.2f, r}},
       {"P 1 1 21/b", {1, 1, 1, 0, 0, 1}, {5, 7, 9, r, r, 1.4f}},
       {"P 21/c 1 1", {1, 1, 1, 1, 0, 0}, {5, 7, 9, 1.0f, r, r}},
       {"Pnma", {1, 1, 1, 0, 0, 0}, {5, 7, 9, r, r, r}},
       {"P4/mmm", {1, 0, 1, 0, 0, 0}, {5, 5, 9, r, r, r}},
       {"P-3m1", {1, 0, 1, 0, 0, 0}, {5, 5, 9, r, r, 2.0943952f}},
       {"R-3c:H", {1, 0, 1, 0, 0, 0}, {5, 5, 9, r, r, 2.0943952f}},
       {"R-3c:R", {1, 0, 0, 1, 0, 0}, {5, 5, 5, 1.0f, 1.0f, 1.0f}},
       {"P63/mmc", {1, 0, 1, 0, 0, 0}, {5, 5, 9, r, r, 2.0943952f}},
       {"Fm-3m", {1, 0, 0, 0, 0, 0}, {5, 5, 5, r, r, r}},
       // A valid Hall symbol of no tabulated setting: number 0, nothing tied.
       {"-P 2ybc (0 0 1)", {1, 1, 1, 1, 1, 1}, {5, 7, 9, 1.0f, 1.2f, 1.4f}},
   };
   // One cell serves all cases. Init supplies all six values again each time, so constraints
   // written for one symbol do not carry over to the next.
   QuietCell q;
   UnitCell& cell = q.cell;
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.symbol);
      InitQuietly(cell, 5, 7, 9, 1.0f, 1.2f, 1.4f, c.symbol);
      EXPECT_EQ(UsedFlags(cell), c.used);
      for (int i = 0; i < 6; ++i)
      {
         EXPECT_FLOAT_EQ(cell.LatticePar(i), c.constrained[i]) << i;
         // Checked besides LatticePar, to show that Init stores the constrained values for every
         // crystal system.
         EXPECT_FLOAT_EQ(cell.GetPar(i).GetValue(), c.constrained[i]) << i;
      }
   }
}

TEST(UnitCell, HexagonalGammaWhateverIsStored)
{
   QuietCell q;
   UnitCell& cell = q.cell;
   // Gamma is passed as 90 degrees but read back as 120.
   InitQuietly(cell, 3, 3, 5, kHalfPi, kHalfPi, kHalfPi, "194");
   EXPECT_FLOAT_EQ(cell.LatticePar(5), 2.0943952f);
   // Even a later write to the stored parameter has no effect on the value that LatticePar
   // returns.
   cell.GetPar("gamma")->SetValue(1.0f);
   EXPECT_FLOAT_EQ(cell.LatticePar(5), 2.0943952f);
}

TEST(UnitCell, SpaceGroupChangedWithoutInitStillConstrainsTheLattice)
{
   // The constrained values and the matrices follow the group's clock as well as the lattice's.
   QuietCell q;
   UnitCell& cell = q.cell;
   // Right angles make element (1,1) of the matrix equal to b, so the change from 7 to 5 can be
   // read off directly.
   InitQuietly(cell, 5, 7, 9, kHalfPi, kHalfPi, kHalfPi, "P1");
   EXPECT_FLOAT_EQ(cell.GetOrthMatrix()(1, 1), 7);
   {
      VarnexTest::CoutCapture quiet;
      // Goes to the group directly and bypasses Init, so nothing is written to the stored
      // parameters.
      cell.GetSpaceGroup().ChangeSymbol("P4/mmm");
   }
   EXPECT_FLOAT_EQ(cell.LatticePar(1), 5);
   EXPECT_FLOAT_EQ(cell.GetOrthMatrix()(1, 1), 5);
   // Dropping the constraint brings back 7, which shows that b was still stored unchanged while
   // LatticePar returned 5.
   cell.GetOption(0).SetChoice(1);
   EXPECT_FLOAT_EQ(cell.LatticePar(1), 7);
}

TEST(UnitCell, OrthogonalCellHasDiagonalMatrices)
{
   QuietCell q;
   UnitCell& cell = q.cell;
   InitQuietly(cell, 4, 5, 6, kHalfPi, kHalfPi, kHalfPi, "P1");
   const CrystMatrix<float>& m = cell.GetOrthMatrix();
   const CrystMatrix<float>& b = cell.GetBMatrix();
   // For right angles the first matrix holds the edges on its diagonal and the second their
   // reciprocals: 4, 5, 6 against 1/4, 1/5, 1/6.
   const float diagonal[3] = {4, 5, 6};
   for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
      {
         EXPECT_NEAR(m(i, j), i == j ? diagonal[i] : 0, 1e-5f) << i << j;
         EXPECT_NEAR(b(i, j), i == j ? 1 / diagonal[i] : 0, 1e-6f) << i << j;
      }
   float x = 0.1f, y = 0.7f, z = -0.3f;
   // Converts in place: 0.1 x 4 = 0.4, 0.7 x 5 = 3.5 and -0.3 x 6 = -1.8. The results then feed
   // the reverse conversion, which must return the starting point.
   cell.FracToOrthCoords(x, y, z);
   EXPECT_NEAR(x, 0.4f, 1e-6f);
   EXPECT_NEAR(y, 3.5f, 1e-6f);
   EXPECT_NEAR(z, -1.8f, 1e-6f);
   cell.OrthToFracCoords(x, y, z);
   EXPECT_NEAR(x, 0.1f, 1e-6f);
   EXPECT_NEAR(y, 0.7f, 1e-6f);
   EXPECT_NEAR(z, -0.3f, 1e-6f);
}

TEST(UnitCell, InvalidAnglesAreReported)
{
   QuietCell q;
   UnitCell& cell = q.cell;
   // Within the limits, but with alpha + beta < gamma no cell has these angles.
   InitQuietly(cell, 5, 7, 9, 0.6f, 0.6f, 1.0f, "P1");
   // Init succeeds first, as 0.6 + 0.6 exceeds 1.0. With gamma at 2.9 the sum 1.2 is too small.
   // Setting the value does not throw; the error comes when a matrix is requested.
   cell.GetPar("gamma")->SetValue(2.9f);
   EXPECT_EQ(ExceptionMessage([&] { cell.GetBMatrix(); }),
             "UnitCell \"cell\": alpha, beta and gamma do not form a cell (a=5 b=7 c=9 "
             "alpha=34.3775 beta=34.3775 gamma=166.158)");
}

// Matrices and reciprocal lengths against cctbx (fixture from tools/gen_unit_cell_reference.py).
struct ReferenceCell
{
   // Three lengths followed by three angles in degrees.
   std::array<double, 6> cell{};
   // 3 x 3 matrices stored row by row, so element (i, j) is at 3i + j.
   std::array<double, 9> orth{}, frac{}, recMetric{};
   std::vector<std::array<double, 4>> d; // h k l d
};

// A "cell" line starts a new entry and the lines after it fill that entry, so it has to come
// first: back() needs an existing element. Lines of any other kind are skipped.
std::vector<ReferenceCell> LoadCells()
{
   std::ifstream in(std::string(VARNEX_TEST_DATA_DIR) + "/crystal/unit_cell_reference.txt");
   std::vector<ReferenceCell> cells;
   std::string line;
   while (std::getline(in, line))
   {
      std::istringstream words(line);
      std::string kind;
      words >> kind;
      // Generic, because the arrays differ in length: 6 numbers for a cell, 9 for a matrix, 4 for
      // a reflection.
      auto read = [&](auto& values)
      {
         for (double& v : values)
            words >> v;
      };
      if (kind == "cell")
      {
         cells.emplace_back();
         read(cells.back().cell);
      }
      else if (kind == "orth")
         read(cells.back().orth);
      else if (kind == "frac")
         read(cells.back().frac);
      else if (kind == "recmetric")
         read(cells.back().recMetric);
      else if (kind == "d")
      {
         std::array<double, 4> d;
         read(d);
         cells.back().d.push_back(d);
      }
   }
   return cells;
}

TEST(UnitCell, MatricesAgreeWithCctbx)
{
   const std::vector<ReferenceCell> cells = LoadCells();
   // Fatal because symbols has three entries and is indexed by cell; a file that cannot be opened
   // gives an empty list and stops here too.
   ASSERT_EQ(cells.size(), 3u);
   // Triclinic, monoclinic (unique axis b) and hexagonal, each in a group that keeps its angles.
   const char* symbols[3] = {"P-1", "P21/c", "P63/mmc"};
   QuietCell q;
   UnitCell& cell = q.cell;
   for (size_t n = 0; n < cells.size(); ++n)
   {
      const ReferenceCell& ref = cells[n];
      SCOPED_TRACE(symbols[n]);
      InitQuietly(cell, static_cast<float>(ref.cell[0]), static_cast<float>(ref.cell[1]),
                  static_cast<float>(ref.cell[2]), static_cast<float>(ref.cell[3]) * kDegree,
                  static_cast<float>(ref.cell[4]) * kDegree,
                  static_cast<float>(ref.cell[5]) * kDegree, symbols[n]);
      const CrystMatrix<float>& m = cell.GetOrthMatrix();
      const CrystMatrix<float>& b = cell.GetBMatrix();
      for (int i = 0; i < 3; ++i)
         for (int j = 0; j < 3; ++j)
         {
            // Compared element by element, so both sides must place the cell in the same
            // orthonormal frame.
            EXPECT_NEAR(m(i, j), ref.orth[3 * i + j], 1e-5) << "M " << i << j;
            // B^T B is the reciprocal metric tensor, whichever frame B is written in.
            double g = 0;
            // Sums column i times column j in double precision, to suit the tight tolerance. For a
            // right-angled cell with a = 4, element (0,0) would be 1/16.
            for (int k = 0; k < 3; ++k)
               g += static_cast<double>(b(k, i)) * b(k, j);
            EXPECT_NEAR(g, ref.recMetric[3 * i + j], 1e-8) << "G* " << i << j;
         }
      // The inverse through the conversions: unit vectors of orthonormal space.
      for (int j = 0; j < 3; ++j)
      {
         // Converting the j-th unit vector yields column j of the inverse matrix, which is why the
         // reference index has i as the row.
         float v[3] = {0, 0, 0};
         v[j] = 1;
         cell.OrthToFracCoords(v[0], v[1], v[2]);
         for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(v[i], ref.frac[3 * i + j], 1e-6) << "M^-1 " << i << j;
      }
      for (const auto& [h, k, l, d] : ref.d)
      {
         float x = static_cast<float>(h), y = static_cast<float>(k), z = static_cast<float>(l);
         // Overwrites h, k, l with Cartesian components, whose length must be 1/d without a factor
         // of 2 pi. The same variables then go back through the inverse and must return the
         // original indices.
         cell.HKLToOrthCoords(x, y, z);
         EXPECT_NEAR(std::sqrt(x * x + y * y + z * z), 1 / d, 1e-6) << h << k << l;
         cell.OrthToHKLCoords(x, y, z);
         EXPECT_NEAR(x, h, 1e-5);
         EXPECT_NEAR(y, k, 1e-5);
         EXPECT_NEAR(z, l, 1e-5);
      }
   }
}

} // namespace
