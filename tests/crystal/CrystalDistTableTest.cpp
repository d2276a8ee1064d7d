#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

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

// An atom given far outside the cell is at its place in the cell, in P21/c (four images each):
// a few cells away, beyond a thousand (converted one by one), and from 2^23 on, where a float is
// a whole number of cells, at 0. An infinite or undefined x makes every coordinate of the images
// undefined (0 times x): the atom is taken at the origin.
TEST_F(CrystalDistTableTest, CoordinatesFarOutsideTheCellAreTheirPlaceInIt)
{
   const float inf = std::numeric_limits<float>::infinity();
   const float nan = std::numeric_limits<float>::quiet_NaN();
   const struct
   {
      float given;
      std::array<float, 3> inCell;
   } cases[] = {{0.12f + 3, {0.12f, 0.2f, 0.3f}},
                {0.12f - 7, {0.12f, 0.2f, 0.3f}},
                {0.125f + 2048, {0.125f, 0.2f, 0.3f}},
                {-0.125f - 4096, {0.875f, 0.2f, 0.3f}},
                {1e20f, {0, 0.2f, 0.3f}},
                {-3e38f, {0, 0.2f, 0.3f}},
                {inf, {0, 0, 0}},
                {nan, {0, 0, 0}}};
   for (const auto& c : cases)
   {
      SCOPED_TRACE(c.given);
      auto given = MakeOxygens(10, 11, 12, kHalfPi, 1.8f, kHalfPi, "P 1 21/c 1",
                               {{c.given, 0.2f, 0.3f}, {0.15f, 0.26f, 0.31f}});
      auto inCell = MakeOxygens(10, 11, 12, kHalfPi, 1.8f, kHalfPi, "P 1 21/c 1",
                                {c.inCell, {0.15f, 0.26f, 0.31f}});
      const CrystMatrix<float> a = given->GetMinDistanceTable(0.05f);
      const CrystMatrix<float> b = inCell->GetMinDistanceTable(0.05f);
      ASSERT_EQ(a.GetNbElement(), b.GetNbElement());
      for (long i = 0; i < a.GetNbElement(); ++i)
         EXPECT_NEAR(a(i), b(i), kTolerance) << i;
   }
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

// The anti-bump cost asks each pair of kinds of atom for its own distance only: in PbSO4's short
// cell (b = 5.40 A under twice the 4.6 A Pb-Pb distance) every row holds exactly the contacts
// that a table built wide (4 A for every pair) holds within the pair's anti-bump distance or the
// occupancy correction's 1 A, in the same order, before and after moves of one atom and of all.
TEST_F(CrystalDistTableTest, EachPairOfKindsReachesItsOwnAntiBumpDistance)
{
   struct Site
   {
      const char* element;
      float x, y, z;
   };
   const Site sites[] = {{"Pb", 0.188f, 0.25f, 0.167f},
                         {"S", 0.067f, 0.25f, 0.685f},
                         {"O", 0.908f, 0.25f, 0.596f},
                         {"O", 0.194f, 0.25f, 0.543f},
                         {"O", 0.081f, 0.027f, 0.809f}};
   struct Pair
   {
      const char *first, *second;
      float distance;
   };
   const Pair pairs[] = {{"O", "O", 3.0f},  {"Pb", "O", 2.9f}, {"S", "O", 1.6f},
                         {"Pb", "S", 3.6f}, {"S", "S", 4.0f},  {"Pb", "Pb", 4.6f}};
   auto make = [&]
   {
      auto crystal = std::make_unique<Crystal>(8.482f, 5.398f, 6.959f, "Pnma");
      for (const char* element : {"Pb", "S", "O"})
         crystal->AddScatteringPower(new ScatteringPowerAtom(element, element));
      for (const Site& s : sites)
         crystal->AddScatterer(
             new Atom(s.x, s.y, s.z, s.element, &crystal->GetScatteringPower(s.element)));
      for (const Pair& p : pairs)
         crystal->SetAntiBumpDistance(crystal->GetScatteringPower(p.first),
                                      crystal->GetScatteringPower(p.second), p.distance);
      return crystal;
   };
   auto narrow = make();
   auto wide = make();
   auto cutoff2 = [&](long i, long j)
   {
      float d = 1.0f;
      for (const Pair& p : pairs)
         if ((sites[i].element == std::string(p.first) &&
              sites[j].element == std::string(p.second)) ||
             (sites[i].element == std::string(p.second) &&
              sites[j].element == std::string(p.first)))
            d = std::max(d, p.distance);
      return d * d;
   };
   auto compare = [&](const std::string& when)
   {
      const float cost = narrow->CalcAntiBumpCost();
      wide->CalcDistTable(4.0f);
      EXPECT_EQ(cost, wide->CalcAntiBumpCost()) << when;
      for (long i = 0; i < 5; ++i)
      {
         std::vector<Crystal::Neighbour> want;
         for (const Crystal::Neighbour& n : wide->GetDistTable()[i].mvNeighbour)
            if (n.mDist2 <= cutoff2(i, n.mNeighbourIndex))
               want.push_back(n);
         const std::vector<Crystal::Neighbour>& got = narrow->GetDistTable()[i].mvNeighbour;
         ASSERT_EQ(got.size(), want.size()) << when << " row " << i;
         for (std::size_t k = 0; k < got.size(); ++k)
         {
            EXPECT_EQ(got[k].mNeighbourIndex, want[k].mNeighbourIndex) << when << " row " << i;
            EXPECT_EQ(got[k].mNeighbourSymmetryIndex, want[k].mNeighbourSymmetryIndex);
            EXPECT_EQ(got[k].mDist2, want[k].mDist2) << when << " row " << i;
         }
      }
   };
   compare("at the start");
   // The Pb-Pb contacts, by brute force over the copies and their lattice neighbours: the copies
   // half a cell away along b are met on both sides.
   const Crystal::NeighbourHood& lead = narrow->GetDistTable()[0];
   const ScatteringComponentList& list = narrow->GetScatteringComponentList();
   const CrystMatrix<float> copies =
       narrow->GetSpaceGroup().GetSymmetricPositions(list(0).mX, list(0).mY, list(0).mZ);
   const long r = lead.mUniquePosSymmetryIndex;
   long nbExpected = 0, nbHalfB = 0, nbFound = 0;
   for (long j = 0; j < copies.GetNbRow(); ++j)
      for (int sx = -2; sx <= 2; ++sx)
         for (int sy = -2; sy <= 2; ++sy)
            for (int sz = -2; sz <= 2; ++sz)
            {
               float x = copies(j, 0) + sx - copies(r, 0), y = copies(j, 1) + sy - copies(r, 1),
                     z = copies(j, 2) + sz - copies(r, 2);
               const float fy = y;
               narrow->FracToOrthCoords(x, y, z);
               const float d = std::sqrt(x * x + y * y + z * z);
               nbExpected += d > 0.01f && d < 4.6f;
               nbHalfB += d > 0.01f && d < 4.6f && std::fabs(std::fabs(fy) - 0.5f) < 0.01f;
            }
   for (const Crystal::Neighbour& n : lead.mvNeighbour)
      nbFound += n.mNeighbourIndex == 0 && n.mDist2 > 1e-4f;
   EXPECT_EQ(nbFound, nbExpected);
   EXPECT_GE(nbHalfB, 2);
   for (Crystal* c : {narrow.get(), wide.get()})
      c->GetScatterer(4).SetX(0.47f);
   compare("after one move");
   for (Crystal* c : {narrow.get(), wide.get()})
      for (long s = 0; s < 5; ++s)
      {
         c->GetScatterer(s).SetY(c->GetScatterer(s).GetY() + 0.05f * (s + 1));
         c->GetScatterer(s).SetZ(c->GetScatterer(s).GetZ() - 0.11f);
      }
   compare("after moving all");
}
