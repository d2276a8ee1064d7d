#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "crystal/ZMatrixFixture.h"
#include "crystal/ZMatrixPlacement.h"

using namespace Varnex;

namespace
{

using VarnexTest::Point;
using VarnexTest::ReadZMatrixFixture;
using VarnexTest::ZMatrixFixtureCase;

struct Placed
{
   long failedRow;
   std::vector<Point> xyz;
};

Placed Place(const std::vector<ZMatrixRowGeometry>& rows, float phi = 0, float chi = 0,
             float psi = 0)
{
   CrystMatrix<float> m;
   ZMatrixRotation(phi, chi, psi, m);
   const long n = static_cast<long>(rows.size());
   std::vector<float> x(n, -999.f), y(n, -999.f), z(n, -999.f);
   Placed placed;
   placed.failedRow = PlaceZMatrix(rows.data(), n, m, x.data(), y.data(), z.data());
   for (long i = 0; i < n; ++i)
      placed.xyz.push_back({x[i], y[i], z[i]});
   return placed;
}

// Geometry of the read-back, in double precision and written apart from the placement code.
Point Minus(const Point& a, const Point& b)
{
   return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
double Dot(const Point& a, const Point& b)
{
   return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
Point Cross(const Point& a, const Point& b)
{
   return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Distance(const Point& a, const Point& b)
{
   const Point d = Minus(a, b);
   return std::sqrt(Dot(d, d));
}
// Angle at the centre.
double Angle(const Point& p1, const Point& centre, const Point& p2)
{
   const Point u = Minus(p1, centre), v = Minus(p2, centre);
   return std::atan2(std::sqrt(Dot(Cross(u, v), Cross(u, v))), Dot(u, v));
}
// IUPAC torsion p1-p2-p3-p4 (positive clockwise looking from p2 to p3), as gemmi computes it.
double Torsion(const Point& p1, const Point& p2, const Point& p3, const Point& p4)
{
   const Point b0 = Minus(p2, p1), b1 = Minus(p3, p2), b2 = Minus(p4, p3);
   const Point n1 = Cross(b0, b1), n2 = Cross(b1, b2);
   const double b1Length = std::sqrt(Dot(b1, b1));
   return std::atan2(b1Length * Dot(b0, n2), Dot(n1, n2));
}
double WrapAngle(double a)
{
   return std::remainder(a, 2 * M_PI);
}

} // namespace

// Positions computed independently (numpy, the usual reference-frame construction, checked with
// gemmi) for random Z-matrices of 1 to 24 rows under random orientations.
TEST(ZMatrixPlacement, MatchesIndependentlyComputedPositions)
{
   const std::vector<ZMatrixFixtureCase> cases = ReadZMatrixFixture();
   ASSERT_EQ(cases.size(), 10u);
   for (std::size_t k = 0; k < cases.size(); ++k)
   {
      const ZMatrixFixtureCase& c = cases[k];
      const Placed placed = Place(c.rows, c.phi, c.chi, c.psi);
      EXPECT_EQ(placed.failedRow, -1);
      for (std::size_t i = 0; i < c.rows.size(); ++i)
         for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(placed.xyz[i][axis], c.expected[i][axis], 2e-4)
                << "Z-matrix " << k << ", row " << i << ", axis " << axis;
   }
}

// Random Z-matrices drawn here: every distance, angle and torsion read back from the positions
// equals its input, and the orientation is a rotation (distances from row 0 are kept).
TEST(ZMatrixPlacement, ReadsBackEveryInternalCoordinate)
{
   std::mt19937 gen(7);
   std::uniform_real_distribution<float> length(0.9f, 2.5f), angle(0.35f, 2.8f),
       torsion(-3.1f, 3.1f), orientation(-7.f, 7.f);
   for (int trial = 0; trial < 40; ++trial)
   {
      const long n = 4 + trial % 20;
      std::vector<ZMatrixRowGeometry> rows(n);
      rows[1].bondLength = length(gen);
      rows[2] = {static_cast<long>(trial % 2), 1 - trial % 2, 0, length(gen), angle(gen), 0};
      for (long j = 3; j < n; ++j)
         // A chain with branches: the bond atom is one of the last rows, so that no three
         // references lie on a line by construction.
         rows[j] = {j - 1 - (j % 3 == 0 ? 1 : 0), 0, 0, length(gen), angle(gen), torsion(gen)};
      for (long j = 3; j < n; ++j)
      {
         const long b = rows[j].bondAtom;
         rows[j].angleAtom = b >= 1 ? rows[b].bondAtom : 1;
         rows[j].dihedAtom = rows[j].angleAtom >= 1 ? rows[rows[j].angleAtom].bondAtom : 2;
         if (rows[j].dihedAtom == b || rows[j].dihedAtom == rows[j].angleAtom)
            rows[j].dihedAtom = b == 2 ? 1 : 2;
      }
      const Placed local = Place(rows);
      const Placed turned = Place(rows, orientation(gen), orientation(gen), orientation(gen));
      ASSERT_EQ(turned.failedRow, -1);
      for (long j = 1; j < n; ++j)
      {
         const ZMatrixRowGeometry& r = rows[j];
         const auto& p = turned.xyz;
         const long angleAtom = j == 2 ? 1 - r.bondAtom : r.angleAtom;
         EXPECT_NEAR(Distance(p[j], p[r.bondAtom]), r.bondLength, 2e-5) << trial << ":" << j;
         if (j >= 2)
         {
            EXPECT_NEAR(Angle(p[j], p[r.bondAtom], p[angleAtom]), r.bondAngle, 5e-5)
                << trial << ":" << j;
         }
         if (j >= 3)
         {
            // A torsion is defined only away from a straight bond angle.
            const double s1 = std::sin(Angle(p[j], p[r.bondAtom], p[r.angleAtom]));
            const double s2 = std::sin(Angle(p[r.bondAtom], p[r.angleAtom], p[r.dihedAtom]));
            if (s1 > 0.2 && s2 > 0.2)
            {
               EXPECT_NEAR(WrapAngle(Torsion(p[j], p[r.bondAtom], p[r.angleAtom], p[r.dihedAtom]) -
                                     r.dihedralAngle),
                           0, 2e-4)
                   << trial << ":" << j;
            }
         }
         EXPECT_NEAR(Distance(p[j], p[0]), Distance(local.xyz[j], local.xyz[0]), 1e-4);
      }
   }
}

TEST(ZMatrixPlacement, FirstThreeRowsFollowTheirOwnRules)
{
   const float r1 = 1.5f, r2 = 1.2f, halfPi = static_cast<float>(M_PI / 2);
   // Row 2 at 90 degrees: from row 1 it lies at (r1, r2, 0), from row 0 at (0, r2, 0); its
   // stored angle atom is not read.
   const Placed fromRow1 = Place({{}, {0, 0, 0, r1, 0, 0}, {1, 1, 0, r2, halfPi, 0}});
   const Placed fromRow0 = Place({{}, {0, 0, 0, r1, 0, 0}, {0, 0, 0, r2, halfPi, 0}});
   const std::vector<Point> expected1 = {{0, 0, 0}, {r1, 0, 0}, {r1, r2, 0}};
   const std::vector<Point> expected0 = {{0, 0, 0}, {r1, 0, 0}, {0, r2, 0}};
   for (int i = 0; i < 3; ++i)
      for (int axis = 0; axis < 3; ++axis)
      {
         EXPECT_NEAR(fromRow1.xyz[i][axis], expected1[i][axis], 1e-6);
         EXPECT_NEAR(fromRow0.xyz[i][axis], expected0[i][axis], 1e-6);
      }
   const Placed single = Place({{}});
   EXPECT_EQ(single.failedRow, -1);
   EXPECT_EQ(single.xyz[0], (Point{0, 0, 0}));
}

// Phi alone turns about z, Psi alone about x (which rows 0 and 1 fix), Chi alone about y with
// x going towards -z; all zero is the identity.
TEST(ZMatrixPlacement, OrientationAnglesTurnAboutTheirAxes)
{
   const float q = static_cast<float>(M_PI / 2);
   struct Case
   {
      float phi, chi, psi;
      Point x, y, z; // images of the unit vectors
   };
   const Case cases[] = {{0, 0, 0, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                         {q, 0, 0, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
                         {0, q, 0, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
                         {0, 0, q, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}}};
   for (const Case& c : cases)
   {
      CrystMatrix<float> m;
      ZMatrixRotation(c.phi, c.chi, c.psi, m);
      for (int i = 0; i < 3; ++i)
      {
         EXPECT_NEAR(m(i, 0), c.x[i], 1e-6);
         EXPECT_NEAR(m(i, 1), c.y[i], 1e-6);
         EXPECT_NEAR(m(i, 2), c.z[i], 1e-6);
      }
   }
   // Chi after Phi: M = Rchi Rphi, so the x axis goes to Rchi (0, 1, 0) = (0, 1, 0).
   CrystMatrix<float> m;
   ZMatrixRotation(q, q, 0, m);
   EXPECT_NEAR(m(0, 0), 0, 1e-6);
   EXPECT_NEAR(m(1, 0), 1, 1e-6);
   EXPECT_NEAR(m(2, 0), 0, 1e-6);
}

TEST(ZMatrixPlacement, StraightBondAnglesIgnoreTheDihedral)
{
   const float pi = static_cast<float>(M_PI);
   for (float dihedral : {0.f, 1.f, -2.5f})
   {
      // Row 3 at 180 degrees from row 2 about row 1: beyond row 1, away from row 2; row 4 at
      // 0 degrees: towards row 1 from row 3.
      const Placed p = Place({{},
                              {0, 0, 0, 1.5f, 0, 0},
                              {1, 0, 0, 1.4f, 2.f, 0},
                              {1, 2, 0, 1.3f, pi, dihedral},
                              {3, 1, 0, 0.5f, 0.f, dihedral}},
                             0.3f, -1.1f, 2.f);
      const Point u = Minus(p.xyz[1], p.xyz[2]);
      const double d12 = Distance(p.xyz[1], p.xyz[2]);
      for (int axis = 0; axis < 3; ++axis)
      {
         EXPECT_NEAR(p.xyz[3][axis], p.xyz[1][axis] + 1.3 * u[axis] / d12, 2e-6);
         EXPECT_NEAR(p.xyz[4][axis], p.xyz[1][axis] + 0.8 * u[axis] / d12, 2e-6);
      }
   }
}

TEST(ZMatrixPlacement, CoincidentReferencesStopThePlacementAtThatRow)
{
   // Row 3's bond and angle atoms are rows 0 and 1 at distance 0: it and every later row are
   // left untouched.
   const Placed p = Place({{},
                           {0, 0, 0, 0.f, 0, 0},
                           {0, 1, 0, 1.2f, 1.f, 0},
                           {0, 1, 2, 1.f, 1.f, 1.f},
                           {2, 0, 1, 1.f, 1.f, 1.f}});
   EXPECT_EQ(p.failedRow, 3);
   EXPECT_EQ(p.xyz[3][0], -999.f);
   EXPECT_EQ(p.xyz[4][0], -999.f);
}

// Reference atoms 0.05 angstrom apart, on a line parallel to x: still a finite, correct place.
TEST(ZMatrixPlacement, CloseReferenceAtomsStillGiveTheRightPlace)
{
   const Placed p =
       Place({{}, {0, 0, 0, 0.05f, 0, 0}, {0, 1, 0, 1.2f, 1.f, 0}, {0, 1, 2, 1.1f, 1.9f, 0.7f}});
   ASSERT_EQ(p.failedRow, -1);
   EXPECT_NEAR(Distance(p.xyz[3], p.xyz[0]), 1.1, 1e-5);
   EXPECT_NEAR(Angle(p.xyz[3], p.xyz[0], p.xyz[1]), 1.9, 1e-4);
   EXPECT_NEAR(Torsion(p.xyz[3], p.xyz[0], p.xyz[1], p.xyz[2]), 0.7, 1e-4);
}
