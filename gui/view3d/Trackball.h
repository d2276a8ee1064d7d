#ifndef VARNEX_VIEW3D_TRACKBALL_H
#define VARNEX_VIEW3D_TRACKBALL_H

namespace Varnex
{

// The virtual trackball of the GLUT examples (G. Bell, "trackball.c", SGI 1993): a ball of
// radius 0.8 in normalised window coordinates (-1 to 1, y up) that becomes a hyperbolic sheet
// beyond r/sqrt(2). Quaternions are (x, y, z, w), vector part first; matrices are 16 floats in
// the order glMultMatrixf takes.

inline constexpr float kTrackballSize = 0.8f;

// The rotation that takes the ball's point under (p1x, p1y) to the one under (p2x, p2y).
void TrackballRotation(float q[4], float p1x, float p1y, float p2x, float p2y);
// The height of the ball (or of the sheet) of that radius above (x, y).
float ProjectToTrackball(float radius, float x, float y);
void AxisAngleToQuaternion(float axis[3], float angle, float q[4]);
// out = q1 followed by q2; out may be q1 or q2. Every 98th composition, counted over all callers,
// renormalises the result.
void ComposeQuaternions(const float q1[4], const float q2[4], float out[4]);
// Back to unit length (divided by its norm).
void RenormaliseQuaternion(float q[4]);
void QuaternionToMatrix(float m[16], const float q[4]);

void Vzero(float v[3]);
void Vset(float v[3], float x, float y, float z);
void Vsub(const float a[3], const float b[3], float out[3]);
void Vcopy(const float v[3], float out[3]);
void Vcross(const float a[3], const float b[3], float out[3]);
float Vlength(const float v[3]);
void Vscale(float v[3], float factor);
void Vnormal(float v[3]);
float Vdot(const float a[3], const float b[3]);
void Vadd(const float a[3], const float b[3], float out[3]);

} // namespace Varnex

#endif
