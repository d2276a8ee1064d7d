/*
 * Computes agreement figures between calculated and observed values, and the scale factors that
 * bring the first closest to the second. Each public function makes one pass over the first nb
 * entries with its sums in double. The scale functions pass their two sums to Ratio, which decides
 * whether a usable float results; the agreement functions apply no scale of their own.
 */
#include "diffraction/SingleCrystalFit.h"

#include <cmath>

namespace Varnex
{

namespace
{
std::optional<float> Ratio(double numerator, double denominator)
{
   // Written as a negation so that a NaN denominator is refused along with zero and negative ones.
   if (!(denominator > 0))
      return std::nullopt;
   const float k = static_cast<float>(numerator / denominator);
   // A quotient can fit a double but not a float: 1e30 over 1e-10 is 1e40, past about 3.4e38.
   if (!std::isfinite(k))
      return std::nullopt;
   return k;
}
} // namespace

float WeightedRFactor(const CrystVector<float>& calc, const CrystVector<float>& obs,
                      const CrystVector<float>& weight, long nb)
{
   double diff = 0, sum = 0;
   for (long i = 0; i < nb; ++i)
   {
      const double d = static_cast<double>(calc(i)) - obs(i);
      diff += weight(i) * d * d;
      sum += static_cast<double>(weight(i)) * obs(i) * obs(i);
   }
   return static_cast<float>(std::sqrt(diff / sum));
}

float RFactor(const CrystVector<float>& calc, const CrystVector<float>& obs, long nb)
{
   double diff = 0, sum = 0;
   for (long i = 0; i < nb; ++i)
   {
      const double d = static_cast<double>(calc(i)) - obs(i);
      diff += d * d;
      sum += static_cast<double>(obs(i)) * obs(i);
   }
   return static_cast<float>(std::sqrt(diff / sum));
}

float WeightedChi2(const CrystVector<float>& calc, const CrystVector<float>& obs,
                   const CrystVector<float>& weight, long nb)
{
   double chi2 = 0;
   for (long i = 0; i < nb; ++i)
   {
      const double d = static_cast<double>(calc(i)) - obs(i);
      chi2 += weight(i) * d * d;
   }
   return static_cast<float>(chi2);
}

std::optional<float> ScaleFactorForRw(const CrystVector<float>& calc, const CrystVector<float>& obs,
                                      const CrystVector<float>& weight, long nb)
{
   double num = 0, den = 0;
   for (long i = 0; i < nb; ++i)
   {
      // Setting the derivative by k to zero gives k = num / den: with unit weights, calc 1, 2 and
      // obs 2, 4 give 10 / 5 = 2.
      num += static_cast<double>(weight(i)) * calc(i) * obs(i);
      den += static_cast<double>(weight(i)) * calc(i) * calc(i);
   }
   return Ratio(num, den);
}

std::optional<float> ScaleFactorForR(const CrystVector<float>& calc, const CrystVector<float>& obs,
                                     long nb)
{
   double num = 0, den = 0;
   for (long i = 0; i < nb; ++i)
   {
      num += static_cast<double>(calc(i)) * obs(i);
      den += static_cast<double>(calc(i)) * calc(i);
   }
   return Ratio(num, den);
}

} // namespace Varnex
