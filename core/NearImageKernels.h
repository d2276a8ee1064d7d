#ifndef VARNEX_CORE_NEARIMAGEKERNELS_H
#define VARNEX_CORE_NEARIMAGEKERNELS_H

#include "core/StructFactorKernels.h"

namespace Varnex
{

// Positions on a periodic grid of 16384 fixed-point units per cell edge (coordinates 0..16383).
// Stores into `selected`, in increasing order, the indices p < n whose difference from the
// reference, taken to the nearest image along each axis (-8192..8191), is within reach[k] units
// in magnitude on every axis k; returns their number. `selected` has room for n indices. The
// distance table's first sieve: it looks at every kept image of every component, and keeps
// only the few that can lie within its cutoff.
long SelectNearImages(const int* x, const int* y, const int* z, long n, const int reference[3],
                      const int reach[3], int* selected);
// The same with a chosen instruction set (the generic code when the processor lacks it).
long SelectNearImages(KernelInstructionSet set, const int* x, const int* y, const int* z, long n,
                      const int reference[3], const int reach[3], int* selected);

} // namespace Varnex

#endif
