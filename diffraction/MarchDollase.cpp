#include "diffraction/MarchDollase.h"

#include <cmath>
#include <numbers>

namespace Varnex
{

void AddMarchDollase(CrystVector<float>& corr, const CrystVector<float>& x,
                     const CrystVector<float>& y, const CrystVector<float>& z,
                     const CrystVector<float>& qLength, long nb, float ex, float ey, float ez,
                     float weight, float marchCoeff)
{
   // The March-Dollase function (Dollase 1986, J. Appl. Cryst. 19, 267; March 1932,
   // Z. Kristallogr. 81, 285): P = (r^2 cos^2(alpha) + sin^2(alpha) / r)^(-3/2), written as
   // (1/r + (r^2 - 1/r) cos^2(alpha))^(-3/2).
   const float a = 1 / marchCoeff;
   const float b = marchCoeff * marchCoeff - a;
   for (long i = 0; i < nb; ++i)
   {
      const float c = (ex * x(i) + ey * y(i) + ez * z(i)) / qLength(i);
      corr(i) += weight * std::pow(a + b * c * c, -1.5f);
   }
}

float TruncatedCauchyDraw(float value, float reference, float halfWidth, float scale, float u)
{
   if (!(halfWidth > 0) || !(scale > 0))
      return value;
   // In double: far from the reference the arctangents lie near +-pi/2, where single precision
   // would lose the window.
   const double pi = std::numbers::pi;
   const double lo = std::atan((double(value) - halfWidth - reference) / scale) / pi + 0.5;
   const double hi = std::atan((double(value) + halfWidth - reference) / scale) / pi + 0.5;
   const double q = lo + u * (hi - lo);
   const float drawn = static_cast<float>(reference + scale * std::tan((q - 0.5) * pi));
   // Rounding at the ends of the window must not step outside it.
   return std::fmin(std::fmax(drawn, value - halfWidth), value + halfWidth);
}

} // namespace Varnex
