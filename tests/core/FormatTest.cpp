/*
 * Fixes, character by character, the text that the stream formatters write for single numbers,
 * strings and tables of column vectors. Each case streams a formatter object into a string stream
 * and compares the whole result, so padding, trailing blanks and line ends are part of the
 * contract. The table tests take their columns from a small helper that builds a vector from a
 * literal list.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "core/Format.h"

using namespace Varnex;

namespace
{
CrystVector<float> Column(std::initializer_list<float> values)
{
   CrystVector<float> v(static_cast<long>(values.size()));
   long i = 0;
   for (float x : values)
      v(i++) = x;
   return v;
}
} // namespace

// The width is a minimum and excludes the trailing blank: 123456 at width 4 is written in full,
// never cut. The decimal point stays even at precision 0, giving "0. ".
TEST(FormatFloat, WritesFixedRightAlignedWithOneBlank)
{
   struct Case
   {
      float value;
      int width, precision;
      const char* text;
   };
   const std::vector<Case> cases = {
       {3.14159f, 10, 4, "    3.1416 "}, {2.f, 6, 3, " 2.000 "}, {123456.f, 4, 2, "123456.00 "},
       {-1.5f, 8, 1, "    -1.5 "},       {0.f, 1, 0, "0. "},     {1e-3f, 9, 5, "  0.00100 "},
   };
   for (const Case& c : cases)
   {
      std::ostringstream os;
      os << FormatFloat(c.value, c.width, c.precision);
      EXPECT_EQ(c.text, os.str());
   }
}

TEST(FormatFloat, LeavesFixedPrecisionOnTheStream)
{
   std::ostringstream os;
   // The plain 1.5f comes out as 1.5000 because the formatter does not restore the stream's
   // settings; code that writes floats afterwards must set its own precision.
   os << FormatFloat(1.f, 3, 4) << 1.5f;
   EXPECT_EQ("1.0000 1.5000", os.str());
}

// Text is left-aligned and, unlike a formatted float, gets no trailing blank.
TEST(FormatString, PadsOrCutsToTheWidth)
{
   std::ostringstream os;
   os << FormatString("abc", 5) << "|" << FormatString("abc", 2) << "|" << FormatString("abc", 3);
   EXPECT_EQ("abc  |ab|abc", os.str());
}

TEST(FormatVertVector, FiveColumnsOneLinePerElement)
{
   const CrystVector<float> a = Column({1, 2}), b = Column({3, 4}), c = Column({5, 6}),
                            d = Column({7, 8}), e = Column({9, 10});
   std::ostringstream os;
   os << FormatVertVector<float>(a, b, c, d, e, 5, 1);
   EXPECT_EQ("  1.0   3.0   5.0   7.0   9.0 \n  2.0   4.0   6.0   8.0  10.0 \n", os.str());
   std::ostringstream empty;
   const CrystVector<float> none;
   // An empty first column yields no lines at all, even though the other four hold two elements
   // each.
   empty << FormatVertVector<float>(none, b, c, d, e, 5, 1);
   EXPECT_EQ("", empty.str());
}

// The first three columns are floats written as integers by dropping the fraction, so 1.9 becomes
// 1. Their field is the width less the precision: 12 - 4 = 8 characters, then a blank.
TEST(FormatVertVectorHKLFloats, IntegersThenFloats)
{
   const CrystVector<float> h = Column({-1, 2}), k = Column({0, 3}), l = Column({1.9f, -4}),
                            f1 = Column({1.5f, 2}), f2 = Column({0, 1}), f3 = Column({-2, 3});
   std::ostringstream os;
   os << FormatVertVectorHKLFloats<float>(h, k, l, f1, f2, f3, 12, 4);
   EXPECT_EQ("      -1        0        1       1.5000       0.0000      -2.0000 \n"
             "       2        3       -4       2.0000       1.0000       3.0000 \n",
             os.str());
   std::ostringstream listed;
   // The list form takes pointers to the columns, again with the three indices first; here the
   // index fields are 6 - 2 = 4 wide.
   listed << FormatVertVectorHKLFloats<float>({&h, &k, &l, &f1}, 6, 2);
   EXPECT_EQ("  -1    0    1   1.50 \n   2    3   -4   2.00 \n", listed.str());
}

// With 8, 9 and 12 columns, three are indices, which leaves 5, 6 and 9 floats on the line.
TEST(FormatVertVectorHKLFloats, AllColumnCountsOfTheConstructors)
{
   const CrystVector<float> c = Column({1});
   std::ostringstream os8, os9, os12;
   os8 << FormatVertVectorHKLFloats<float>(c, c, c, c, c, c, c, c, 4, 1);
   os9 << FormatVertVectorHKLFloats<float>(c, c, c, c, c, c, c, c, c, 4, 1);
   os12 << FormatVertVectorHKLFloats<float>(c, c, c, c, c, c, c, c, c, c, c, c, 4, 1);
   const std::string hkl = "  1   1   1 ";
   EXPECT_EQ(hkl + std::string(" 1.0 ").append(" 1.0  1.0  1.0  1.0 ") + "\n", os8.str());
   EXPECT_EQ(hkl + " 1.0  1.0  1.0  1.0  1.0  1.0 \n", os9.str());
   EXPECT_EQ(hkl + " 1.0  1.0  1.0  1.0  1.0  1.0  1.0  1.0  1.0 \n", os12.str());
}
