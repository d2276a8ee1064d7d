/*
 * Builds space groups from typed symbols and checks what each build derives: the printed summary,
 * symmetric positions, equivalent reflections, absences, intensity factors, unique axis and
 * asymmetric unit. Most groups come from MakeGroup, which hides the build output. Tests that
 * compare the printed text fix the number format with DefaultCoutFormat first and then capture
 * std::cout. Rows turns a result matrix into tuples, so that a whole list can be compared at once.
 * Expected values are literals in the tests, and no reference file is read.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "crystal/SpaceGroup.h"
#include "support/CoutFormatGuard.h"
#include "support/TestSupport.h"

using namespace Varnex;

namespace
{

// A group built quietly: every build prints its summary.
SpaceGroup MakeGroup(const std::string& symbol)
{
   // Declared before the group because the default constructor also builds a group and prints.
   VarnexTest::CoutCapture quiet;
   SpaceGroup g;
   g.ChangeSymbol(symbol);
   return g;
}

// The summary writes fractions in the stream's current number format: the default one here,
// whatever earlier listings left on std::cout.
struct DefaultCoutFormat
{
   DefaultCoutFormat()
   {
      // flags() replaces the whole set, so fixed or scientific notation left by earlier output is
      // cleared too.
      std::cout.flags(std::ios::dec | std::ios::skipws);
      std::cout.precision(6);
   }
   // Members are initialised before the constructor body runs, so the guard is in place before the
   // format changes.
   VarnexTest::CoutFormatGuard restore;
};

using Row = std::tuple<float, float, float>;

// Takes the first three columns of each row. Comparing the tuples is exact, so it suits values
// that come out of float arithmetic unchanged or correctly rounded.
std::vector<Row> Rows(const CrystMatrix<float>& m)
{
   std::vector<Row> rows;
   for (long i = 0; i < m.GetNbRow(); ++i)
      rows.emplace_back(m(i, 0), m(i, 1), m(i, 2));
   return rows;
}

// Two Seitz matrices, one translation vector and the inversion give the 2 x 1 x 2 = 4 positions
// expected of this group elsewhere.
const std::string kP21cSummary = "SpaceGroup:\n"
                                 "  Schoenflies symbol = C2h^5\n"
                                 "  Hermann-Maugin symbol = P 1 21/c 1\n"
                                 "  Hall symbol = -P 2ybc\n"
                                 "  SgNumber = 14\n"
                                 "  Number of Seitz Matrix = 2\n"
                                 "  Number of Translation Vectors = 1\n"
                                 "  List of Seitz Matrices : \n"
                                 "    x,y,z\n"
                                 "    -x,y+1/2,-z+1/2\n"
                                 "  There is an inversion center at 0 0 0\n"
                                 "  List of Translation vectors :\n"
                                 "     0,0,0\n";

TEST(SpaceGroup, NewGroupIsP1)
{
   const SpaceGroup g = MakeGroup("P1");
   // The symbol is returned as it was typed, not in the tabulated form "P 1".
   EXPECT_EQ(g.GetSymbol(), "P1");
   EXPECT_EQ(g.GetSpaceGroupNumber(), 1);
   EXPECT_EQ(g.GetSgOps().mNbSeitzMatrix, 1);
   EXPECT_EQ(g.GetNbTranslationVectors(), 1);
   EXPECT_FALSE(g.HasInversionCenter());
   EXPECT_TRUE(g.IsInversionCenterAtOrigin());
   EXPECT_EQ(g.GetUniqueAxis(), 0);
   EXPECT_EQ(g.GetAsymUnit().Xmax(), 1);
   EXPECT_EQ(g.GetAsymUnit().Ymax(), 1);
   EXPECT_EQ(g.GetAsymUnit().Zmax(), 1);
   EXPECT_EQ(Rows(g.GetSymmetricPositions(0.1f, 0.2f, 0.3f)),
             (std::vector<Row>{{0.1f, 0.2f, 0.3f}}));
   // With the identity as the only matrix, a reflection is mapped onto itself exactly once,
   // whatever its indices.
   for (float h : {0.f, 1.f, -3.f})
      EXPECT_EQ(g.GetExpectedIntensityFactor(h, 2, 5), 1);
}

TEST(SpaceGroup, BuildPrintsTheSummaryBetweenTheTwoReports)
{
   // Locals are destroyed in reverse order, so the capture ends before the old format comes back.
   DefaultCoutFormat format;
   VarnexTest::CoutCapture out;
   SpaceGroup g;
   // Construction has already printed a P1 build; its text is cut off below so that only the
   // output of ChangeSymbol is compared.
   const std::string afterConstruction = out.str();
   g.ChangeSymbol("P 21/c");
   EXPECT_EQ(out.str().substr(afterConstruction.size()),
             "Initializing spacegroup: P 21/c\n" + kP21cSummary +
                 "Initializing spacegroup: P 21/c... Done\n");
}

TEST(SpaceGroup, UnparsableSymbolKeepsThePreviousGroup)
{
   SpaceGroup g = MakeGroup("P 21/c");
   // A copy taken before the failed change, to compare with the clock afterwards.
   const RefinableObjClock before = g.GetClock();
   DefaultCoutFormat format;
   VarnexTest::CoutCapture out;
   // The failure is not silent: the group is built again from its old symbol, with the complete
   // report, and the final message comes only after that.
   g.ChangeSymbol("Q 9");
   // The two error texts end no line, as the rebuild's report follows at once.
   EXPECT_EQ(out.str(), "Initializing spacegroup: Q 9\n"
                        "An Error occured ! Cannot build SpaceGroup Info :"
                        "Cannot understand Spacegroup Symbol !"
                        "Initializing spacegroup: P 21/c\n" +
                            kP21cSummary +
                            "Initializing spacegroup: P 21/c... Done\n"
                            "Could not understand spacegroup symbol: Q 9\n");
   EXPECT_EQ(g.GetSymbol(), "P 21/c");
   EXPECT_EQ(g.GetSpaceGroupNumber(), 14);
   EXPECT_EQ(g.GetNbSymmetricPositions(), 4);
   EXPECT_TRUE(before < g.GetClock()) << "the rebuild ticks the clock";
}

// MakeGroup constructs a P1 group before it applies the symbol, so P1 is the previous group that a
// failed change returns to.
TEST(SpaceGroup, FirstSymbolUnparsableFallsBackToP1)
{
   const SpaceGroup g = MakeGroup("not a group");
   EXPECT_EQ(g.GetSymbol(), "P1");
   EXPECT_EQ(g.GetSpaceGroupNumber(), 1);
}

// Several spellings of one group must give the same result while GetSymbol returns the typed text.
// Without a suffix Fd-3m takes the setting whose inversion centre is off the origin; ":2" moves it
// there. The hexagonal R-3 has 18 positions, three times the 6 of the rhombohedral one, because of
// its three centring vectors. The last case is a valid Hall symbol with a shifted origin that
// matches no tabulated setting, hence number 0.
TEST(SpaceGroup, SymbolsAsUsersTypeThem)
{
   // symbol, number, positions, unique axis, inversion at origin
   const std::vector<std::tuple<std::string, int, int, int, bool>> cases = {
       {"P 21/c", 14, 4, 1, true},          {"P21/c", 14, 4, 1, true},
       {"P 1 21/c 1", 14, 4, 1, true},      {"14", 14, 4, 1, true},
       {"-P 2ybc", 14, 4, 1, true},         {"P 1 1 21/b", 14, 4, 2, true},
       {"Fd-3m", 227, 192, 0, false},       {"Fd-3m:2", 227, 192, 0, true},
       {"R-3:H", 148, 18, 0, true},         {"R-3:R", 148, 6, 0, true},
       {"-P 2ybc (0 0 1)", 0, 4, 0, false},
   };
   SpaceGroup g = MakeGroup("P1");
   for (const auto& [symbol, number, positions, axis, atOrigin] : cases)
   {
      SCOPED_TRACE(symbol);
      // The clock must advance on each change, even when the new symbol describes the same group
      // as the one before it.
      const RefinableObjClock before = g.GetClock();
      {
         // The inner block ends the capture before the checks run.
         VarnexTest::CoutCapture quiet;
         g.ChangeSymbol(symbol);
      }
      EXPECT_EQ(g.GetSymbol(), symbol);
      EXPECT_EQ(g.GetSpaceGroupNumber(), number);
      EXPECT_EQ(g.GetNbSymmetricPositions(), positions);
      EXPECT_EQ(g.GetUniqueAxis(), axis);
      EXPECT_EQ(g.IsInversionCenterAtOrigin(), atOrigin);
      EXPECT_TRUE(before < g.GetClock());
   }
}

// The first flag leaves out the inverted copies and the second the centring translations. C2/c has
// 2 matrices x 2 translations x 2 for the inversion = 8. Either flag alone halves that to 4, so it
// is P-1, with no centring, that shows which flag is which.
TEST(SpaceGroup, CountsOfSymmetricPositions)
{
   const SpaceGroup p1bar = MakeGroup("P-1");
   EXPECT_EQ(p1bar.GetNbSymmetricPositions(), 2);
   EXPECT_EQ(p1bar.GetNbSymmetricPositions(true, false), 1);
   const SpaceGroup c2c = MakeGroup("C2/c");
   EXPECT_EQ(c2c.GetSgOps().mNbSeitzMatrix, 2);
   EXPECT_EQ(c2c.GetNbTranslationVectors(), 2);
   EXPECT_TRUE(c2c.HasInversionCenter());
   EXPECT_EQ(c2c.GetNbSymmetricPositions(false, false), 8);
   EXPECT_EQ(c2c.GetNbSymmetricPositions(true, false), 4);
   EXPECT_EQ(c2c.GetNbSymmetricPositions(false, true), 4);
   EXPECT_EQ(c2c.GetNbSymmetricPositions(true, true), 2);
   EXPECT_EQ(c2c.GetSymmetricPositions(0.1f, 0.2f, 0.3f, true, true).GetNbRow(), 2);
}

TEST(SpaceGroup, SymmetricPositionsInOrderAndWithoutDuplicates)
{
   const SpaceGroup p1bar = MakeGroup("P-1");
   EXPECT_EQ(Rows(p1bar.GetSymmetricPositions(0.1f, 0.2f, 0.3f)),
             (std::vector<Row>{{0.1f, 0.2f, 0.3f}, {-0.1f, -0.2f, -0.3f}}));
   // Folding adds a whole cell to negative coordinates: -0.1 becomes 0.9.
   EXPECT_EQ(Rows(p1bar.GetSymmetricPositions(0.1f, 0.2f, 0.3f, false, false, true)),
             (std::vector<Row>{{0.1f, 0.2f, 0.3f}, {0.9f, 0.8f, 0.7f}}));
   // The origin is its own inverse, so the two copies merge into one row.
   EXPECT_EQ(Rows(p1bar.GetSymmetricPositions(0, 0, 0, false, false, true)),
             (std::vector<Row>{{0, 0, 0}}));

   // C2/c: translations outermost, then the Seitz matrices, then the inverted copies.
   const SpaceGroup c2c = MakeGroup("C2/c");
   const std::vector<Row> rows = Rows(c2c.GetSymmetricPositions(0.1f, 0.2f, 0.3f));
   // The second matrix is -x, y, -z+1/2, which takes z = 0.3 to 0.2. Adding (1/2, 1/2, 0) to the
   // first two rows gives the next two, and the last four are the negatives of the first four.
   const std::vector<Row> expected = {
       {0.1f, 0.2f, 0.3f},    {-0.1f, 0.2f, 0.2f},  {0.6f, 0.7f, 0.3f},    {0.4f, 0.7f, 0.2f},
       {-0.1f, -0.2f, -0.3f}, {0.1f, -0.2f, -0.2f}, {-0.6f, -0.7f, -0.3f}, {-0.4f, -0.7f, -0.2f}};
   // Must be fatal, since the loop indexes both lists.
   ASSERT_EQ(rows.size(), expected.size());
   for (size_t i = 0; i < rows.size(); ++i)
   {
      EXPECT_NEAR(std::get<0>(rows[i]), std::get<0>(expected[i]), 1e-6f) << i;
      EXPECT_NEAR(std::get<1>(rows[i]), std::get<1>(expected[i]), 1e-6f) << i;
      EXPECT_NEAR(std::get<2>(rows[i]), std::get<2>(expected[i]), 1e-6f) << i;
   }
   // On the 2-fold axis (0, y, 1/4) half of the positions coincide.
   EXPECT_EQ(c2c.GetSymmetricPositions(0, 0.2f, 0.25f, false, false, true).GetNbRow(), 4);
}

// The result of AreReflectionsEquivalent is 0 for unrelated reflections, 1 when a symmetry
// operation of the group relates them, and 2 when only Friedel's law does. The same pair therefore
// gives 2 in P1 and 1 in P-1.
TEST(SpaceGroup, ReflectionEquivalenceAndFriedelMates)
{
   const SpaceGroup p1 = MakeGroup("P1");
   const SpaceGroup p1bar = MakeGroup("P-1");
   EXPECT_EQ(p1.AreReflectionsEquivalent(1, 2, 3, -1, -2, -3), 2);
   EXPECT_EQ(p1bar.AreReflectionsEquivalent(1, 2, 3, -1, -2, -3), 1);
   EXPECT_EQ(p1.AreReflectionsEquivalent(1, 2, 3, 1, 2, 3), 1);
   EXPECT_EQ(p1.AreReflectionsEquivalent(1, 2, 3, 3, 2, 1), 0);

   EXPECT_EQ(Rows(p1bar.GetEquivalentReflections(1, 2, 3)),
             (std::vector<Row>{{1, 2, 3}, {-1, -2, -3}}));
   // The third argument leaves out the mates produced by the inversion centre.
   EXPECT_EQ(Rows(p1bar.GetEquivalentReflections(1, 2, 3, true)), (std::vector<Row>{{1, 2, 3}}));
   EXPECT_EQ(Rows(p1.GetEquivalentReflections(1, 2, 3)), (std::vector<Row>{{1, 2, 3}}));
   // The fourth argument adds Friedel mates to a group that has no inversion centre.
   EXPECT_EQ(Rows(p1.GetEquivalentReflections(1, 2, 3, false, true)),
             (std::vector<Row>{{1, 2, 3}, {-1, -2, -3}}));

   // In P21/c (h, k, l) meets (-h, k, -l); the inversion makes (h, -k, l) its mate.
   const SpaceGroup p21c = MakeGroup("P21/c");
   EXPECT_EQ(p21c.AreReflectionsEquivalent(1, 2, 3, -1, 2, -3), 1);
   EXPECT_EQ(p21c.AreReflectionsEquivalent(1, 2, 3, 1, -2, 3), 1);
   // Changing the sign of l alone would need a mirror or 2-fold axis that a monoclinic group with
   // unique axis b lacks.
   EXPECT_EQ(p21c.AreReflectionsEquivalent(1, 2, 3, 1, 2, -3), 0);
   const std::vector<Row> equivalents = Rows(p21c.GetEquivalentReflections(1, 2, 3));
   // Compared as sets, because the order of equivalent reflections is not part of this check.
   EXPECT_EQ(std::set<Row>(equivalents.begin(), equivalents.end()),
             (std::set<Row>{{1, 2, 3}, {-1, 2, -3}, {-1, -2, -3}, {1, -2, 3}}));
   // (0, k, 0) is its own image: no duplicates.
   EXPECT_EQ(p21c.GetEquivalentReflections(0, 2, 0).GetNbRow(), 2);
}

TEST(SpaceGroup, SystematicAbsencesOfP21c)
{
   const SpaceGroup g = MakeGroup("P21/c");
   // The screw axis removes odd k. Comparing the remainder with 0 rather than 1 also works for
   // negative k, where -5 % 2 is -1.
   for (int k = -5; k <= 5; ++k)
      EXPECT_EQ(g.IsSystematicallyAbsent(0, k, 0), k % 2 != 0) << k;
   // The c glide acts on h0l only: odd l is absent there, while a general reflection such as 1 1 1
   // has no condition.
   EXPECT_TRUE(g.IsSystematicallyAbsent(1, 0, 1));
   EXPECT_FALSE(g.IsSystematicallyAbsent(1, 0, 2));
   EXPECT_FALSE(g.IsSystematicallyAbsent(1, 1, 1));
}

// The factor is the number of Seitz matrices that map the reflection onto itself. In P 1 2/m 1 the
// 2-fold axis keeps (0,1,0), giving 2, but turns (1,0,1) into (-1,0,-1), leaving 1. In Fm-3m the
// 3-fold axis along (1,1,1) gives 3 and the 4-fold axis along (0,0,2) gives 4.
TEST(SpaceGroup, ExpectedIntensityFactorCountsProperOperationsOnly)
{
   // The Seitz matrices without inversion: mirror and glide zones of centrosymmetric groups
   // count 1, half the usual epsilon.
   const std::vector<std::tuple<std::string, std::vector<float>, int>> cases = {
       {"P 1 2/m 1", {1, 0, 1}, 1}, {"P 1 2/m 1", {0, 1, 0}, 2}, {"Pmmm", {1, 1, 0}, 1},
       {"P21/c", {1, 0, 1}, 1},     {"P2", {1, 0, 1}, 1},        {"P 4/m m m", {0, 0, 1}, 4},
       {"Fm-3m", {1, 1, 1}, 3},     {"Fm-3m", {0, 0, 2}, 4},     {"P 6/m m m", {0, 0, 1}, 6},
   };
   for (const auto& [symbol, hkl, factor] : cases)
   {
      SCOPED_TRACE(symbol);
      EXPECT_EQ(MakeGroup(symbol).GetExpectedIntensityFactor(hkl[0], hkl[1], hkl[2]), factor);
   }
}

// Axes a, b and c are 0, 1 and 2. Pnma has no unique axis and also returns 0, so 0 alone does not
// tell the two situations apart.
TEST(SpaceGroup, UniqueAxisFollowsTheHallSymbol)
{
   EXPECT_EQ(MakeGroup("P 1 2 1").GetUniqueAxis(), 1);
   EXPECT_EQ(MakeGroup("P 1 1 2").GetUniqueAxis(), 2);
   EXPECT_EQ(MakeGroup("P 2 1 1").GetUniqueAxis(), 0);
   EXPECT_EQ(MakeGroup("C 1 2/c 1").GetUniqueAxis(), 1);
   EXPECT_EQ(MakeGroup("B 1 1 2/b").GetUniqueAxis(), 2);
   EXPECT_EQ(MakeGroup("Pnma").GetUniqueAxis(), 0);
}

TEST(SpaceGroup, InversionCentreAwayFromTheOrigin)
{
   const SpaceGroup g = MakeGroup("Fd-3m");
   EXPECT_TRUE(g.IsCentrosymmetric());
   EXPECT_FALSE(g.IsInversionCenterAtOrigin());
   // x -> (1/4, 1/4, 1/4) - x: the centre is at (1/8, 1/8, 1/8).
   const CrystMatrix<float> pos = g.GetSymmetricPositions(0.1f, 0.2f, 0.3f);
   // Inverted copies follow all the others, so the count without them is the row of the first
   // inverted one: 96 of the 192 in Fd-3m. That row is the inverse of the point itself.
   const long inverted = g.GetNbSymmetricPositions(true);
   EXPECT_NEAR(pos(inverted, 0), 0.25f - 0.1f, 1e-6f);
   EXPECT_NEAR(pos(inverted, 1), 0.25f - 0.2f, 1e-6f);
   EXPECT_NEAR(pos(inverted, 2), 0.25f - 0.3f, 1e-6f);
   DefaultCoutFormat format;
   VarnexTest::CoutCapture out;
   g.Print();
   // The printed centre is half of the inversion translation: 0.25 / 2 = 0.125.
   EXPECT_NE(out.str().find("  There is an inversion center at 0.125 0.125 0.125\n"),
             std::string::npos);
   EXPECT_NE(out.str().find("  List of Translation vectors :\n     0,0,0\n     0,0.5,0.5\n"),
             std::string::npos);
}

// 24 means the full cell edge. P-1 needs half of z, hence 12, and the hexagonal R-3c takes 16, 4
// and 8, that is 2/3, 1/6 and 1/3. Thirds are inexact in binary, so the comparison allows for
// rounding.
TEST(AsymmetricUnit, BoxesOfATableOfGroups)
{
   // Xmax, Ymax, Zmax in 24ths.
   const std::vector<std::tuple<std::string, int, int, int>> cases = {
       {"P1", 24, 24, 24},     {"P-1", 24, 24, 12},    {"P21/c", 24, 24, 6},   {"C2/c", 24, 12, 6},
       {"Pnma", 12, 6, 24},    {"P212121", 24, 24, 6}, {"P63/mmc", 16, 16, 6}, {"Fm-3m", 12, 6, 6},
       {"I41/amd", 12, 12, 3}, {"R-3c:H", 16, 4, 8},   {"P43212", 24, 24, 3},
   };
   for (const auto& [symbol, x, y, z] : cases)
   {
      SCOPED_TRACE(symbol);
      const SpaceGroup g = MakeGroup(symbol);
      const AsymmetricUnit& asu = g.GetAsymUnit();
      EXPECT_FLOAT_EQ(asu.Xmax(), x / 24.0f);
      EXPECT_FLOAT_EQ(asu.Ymax(), y / 24.0f);
      EXPECT_FLOAT_EQ(asu.Zmax(), z / 24.0f);
   }
   // A unit built without a space group covers the whole cell.
   const AsymmetricUnit whole;
   EXPECT_EQ(whole.Xmax(), 1);
   EXPECT_EQ(whole.Ymax(), 1);
   EXPECT_EQ(whole.Zmax(), 1);
}

} // namespace
