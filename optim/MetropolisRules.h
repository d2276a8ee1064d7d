#ifndef VARNEX_OPTIM_METROPOLISRULES_H
#define VARNEX_OPTIM_METROPOLISRULES_H

#include <cmath>

#include "core/Random.h"

namespace Varnex
{

// The draw of the acceptance tests, in (0, 32768/32767]: never 0, so its logarithm is finite.
inline float MetropolisDraw()
{
   return static_cast<float>(VarnexRand() + 1) / VARNEX_RAND_MAX;
}

// A trial move from currentCost to cost at that temperature, with the draw u.
inline bool AcceptsMove(float cost, float currentCost, float temperature, float u)
{
   return std::log(u) < -(cost - currentCost) / temperature;
}

// Parallel tempering: whether a world and its hotter neighbour exchange configurations. A colder
// world holding the worse configuration always takes the better one (but for the largest draw).
inline bool AcceptsExchange(float hotterCost, float colderCost, float colderTemperature, float u)
{
   return (colderCost - hotterCost) / colderTemperature > std::log(u);
}

} // namespace Varnex

#endif
