#ifndef VARNEX_MOLECULE_RESTRAINTCOST_H
#define VARNEX_MOLECULE_RESTRAINTCOST_H

#include <string>

namespace Varnex
{

// The flat-bottomed cost of a restraint: 0 on [ideal - delta, ideal + delta], else the square of
// the distance to the nearer end in units of sigma.
float FlatBottomCost(float value, float ideal, float delta, float sigma);
// The same for a dihedral angle: each difference is first taken to the turn nearest zero, so
// that -178 degrees lies 4 degrees from +178.
float FlatBottomTorsionCost(float value, float ideal, float delta, float sigma);

// Raises VarnexException, naming the place and the restraint, unless sigma is a finite number
// other than 0 (a zero sigma would make every violation cost infinity).
void CheckRestraintSigma(const std::string& where, const std::string& restraintName, float sigma);

} // namespace Varnex

#endif
