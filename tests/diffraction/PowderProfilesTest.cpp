/*
 * Checks the Gaussian and Lorentzian peak profiles by numbers: the height at the centre, half that
 * height at half the FWHM, equal values on both sides, and the area left when a row is cut at a
 * finite distance. Offsets builds the symmetric row, the profile functions evaluate it and Area
 * integrates the result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "diffraction/PowderProfiles.h"

using namespace Varnex;

namespace
{
// Offsets -halfWidth*step ... +halfWidth*step.
CrystVector<float> Offsets(long halfWidth, float step)
{
   CrystVector<float> x(2 * halfWidth + 1);
   for (long k = 0; k < x.GetNbElement(); ++k)
      x(k) = static_cast<float>(k - halfWidth) * step;
   return x;
}

// Trapezoids over the row.
double Area(const CrystVector<float>& values, float step)
{
   const long n = values.GetNbElement();
   // The loop adds both end points in full, so half of each is taken off first. The row must hold
   // at least one point.
   double sum = -0.5 * (values(0) + values(n - 1));
   for (long k = 0; k < n; ++k)
      sum += values(k);
   return sum * step;
}
} // namespace

TEST(PowderProfiles, PeakAndHalfMaximum)
{
   const float h = 0.0054772f;
   CrystVector<float> x(3);
   x(0) = 0.f;
   x(1) = h / 2;
   x(2) = -h / 2;
   const CrystVector<float> g = PowderProfileGauss(x, h);
   // The height of a Gaussian of unit area is 2 sqrt(ln 2 / pi) / H = 0.9394373 / H.
   EXPECT_NEAR(0.9394373 / h, g(0), 1e-6 * g(0));
   EXPECT_NEAR(g(0) / 2, g(1), 1e-6 * g(0));
   EXPECT_EQ(g(1), g(2));
   const CrystVector<float> l = PowderProfileLorentz(x, h);
   EXPECT_NEAR(2 / (std::numbers::pi * h), l(0), 1e-6 * l(0));
   EXPECT_NEAR(l(0) / 2, l(1), 1e-6 * l(0));
   EXPECT_EQ(l(1), l(2));
}

TEST(PowderProfiles, AreasOfTruncatedRows)
{
   // A FWHM of 50 steps, cut at 5 and at 2.5 FWHM on each side as the phase cuts its rows.
   const float step = 1e-4f;
   const float h = 50 * step;
   struct Case
   {
      long halfWidth;
      double gauss;
      // At a cut of 5 FWHM this is (2/pi) atan(10) = 0.93655. The Gaussian loses less than 1e-8
      // even at 2.5 FWHM.
      double lorentz; // (2/pi) atan(2 * cut / H)
   } cases[] = {{250, 1.0, 0.93655}, {125, 1.0, 0.87433}};
   for (const Case& c : cases)
   {
      const CrystVector<float> x = Offsets(c.halfWidth, step);
      EXPECT_NEAR(c.gauss, Area(PowderProfileGauss(x, h), step), 1e-5) << c.halfWidth;
      EXPECT_NEAR(c.lorentz, Area(PowderProfileLorentz(x, h), step), 2e-5) << c.halfWidth;
   }
}
