#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crystal/SpaceGroupKit.h"

using namespace Varnex;

namespace
{

struct LookupCase
{
   std::string symbol;
   int number;
   std::string hermannMauguin;
   std::string extension;
   std::string qualifier;
   std::string hall;
};

TEST(SpaceGroupKit, LookupTakesSymbolsAsUsersTypeThem)
{
   const std::vector<LookupCase> cases = {
       {"P 21/c", 14, "P 1 21/c 1", "", "b1", "-P 2ybc"},
       {"P21/c", 14, "P 1 21/c 1", "", "b1", "-P 2ybc"},
       {"P 1 21/c 1", 14, "P 1 21/c 1", "", "b1", "-P 2ybc"},
       {"  p 21/C ", 14, "P 1 21/c 1", "", "b1", "-P 2ybc"},
       {"14", 14, "P 1 21/c 1", "", "b1", "-P 2ybc"},
       {"C2h^5", 14, "P 1 21/c 1", "", "b1", "-P 2ybc"},
       {"14:c1", 14, "P 1 1 21/a", "", "c1", "-P 2ac"},
       {"P 1 1 21/b", 14, "P 1 1 21/b", "", "c3", "-P 2bc"},
       // Two origin choices: the first, origin choice 1, unless the suffix says otherwise.
       {"Fd-3m", 227, "F d -3 m", "1", "", "F 4d 2 3 -1d"},
       {"227", 227, "F d -3 m", "1", "", "F 4d 2 3 -1d"},
       {"Oh^7", 227, "F d -3 m", "1", "", "F 4d 2 3 -1d"},
       {"Fd-3m:2", 227, "F d -3 m", "2", "", "-F 4vw 2vw 3"},
       {"F d -3 m :2", 227, "F d -3 m", "2", "", "-F 4vw 2vw 3"},
       {"227:2", 227, "F d -3 m", "2", "", "-F 4vw 2vw 3"},
       {"Pnnn", 48, "P n n n", "1", "", "P 2 2 -1n"},
       // Rhombohedral groups: hexagonal axes unless the suffix says otherwise.
       {"R-3", 148, "R -3", "H", "", "-R 3"},
       {"R-3:H", 148, "R -3", "H", "", "-R 3"},
       {"R-3:R", 148, "R -3", "R", "", "-P 3*"},
       {"148:r", 148, "R -3", "R", "", "-P 3*"},
       {"Fm-3m", 225, "F m -3 m", "", "", "-F 4 2 3"},
       {"P63/mmc", 194, "P 63/m m c", "", "", "-P 6c 2c"},
   };
   for (const LookupCase& c : cases)
   {
      SCOPED_TRACE(c.symbol);
      SgSymbolRecord record;
      EXPECT_EQ(LookupSpaceGroupSymbol(c.symbol, record), c.number);
      EXPECT_EQ(record.mNumber, c.number);
      EXPECT_EQ(record.mHermannMauguin, c.hermannMauguin);
      EXPECT_EQ(record.mExtension, c.extension);
      EXPECT_EQ(record.mQualifier, c.qualifier);
      EXPECT_EQ(record.mHall, c.hall);
   }
   SgSymbolRecord record;
   LookupSpaceGroupSymbol("P21/c", record);
   EXPECT_EQ(record.mSchoenflies, "C2h^5");
}

TEST(SpaceGroupKit, LookupRefusesWhatNamesNoTabulatedSetting)
{
   // "0" and "1003" are numbers gemmi's own table knows; "C 1" and "A -1" are extra settings of
   // other programs after the 530 of the International Tables; Hall symbols are no names.
   for (const std::string symbol : {"", "   ", "0", "231", "1003", "14:z9", "Q 9", "P 9", "C 1",
                                    "A -1", "-P 2ybc", "X^1", "C2h^99", "12345678901234567890"})
   {
      SCOPED_TRACE(symbol);
      SgSymbolRecord record;
      record.mNumber = 99;
      EXPECT_EQ(LookupSpaceGroupSymbol(symbol, record), 0);
      EXPECT_EQ(record.mNumber, 99) << "a failed lookup leaves the record alone";
   }
}

TEST(SpaceGroupKit, ResetGivesTheIdentityGroup)
{
   SgOps ops;
   ASSERT_EQ(ParseHallSymbol("-F 4 2 3", ops), 1);
   ResetSgOps(ops);
   EXPECT_EQ(ops.mNbLatticeTranslation, 1);
   EXPECT_EQ(ops.mInversionFlag, 1);
   EXPECT_EQ(ops.mNbSeitzMatrix, 1);
   EXPECT_EQ(ops.mLatticeTranslation[0], (std::array<int, 3>{0, 0, 0}));
   EXPECT_EQ(RTMx2XYZ(ops.mSeitzMatrix[0]), "x,y,z");
}

TEST(SpaceGroupKit, HallSymbolSplitsCentringInversionAndSeitzMatrices)
{
   SgOps ops;
   ASSERT_EQ(ParseHallSymbol("-P 2ybc", ops), 1);
   EXPECT_EQ(ops.mNbLatticeTranslation, 1);
   EXPECT_EQ(ops.mInversionFlag, 2);
   EXPECT_EQ(ops.mInversionTranslation, (std::array<int, 3>{0, 0, 0}));
   ASSERT_EQ(ops.mNbSeitzMatrix, 2);
   EXPECT_EQ(ops.mSeitzMatrix[1].mR, (std::array<int, 9>{-1, 0, 0, 0, 1, 0, 0, 0, -1}));
   EXPECT_EQ(ops.mSeitzMatrix[1].mT, (std::array<int, 3>{0, 6, 6}));
   EXPECT_EQ(RTMx2XYZ(ops.mSeitzMatrix[1]), "-x,y+1/2,-z+1/2");

   // Acentric with glides: the improper operations stay among the Seitz matrices.
   ASSERT_EQ(ParseHallSymbol("C -2yc", ops), 1);
   EXPECT_EQ(ops.mInversionFlag, 1);
   EXPECT_EQ(ops.mNbSeitzMatrix, 2);
   ASSERT_EQ(ops.mNbLatticeTranslation, 2);
   EXPECT_EQ(ops.mLatticeTranslation[1], (std::array<int, 3>{6, 6, 0}));
   EXPECT_EQ(RTMx2XYZ(ops.mSeitzMatrix[1]), "x,-y,z+1/2");

   // Origin choice 1 of Fd-3m: the inversion centre is at (1/8, 1/8, 1/8), 24 proper operations.
   ASSERT_EQ(ParseHallSymbol("F 4d 2 3 -1d", ops), 1);
   EXPECT_EQ(ops.mInversionFlag, 2);
   EXPECT_EQ(ops.mNbSeitzMatrix, 24);
   EXPECT_EQ(ops.mNbLatticeTranslation, 4);
   EXPECT_EQ(ops.mInversionTranslation, (std::array<int, 3>{3, 3, 3}));

   ASSERT_EQ(ParseHallSymbol("P 61", ops), 1);
   EXPECT_EQ(RTMx2XYZ(ops.mSeitzMatrix[1]), "x-y,x,z+1/6");
}

TEST(SpaceGroupKit, InversionTranslationIsTakenClosestToTheOrigin)
{
   // The -1 operation of "-C 2yc" may come with a centring translation; the group has an
   // inversion centre at the origin, and the kit reports that one.
   SgOps ops;
   ASSERT_EQ(ParseHallSymbol("-C 2yc", ops), 1);
   EXPECT_EQ(ops.mInversionTranslation, (std::array<int, 3>{0, 0, 0}));
   ASSERT_EQ(ParseHallSymbol("-I 4bd 2", ops), 1);
   EXPECT_EQ(ops.mInversionTranslation, (std::array<int, 3>{0, 0, 0}));
}

TEST(SpaceGroupKit, ChangeOfBasisKeepingTheLattice)
{
   SgOps ops;
   SgSymbolRecord record;
   // An origin shift by 1/12 along c, which moves the inversion centre there and leaves no
   // tabulated setting.
   ASSERT_EQ(ParseHallSymbol("-P 2ybc (0 0 1)", ops), 1);
   EXPECT_EQ(ops.mInversionTranslation, (std::array<int, 3>{0, 0, 2}));
   record.mNumber = 99;
   IdentifyTabulatedSetting(ops, record);
   EXPECT_EQ(record.mNumber, 0);
   EXPECT_EQ(record.mHall, "");
   // An axis change that gives the same operators as P 1 2 1.
   ASSERT_EQ(ParseHallSymbol("P 2y (x,y,-x+z)", ops), 1);
   IdentifyTabulatedSetting(ops, record);
   EXPECT_EQ(record.mNumber, 3);
   EXPECT_EQ(record.mHermannMauguin, "P 1 2 1");
}

TEST(SpaceGroupKit, BadHallSymbolsAreRefusedAndLeaveTheOperatorsAlone)
{
   // Cell-changing bases and long numbers are refused before gemmi's int arithmetic sees them;
   // a shift by 1/8 gives the 4-fold axis translations that are no whole twelfths; a screw on an
   // axis that is not x, y or z has no translation direction, also when a NUL hides the axis
   // letter after it from gemmi.
   for (const std::string& hall : std::vector<std::string>{
            "", "Q 9", "P 9", "P 2x 3y", "-", "P 2 (", "P 2 (x,y)", "P 1 (x/24,y/24,z/24)",
            "P 1 (x+x,y,z)", "P 1 (999*x,y,z)", "P 4 (x+1/8,y,z)", "P 2 (0 0 1) junk",
            "P 1 (x+1/123456789012,y,z)", "P 1 21", "P 3 21", "P 1 21 ScattPow2=", "-P 2 2'1",
            "P 2 2 31", std::string("P 1 21\0z", 9)})
   {
      SCOPED_TRACE(hall);
      SgOps ops;
      ops.mNbSeitzMatrix = 7;
      EXPECT_EQ(ParseHallSymbol(hall, ops), 0);
      EXPECT_EQ(ops.mNbSeitzMatrix, 7);
   }
}

TEST(SpaceGroupKit, IdentifiesTabulatedSettingsFromTheirOperators)
{
   SgOps ops;
   SgSymbolRecord record;
   ASSERT_EQ(ParseHallSymbol("-P 2yn", ops), 1);
   IdentifyTabulatedSetting(ops, record);
   EXPECT_EQ(record.mNumber, 14);
   EXPECT_EQ(record.mHermannMauguin, "P 1 21/n 1");
   EXPECT_EQ(record.mSchoenflies, "C2h^5");
   ASSERT_EQ(ParseHallSymbol("C 1", ops), 1);
   IdentifyTabulatedSetting(ops, record);
   EXPECT_EQ(record.mNumber, 0) << "C 1 is not one of the 530 settings";
}

} // namespace
