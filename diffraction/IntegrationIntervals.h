#ifndef VARNEX_DIFFRACTION_INTEGRATIONINTERVALS_H
#define VARNEX_DIFFRACTION_INTEGRATIONINTERVALS_H

#include <utility>
#include <vector>

#include "core/CrystVector.h"

namespace Varnex
{

// A range of points, first and last included.
using PointInterval = std::pair<long, long>;

// The integration intervals of a powder pattern: sorted, disjoint ranges of points built from
// the ranges that the reflections of its phases cover.
// - Ranges are clipped to the points 0 ... nbPointUsed - 1; a range with no point there is
//   dropped.
// - Taken by ascending first point, two overlapping ranges are split at the midpoint between
//   the end of the earlier and the start of the later one, (end + start) / 2: the earlier
//   interval ends there and the later one begins just after it, keeping the further end of the
//   two. A range lying wholly within intervals already made adds nothing and cuts nothing.
//   Every point of every clipped range thus lies in exactly one interval.
// - The excluded point ranges (any order, possibly overlapping) are then taken out, their first
//   and last points included: an interval reaching into one is cut at it, an interval spanning
//   one is split in two, an interval inside one is dropped. No excluded point lies in an
//   interval.
void BuildIntegrationIntervals(std::vector<PointInterval> ranges, long nbPointUsed,
                               std::vector<PointInterval> excluded, CrystVector<long>& intervalMin,
                               CrystVector<long>& intervalMax);

// One reflection's share of an interval: the interval's index and the sum of the reflection's
// profile over the points they have in common.
using IntervalFraction = std::pair<long, float>;

// Adds factor x the sum of a profile row over the points it shares with each interval to the
// entries (one per interval, in interval order; an interval sharing no point, or only zeros
// of the row, gets no entry).
// row[k] is the profile at point firstPoint + k; points outside the pattern lie in no interval.
void AddRowToIntervals(const float* row, long rowLength, long firstPoint, float factor,
                       const CrystVector<long>& intervalMin, const CrystVector<long>& intervalMax,
                       std::vector<IntervalFraction>& entries);

} // namespace Varnex

#endif
