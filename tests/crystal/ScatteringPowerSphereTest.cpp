/*
 * Checks a scattering power that acts as a uniform shell with two refinable parameters, Radius and
 * Biso. The tests go from the defaults through the computed factors to the XML form. Parameters,
 * getters and setters must all see the same values, and each change must advance the clock. The
 * XML tests follow the order the reader needs: the caller takes the opening tag from the stream,
 * then XMLInput consumes the rest of the element. Most tests start from QuietSphere, because
 * construction prints a line.
 */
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

// The capture swallows the constructor's announcement and ends on return, so a test that starts
// its own capture later sees only what follows.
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
   // The global index must lead back to this very object, hence the comparison of addresses.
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
   // The expected values follow sin(x)/x with x = 2 pi r s. At s = 1/(2r), about 0.1404 for r =
   // 3.56, x is pi and the factor vanishes; at twice that, x is 2 pi and it vanishes again.
   const float firstZero = 1.f / (2.f * 3.56f);
   const FakeScatteringData data({0.f, 0.1f, firstZero, firstZero + 0.01f, 2.f * firstZero},
                                 kRadiationXRay, 1.54f);
   const CrystVector<float> f = sphere->GetScatteringFactor(data);
   // At s = 0 the quotient is 0/0, so the limit 1 has to come out exactly.
   EXPECT_EQ(1.f, f(0));
   // x = 2 pi * 3.56 * 0.1 = 2.2368, and sin(x)/x = 0.7863/2.2368 = 0.3515.
   EXPECT_NEAR(0.351522, f(1), 1e-5);
   EXPECT_NEAR(0., f(2), 1e-6);
   // Just past the first zero the sine is negative; a factor returned as a magnitude would fail
   // here.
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
   // The second point has s = 0.3, so s squared is 0.09 and the factor is exp(-0.225), about
   // 0.799.
   EXPECT_FLOAT_EQ(std::exp(-2.5f * 0.09f), sphere->GetTemperatureFactor(data)(1));
   EXPECT_EQ(1.f, sphere->GetTemperatureFactor(data)(0));
   // Now the other direction: the setter must reach the parameter, and the temperature factor must
   // use the new value rather than a stored one.
   sphere->SetBiso(0.7f);
   EXPECT_EQ(0.7f, sphere->GetPar("Biso")->GetValue());
   EXPECT_FLOAT_EQ(std::exp(-0.7f * 0.09f), sphere->GetTemperatureFactor(data)(1));

   // The clock is copied again so that the Biso changes above cannot satisfy the check on Radius.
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
   // The pointer is kept across Init, which has to update the parameters in place. Rebuilding them
   // would leave holders with a dangling pointer and lose the fixed flag cleared below.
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

TEST(ScatteringPowerSphere, WritesItsElement)
{
   auto sphere = QuietSphere();
   std::ostringstream os;
   sphere->XMLOutput(os, 1);
   // Refined is 0 because both parameters start fixed. Indent level 1 gives two spaces, and the
   // children get four.
   EXPECT_EQ("  <ScatteringPowerSphere Name=\"C60\">\n"
             "    <Par Refined=\"0\" Limited=\"1\" Min=\"3\" Max=\"5\" "
             "Name=\"Radius\">3.56</Par>\n"
             "    <Par Refined=\"0\" Limited=\"1\" Min=\"0.1\" Max=\"5\" "
             "Name=\"Biso\">1</Par>\n"
             "    <RGBColour>0.2 0.2 0.2</RGBColour>\n"
             "  </ScatteringPowerSphere>\n",
             os.str());
}

TEST(ScatteringPowerSphere, ReadsBackWhatItWrote)
{
   auto written = QuietSphere();
   // The quotes in the name must survive being written inside a quoted attribute.
   written->Init("Buckyball \"big\"", 4.125f, 2.25f);
   written->SetColourRGB(0.1f, 0.75f, 1.f);
   RefinablePar& radius = *written->GetPar("Radius");
   radius.SetFixed(false);
   // Moves the lower limit from 3 to 3.5, to show that limits are read from the file and not left
   // at their defaults.
   radius.SetDisplayMin(3.5f);
   std::ostringstream os;
   written->XMLOutput(os, 0);

   auto read = QuietSphere();
   std::istringstream is(os.str());
   const XMLCrystTag opening(is);
   VarnexTest::CoutCapture out;
   read->XMLInput(is, opening);
   // Reading echoes the parameter tags to standard output.
   EXPECT_NE(std::string::npos, out.str().find("Name=\"Radius\">")) << out.str();
   EXPECT_EQ(written->GetName(), read->GetName());
   EXPECT_EQ(4.125f, read->GetRadius());
   EXPECT_EQ(2.25f, read->GetBiso());
   for (int i = 0; i < 3; ++i)
      EXPECT_EQ(written->GetColourRGB()[i], read->GetColourRGB()[i]);
   const RefinablePar& readRadius = *read->GetPar("Radius");
   EXPECT_FALSE(readRadius.IsFixed());
   EXPECT_EQ(3.5f, readRadius.GetMin());
   EXPECT_TRUE(read->GetPar("Biso")->IsFixed());
   // Writing the copy again catches any difference in the text that the single checks above miss.
   std::ostringstream again;
   read->XMLOutput(again, 0);
   EXPECT_EQ(os.str(), again.str());
}

TEST(ScatteringPowerSphere, ReadingResetsToDefaultsAndSkipsWhatItDoesNotKnow)
{
   auto sphere = QuietSphere();
   // Every value set here differs from its default, so anything left over from before the read
   // would show.
   sphere->Init("Old", 4.5f, 3.f);
   sphere->SetColourRGB(1.f, 0.f, 0.f);
   // The Radius inside Other is nested in an unknown element and must be skipped with it, so the
   // radius falls back to 3.56 and not 4.9. The unknown attribute and the Occupancy parameter are
   // passed over too.
   std::istringstream is("<ScatteringPowerSphere Name=\"Shell\" Symbol=\"C\">"
                         "<Other><Par Name=\"Radius\">4.9</Par></Other>"
                         "<Par Name=\"Occupancy\">0.5</Par>"
                         "<Par Name=\"Biso\">0.5</Par>"
                         "</ScatteringPowerSphere><Next/>");
   const XMLCrystTag opening(is);
   {
      VarnexTest::CoutCapture quiet;
      sphere->XMLInput(is, opening);
   }
   EXPECT_EQ("Shell", sphere->GetName());
   EXPECT_EQ(3.56f, sphere->GetRadius());
   EXPECT_EQ(0.5f, sphere->GetBiso());
   for (int i = 0; i < 3; ++i)
      EXPECT_EQ(0.2f, sphere->GetColourRGB()[i]);
   // Finding Next proves that reading stopped right after the closing tag.
   const XMLCrystTag next(is);
   EXPECT_EQ("Next", next.GetName());

   // An element closed in its own tag has no content to read, yet it must still reset: Biso goes
   // from 0.5 back to 1.
   std::istringstream empty("<ScatteringPowerSphere Name=\"Bare\"/>");
   const XMLCrystTag bare(empty);
   sphere->XMLInput(empty, bare);
   EXPECT_EQ("Bare", sphere->GetName());
   EXPECT_EQ(3.56f, sphere->GetRadius());
   EXPECT_EQ(1.f, sphere->GetBiso());
}
