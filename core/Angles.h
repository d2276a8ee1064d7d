#ifndef VARNEX_CORE_ANGLES_H
#define VARNEX_CORE_ANGLES_H

#include <numbers>

namespace Varnex
{

// Angles are held in radians and shown in degrees. The float forms are the double values
// rounded once, so that float arithmetic on parameters gives the same results everywhere.
inline constexpr double kPi = std::numbers::pi;
inline constexpr double kDegToRad = kPi / 180;
inline constexpr double kRadToDeg = 180 / kPi;

inline constexpr float kPiF = std::numbers::pi_v<float>;
inline constexpr float kTwoPiF = 2 * kPiF;
inline constexpr float kHalfPiF = kPiF / 2;
inline constexpr float kDegToRadF = static_cast<float>(kDegToRad);
inline constexpr float kRadToDegF = static_cast<float>(kRadToDeg);

} // namespace Varnex

#endif
