/*
 * Turns the point ranges covered by reflections into sorted, disjoint integration intervals, and
 * spreads profile rows over them. BuildIntegrationIntervals clips and sorts the ranges, splits
 * overlaps, merges the excluded regions and cuts them out. AddRowToIntervals relies on the
 * resulting order, since it finds its first interval by binary search.
 */
#include "diffraction/IntegrationIntervals.h"

#include <algorithm>

namespace Varnex
{

namespace
{
// The ranges clipped to the used points, sorted, the empty ones gone.
std::vector<PointInterval> Clipped(std::vector<PointInterval> ranges, long nbPointUsed)
{
   std::vector<PointInterval> kept;
   kept.reserve(ranges.size());
   for (PointInterval r : ranges)
   {
      // With nbPointUsed = 0 the end becomes at most -1 while the start is at least 0, so no range
      // survives.
      r.first = std::max(r.first, 0L);
      r.second = std::min(r.second, nbPointUsed - 1);
      if (r.first <= r.second)
         kept.push_back(r);
   }
   std::sort(kept.begin(), kept.end());
   return kept;
}

// The excluded ranges sorted and merged where they overlap or touch.
std::vector<PointInterval> Merged(std::vector<PointInterval> ranges)
{
   std::vector<PointInterval> merged;
   // Reversed ranges are turned round before sorting, because the merge below relies on ascending
   // first points.
   for (PointInterval& r : ranges)
      if (r.first > r.second)
         std::swap(r.first, r.second);
   std::sort(ranges.begin(), ranges.end());
   for (const PointInterval& r : ranges)
      if (!merged.empty() && r.first <= merged.back().second + 1)
         merged.back().second = std::max(merged.back().second, r.second);
      else
         merged.push_back(r);
   return merged;
}

// Splits overlapping ranges at their midpoints (see the header).
std::vector<PointInterval> Disjoint(const std::vector<PointInterval>& ranges)
{
   std::vector<PointInterval> intervals;
   if (ranges.empty())
      return intervals;
   PointInterval current = ranges.front();
   bool open = true;
   for (std::size_t i = 1; i < ranges.size(); ++i)
   {
      // Last point already settled. After a split, current starts later than its original range
      // did, so the next range may begin before it and has to be trimmed.
      const long done = open ? current.first - 1 : intervals.back().second;
      PointInterval next = ranges[i];
      next.first = std::max(next.first, done + 1);
      if (next.first > next.second)
         continue;
      if (!open || next.first > current.second)
      {
         if (open)
            intervals.push_back(current);
         current = next;
         open = true;
         continue;
      }
      // For 0-10 and 6-20 the split is 8, giving 0-8 and leaving 9-20 open.
      const long split = (current.second + next.first) / 2;
      intervals.emplace_back(current.first, split);
      current = PointInterval(split + 1, std::max(current.second, next.second));
      // Nothing is left when both ranges end at the point where the later one starts: 0-5 and 5-5
      // split at 5, and current becomes the empty 6-5.
      open = current.first <= current.second;
   }
   if (open)
      intervals.push_back(current);
   return intervals;
}
} // namespace

void BuildIntegrationIntervals(std::vector<PointInterval> ranges, long nbPointUsed,
                               std::vector<PointInterval> excluded, CrystVector<long>& intervalMin,
                               CrystVector<long>& intervalMax)
{
   const std::vector<PointInterval> intervals = Disjoint(Clipped(std::move(ranges), nbPointUsed));
   const std::vector<PointInterval> regions = Merged(std::move(excluded));
   std::vector<PointInterval> kept;
   // Enough for the worst case, as a region can split at most one of the disjoint intervals and so
   // adds at most one piece.
   kept.reserve(intervals.size() + regions.size());
   std::size_t region = 0;
   for (PointInterval interval : intervals)
   {
      // Intervals ascend, so a region ending before this one cannot matter to later ones. The
      // inner loop uses its own index because one region may reach into several intervals.
      while (region < regions.size() && regions[region].second < interval.first)
         ++region;
      for (std::size_t k = region; k < regions.size() && regions[k].first <= interval.second; ++k)
      {
         // Interval 10-30 with regions 15-18 and 25-40 keeps 10-14, moves its start to 19, keeps
         // 19-24, then starts at 41 and has nothing left.
         if (regions[k].first > interval.first)
            kept.emplace_back(interval.first, regions[k].first - 1);
         interval.first = regions[k].second + 1;
      }
      if (interval.first <= interval.second)
         kept.push_back(interval);
   }
   intervalMin.Resize(static_cast<long>(kept.size()));
   intervalMax.Resize(static_cast<long>(kept.size()));
   for (std::size_t i = 0; i < kept.size(); ++i)
   {
      intervalMin(static_cast<long>(i)) = kept[i].first;
      intervalMax(static_cast<long>(i)) = kept[i].second;
   }
}

void AddRowToIntervals(const float* row, long rowLength, long firstPoint, float factor,
                       const CrystVector<long>& intervalMin, const CrystVector<long>& intervalMax,
                       std::vector<IntervalFraction>& entries)
{
   const long lastPoint = firstPoint + rowLength - 1;
   const long nbInterval = intervalMin.GetNbElement();
   const long* maxBegin = intervalMax.GetData();
   // First interval that ends at or after the row's start. For intervals 0-8 and 9-20 and a row
   // starting at 9, this is index 1.
   long l = std::lower_bound(maxBegin, maxBegin + nbInterval, firstPoint) - maxBegin;
   for (; l < nbInterval && intervalMin(l) <= lastPoint; ++l)
   {
      const long lo = std::max(intervalMin(l), firstPoint);
      const long hi = std::min(intervalMax(l), lastPoint);
      double sum = 0;
      for (long p = lo; p <= hi; ++p)
         sum += row[p - firstPoint];
      const float share = static_cast<float>(factor * sum);
      // Rows end in zeros that carry nothing.
      if (share == 0.f)
         continue;
      // An earlier row may already have made an entry for this interval; otherwise the new one is
      // inserted where it keeps the entries in interval order.
      auto entry = std::find_if(entries.begin(), entries.end(),
                                [l](const IntervalFraction& e) { return e.first == l; });
      if (entry != entries.end())
         entry->second += share;
      else
         entries.insert(std::upper_bound(entries.begin(), entries.end(), IntervalFraction(l, 0.f),
                                         [](const IntervalFraction& a, const IntervalFraction& b)
                                         { return a.first < b.first; }),
                        IntervalFraction(l, share));
   }
}

} // namespace Varnex
