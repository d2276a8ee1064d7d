#include "diffraction/PowderProfiles.h"

#include <cmath>
#include <numbers>

namespace Varnex
{

// The normalised Gaussian and Lorentzian of full width H: G = (2/H) sqrt(ln2/pi)
// exp(-4 ln2 x^2 / H^2), L = (2 / (pi H)) / (1 + 4 x^2 / H^2) (e.g. Young & Wiles 1982,
// J. Appl. Cryst. 15, 430).
CrystVector<float> PowderProfileGauss(const CrystVector<float>& offsets, float fwhm)
{
   const float ln2 = std::numbers::ln2_v<float>;
   const float norm = 2.f / fwhm * std::sqrt(ln2 / std::numbers::pi_v<float>);
   const float a = -4.f * ln2 / (fwhm * fwhm);
   CrystVector<float> values(offsets.GetNbElement());
   for (long i = 0; i < offsets.GetNbElement(); ++i)
      values(i) = norm * std::exp(a * offsets(i) * offsets(i));
   return values;
}

CrystVector<float> PowderProfileLorentz(const CrystVector<float>& offsets, float fwhm)
{
   const float norm = 2.f / (std::numbers::pi_v<float> * fwhm);
   const float a = 4.f / (fwhm * fwhm);
   CrystVector<float> values(offsets.GetNbElement());
   for (long i = 0; i < offsets.GetNbElement(); ++i)
      values(i) = norm / (1.f + a * offsets(i) * offsets(i));
   return values;
}

} // namespace Varnex
