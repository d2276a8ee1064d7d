/*
 * Computes temperatures and amplitudes from plain arguments, keeping no state between calls. The
 * annealing functions follow one value along the trials, from wide exploration to fine search,
 * while the tempering functions spread start values over the worlds, world 0 being the hottest.
 * The Smart variants instead correct the current value from the fraction of moves accepted. The
 * limits are expected to be positive with minimum <= maximum, as CheckLimits ensures at the start
 * of a run.
 */
#include "optim/MonteCarloSchedules.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Varnex
{

namespace
{
float Clamp(float value, float min, float max)
{
   if (value < min)
      return min;
   if (value > max)
      return max;
   return value;
}

// A formula that degenerates (ln 1 = 0 for a one-trial run) must not freeze or invert the search.
float PositiveOr(float value, float fallback)
{
   // A NaN also takes the fallback, since it does not compare greater than 0.
   return value > 0 ? value : fallback;
}

// Ratios from 0.1 to 0.3 leave the value alone. Callers pass opposite factors: many accepted moves
// lower an annealing temperature but raise an amplitude, and both bring the ratio back down.
float SmartRatioFactor(float acceptedRatio, float high, float low)
{
   if (acceptedRatio > 0.3f)
      return high;
   if (acceptedRatio < 0.1f)
      return low;
   return 1.f;
}
} // namespace

float AnnealingTemperature(int schedule, float tMin, float tMax, float current, long n,
                           long nbTrial, float acceptedRatio)
{
   const float nf = static_cast<float>(n);
   const float nbf = static_cast<float>(nbTrial);
   switch (schedule)
   {
   case ANNEALING_BOLTZMANN:
      // For 1000 trials this gives about 10 times tMin at n = 1 and tMin at n = 999; tMax plays no
      // part. Here and in the Cauchy case n must be at least 1, as 0 would divide by zero.
      return PositiveOr(tMin * std::log(nbf) / std::log(nf + 1), tMin);
   case ANNEALING_CAUCHY:
      return PositiveOr(tMin * nbf / nf, tMin);
   case ANNEALING_EXPONENTIAL:
      // Geometric descent: from 1 to 0.01, the value halfway through the run is 0.1.
      return tMax * std::pow(tMin / tMax, nf / nbf);
   case ANNEALING_SMART:
      return Clamp(current * SmartRatioFactor(acceptedRatio, 2.f / 3.f, 1.5f), tMin, tMax);
   default:
      return tMin;
   }
}

float AnnealingAmplitude(int schedule, float aMin, float aMax, float current, long n, long nbTrial,
                         float acceptedRatio)
{
   const float nf = static_cast<float>(n);
   const float nbf = static_cast<float>(nbTrial);
   switch (schedule)
   {
   case ANNEALING_BOLTZMANN:
      return PositiveOr(aMin * std::log(nbf) / std::log(nf + 1), aMin);
   case ANNEALING_CAUCHY:
      return PositiveOr(aMin * nbf / nf, aMin);
   case ANNEALING_EXPONENTIAL:
      return aMax * std::pow(aMin / aMax, nf / nbf);
   case ANNEALING_SMART:
      return Clamp(current * SmartRatioFactor(acceptedRatio, 2.f, 0.5f), aMin, aMax);
   default:
      return aMin;
   }
}

float TemperingTemperature(int schedule, float tMin, float tMax, float startCost, int world)
{
   const float w = static_cast<float>(world);
   const float nbWorld = static_cast<float>(NB_TEMPERING_WORLD);
   switch (schedule)
   {
   case ANNEALING_BOLTZMANN:
      // The formula would divide by ln 1 = 0 here. The recursion is one level deep, as world 1
      // takes the line below.
      if (world == 0)
         return std::max(tMax, TemperingTemperature(schedule, tMin, tMax, startCost, 1));
      return tMin * std::log(nbWorld) / std::log(w + 1);
   case ANNEALING_CAUCHY:
      // Dividing by w + 1 needs no special case: world 0 gets 30 times tMin and world 29 gets
      // tMin.
      return tMin * nbWorld / (w + 1);
   case ANNEALING_EXPONENTIAL:
      return tMax * std::pow(tMin / tMax, w / (nbWorld - 1));
   default:
   {
      // Constant and Smart both come here and ignore tMin and tMax. A starting cost of 5000 gives
      // 50 for world 0 and 5000 / 970, about 5.2, for world 29.
      const float scale = std::max(std::fabs(startCost), TEMPERING_COST_FLOOR);
      return scale / (100.f + 900.f * w / nbWorld);
   }
   }
}

float TemperingAmplitude(int schedule, float aMin, float aMax, int world)
{
   const float w = static_cast<float>(world);
   const float lastWorld = static_cast<float>(NB_TEMPERING_WORLD - 1);
   switch (schedule)
   {
   case ANNEALING_BOLTZMANN:
   case ANNEALING_CAUCHY:
      if (world == 0)
         return std::max(aMax, TemperingAmplitude(schedule, aMin, aMax, 1));
      if (schedule == ANNEALING_BOLTZMANN)
         return aMin * std::log(lastWorld) / std::log(w + 1);
      return aMin * lastWorld / w;
   case ANNEALING_EXPONENTIAL:
      return aMax * std::pow(aMin / aMax, w / lastWorld);
   default:
      // Every world starts from the geometric mean, for instance 1 for limits of 8 and 0.125.
      return std::sqrt(aMin * aMax);
   }
}

float SmartTemperingTemperature(float temperature, float acceptedRatio)
{
   // The tests accumulate, so extreme ratios are corrected harder: 0.97 divides the temperature by
   // 12 (2/3 * 1/2 * 1/4), and 0.005 multiplies it by 12 (1.5 * 2 * 4).
   if (acceptedRatio > 0.3f)
      temperature *= 2.f / 3.f;
   if (acceptedRatio > 0.8f)
      temperature *= 0.5f;
   if (acceptedRatio > 0.95f)
      temperature *= 0.25f;
   if (acceptedRatio < 0.1f)
      temperature *= 1.5f;
   if (acceptedRatio < 0.04f)
      temperature *= 2.f;
   if (acceptedRatio < 0.01f)
      temperature *= 4.f;
   // Repeated reductions could underflow to 0, and the Metropolis test divides by the temperature.
   return std::max(temperature, std::numeric_limits<float>::min());
}

float SmartTemperingAmplitude(float amplitude, float aMin, float aMax, float acceptedRatio)
{
   return Clamp(amplitude * SmartRatioFactor(acceptedRatio, 2.f, 0.5f), aMin, aMax);
}

} // namespace Varnex
