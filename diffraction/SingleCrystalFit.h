#ifndef VARNEX_DIFFRACTION_SINGLECRYSTALFIT_H
#define VARNEX_DIFFRACTION_SINGLECRYSTALFIT_H

#include <optional>

#include "core/CrystVector.h"

namespace Varnex
{

// Agreement of calculated with observed intensities, over the first nb entries of the vectors,
// summed in double precision.

// sqrt(sum w (calc - obs)^2 / sum w obs^2).
float WeightedRFactor(const CrystVector<float>& calc, const CrystVector<float>& obs,
                      const CrystVector<float>& weight, long nb);
// sqrt(sum (calc - obs)^2 / sum obs^2).
float RFactor(const CrystVector<float>& calc, const CrystVector<float>& obs, long nb);
// sum w (calc - obs)^2.
float WeightedChi2(const CrystVector<float>& calc, const CrystVector<float>& obs,
                   const CrystVector<float>& weight, long nb);

// The factor k that minimises sum w (k calc - obs)^2: sum w calc obs / sum w calc^2. None when
// the calculated intensities are all zero (no scale can be fitted then).
std::optional<float> ScaleFactorForRw(const CrystVector<float>& calc, const CrystVector<float>& obs,
                                      const CrystVector<float>& weight, long nb);
// The same without weights: it minimises sum (k calc - obs)^2.
std::optional<float> ScaleFactorForR(const CrystVector<float>& calc, const CrystVector<float>& obs,
                                     long nb);

} // namespace Varnex

#endif
