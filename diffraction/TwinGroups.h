#ifndef VARNEX_DIFFRACTION_TWINGROUPS_H
#define VARNEX_DIFFRACTION_TWINGROUPS_H

#include "core/CrystVector.h"

namespace Varnex
{

// Groups the first nbUsed reflections, sorted by ascending sin(theta)/lambda, into runs of
// metrically equivalent reflections: a group holds the reflections whose s lies within 0.0001
// of the s of its first one. Returns, per group, the index one past its last reflection.
CrystVector<long> GroupMetricallyEquivalentReflections(const CrystVector<float>& sinThetaOverLambda,
                                                       long nbUsed);

} // namespace Varnex

#endif
