/*
 * Checks Quaternion as a rotation and as an XML element. Turned() and ReadElement() wrap calls
 * that work in place, so that tests can compare returned values. Rotations are checked against
 * hand-worked cases and against a table of composed rotations from a data file. Normalising a zero
 * quaternion throws, while the XML reader reports it and keeps the old value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/Angles.h"
#include "core/VarnexException.h"
#include "core/XMLCrystTag.h"
#include "molecule/Quaternion.h"
#include "support/ExceptionMessage.h"
#include "support/TestSupport.h"

using namespace Varnex;
using VarnexTest::ExceptionMessage;

namespace
{

struct Vec
{
   float x, y, z;
};

// Rotate() overwrites its three arguments, so v is taken by value and the caller's vector is left
// alone.
Vec Turned(const Quaternion& q, Vec v)
{
   q.Rotate(v.x, v.y, v.z);
   return v;
}

void ExpectNear(const Vec& a, const Vec& b, float tolerance)
{
   EXPECT_NEAR(a.x, b.x, tolerance);
   EXPECT_NEAR(a.y, b.y, tolerance);
   EXPECT_NEAR(a.z, b.z, tolerance);
}

// The argument q is the state before reading, which shows through wherever an attribute is absent
// or refused. The tag has to be taken from the stream before XMLInput() can use it.
Quaternion ReadElement(const std::string& text, Quaternion q = Quaternion())
{
   std::istringstream is(text);
   XMLCrystTag tag(is);
   q.XMLInput(is, tag);
   return q;
}

// Gives one row per line that is neither empty nor starts with #, ending a row at the first thing
// that is not a number. A file that cannot be opened gives an empty table, so callers have to
// check the size.
std::vector<std::vector<double>> ReadTable(const std::string& name)
{
   std::ifstream file(std::string(VARNEX_TEST_DATA_DIR) + "/molecule/" + name);
   std::vector<std::vector<double>> rows;
   std::string line;
   while (std::getline(file, line))
   {
      if (line.empty() || line[0] == '#')
         continue;
      std::istringstream is(line);
      rows.emplace_back();
      for (double v; is >> v;)
         rows.back().push_back(v);
   }
   return rows;
}

} // namespace

TEST(Quaternion, IdentityAndAxisAngleRotations)
{
   const Quaternion identity;
   EXPECT_TRUE(identity.IsUnit());
   ExpectNear(Turned(identity, {1.5f, -2.f, 3.f}), {1.5f, -2.f, 3.f}, 0);

   // A quarter turn about z takes x to y. The components hold the half angle, so Q0 is cos(45
   // degrees) = sqrt(0.5), and Q3 is the sine of the same angle.
   const Quaternion z90 = Quaternion::FromAxisAngle(kPiF / 2, 0, 0, 1);
   ExpectNear(Turned(z90, {1, 0, 0}), {0, 1, 0}, 1e-6f);
   // The axis need not be of unit length.
   const Quaternion z90long = Quaternion::FromAxisAngle(kPiF / 2, 0, 0, 5);
   EXPECT_FLOAT_EQ(z90long.Q0(), z90.Q0());
   EXPECT_FLOAT_EQ(z90long.Q3(), z90.Q3());
   EXPECT_FLOAT_EQ(z90.Q0(), std::sqrt(0.5f));
   EXPECT_FLOAT_EQ(z90.Q3(), std::sqrt(0.5f));
   EXPECT_EQ(z90.Q1(), 0);
   EXPECT_EQ(z90.Q2(), 0);

   // Turning by a*b turns first by b (about x), then by a (about z).
   Quaternion a = Quaternion::FromAxisAngle(kPiF / 2, 0, 0, 1);
   a *= Quaternion::FromAxisAngle(kPiF / 2, 1, 0, 0);
   // About x, (0,1,0) goes to (0,0,1), which the turn about z leaves in place. In the other order
   // it would end at (-1,0,0).
   ExpectNear(Turned(a, {0, 1, 0}), {0, 0, 1}, 1e-6f);
   ExpectNear(Turned(a, {1, 0, 0}), {0, 1, 0}, 1e-6f);
}

TEST(Quaternion, HamiltonProductOfTheBasisUnits)
{
   struct Case
   {
      Quaternion a, b;
      float expected[4];
   };
   const Quaternion one(1, 0, 0, 0), i(0, 1, 0, 0), j(0, 0, 1, 0), k(0, 0, 0, 1);
   // The order of the factors matters: i*j is k, but j*i is -k.
   const Case cases[] = {
       {i, j, {0, 0, 0, 1}},  {j, i, {0, 0, 0, -1}},  {j, k, {0, 1, 0, 0}},  {k, i, {0, 0, 1, 0}},
       {i, i, {-1, 0, 0, 0}}, {one, k, {0, 0, 0, 1}}, {k, k, {-1, 0, 0, 0}},
   };
   for (const Case& c : cases)
   {
      Quaternion product = c.a;
      product *= c.b;
      EXPECT_FLOAT_EQ(product.Q0(), c.expected[0]);
      EXPECT_FLOAT_EQ(product.Q1(), c.expected[1]);
      EXPECT_FLOAT_EQ(product.Q2(), c.expected[2]);
      EXPECT_FLOAT_EQ(product.Q3(), c.expected[3]);
   }
   // The product is normalised whatever the flags say.
   Quaternion big(2, 0, 0, 0, false);
   // The plain product is 2 * 3j = 6j, which is scaled to j.
   big *= Quaternion(0, 0, 3, 0, false);
   EXPECT_FLOAT_EQ(big.Q2(), 1);
}

TEST(Quaternion, ComposedRotationsMatchRotationMatrices)
{
   const auto rows = ReadTable("rotations.txt");
   // Without this check a file that cannot be read would give no rows, and the loop would pass
   // without testing anything.
   ASSERT_EQ(rows.size(), 24u);
   for (const auto& r : rows)
   {
      ASSERT_EQ(r.size(), 14u);
      // Columns 0 to 3 and 4 to 7 each hold an angle and an axis, 8 to 10 the vector and 11 to 13
      // the expected result. The turn from columns 4 to 7 acts first, as the right-hand factor.
      Quaternion q = Quaternion::FromAxisAngle(float(r[0]), float(r[1]), float(r[2]), float(r[3]));
      q *= Quaternion::FromAxisAngle(float(r[4]), float(r[5]), float(r[6]), float(r[7]));
      ExpectNear(Turned(q, {float(r[8]), float(r[9]), float(r[10])}),
                 {float(r[11]), float(r[12]), float(r[13])}, 1e-4f);
   }
}

TEST(Quaternion, NonUnitQuaternionScalesUntilNormalised)
{
   const Quaternion q(2, 0, 0, 0, false);
   // Rotating multiplies lengths by the squared norm, here 2^2 = 4.
   ExpectNear(Turned(q, {1, 2, 3}), {4, 8, 12}, 0);
   const Quaternion unit = q.GetUnit();
   EXPECT_EQ(unit.Q0(), 1);
   EXPECT_EQ(q.Q0(), 2);
   // The five-argument constructor normalises when asked to.
   const Quaternion normalised(0, 3, 0, 4, true);
   EXPECT_FLOAT_EQ(normalised.Q1(), 0.6f);
   EXPECT_FLOAT_EQ(normalised.Q3(), 0.8f);
}

TEST(Quaternion, ZeroAxisAndZeroQuaternionAreErrors)
{
   EXPECT_EQ(ExceptionMessage([] { Quaternion::FromAxisAngle(1, 0, 0, 0); }),
             "Quaternion::FromAxisAngle(): the rotation axis (0,0,0) has no direction");
   Quaternion zero(0, 0, 0, 0, false);
   EXPECT_EQ(ExceptionMessage([&] { zero.MakeUnit(); }),
             "Quaternion::MakeUnit(): the quaternion (0,0,0,0) has no direction");
   // The failed call left the component as it was.
   EXPECT_EQ(zero.Q0(), 0);
   EXPECT_EQ(ExceptionMessage([] { Quaternion(0, 0, 0, 0, true); }),
             "Quaternion::MakeUnit(): the quaternion (0,0,0,0) has no direction");
   // NaN compares unequal to 0, so a bare test for a zero norm would let it through.
   EXPECT_EQ(ExceptionMessage([] { Quaternion(NAN, 0, 0, 0, true); }),
             "Quaternion::MakeUnit(): the quaternion (nan,0,0,0) has no direction");
}

TEST(Quaternion, XMLElement)
{
   const Quaternion q(0.5f, -0.5f, 0.25f, 0.125f, false);
   std::ostringstream os;
   q.XMLOutput(os, 2);
   EXPECT_EQ(os.str(), "    <Quaternion Q0=\"0.5\" Q1=\"-0.5\" Q2=\"0.25\" Q3=\"0.125\" "
                       "IsUnitQuaternion=\"0\"/>\n");
   // The quaternion starts with the unit flag set, so the false flag checked below must come from
   // the element.
   const Quaternion back = ReadElement(os.str(), Quaternion());
   EXPECT_EQ(back.Q0(), 0.5f);
   EXPECT_EQ(back.Q1(), -0.5f);
   EXPECT_EQ(back.Q2(), 0.25f);
   EXPECT_EQ(back.Q3(), 0.125f);
   EXPECT_FALSE(back.IsUnit());

   // The unit flag normalises after all attributes are read; without it the value stays.
   const Quaternion unit = ReadElement("<Quaternion Q0=\"2\" Q1=\"0\" Q2=\"0\" Q3=\"0\" "
                                       "IsUnitQuaternion=\"1\"/>");
   EXPECT_EQ(unit.Q0(), 1);
   EXPECT_TRUE(unit.IsUnit());
   const Quaternion scaled = ReadElement("<Quaternion Q0=\"2\" Q1=\"0\" Q2=\"0\" Q3=\"0\" "
                                         "IsUnitQuaternion=\"0\"/>");
   EXPECT_EQ(scaled.Q0(), 2);
   ExpectNear(Turned(scaled, {1, 0, 0}), {4, 0, 0}, 0);
   // An element without the flag keeps the flag the quaternion had.
   const Quaternion kept = ReadElement("<Quaternion Q0=\"2\" Q1=\"0\" Q2=\"0\" Q3=\"0\"/>",
                                       Quaternion(1, 0, 0, 0, false));
   EXPECT_FALSE(kept.IsUnit());
   EXPECT_EQ(kept.Q0(), 2);
}

TEST(Quaternion, XMLInputReportsWhatItCannotUse)
{
   // Turning about y gives non-zero Q0 and Q2, so a kept value can be told from the zeros in the
   // element.
   const Quaternion before = Quaternion::FromAxisAngle(1, 0, 1, 0);
   VarnexTest::CoutCapture out;
   const Quaternion zero = ReadElement(
       "<Quaternion Q0=\"0\" Q1=\"0\" Q2=\"0\" Q3=\"0\" IsUnitQuaternion=\"1\"/>", before);
   EXPECT_EQ(zero.Q0(), before.Q0());
   EXPECT_EQ(zero.Q2(), before.Q2());
   const Quaternion bad =
       ReadElement("<Quaternion Q0=\"x\" IsUnitQuaternion=\"2\"/>", Quaternion(0, 0, 0, 1, true));
   // Each bad attribute is refused by itself: Q0 keeps its 0, and Q3, which the element does not
   // give, keeps its 1.
   EXPECT_EQ(bad.Q0(), 0);
   EXPECT_EQ(bad.Q3(), 1);
   EXPECT_EQ(out.str(),
             "XML: \"Quaternion\": (0,0,0,0) is no rotation; the orientation is kept\n"
             "XML: \"Quaternion\": \"x\" is not a valid \"Q0\"; ignored\n"
             "XML: \"Quaternion\": \"2\" is not a valid \"IsUnitQuaternion\"; ignored\n");
}
