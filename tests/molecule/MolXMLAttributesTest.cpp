/*
 * Checks that lengths and angles written as XML text read back as the identical float, and that
 * malformed text is refused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include "molecule/MolXMLAttributes.h"
#include "support/TestSupport.h"

using namespace Varnex;

TEST(MolXMLAttributes, NumbersAndAnglesReadBackAsTheSameFloat)
{
   // Values of six significant digits keep the stream's default notation.
   EXPECT_EQ(MolXMLNumberText(1.52f), "1.52");
   EXPECT_EQ(MolXMLNumberText(-0.25f), "-0.25");
   EXPECT_EQ(MolXMLAngleText(109.5f * 0.017453292519943295f), "109.5");
   EXPECT_EQ(MolXMLAngleText(3.14159265f), "180");
   float radians = 0;
   ASSERT_TRUE(MolXMLParseAngle("BondAngle", "A-B-C", "Angle", "109.5", radians));
   EXPECT_FLOAT_EQ(radians, 1.911136f);

   // Any other float takes up to nine digits and comes back bit for bit.
   std::mt19937 generator(7);
   // The fixed seed repeats the same values in each run. Angles run slightly past pi, so reading
   // must not wrap them.
   std::uniform_real_distribution<float> length(-20.f, 20.f), angle(-3.2f, 3.2f);
   for (int i = 0; i < 2000; ++i)
   {
      const float x = length(generator);
      EXPECT_EQ(std::strtof(MolXMLNumberText(x).c_str(), nullptr), x);
      // Scaling by powers of two down to 1/2048 brings in small angles too.
      const float a = std::ldexp(angle(generator), -(i % 12));
      float back = 0;
      ASSERT_TRUE(MolXMLParseAngle("BondAngle", "", "Angle", MolXMLAngleText(a), back));
      EXPECT_EQ(back, a) << MolXMLAngleText(a);
   }

   VarnexTest::CoutCapture out;
   // A marker value: reading just the 1 before the comma would overwrite it with one degree in
   // radians.
   radians = 1;
   EXPECT_FALSE(MolXMLParseAngle("BondAngle", "A-B-C", "Delta", "1,5", radians));
   EXPECT_EQ(radians, 1.f);
   EXPECT_EQ(out.str(), "XML: \"BondAngle\" A-B-C: \"1,5\" is not a valid \"Delta\"; ignored\n");
}
