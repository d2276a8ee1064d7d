/*
 * Checks how ranges of profile points become disjoint integration intervals, and how a row of
 * values is shared among them. BuildIntegrationIntervals takes ranges, the number of used points
 * and excluded regions, and fills two parallel vectors with the first and last point of each
 * interval. AddRowToIntervals then takes such vectors and adds up the part of a row that falls in
 * each interval. Both ends of a range, region or interval belong to it.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "diffraction/IntegrationIntervals.h"

using namespace Varnex;

namespace
{
// Joins the parallel min and max vectors into pairs, so that a whole result can be compared with
// one EXPECT_EQ.
std::vector<PointInterval> Intervals(const std::vector<PointInterval>& ranges, long nbPointUsed,
                                     const std::vector<PointInterval>& excluded = {})
{
   CrystVector<long> min, max;
   BuildIntegrationIntervals(ranges, nbPointUsed, excluded, min, max);
   std::vector<PointInterval> out;
   for (long i = 0; i < min.GetNbElement(); ++i)
      out.emplace_back(min(i), max(i));
   return out;
}
} // namespace

TEST(IntegrationIntervals, RulesOnATableOfCases)
{
   // Overlaps are cut at the midpoint of the later start and the earlier interval's end, rounded
   // down: {10, 30} and {20, 40} give (20 + 30) / 2 = 25, so the next interval starts at 26. For
   // {10, 40} and {15, 20} it is (15 + 40) / 2 = 27. With 100 used points the last valid point is
   // 99.
   const struct
   {
      const char* what;
      long nbPointUsed;
      std::vector<PointInterval> ranges;
      std::vector<PointInterval> excluded;
      std::vector<PointInterval> expected;
   } cases[] = {
       {"overlap split at the midpoint", 1000, {{10, 30}, {20, 40}}, {}, {{10, 25}, {26, 40}}},
       {"touching in one point", 1000, {{10, 20}, {20, 30}}, {}, {{10, 20}, {21, 30}}},
       {"order of the input does not matter", 1000, {{20, 40}, {10, 30}}, {}, {{10, 25}, {26, 40}}},
       // A range inside intervals already made is dropped and cuts nothing: the second range
       // keeps its points 34 to 40.
       {"dropped range cuts nothing",
        1000,
        {{10, 30}, {20, 40}, {22, 24}},
        {},
        {{10, 25}, {26, 40}}},
       // A contained range splits the outer one, whose far end stays covered.
       {"contained range", 1000, {{10, 40}, {15, 20}}, {}, {{10, 27}, {28, 40}}},
       {"equal ranges", 1000, {{10, 30}, {10, 30}}, {}, {{10, 20}, {21, 30}}},
       {"one-point ranges", 1000, {{5, 5}, {5, 5}, {6, 6}}, {}, {{5, 5}, {6, 6}}},
       {"disjoint", 1000, {{50, 60}, {0, 3}}, {}, {{0, 3}, {50, 60}}},
       {"clipped below 0", 1000, {{-5, 3}}, {}, {{0, 3}}},
       {"clipped to the used points", 100, {{90, 120}, {100, 130}, {-9, -1}}, {}, {{90, 99}}},
       // Excluded points, both ends included: cut, dropped, split.
       {"regions cut and drop",
        1000,
        {{80, 110}, {120, 150}, {180, 260}},
        {{100, 200}},
        {{80, 99}, {201, 260}}},
       {"region spanned by an interval", 1000, {{10, 40}}, {{20, 25}}, {{10, 19}, {26, 40}}},
       {"interval starting on a region's first point", 1000, {{20, 30}}, {{20, 22}}, {{23, 30}}},
       {"interval ending on a region's last point", 1000, {{10, 22}}, {{20, 22}}, {{10, 19}}},
       {"two regions in one interval, unsorted",
        1000,
        {{0, 50}},
        {{30, 35}, {10, 12}},
        {{0, 9}, {13, 29}, {36, 50}}},
       {"overlapping regions", 1000, {{0, 50}}, {{10, 20}, {15, 30}}, {{0, 9}, {31, 50}}},
       {"region over several intervals",
        1000,
        {{0, 10}, {12, 14}, {16, 30}},
        {{5, 20}},
        {{0, 4}, {21, 30}}},
       {"region beyond the points", 1000, {{0, 10}}, {{200, 300}}, {{0, 10}}},
   };
   for (const auto& c : cases)
      EXPECT_EQ(c.expected, Intervals(c.ranges, c.nbPointUsed, c.excluded)) << c.what;
   // With no used points, or no ranges, the result is empty.
   EXPECT_TRUE(Intervals({{10, 20}}, 0).empty());
   EXPECT_TRUE(Intervals({}, 100).empty());
}

TEST(IntegrationIntervals, EveryPointOfEveryRangeInExactlyOneInterval)
{
   // Many overlapping ranges of varied widths, some regions: the intervals are sorted and
   // disjoint, and hold exactly the points of the ranges that are not excluded.
   std::vector<PointInterval> ranges;
   for (long i = 0; i < 300; ++i)
   {
      // 7919 has no common factor with 2000, so the 300 centres are all different and scattered.
      // Half widths run from 2 to 26. Some ranges cross the limits: i = 0 gives -2 to 2, and i =
      // 99 gives 1960 to 2002.
      const long centre = (i * 7919) % 2000, half = 2 + (i * 31) % 25;
      ranges.emplace_back(centre - half, centre + half);
   }
   const std::vector<PointInterval> excluded = {{500, 520}, {1000, 1003}, {1990, 2100}};
   const long nbPointUsed = 1995;
   const std::vector<PointInterval> intervals = Intervals(ranges, nbPointUsed, excluded);
   // The expected set is built point by point, without any interval logic, so it is independent of
   // the splitting rules.
   std::set<long> expected, got;
   for (const PointInterval& r : ranges)
      for (long p = std::max(r.first, 0L); p <= std::min(r.second, nbPointUsed - 1); ++p)
         expected.insert(p);
   for (const PointInterval& r : excluded)
      for (long p = r.first; p <= r.second; ++p)
         expected.erase(p);
   // Starting at -1 allows a first interval at point 0.
   long last = -1;
   for (const PointInterval& r : intervals)
   {
      ASSERT_LE(r.first, r.second);
      // The sets compared at the end would hide a point held by two intervals; this check is what
      // rules that out.
      ASSERT_GT(r.first, last);
      last = r.second;
      for (long p = r.first; p <= r.second; ++p)
         got.insert(p);
   }
   EXPECT_EQ(expected, got);
}

TEST(IntegrationIntervals, RowSharesSumToTheRow)
{
   CrystVector<long> min(3), max(3);
   min(0) = 10, max(0) = 25, min(1) = 26, max(1) = 40, min(2) = 60, max(2) = 70;
   std::vector<float> row(21);
   std::iota(row.begin(), row.end(), 1.f);
   // Points 15 ... 35: two intervals share the row; the entries sum to the whole row.
   std::vector<IntervalFraction> entries;
   // Points 15 to 25 take the values 1 to 11, sum 66, and points 26 to 35 take 12 to 21, sum 165;
   // together 231.
   AddRowToIntervals(row.data(), 21, 15, 1.f, min, max, entries);
   ASSERT_EQ(2u, entries.size());
   EXPECT_EQ(0, entries[0].first);
   EXPECT_FLOAT_EQ(std::accumulate(row.begin(), row.begin() + 11, 0.f), entries[0].second);
   EXPECT_EQ(1, entries[1].first);
   EXPECT_FLOAT_EQ(231.f, entries[0].second + entries[1].second);
   // One shared point is a share too; a second placement adds into the same entries, weighted.
   entries.clear();
   // This row covers points 40 to 60: the value 1 falls on the last point of interval 1, the value
   // 21 on the first point of interval 2, and the points between belong to no interval.
   AddRowToIntervals(row.data(), 21, 40, 2.f / 3, min, max, entries);
   // Points 30 to 40 add 66 / 3 = 22 to the entry of interval 1, which becomes 2/3 + 22; the rest
   // of this row reaches no interval.
   AddRowToIntervals(row.data(), 21, 30, 1.f / 3, min, max, entries);
   ASSERT_EQ(2u, entries.size());
   EXPECT_EQ(1, entries[0].first);
   EXPECT_FLOAT_EQ(2.f / 3 * 1 + 1.f / 3 * std::accumulate(row.begin(), row.begin() + 11, 0.f),
                   entries[0].second);
   EXPECT_EQ(2, entries[1].first);
   // Only the first placement reached interval 2, so its entry stays at 2/3 * 21 = 14.
   EXPECT_FLOAT_EQ(2.f / 3 * std::accumulate(row.begin() + 20, row.end(), 0.f), entries[1].second);
}
