/*
 * Checks the crystal's distance table, occupancy corrections and anti-bump cost against distances
 * found by exhaustive search. Three tests take their cells from a text fixture, parsed into cases
 * from which crystals are built; the last one does its own search over symmetric positions and
 * lattice shifts. Contacts are mostly compared as sorted lists, with slack for fixed-point
 * coordinates and for contacts lying right at the cutoff. The test of a moved atom asks for exact
 * equality instead, since both crystals go through the same arithmetic. A table has to be
 * calculated, directly or through the cost or component list, before its rows are read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "crystal/Atom.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"
#include "support/FixtureLines.h"
#include "support/TestSupport.h"

using namespace Varnex;

namespace
{

// One cell of tests/data/crystal/dist_table.txt, written by tools/dist_table_reference.py by
// brute force over every symmetry operation and lattice shift.
struct BruteForceCase
{
   // Coordinates are fractional. A site's place in the list is also its component number in the
   // crystal, because MakeCrystal adds one atom per site in this order; the contact keys use the
   // same numbers.
   struct Site
   {
      std::string label, element;
      float x, y, z, correction;
   };
   struct AntiBump
   {
      std::string element1, element2;
      float distance;
   };
   std::string name;
   // Three edges, then three angles, which stay in degrees until MakeCrystal converts them.
   float cell[6] = {0, 0, 0, 0, 0, 0}; // A, degrees
   std::string spaceGroup;
   float cutoff = 0;
   std::vector<Site> sites;
   std::vector<AntiBump> antiBump;
   float antiBumpCost = 0;
   // Keyed by (row component, neighbour component). ReadCases keeps the file's order, so the file
   // itself must list the distances rising: the test pairs the k-th of each list.
   std::map<std::pair<long, long>, std::vector<float>> contacts; // sorted, A
};

// A "case" line opens a new case and the lines after it fill the latest one. Lines before the
// first case are skipped, and "end" closes nothing: it is just ignored.
std::vector<BruteForceCase> ReadCases()
{
   VarnexTest::FixtureLines lines("crystal/dist_table.txt");
   std::vector<BruteForceCase> cases;
   while (lines.Next())
   {
      const std::string& key = lines.Key();
      std::istringstream& words = lines.Words();
      if (key == "case")
      {
         cases.emplace_back();
         words >> cases.back().name;
      }
      else if (cases.empty() || key == "end")
         continue;
      // Taken afresh for each line, because emplace_back may move the cases and leave an older
      // reference dangling.
      BruteForceCase& c = cases.back();
      if (key == "cell")
         for (float& v : c.cell)
            words >> v;
      else if (key == "spacegroup")
         c.spaceGroup = lines.Rest();
      else if (key == "cutoff")
         words >> c.cutoff;
      else if (key == "atom")
      {
         BruteForceCase::Site s;
         words >> s.label >> s.element >> s.x >> s.y >> s.z >> s.correction;
         c.sites.push_back(s);
      }
      else if (key == "antibump")
      {
         BruteForceCase::AntiBump a;
         words >> a.element1 >> a.element2 >> a.distance;
         c.antiBump.push_back(a);
      }
      else if (key == "antibumpcost")
         words >> c.antiBumpCost;
      else if (key == "contacts")
      {
         long i, j;
         words >> i >> j;
         // The lookup creates the entry even if no distance follows, so a pair listed without
         // contacts is still checked, and the table must then have none for it.
         std::vector<float>& d = c.contacts[{i, j}];
         for (float v; words >> v;)
            d.push_back(v);
      }
   }
   return cases;
}

// Builds the crystal without calculating its table. shiftFirst is added to the fractional x of the
// first site only, which gives the moved structure from scratch.
std::unique_ptr<Crystal> MakeCrystal(const BruteForceCase& c, float shiftFirst = 0)
{
   const float toRadians = static_cast<float>(M_PI / 180);
   auto crystal =
       std::make_unique<Crystal>(c.cell[0], c.cell[1], c.cell[2], c.cell[3] * toRadians,
                                 c.cell[4] * toRadians, c.cell[5] * toRadians, c.spaceGroup);
   std::map<std::string, ScatteringPowerAtom*> powers;
   // Sites of one element share a single power, so an anti-bump pair given by element names covers
   // them together.
   for (const BruteForceCase::Site& s : c.sites)
      if (powers.count(s.element) == 0)
      {
         powers[s.element] = new ScatteringPowerAtom(s.element, s.element);
         crystal->AddScatteringPower(powers[s.element]);
      }
   for (const BruteForceCase::Site& s : c.sites)
   {
      // The count is 0 only until the first atom is added. The float sum is the same as the one
      // the move test passes to SetX, so both crystals get bit-identical positions.
      const float dx = crystal->GetNbScatterer() == 0 ? shiftFirst : 0;
      crystal->AddScatterer(new Atom(s.x + dx, s.y, s.z, s.label, powers[s.element]));
   }
   // Both elements must occur among the sites: for an unknown name the map would give a null
   // pointer, dereferenced here.
   for (const BruteForceCase::AntiBump& a : c.antiBump)
      crystal->SetAntiBumpDistance(*powers[a.element1], *powers[a.element2], a.distance);
   return crystal;
}

// The table's distances from component i to the images of component j, sorted.
std::vector<float> TableContacts(const Crystal& crystal, long i, long j)
{
   // Row i mixes the neighbours of different components and stores squared distances, hence the
   // filter and the root. With i equal to j it gives the atom's contacts with its own images.
   std::vector<float> d;
   for (const Crystal::Neighbour& n : crystal.GetDistTable()[i].mvNeighbour)
      if (n.mNeighbourIndex == j)
         d.push_back(std::sqrt(n.mDist2));
   std::sort(d.begin(), d.end());
   return d;
}

// Two fixed-point units of every edge.
float Tolerance(const BruteForceCase& c)
{
   // For a 10 A cube this is 2 * 30 / 16384 + 0.0001, about 0.0038 A.
   return 2 * (c.cell[0] + c.cell[1] + c.cell[2]) / 16384 + 1e-4f;
}

// GoogleTest makes a new fixture object for each test, so the file is read again each time. mQuiet
// is declared first and is therefore constructed before the reading starts.
class DistTableBruteForceTest : public ::testing::Test
{
protected:
   VarnexTest::CoutCapture mQuiet;
   const std::vector<BruteForceCase> mCases = ReadCases();
};

} // namespace

// Every contact within the cutoff, an atom's own translations and its copies on a special
// position included, at the brute force's distances; none that the brute force does not have.
// In MoS2 the shortest Mo-Mo and S-S contacts are the lattice translation a = 3.160 A.
TEST_F(DistTableBruteForceTest, EveryContactWithinTheCutoff)
{
   // Without this count, an empty or shortened fixture would let the loop pass having compared
   // little or nothing.
   ASSERT_EQ(mCases.size(), 6u);
   for (const BruteForceCase& c : mCases)
   {
      auto crystal = MakeCrystal(c);
      crystal->CalcDistTable(c.cutoff);
      const float tol = Tolerance(c);
      for (const auto& [pair, want] : c.contacts)
      {
         const std::vector<float> got = TableContacts(*crystal, pair.first, pair.second);
         const std::string where =
             c.name + " " + c.sites[pair.first].label + "-" + c.sites[pair.second].label;
         // Rounding may push a contact within tol of the cutoff out of the table. With a cutoff of
         // 4 A and tol 0.004 A, one at 3.998 A may be missing but one at 3.99 A may not.
         const auto nbSure =
             std::count_if(want.begin(), want.end(), [&](float d) { return d < c.cutoff - tol; });
         ASSERT_GE(static_cast<long>(got.size()), nbSure) << where;
         ASSERT_LE(got.size(), want.size()) << where;
         // Comparing by index works because both lists rise, so contacts lost at the cutoff are
         // missing from the far end. The size check above keeps want[k] in range.
         for (std::size_t k = 0; k < got.size(); ++k)
            EXPECT_NEAR(got[k], want[k], tol) << where << " contact " << k;
      }
      if (c.name == "MoS2")
      {
         // The 0.05 A limit keeps copies that coincide on a special position from counting as the
         // shortest contact.
         const CrystMatrix<float> shortest = crystal->GetMinDistanceTable(0.05f);
         EXPECT_NEAR(shortest(0, 0), 3.160f, tol);
         EXPECT_NEAR(shortest(1, 1), 3.160f, tol);
      }
   }
}

TEST_F(DistTableBruteForceTest, OccupancyCorrectionAndAntiBumpCost)
{
   for (const BruteForceCase& c : mCases)
   {
      auto crystal = MakeCrystal(c);
      const ScatteringComponentList& list = crystal->GetScatteringComponentList();
      for (std::size_t i = 0; i < c.sites.size(); ++i)
         EXPECT_NEAR(list(static_cast<long>(i)).mDynPopCorr, c.sites[i].correction, 1e-3f)
             << c.name << " " << c.sites[i].label;
      // The tolerance is relative, 0.4 for a cost of 200, so a case with a reference cost of 0
      // must give exactly 0.
      EXPECT_NEAR(crystal->CalcAntiBumpCost(), c.antiBumpCost, 2e-3f * c.antiBumpCost) << c.name;
   }
}

// After a move, the rows rebuilt for the moved atom and the contacts replaced in the others are
// those of a table built whole at the new positions, in the same order.
TEST_F(DistTableBruteForceTest, RebuildAfterAMoveEqualsAWholeBuild)
{
   for (const BruteForceCase& c : mCases)
   {
      auto moved = MakeCrystal(c);
      // Builds the table at the old positions. Without this call the next cost would start from
      // nothing and no update after a move would be tested.
      moved->CalcAntiBumpCost();
      const float shift = 0.37f;
      moved->GetScatterer(0).SetX(c.sites[0].x + shift);
      // Brings the table up to date with the move; GetDistTable further down only reads it.
      const float cost = moved->CalcAntiBumpCost();
      auto fresh = MakeCrystal(c, shift);
      EXPECT_EQ(cost, fresh->CalcAntiBumpCost()) << c.name;
      const auto& a = moved->GetDistTable();
      const auto& b = fresh->GetDistTable();
      ASSERT_EQ(a.size(), b.size());
      for (std::size_t i = 0; i < a.size(); ++i)
      {
         ASSERT_EQ(a[i].mvNeighbour.size(), b[i].mvNeighbour.size()) << c.name << " row " << i;
         for (std::size_t k = 0; k < a[i].mvNeighbour.size(); ++k)
         {
            EXPECT_EQ(a[i].mvNeighbour[k].mNeighbourIndex, b[i].mvNeighbour[k].mNeighbourIndex);
            EXPECT_EQ(a[i].mvNeighbour[k].mDist2, b[i].mvNeighbour[k].mDist2);
         }
      }
      for (long i = 0; i < moved->GetScatteringComponentList().GetNbComponent(); ++i)
         EXPECT_EQ(moved->GetScatteringComponentList()(i).mDynPopCorr,
                   fresh->GetScatteringComponentList()(i).mDynPopCorr);
   }
}

// In groups with centring, many operations and translations of 1/3, 1/4 and 1/6, against a
// brute force over the space group's own symmetric positions and lattice shifts: the same
// distances, and each neighbour's symmetric index names an image of that component at its
// distance from the reference.
TEST(DistTableSymmetry, EveryNeighbourIsTheImageItNames)
{
   VarnexTest::CoutCapture quiet;
   const float halfPi = static_cast<float>(M_PI / 2);
   struct Group
   {
      const char* symbol;
      // There is no b: it equals a, except for the C-centred group, which gets 6.2 A below. Note
      // that gamma comes before beta here, while the constructor takes beta first.
      float a, c, gamma, beta;
   };
   const Group groups[] = {{"F m -3 m", 9.1f, 9.1f, halfPi, halfPi},
                           {"I a -3 d", 9.1f, 9.1f, halfPi, halfPi},
                           {"R -3 c", 7.9f, 13.1f, 2 * halfPi * 4 / 3, halfPi},
                           {"P 61 2 2", 7.9f, 13.1f, 2 * halfPi * 4 / 3, halfPi},
                           {"I 41/a", 8.3f, 11.7f, halfPi, halfPi},
                           {"C 1 2/c 1", 9.1f, 10.3f, halfPi, 1.87f}};
   const float cutoff = 3.5f;
   for (const Group& g : groups)
   {
      Crystal crystal(g.a, g.symbol[0] == 'C' ? 6.2f : g.a, g.c, halfPi, g.beta, g.gamma, g.symbol);
      auto* oxygen = new ScatteringPowerAtom("O", "O");
      crystal.AddScatteringPower(oxygen);
      crystal.AddScatterer(new Atom(0.11f, 0.23f, 0.37f, "O1", oxygen));
      crystal.AddScatterer(new Atom(0.71f, 0.05f, 0.93f, "O2", oxygen));
      crystal.AddScatterer(new Atom(0.42f, 0.61f, 0.18f, "O3", oxygen));
      crystal.CalcDistTable(cutoff);
      const ScatteringComponentList& list = crystal.GetScatteringComponentList();
      const SpaceGroup& spg = crystal.GetSpaceGroup();
      // The distances from a point to the images of a component, sorted, or to one of them.
      auto distances = [&](const float* from, long c, long only)
      {
         const CrystMatrix<float> images =
             spg.GetSymmetricPositions(list(c).mX, list(c).mY, list(c).mZ);
         std::vector<float> d;
         // Three cells each way reach well beyond the cutoff of 3.5 A, as the shortest edge is 6.2
         // A. A negative "only" takes the images together.
         for (long j = 0; j < images.GetNbRow(); ++j)
            for (int sx = -3; sx <= 3; ++sx)
               for (int sy = -3; sy <= 3; ++sy)
                  for (int sz = -3; sz <= 3; ++sz)
                  {
                     if (only >= 0 && j != only)
                        continue;
                     float x = images(j, 0) + sx - from[0], y = images(j, 1) + sy - from[1],
                           z = images(j, 2) + sz - from[2];
                     crystal.FracToOrthCoords(x, y, z);
                     const float v = std::sqrt(x * x + y * y + z * z);
                     // Collects slightly past the cutoff, so that a contact truly at 3.503 A which
                     // the table rounds to just inside still finds its partner.
                     if (v <= cutoff + 0.01f)
                        d.push_back(v);
                  }
         std::sort(d.begin(), d.end());
         return d;
      };
      for (long i = 0; i < list.GetNbComponent(); ++i)
      {
         const Crystal::NeighbourHood& row = crystal.GetDistTable()[i];
         const CrystMatrix<float> own =
             spg.GetSymmetricPositions(list(i).mX, list(i).mY, list(i).mZ);
         // The row is seen from the symmetric position the table chose, which need not be the one
         // given. Sorted distances would agree from another image, but the symmetric indices
         // checked below would not.
         const float ref[3] = {own(row.mUniquePosSymmetryIndex, 0),
                               own(row.mUniquePosSymmetryIndex, 1),
                               own(row.mUniquePosSymmetryIndex, 2)};
         for (long c = 0; c < list.GetNbComponent(); ++c)
         {
            std::vector<float> want = distances(ref, c, -1);
            // The list cannot be empty here: the reference is one of the images, at distance 0,
            // and sorts first. The table does not list it.
            if (c == i)
               want.erase(want.begin()); // the reference itself
            const std::vector<float> got = TableContacts(crystal, i, c);
            const std::string where = std::string(g.symbol) + " row " + std::to_string(i) +
                                      " component " + std::to_string(c);
            ASSERT_LE(got.size(), want.size()) << where;
            // Two fixed-point units over the largest sum of edges, 28.9 A, make 0.0035 A, so 0.005
            // A is enough slack: a contact below 3.495 A must be present.
            const auto nbSure = std::count_if(want.begin(), want.end(),
                                              [&](float d) { return d < cutoff - 0.005f; });
            ASSERT_GE(static_cast<long>(got.size()), nbSure) << where;
            for (std::size_t k = 0; k < got.size(); ++k)
               EXPECT_NEAR(got[k], want[k], 0.005f) << where;
         }
         for (const Crystal::Neighbour& n : row.mvNeighbour)
         {
            // The sorted lists would not notice a wrong symmetric index, so each neighbour is
            // measured again from its named image alone. That image can lie within reach at
            // several lattice shifts, and matching one of them is enough.
            const std::vector<float> image =
                distances(ref, n.mNeighbourIndex, n.mNeighbourSymmetryIndex);
            const float d = std::sqrt(n.mDist2);
            EXPECT_TRUE(std::any_of(image.begin(), image.end(),
                                    [d](float v) { return std::fabs(v - d) < 0.005f; }))
                << g.symbol << " row " << i << " symmetric index " << n.mNeighbourSymmetryIndex;
         }
      }
   }
}
