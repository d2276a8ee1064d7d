#ifndef VARNEX_DIFFRACTION_MARCHDOLLASE_H
#define VARNEX_DIFFRACTION_MARCHDOLLASE_H

#include "core/CrystVector.h"

namespace Varnex
{

// Adds weight * (r^2 cos^2(alpha) + sin^2(alpha) / r)^(-3/2) to corr(i) for the first nb
// reflections, alpha being the angle between the reflection's reciprocal vector (x, y, z) of
// length qLength and the unit direction (ex, ey, ez).
void AddMarchDollase(CrystVector<float>& corr, const CrystVector<float>& x,
                     const CrystVector<float>& y, const CrystVector<float>& z,
                     const CrystVector<float>& qLength, long nb, float ex, float ey, float ez,
                     float weight, float marchCoeff);

// A value drawn from the Cauchy distribution centred on `reference` with the given scale,
// truncated to [value - halfWidth, value + halfWidth]; u, uniform in [0, 1], is the quantile
// within that window. A window of no width leaves the value as it is.
float TruncatedCauchyDraw(float value, float reference, float halfWidth, float scale, float u);

} // namespace Varnex

#endif
