#include <gtest/gtest.h>

#include <cmath>

#include "diffraction/DiffractionTestSupport.h"
#include "diffraction/ScatteringCorr.h"

using namespace Varnex;
using VarnexTest::TestScatteringData;

namespace
{
// Reflections (1,0,0), (2,0,0), (3,0,0) of a 10 A cubic cell.
struct CubicReflections
{
   CubicReflections(float lambda)
   {
      crystal = VarnexTest::MakeCrystal({10, 10, 10, 90, 90, 90}, "P1");
      data.Radiation().SetWavelength(lambda);
      data.SetCrystal(*crystal);
      CrystVector<float> h(3), k(3), l(3);
      k = 0.f;
      l = 0.f;
      for (long i = 0; i < 3; ++i)
         h(i) = static_cast<float>(i + 1);
      data.SetHKL(h, k, l);
   }
   std::unique_ptr<Crystal> crystal;
   TestScatteringData data;
};
} // namespace

TEST(IntensityCorrection, ClosedForms)
{
   // 2 theta = 30 degrees for (1,0,0).
   CubicReflections s(static_cast<float>(20 * std::sin(M_PI / 12)));
   LorentzCorr lorentz(s.data);
   PolarizationCorr polar(s.data);
   PowderSlitApertureCorr slit(s.data);
   EXPECT_EQ("LorentzCorr", lorentz.GetName());
   EXPECT_EQ("PolarizationCorr", polar.GetClassName());
   EXPECT_EQ("PowderSlitApertureCorr", slit.GetName());
   const CrystVector<float>& theta = s.data.GetTheta();
   for (long i = 0; i < 3; ++i)
   {
      const double t = theta(i);
      EXPECT_NEAR(1 / std::sin(2 * t), lorentz.GetCorr()(i), 1e-5 / std::sin(2 * t));
      EXPECT_NEAR(1 / std::sin(t), slit.GetCorr()(i), 1e-5 / std::sin(t));
      // An unpolarised beam: A = 1.
      EXPECT_NEAR((1 + std::cos(2 * t) * std::cos(2 * t)) / 2, polar.GetCorr()(i), 1e-6);
   }
   // Bragg-Brentano Lorentz-polarisation at 2 theta = 30 degrees.
   EXPECT_NEAR(6.761481, lorentz.GetCorr()(0) * slit.GetCorr()(0) * polar.GetCorr()(0), 2e-5);
}

TEST(IntensityCorrection, PolarisationRateAndClocks)
{
   CubicReflections s(1.5f);
   PolarizationCorr polar(s.data);
   LorentzCorr lorentz(s.data);
   polar.GetCorr();
   lorentz.GetCorr();
   RefinableObjClock clock = polar.GetClockCorr();
   const RefinableObjClock lorentzClock = lorentz.GetClockCorr();

   // A fully polarised beam: A = 0, every factor 1; asked again, nothing is recomputed.
   s.data.Radiation().LinearPolarRate() = 1.f;
   for (long i = 0; i < 3; ++i)
      EXPECT_FLOAT_EQ(1.f, polar.GetCorr()(i));
   EXPECT_TRUE(polar.GetClockCorr() > clock);
   clock = polar.GetClockCorr();
   polar.GetCorr();
   EXPECT_FALSE(polar.GetClockCorr() > clock);

   // A moving by less than 1e-4 of its value is no change; by more, it is.
   s.data.Radiation().LinearPolarRate() = 0.5f; // A = 1/3
   const float third = polar.GetCorr()(1);
   clock = polar.GetClockCorr();
   s.data.Radiation().LinearPolarRate() = 0.50001f;
   EXPECT_EQ(third, polar.GetCorr()(1));
   EXPECT_FALSE(polar.GetClockCorr() > clock);
   s.data.Radiation().LinearPolarRate() = 0.501f;
   EXPECT_NE(third, polar.GetCorr()(1));
   EXPECT_TRUE(polar.GetClockCorr() > clock);

   // The Lorentz factor did not move with the rate, but follows theta.
   EXPECT_FALSE(lorentz.GetClockCorr() > lorentzClock);
   s.data.Radiation().SetWavelength(1.2f);
   const double t = s.data.GetTheta()(2);
   EXPECT_NEAR(1 / std::sin(2 * t), lorentz.GetCorr()(2), 1e-5 / std::sin(2 * t));
   EXPECT_TRUE(lorentz.GetClockCorr() > lorentzClock);
}
