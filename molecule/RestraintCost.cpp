/*
 * Turns the gap between a value and its allowed range into a cost, testing the upper end first and
 * the lower end only if that one holds. The dihedral version makes the same two tests on
 * differences folded by a turn. Both divide by sigma without a test, so CheckRestraintSigma() has
 * to come first.
 */
#include "molecule/RestraintCost.h"

#include <cmath>

#include "core/VarnexException.h"
#include "molecule/MolXMLAttributes.h"

namespace Varnex
{

namespace
{
constexpr double kTwoPi = 6.283185307179586;

float Cost(float d, float sigma)
{
   const float x = d / sigma;
   return x * x;
}

// Moves d by at most one turn, enough for differences within three half turns of zero: -356
// degrees becomes 4.
float NearestTurn(float d)
{
   double x = d;
   if (std::abs(x + kTwoPi) < std::abs(x))
      x += kTwoPi;
   if (std::abs(x - kTwoPi) < std::abs(x))
      x -= kTwoPi;
   return static_cast<float>(x);
}
} // namespace

float FlatBottomCost(float value, float ideal, float delta, float sigma)
{
   // With ideal 1.5, delta 0.05 and sigma 0.01, a value of 1.57 is 0.02 too high and costs 4.
   float d = value - (ideal + delta);
   if (d > 0)
      return Cost(d, sigma);
   d = value - (ideal - delta);
   if (d >= 0)
      return 0;
   return Cost(d, sigma);
}

float FlatBottomTorsionCost(float value, float ideal, float delta, float sigma)
{
   float d = NearestTurn(value - (ideal + delta));
   if (d > 0)
      return Cost(d, sigma);
   d = NearestTurn(value - (ideal - delta));
   if (d >= 0)
      return 0;
   return Cost(d, sigma);
}

void CheckRestraintSigma(const std::string& where, const std::string& restraintName, float sigma)
{
   if (sigma != 0 && std::isfinite(sigma))
      return;
   throw VarnexException(where + "the sigma of " + restraintName + " is " +
                         MolXMLNumberText(sigma) + ": it must be a finite number other than 0");
}

} // namespace Varnex
