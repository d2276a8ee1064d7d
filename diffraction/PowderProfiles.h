#ifndef VARNEX_DIFFRACTION_POWDERPROFILES_H
#define VARNEX_DIFFRACTION_POWDERPROFILES_H

#include "core/CrystVector.h"

namespace Varnex
{

// Peak shapes of a powder pattern, each of unit area over 2theta: the values at the given
// offsets from the peak (radians of 2theta) for a full width at half maximum fwhm (radians).
// Both are symmetric.
CrystVector<float> PowderProfileGauss(const CrystVector<float>& offsets, float fwhm);
CrystVector<float> PowderProfileLorentz(const CrystVector<float>& offsets, float fwhm);

} // namespace Varnex

#endif
