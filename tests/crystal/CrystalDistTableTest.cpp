#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "crystal/Atom.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"
#include "support/CrystalFixture.h"
#include "support/TestSupport.h"

using namespace Varnex;

namespace
{

const float kHalfPi = static_cast<float>(M_PI / 2);
// One fixed-point unit of a 10 A edge is 0.0006 A; a few of them add up over three axes.
const float kTolerance = 0.002f;

class CrystalDistTableTest : public ::testing::Test
{
protected:
   // A crystal with one oxygen power, and atoms of it at the given fractional positions.
   std::unique_ptr<Crystal> MakeOxygens(float a, float b, float c, float alpha, float beta,
                                        float gamma, const std::string& group,
                                        std::initializer_list<std::array<float, 3>> positions)
   {
      auto crystal = std::make_unique<Crystal>(a, b, c, alpha, beta, gamma, group);
      mpOxygen = new ScatteringPowerAtom("Oxygen", "O");
      crystal->AddScatteringPower(mpOxygen);
      int n = 1;
      for (const auto& p : positions)
         crystal->AddScatterer(new Atom(p[0], p[1], p[2], "O" + std::to_string(n++), mpOxygen));
      return crystal;
   }

   VarnexTest::CoutCapture mQuiet;
   ScatteringPowerAtom* mpOxygen = nullptr;
};

} // namespace

TEST_F(CrystalDistTableTest, OneAtomInP1HasNoNeighbour)
{
   auto crystal = MakeOxygens(10, 10, 10, kHalfPi, kHalfPi, kHalfPi, "P1", {{0, 0, 0}});
   crystal->CalcDistTable(1.0f);
   ASSERT_EQ(crystal->GetDistTable().size(), 1u);
   EXPECT_TRUE(crystal->GetDistTable()[0].mvNeighbour.empty());
   const CrystMatrix<float> table = crystal->GetMinDistanceTable(0.05f);
   ASSERT_EQ(table.GetNbElement(), 1);
   EXPECT_EQ(table(0, 0), 0.f);
}

TEST_F(CrystalDistTableTest, TwoAtomsHalfAnAngstromApart)
{
   auto crystal =
       MakeOxygens(10, 10, 10, kHalfPi, kHalfPi, kHalfPi, "P1", {{0, 0, 0}, {0.05f, 0, 0}});
   crystal->CalcDistTable(1.0f);
   for (long i = 0; i < 2; ++i)
   {
      const auto& neighbours = crystal->GetDistTable()[i].mvNeighbour;
      ASSERT_EQ(neighbours.size(), 1u);
      EXPECT_EQ(neighbours[0].mNeighbourIndex, 1 - i);
      EXPECT_NEAR(neighbours[0].mDist2, 0.25f, 0.001f);
   }
   // Each counts the other by (1 - 0.4 - 0.1) / 0.9.
   const ScatteringComponentList& list = crystal->GetScatteringComponentList();
   EXPECT_NEAR(list(0).mDynPopCorr, 1 / (1 + 0.5f / 0.9f), 1e-3f);
   EXPECT_NEAR(list(1).mDynPopCorr, 1 / (1 + 0.5f / 0.9f), 1e-3f);
}

TEST_F(CrystalDistTableTest, DistancesAcrossTheCellFacesKeepTheirSign)
{
   struct Case
   {
      float beta; // degrees
      std::array<float, 3> second;
      float distance;
   };
   const Case cases[] = {
       // Just below 1 is just beside 0, and -0.25 is 0.75.
       {90, {0.99999f, 0, 0}, 10.f / 16384},
       {90, {-0.25f, 0, 0}, 2.5f},
       {90, {0.75f, 0.25f, 0}, std::sqrt(2.5f * 2.5f + 2.5f * 2.5f)},
       // An oblique cell: (0.1, 0, -0.1) is sqrt(3) A away, (0.1, 0, 0.1) only 1 A.
       {120, {0.1f, 0, -0.1f}, std::sqrt(3.f)},
       {120, {0.1f, 0, 0.1f}, 1.f},
       {120, {0.9f, 0, 0.1f}, std::sqrt(3.f)},
   };
   for (const Case& c : cases)
   {
      auto crystal = MakeOxygens(10, 10, 10, kHalfPi, c.beta * static_cast<float>(M_PI / 180),
                                 kHalfPi, "P1", {{0, 0, 0}, c.second});
      const CrystMatrix<float> table = crystal->GetMinDistanceTable(0.05f);
      EXPECT_NEAR(table(0, 1), c.distance, kTolerance)
          << "beta " << c.beta << " at " << c.second[0] << " " << c.second[2];
      EXPECT_EQ(table(0, 1), table(1, 0));
   }
}

TEST_F(CrystalDistTableTest, OwnCopiesOnASpecialPositionAreNotItsShortestDistance)
{
   // On the two-fold axis of P2/m the atom meets one copy of itself, and the mirror copy of that
   // at (0, -0.1, 0).
   auto crystal = MakeOxygens(10, 10, 10, kHalfPi, kHalfPi, kHalfPi, "P 1 2/m 1", {{0, 0.1f, 0}});
   EXPECT_NEAR(crystal->GetMinDistanceTable(0.05f)(0, 0), 2.f, kTolerance);
   EXPECT_EQ(crystal->GetMinDistanceTable(-1.f)(0, 0), 0.f);
   EXPECT_FLOAT_EQ(crystal->GetScatteringComponentList()(0).mDynPopCorr, 0.5f);
}

// The shortest distances and the occupancy corrections of two structures with atoms near the
// cell faces and on special positions, against gemmi and cctbx.
class ReferenceStructureTest : public ::testing::TestWithParam<std::string>
{
protected:
   VarnexTest::CoutCapture mQuiet;
};

TEST_P(ReferenceStructureTest, MatchesTheReference)
{
   const VarnexTest::ReferenceStructure ref = VarnexTest::ReadReference(GetParam());
   auto crystal = VarnexTest::MakeCrystal(ref);
   const CrystMatrix<float> table = crystal->GetMinDistanceTable(0.05f);
   const std::size_t n = ref.atoms.size();
   ASSERT_EQ(table.GetNbRow(), static_cast<long>(n));
   // Within the table's 4 A every shortest distance is exact; beyond, it is unknown (0).
   const float cutoff = 4.f;
   int nbExact = 0;
   for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j)
      {
         const float want = ref.minDistance[i][j];
         const float got = table(i, j);
         const std::string pair = ref.atoms[i].label + "-" + ref.atoms[j].label;
         if (want < cutoff - kTolerance)
         {
            EXPECT_NEAR(got, want, kTolerance) << pair;
            ++nbExact;
         }
         else if (want > cutoff + kTolerance)
         {
            EXPECT_EQ(got, 0.f) << pair;
         }
      }
   EXPECT_GT(nbExact, static_cast<int>(n * n / 2));

   const ScatteringComponentList& list = crystal->GetScatteringComponentList();
   for (std::size_t i = 0; i < n; ++i)
      EXPECT_NEAR(list(i).mDynPopCorr, static_cast<float>(ref.atoms[i].multiplicity) / ref.order,
                  1e-3f)
          << ref.atoms[i].label;
}

INSTANTIATE_TEST_SUITE_P(Crystal, ReferenceStructureTest,
                         ::testing::Values("monoclinic", "hexagonal"));

TEST_F(CrystalDistTableTest, ComponentWithoutPositionInTheBoxStillSeesFromItsOwnPosition)
{
   // Rounding at the box face (z < 1/6 in P3112) leaves this point without a symmetric position
   // inside the box; it must not take another component's position as its reference.
   const float a = 8, c = 12;
   auto crystal =
       MakeOxygens(a, a, c, kHalfPi, kHalfPi, 2 * static_cast<float>(M_PI) / 3, "P 31 1 2",
                   {{0.5f, 0.1f, 0.3f}, {0.0604266487f, 0.280831337f, 0.833368957f}});
   crystal->CalcDistTable(4.0f);
   const Crystal::NeighbourHood& second = crystal->GetDistTable()[1];
   float shortest = 1e9f;
   for (const Crystal::Neighbour& n : second.mvNeighbour)
      if (n.mNeighbourIndex == 0)
         shortest = std::min(shortest, std::sqrt(n.mDist2));

   // By brute force over the copies of the first atom and their lattice neighbours.
   const ScatteringComponentList& list = crystal->GetScatteringComponentList();
   const CrystMatrix<float> copies =
       crystal->GetSpaceGroup().GetSymmetricPositions(list(0).mX, list(0).mY, list(0).mZ);
   float expected = 1e9f;
   for (long j = 0; j < copies.GetNbRow(); ++j)
      for (int sx = -2; sx <= 2; ++sx)
         for (int sy = -2; sy <= 2; ++sy)
            for (int sz = -2; sz <= 2; ++sz)
            {
               float x = copies(j, 0) + sx - list(1).mX, y = copies(j, 1) + sy - list(1).mY,
                     z = copies(j, 2) + sz - list(1).mZ;
               crystal->FracToOrthCoords(x, y, z);
               expected = std::min(expected, std::sqrt(x * x + y * y + z * z));
            }
   EXPECT_NEAR(shortest, expected, kTolerance);
}
