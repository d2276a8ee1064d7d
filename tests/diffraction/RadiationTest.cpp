/*
 * Exercises the radiation settings through their public interface: the defaults, the refinable
 * wavelength, X-ray tubes and single lines chosen by name, refused input, changes of type and
 * copying. Several tests keep a copy of a clock, make a call and compare, because a clock that
 * moves without a change, or stays still after one, would mislead whatever depends on it.
 * Radiation type 0 is neutron and 1 is X-ray; spectrum type 0 is monochromatic and 1 is a tube.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/RefParType.h"
#include "core/VarnexException.h"
#include "diffraction/Radiation.h"
#include "support/TestSupport.h"

using namespace Varnex;

namespace
{
std::string PrintText(const Radiation& r)
{
   VarnexTest::CoutCapture capture;
   r.Print();
   return capture.str();
}
} // namespace

TEST(Radiation, DefaultsAndWavelengthParameter)
{
   Radiation r;
   EXPECT_EQ("Radiation", r.GetClassName());
   EXPECT_EQ(1, r.GetRadiationType());
   EXPECT_EQ(0, r.GetSpectrumType());
   ASSERT_EQ(1, r.GetWavelength().GetNbElement());
   EXPECT_EQ(1.f, r.GetWavelength()(0));
   EXPECT_EQ(0.5f, r.GetXRayTubeAlpha2Alpha1Ratio());
   EXPECT_EQ(0.f, r.GetXRayTubeDeltaLambda());
   EXPECT_EQ(0.f, r.GetLinearPolarRate());
   ASSERT_EQ(2, r.GetNbOption());
   EXPECT_EQ("Radiation", r.GetOption(0).GetName());
   EXPECT_EQ("X-Ray", r.GetOption(0).GetChoiceName(1));
   EXPECT_EQ("Spectrum", r.GetOption(1).GetName());
   EXPECT_EQ("X-Ray Tube", r.GetOption(1).GetChoiceName(1));

   ASSERT_EQ(1, r.GetNbPar());
   RefinablePar& par = r.GetPar(0);
   EXPECT_EQ("Wavelength", par.GetName());
   EXPECT_EQ(gParTypeWavelength, par.GetType());
   EXPECT_FLOAT_EQ(0.05f, par.GetMin());
   EXPECT_FLOAT_EQ(20.f, par.GetMax());
   EXPECT_TRUE(par.IsLimited());
   EXPECT_TRUE(par.IsFixed());
   EXPECT_TRUE(par.IsUsed());
   EXPECT_FLOAT_EQ(1e-4f, par.GetDerivStep());
   // The parameter drives the wavelength and ticks its clock.
   const RefinableObjClock before = r.GetClockWavelength();
   par.SetValue(1.2f);
   EXPECT_EQ(1.2f, r.GetWavelength()(0));
   EXPECT_TRUE(r.GetClockWavelength() > before);
   EXPECT_EQ("Radiation: X-Ray,Wavelength= monochromatic: 1.2\n", PrintText(r));
}

TEST(Radiation, TubeAndLinesByName)
{
   Radiation r;
   // Set to a nonzero value so that the reset to 0 by the tube setting below can be seen.
   r.LinearPolarRate() = 0.8f;
   RefinableObjClock clock = r.GetClockWavelength();
   r.SetWavelength("Cu", 0.5f);
   EXPECT_EQ(1, r.GetSpectrumType());
   EXPECT_EQ(0.f, r.GetLinearPolarRate());
   EXPECT_FLOAT_EQ(1.54439f - 1.54056f, r.GetXRayTubeDeltaLambda());
   // The ratio 0.5 weights the second line: one third of the way from alpha1 to alpha2.
   EXPECT_FLOAT_EQ(1.54056f + (1.54439f - 1.54056f) / 3, r.GetWavelength()(0));
   EXPECT_TRUE(r.GetClockWavelength() > clock);
   EXPECT_EQ("Radiation: X-Ray,Wavelength= tube: Cu, Alpha1/Alpha2= 0.5\n", PrintText(r));

   // A plain wavelength keeps the tube spectrum.
   r.SetWavelength(1.6f);
   EXPECT_EQ(1, r.GetSpectrumType());
   EXPECT_EQ(1.6f, r.GetWavelength()(0));

   for (const char* name : {"CuA1", "cua1", "CUA1"})
   {
      // A single line makes the spectrum monochromatic, and case does not matter in its name. The
      // ratio argument 0.7 is not stored: 0.5 remains from the \"Cu\" call above.
      r.SetWavelength(name, 0.7f);
      EXPECT_EQ(0, r.GetSpectrumType()) << name;
      EXPECT_FLOAT_EQ(1.54056f, r.GetWavelength()(0)) << name;
      EXPECT_EQ(0.5f, r.GetXRayTubeAlpha2Alpha1Ratio()) << name;
   }
   r.SetWavelength("Mo", 0.4f);
   // The mean weights alpha1 by 1 and alpha2 by the ratio, so the shift is 0.4 / 1.4 of the
   // splitting: 0.7093 + 0.00429 * 0.2857 = 0.71053.
   EXPECT_FLOAT_EQ(0.7093f + (0.71359f - 0.7093f) * 0.4f / 1.4f, r.GetWavelength()(0));
   EXPECT_EQ(0.4f, r.GetXRayTubeAlpha2Alpha1Ratio());
}

// Unknown names and wavelengths that are not positive are refused before anything changes.
TEST(Radiation, RefusedSettingsChangeNothing)
{
   VarnexTest::TempDir dir;
   VarnexTest::CoutCapture capture;
   Radiation r;
   // Starting from a tube gives the spectrum, name and splitting values that differ from the
   // defaults, so a fall back to the defaults would show as well.
   r.SetWavelength("Fe", 0.5f);
   const float lambda = r.GetWavelength()(0);
   const float delta = r.GetXRayTubeDeltaLambda();
   // The names cover an unknown element, a known element with an unknown line, an empty name and a
   // trailing space, which is not trimmed.
   for (const char* name : {"Zn", "Xx", "CuA3", "", "Cu "})
   {
      const RefinableObjClock clock = r.GetClockWavelength();
      EXPECT_THROW(r.SetWavelength(name, 0.3f), VarnexException) << name;
      EXPECT_EQ(lambda, r.GetWavelength()(0));
      EXPECT_EQ(delta, r.GetXRayTubeDeltaLambda());
      EXPECT_EQ(0.5f, r.GetXRayTubeAlpha2Alpha1Ratio());
      EXPECT_EQ("Fe", r.GetXRayTubeName());
      EXPECT_EQ(1, r.GetSpectrumType());
      EXPECT_FALSE(r.GetClockWavelength() > clock);
   }
   // Zero is refused too: the lower bound is exclusive.
   for (float bad : {0.f, -1.f})
   {
      EXPECT_THROW(r.SetWavelength(bad), VarnexException);
      EXPECT_EQ(lambda, r.GetWavelength()(0));
   }
}

TEST(Radiation, TypeChangesAndCopy)
{
   Radiation r;
   r.LinearPolarRate() = 0.6f;
   RefinableObjClock clock = r.GetClockRadiationType();
   // X-ray is already the type, so this call must neither reset the polarisation nor tick the
   // clock. The change to neutron below does both.
   r.SetRadiationType(1);
   EXPECT_EQ(0.6f, r.GetLinearPolarRate());
   EXPECT_FALSE(r.GetClockRadiationType() > clock);
   r.SetRadiationType(0);
   EXPECT_EQ(0, r.GetRadiationType());
   EXPECT_EQ(0.f, r.GetLinearPolarRate());
   EXPECT_TRUE(r.GetClockRadiationType() > clock);
   EXPECT_EQ("Radiation: Neutron,Wavelength= monochromatic: 1\n", PrintText(r));

   Radiation tube;
   tube.SetWavelength("Ag", 0.25f);
   // Set after SetWavelength, which would put the rate back to 0 when given a tube name.
   tube.LinearPolarRate() = 0.3f;
   const Radiation copy(tube);
   EXPECT_EQ(tube.GetRadiationType(), copy.GetRadiationType());
   EXPECT_EQ(1, copy.GetSpectrumType());
   EXPECT_EQ(tube.GetWavelength()(0), copy.GetWavelength()(0));
   EXPECT_EQ("Ag", copy.GetXRayTubeName());
   EXPECT_EQ(tube.GetXRayTubeDeltaLambda(), copy.GetXRayTubeDeltaLambda());
   EXPECT_EQ(0.25f, copy.GetXRayTubeAlpha2Alpha1Ratio());
   EXPECT_EQ(0.3f, copy.GetLinearPolarRate());
   // The copy's parameter drives the copy's own wavelength.
   ASSERT_EQ(1, copy.GetNbPar());
   // Compares addresses, not values: a parameter copied as it stands would still point into the
   // tube's wavelength, and setting it would change the wrong object.
   EXPECT_EQ(copy.GetWavelength().GetData(), copy.GetPar(0).GetPointer());
}
