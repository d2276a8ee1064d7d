/*
 * Turns a mouse drag into a rotation and keeps rotations as quaternions. TrackballRotation lifts
 * both window points onto the ball or sheet, takes an axis and angle from them, and has
 * AxisAngleToQuaternion build the result; ComposeQuaternions accumulates such turns and
 * QuaternionToMatrix prepares them for OpenGL. The V helpers touch three floats only, so on a
 * quaternion they act on the vector part and w is handled apart. The composition counter is shared
 * by all callers.
 */
#include "gui/view3d/Trackball.h"

#include <algorithm>
#include <cmath>

namespace Varnex
{

namespace
{
constexpr double kInvSqrt2 = 0.7071067811865476;
constexpr int kRenormalisePeriod = 97;
// Compositions since the last renormalisation, over every canvas (main thread only).
int gCompositionCount = 0;
} // namespace

void Vzero(float v[3]) { v[0] = v[1] = v[2] = 0.f; }

void Vset(float v[3], float x, float y, float z)
{
   v[0] = x;
   v[1] = y;
   v[2] = z;
}

void Vsub(const float a[3], const float b[3], float out[3])
{
   for (int i = 0; i < 3; ++i)
      out[i] = a[i] - b[i];
}

void Vcopy(const float v[3], float out[3])
{
   for (int i = 0; i < 3; ++i)
      out[i] = v[i];
}

// The components are computed before out is written, so out may be a or b.
void Vcross(const float a[3], const float b[3], float out[3])
{
   const float x = a[1] * b[2] - a[2] * b[1];
   const float y = a[2] * b[0] - a[0] * b[2];
   const float z = a[0] * b[1] - a[1] * b[0];
   Vset(out, x, y, z);
}

float Vlength(const float v[3])
{
   return static_cast<float>(std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] +
                                       double(v[2]) * v[2]));
}

void Vscale(float v[3], float factor)
{
   for (int i = 0; i < 3; ++i)
      v[i] *= factor;
}

// The vector must not have zero length, since the factor is 1 / length.
void Vnormal(float v[3]) { Vscale(v, 1.f / Vlength(v)); }

float Vdot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Vadd(const float a[3], const float b[3], float out[3])
{
   for (int i = 0; i < 3; ++i)
      out[i] = a[i] + b[i];
}

// Ball and sheet meet without a step: for radius 0.8 they join at d = 0.566, where both give
// 0.566. At d = 1 the sheet gives 0.32 / 1 = 0.32.
float ProjectToTrackball(float radius, float x, float y)
{
   const double d = std::sqrt(double(x) * x + double(y) * y);
   const double r = radius;
   if (d < r * kInvSqrt2)
      return static_cast<float>(std::sqrt(r * r - d * d));
   const double t = r * kInvSqrt2;
   return static_cast<float>(t * t / d);
}

void TrackballRotation(float q[4], float p1x, float p1y, float p2x, float p2y)
{
   if (p1x == p2x && p1y == p2y)
   {
      Vzero(q);
      q[3] = 1.f;
      return;
   }
   float p1[3], p2[3], axis[3], d[3];
   Vset(p1, p1x, p1y, ProjectToTrackball(kTrackballSize, p1x, p1y));
   Vset(p2, p2x, p2y, ProjectToTrackball(kTrackballSize, p2x, p2y));
   // The order p2 x p1 gives the reverse axis, which matches the transposed matrix that
   // QuaternionToMatrix writes.
   Vcross(p2, p1, axis);
   // Distinct points can still give a product that rounds to zero, and Vnormal would then divide
   // by zero; the identity is returned instead.
   if (Vlength(axis) == 0.f)
   {
      Vzero(q);
      q[3] = 1.f;
      return;
   }
   Vsub(p1, p2, d);
   // The chord between the points gives the angle. From (0, 0) to (0.4, 0) the heights are 0.8 and
   // 0.693, the chord is 0.414, t is 0.259 and phi is 30 degrees. Points on the sheet can lie more
   // than a diameter apart, where asin would give NaN without the clamp.
   const float t = std::clamp(Vlength(d) / (2.f * kTrackballSize), -1.f, 1.f);
   const auto phi = static_cast<float>(2.0 * std::asin(double(t)));
   AxisAngleToQuaternion(axis, phi, q);
}

// Normalises the caller's axis in place; the axis must not be zero.
void AxisAngleToQuaternion(float axis[3], float angle, float q[4])
{
   Vnormal(axis);
   Vcopy(axis, q);
   Vscale(q, static_cast<float>(std::sin(angle / 2.0)));
   q[3] = static_cast<float>(std::cos(angle / 2.0));
}

void ComposeQuaternions(const float q1[4], const float q2[4], float out[4])
{
   // The result is built in sum, because out may be q1 or q2 and both are read up to the last
   // component.
   float t1[3], t2[3], t3[3], sum[4];
   Vcopy(q1, t1);
   Vscale(t1, q2[3]);
   Vcopy(q2, t2);
   Vscale(t2, q1[3]);
   Vcross(q2, q1, t3);
   Vadd(t1, t2, sum);
   Vadd(t3, sum, sum);
   sum[3] = q1[3] * q2[3] - Vdot(q1, q2);
   std::copy(sum, sum + 4, out);
   if (++gCompositionCount > kRenormalisePeriod)
   {
      gCompositionCount = 0;
      RenormaliseQuaternion(out);
   }
}

void RenormaliseQuaternion(float q[4])
{
   // By the norm, not by its square: the square would map a norm of 1 + e to 1 / (1 + e), which
   // flips the drift instead of removing it.
   const double norm = std::sqrt(double(q[0]) * q[0] + double(q[1]) * q[1] +
                                 double(q[2]) * q[2] + double(q[3]) * q[3]);
   for (int i = 0; i < 4; ++i)
      q[i] = static_cast<float>(q[i] / norm);
}

void QuaternionToMatrix(float m[16], const float q[4])
{
   const float x = q[0], y = q[1], z = q[2], w = q[3];
   m[0] = 1.f - 2.f * (y * y + z * z);
   m[1] = 2.f * (x * y - z * w);
   m[2] = 2.f * (z * x + y * w);
   m[3] = 0.f;
   m[4] = 2.f * (x * y + z * w);
   m[5] = 1.f - 2.f * (z * z + x * x);
   m[6] = 2.f * (y * z - x * w);
   m[7] = 0.f;
   m[8] = 2.f * (z * x - y * w);
   m[9] = 2.f * (y * z + x * w);
   m[10] = 1.f - 2.f * (y * y + x * x);
   m[11] = 0.f;
   m[12] = m[13] = m[14] = 0.f;
   m[15] = 1.f;
}

} // namespace Varnex
