#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>

#include "core/RefParType.h"
#include "core/XMLCrystTag.h"
#include "crystal/ScatteringPowerSphere.h"
#include "support/FakeScatteringData.h"
#include "support/TestSupport.h"

using namespace Varnex;
using VarnexTest::FakeScatteringData;

namespace
{

std::unique_ptr<ScatteringPowerSphere> QuietSphere()
{
   VarnexTest::CoutCapture quiet;
   return std::make_unique<ScatteringPowerSphere>();
}

} // namespace

TEST(ScatteringPowerSphere, DefaultsAndAnnouncement)
{
   VarnexTest::CoutCapture out;
   const ScatteringPowerSphere sphere;
   EXPECT_EQ("Creating scattering power for fullerene\n", out.str());
   EXPECT_EQ("C60", sphere.GetName());
   EXPECT_EQ("ScatteringPowerSphere", sphere.GetClassName());
   EXPECT_EQ(3.56f, sphere.GetRadius());
   EXPECT_EQ(1.f, sphere.GetBiso());
   EXPECT_EQ("White", sphere.GetColourName());
   for (int i = 0; i < 3; ++i)
      EXPECT_EQ(0.2f, sphere.GetColourRGB()[i]);
   EXPECT_EQ(&sphere, &GetScatteringPower(sphere.GetGlobalIndex()));

   ASSERT_EQ(2, sphere.GetNbPar());
   const RefinablePar& radius = sphere.GetPar(0);
   EXPECT_EQ("Radius", radius.GetName());
   EXPECT_EQ(3.f, radius.GetMin());
   EXPECT_EQ(5.f, radius.GetMax());
   EXPECT_EQ(gParTypeScatteringPower, radius.GetType());
   EXPECT_FLOAT_EQ(0.001f * 3.56f, radius.GetDerivStep()); // relative to the value
   EXPECT_FLOAT_EQ(0.1f, radius.GetMoveStep());
   const RefinablePar& biso = sphere.GetPar(1);
   EXPECT_EQ("Biso", biso.GetName());
   EXPECT_EQ(0.1f, biso.GetMin());
   EXPECT_EQ(5.f, biso.GetMax());
   EXPECT_EQ(gParTypeIsotropic, biso.GetType());
   EXPECT_EQ(0.001f, biso.GetDerivStep());
   EXPECT_EQ(0.5f, biso.GetMoveStep());
   for (const RefinablePar* p : {&radius, &biso})
   {
      EXPECT_TRUE(p->IsLimited());
      EXPECT_TRUE(p->IsFixed());
      EXPECT_TRUE(p->IsUsed());
      EXPECT_FALSE(p->IsPeriodic());
   }
}

TEST(ScatteringPowerSphere, FormFactorOfAShell)
{
   auto sphere = QuietSphere();
   const float firstZero = 1.f / (2.f * 3.56f);
   const FakeScatteringData data({0.f, 0.1f, firstZero, firstZero + 0.01f, 2.f * firstZero},
                                 kRadiationXRay, 1.54f);
   const CrystVector<float> f = sphere->GetScatteringFactor(data);
   EXPECT_EQ(1.f, f(0));
   EXPECT_NEAR(0.351522, f(1), 1e-5);
   EXPECT_NEAR(0., f(2), 1e-6);
   EXPECT_LT(f(3), 0.f);
   EXPECT_NEAR(0., f(4), 1e-6);
   const FakeScatteringData neutron({0.1f}, kRadiationNeutron, 1.54f);
   EXPECT_NEAR(0.351522, sphere->GetScatteringFactor(neutron)(0), 1e-5);
   for (int type : {kRadiationNeutron, kRadiationXRay, kRadiationElectron})
      EXPECT_EQ(1.f, sphere->GetForwardScatteringFactor(type));
   EXPECT_EQ(0.f, sphere->GetResonantScattReal(data)(0));
   EXPECT_EQ(0.f, sphere->GetResonantScattImag(data)(0));
}

TEST(ScatteringPowerSphere, OneBisoForTemperatureFactorParameterAndPrinting)
{
   auto sphere = QuietSphere();
   const FakeScatteringData data({0.f, 0.3f}, kRadiationXRay, 1.54f);
   RefinableObjClock t = sphere->GetClock();
   sphere->GetPar("Biso")->SetValue(2.5f);
   EXPECT_TRUE(t < sphere->GetClock());
   EXPECT_EQ(2.5f, sphere->GetBiso());
   EXPECT_FLOAT_EQ(std::exp(-2.5f * 0.09f), sphere->GetTemperatureFactor(data)(1));
   EXPECT_EQ(1.f, sphere->GetTemperatureFactor(data)(0));
   sphere->SetBiso(0.7f);
   EXPECT_EQ(0.7f, sphere->GetPar("Biso")->GetValue());
   EXPECT_FLOAT_EQ(std::exp(-0.7f * 0.09f), sphere->GetTemperatureFactor(data)(1));

   t = sphere->GetClock();
   sphere->GetPar("Radius")->SetValue(4.f);
   EXPECT_TRUE(t < sphere->GetClock());
   EXPECT_EQ(4.f, sphere->GetRadius());

   VarnexTest::CoutCapture out;
   sphere->Print();
   EXPECT_EQ("", out.str());
}

TEST(ScatteringPowerSphere, InitKeepsTheParameters)
{
   auto sphere = QuietSphere();
   RefinablePar* radius = sphere->GetPar("Radius");
   radius->SetFixed(false);
   sphere->Init("Shell", 4.2f, 0.3f);
   EXPECT_EQ("Shell", sphere->GetName());
   EXPECT_EQ(2, sphere->GetNbPar());
   EXPECT_EQ(radius, sphere->GetPar("Radius"));
   EXPECT_FALSE(radius->IsFixed());
   EXPECT_EQ(4.2f, radius->GetValue());
   EXPECT_EQ(0.3f, sphere->GetPar("Biso")->GetValue());
}
