#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "gui/view3d/Trackball.h"

using namespace Varnex;

namespace
{
using Matrix = std::array<float, 16>;

Matrix ToMatrix(const float q[4])
{
   Matrix m;
   QuaternionToMatrix(m.data(), q);
   return m;
}

// As OpenGL applies it: column-major, acting on column vectors.
std::array<float, 3> Apply(const Matrix& m, const float v[3])
{
   std::array<float, 3> out{};
   for (int r = 0; r < 3; ++r)
      out[r] = m[r] * v[0] + m[r + 4] * v[1] + m[r + 8] * v[2];
   return out;
}

Matrix Multiply(const Matrix& a, const Matrix& b)
{
   Matrix m{};
   for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
         for (int k = 0; k < 4; ++k)
            m[r + 4 * c] += a[r + 4 * k] * b[k + 4 * c];
   return m;
}

float Norm(const float q[4])
{
   return std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
}
} // namespace

TEST(TrackballTest, EqualPointsGiveTheIdentity)
{
   float q[4] = {9, 9, 9, 9};
   TrackballRotation(q, 0.3f, -0.2f, 0.3f, -0.2f);
   EXPECT_EQ(q[0], 0.f);
   EXPECT_EQ(q[1], 0.f);
   EXPECT_EQ(q[2], 0.f);
   EXPECT_EQ(q[3], 1.f);
   const Matrix m = ToMatrix(q);
   for (int n = 0; n < 16; ++n)
      EXPECT_EQ(m[n], n % 5 == 0 ? 1.f : 0.f) << n;
}

TEST(TrackballTest, UpwardDragThroughTheCentreTurnsAboutX)
{
   float q[4];
   TrackballRotation(q, 0, 0, 0, 0.05f);
   // Both points on the sphere: (0, 0, 0.8) and (0, 0.05, sqrt(0.64 - 0.05^2)).
   const double dz = 0.8 - std::sqrt(0.64 - 0.0025);
   const double phi = 2 * std::asin(std::sqrt(0.0025 + dz * dz) / 1.6);
   EXPECT_NEAR(q[0], std::sin(phi / 2), 1e-6);
   EXPECT_NEAR(q[1], 0, 1e-7);
   EXPECT_NEAR(q[2], 0, 1e-7);
   EXPECT_NEAR(q[3], std::cos(phi / 2), 1e-6);
}

// On the sphere part the drag rotates the ball's point under the cursor onto the new cursor
// point: the matrix takes p1 on the ball to p2 on the ball.
TEST(TrackballTest, MatrixCarriesTheGrabbedPointToTheCursor)
{
   const float drags[][4] = {{0, 0, 0.3f, 0}, {0.1f, 0.2f, -0.2f, 0.1f},
                             {-0.3f, -0.3f, 0.35f, 0.2f}, {0.4f, -0.1f, 0.4f, 0.3f}};
   for (const auto& d : drags)
   {
      float q[4];
      TrackballRotation(q, d[0], d[1], d[2], d[3]);
      const float p1[3] = {d[0], d[1], ProjectToTrackball(kTrackballSize, d[0], d[1])};
      const float p2[3] = {d[2], d[3], ProjectToTrackball(kTrackballSize, d[2], d[3])};
      const auto moved = Apply(ToMatrix(q), p1);
      for (int c = 0; c < 3; ++c)
         EXPECT_NEAR(moved[c], p2[c], 2e-6) << d[0] << "," << d[1] << " -> " << d[2] << "," << d[3];
      EXPECT_NEAR(Norm(q), 1.f, 1e-6);
   }
}

TEST(TrackballTest, SphereMeetsTheHyperbolicSheetAtRadiusOverRootTwo)
{
   const float r = kTrackballSize;
   const float edge = r * 0.70710678f;
   // Exactly at r / sqrt(2) the point is on the sheet, t^2 / d, which equals the sphere there.
   EXPECT_NEAR(ProjectToTrackball(r, edge, 0), 0.5656854f, 1e-6);
   EXPECT_NEAR(ProjectToTrackball(r, 0.3f, 0.4f), std::sqrt(0.64f - 0.25f), 1e-6);
   EXPECT_NEAR(ProjectToTrackball(r, 0.6f, 0.8f), 0.32f / 1.0f, 1e-6);
   EXPECT_NEAR(ProjectToTrackball(r, 0, 0), r, 1e-7);
}

TEST(TrackballTest, CompositionAppliesTheFirstRotationFirst)
{
   float q1[4], q2[4], out[4];
   float a1[3] = {1, 2, 3}, a2[3] = {-2, 0.5f, 1};
   AxisAngleToQuaternion(a1, 0.7f, q1);
   AxisAngleToQuaternion(a2, -1.9f, q2);
   ComposeQuaternions(q1, q2, out);
   const Matrix expected = Multiply(ToMatrix(q1), ToMatrix(q2));
   const Matrix m = ToMatrix(out);
   for (int n = 0; n < 16; ++n)
      EXPECT_NEAR(m[n], expected[n], 2e-6) << n;
   // out may be one of the inputs, as the canvas calls it.
   ComposeQuaternions(q1, q2, q2);
   for (int n = 0; n < 4; ++n)
      EXPECT_NEAR(q2[n], out[n], 1e-6);
}

TEST(TrackballTest, RenormalisationGivesAUnitQuaternion)
{
   float q[4] = {0, 0, 0, 2};
   RenormaliseQuaternion(q);
   EXPECT_FLOAT_EQ(q[3], 1.f);
   float drifted[4] = {0.3f, -0.4f, 0.5f, 0.71f};
   RenormaliseQuaternion(drifted);
   EXPECT_NEAR(Norm(drifted), 1.f, 1e-6);
}

// One composition in 98, counted over all callers, renormalises: among 196 consecutive
// compositions of a drifted quaternion exactly two come out of unit length, 98 apart.
TEST(TrackballTest, EveryNinetyEighthCompositionRenormalises)
{
   const float identity[4] = {0, 0, 0, 1};
   std::vector<int> renormalised;
   for (int call = 0; call < 196; ++call)
   {
      float q[4] = {0, 0, 0, 1.25f};
      ComposeQuaternions(identity, q, q);
      if (std::fabs(q[3] - 1.f) < 1e-6)
         renormalised.push_back(call);
      else
         EXPECT_FLOAT_EQ(q[3], 1.25f);
   }
   ASSERT_EQ(renormalised.size(), 2u);
   EXPECT_EQ(renormalised[1] - renormalised[0], 98);
}
