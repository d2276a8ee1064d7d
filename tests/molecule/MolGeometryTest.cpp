#include <gtest/gtest.h>

#include <cmath>

#include "MoleculeTestSupport.h"
#include "molecule/MolGeometry.h"

using namespace Varnex;
using namespace VarnexTest;

TEST(MolGeometry, MatchesGemmiOnRandomGeometriesSignIncluded)
{
   MoleculeCrystal c;
   Molecule mol(*c.crystal, "M");
   MolAtom* a[4];
   for (int i = 0; i < 4; ++i)
      a[i] = &mol.AddAtom(0, 0, 0, nullptr, "A" + std::to_string(i + 1));
   const auto rows = ReadFixtureTable("geometry.txt");
   ASSERT_EQ(rows.size(), 64u);
   int nbNegative = 0;
   for (const auto& r : rows)
   {
      ASSERT_EQ(r.size(), 15u);
      for (int i = 0; i < 4; ++i)
      {
         a[i]->X() = float(r[3 * i]);
         a[i]->Y() = float(r[3 * i + 1]);
         a[i]->Z() = float(r[3 * i + 2]);
      }
      EXPECT_NEAR(BondLength(*a[0], *a[1]), r[12], 1e-5);
      EXPECT_NEAR(BondAngle(*a[0], *a[1], *a[2]), r[13], 1e-3);
      // The 1e-6 under the root and float rounding near 0 and pi allow ~1e-3 rad; the sign must
      // agree everywhere.
      const float dihedral = DihedralAngle(*a[0], *a[1], *a[2], *a[3]);
      EXPECT_NEAR(dihedral, r[14], 2e-3);
      EXPECT_EQ(dihedral < 0, r[14] < 0);
      nbNegative += r[14] < 0;
   }
   // The fixture holds both signs in plenty.
   EXPECT_GT(nbNegative, 16);
   EXPECT_LT(nbNegative, 48);
}

TEST(MolGeometry, DegenerateAngles)
{
   MoleculeCrystal c;
   Molecule mol(*c.crystal, "M");
   MolAtom& a = mol.AddAtom(-1, 0, 0, nullptr, "A");
   MolAtom& b = mol.AddAtom(0, 0, 0, nullptr, "B");
   MolAtom& d = mol.AddAtom(1, 0, 0, nullptr, "D");
   MolAtom& e = mol.AddAtom(2, 0, 0, nullptr, "E");
   // The 1e-6 keeps collinear atoms a little short of pi, and of 0 on the same side.
   EXPECT_NEAR(BondAngle(a, b, d), 3.14159265f - 0.001f, 1e-4);
   EXPECT_NEAR(BondAngle(d, b, d), 0.001f, 1e-4);
   // Coincident atoms give pi/2 rather than NaN.
   EXPECT_FLOAT_EQ(BondAngle(b, b, d), 1.5707964f);
   EXPECT_TRUE(std::isfinite(DihedralAngle(a, b, d, e)));
   EXPECT_FLOAT_EQ(BondLength(a, e), 3.f);
}
