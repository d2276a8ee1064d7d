/*
 * Checks the text tables that TestScatteringData writes for its calculated structure factors. Each
 * test builds the same fixture, whose single scatterer makes every F known in advance, prints into
 * a string stream and compares the text. Two tests compare the whole table to the last blank, so a
 * change of column width or precision fails them too; the third replaces the reflections and looks
 * at one row ending.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "diffraction/DiffractionTestSupport.h"
#include "support/TestSupport.h"

using namespace Varnex;
using VarnexTest::TestScatteringData;

namespace
{
// One carbon atom at the origin of a 10 A cubic P1 cell, neutrons of 1 A, Biso 0: F is the
// scattering length of carbon, 6.646 fm, for every reflection.
struct CarbonAtOrigin
{
   CarbonAtOrigin()
   {
      crystal = VarnexTest::MakeCrystal({10, 10, 10, 90, 90, 90}, "P1");
      auto* carbon = new ScatteringPowerAtom("C", "C", 0.f);
      crystal->AddScatteringPower(carbon);
      crystal->AddScatterer(new Atom(0, 0, 0, "C1", carbon));
      data.Radiation().SetRadiationType(0);
      data.Radiation().SetWavelength(1.f);
      data.SetCrystal(*crystal);
      // The list is (1,0,0), (0,2,0), (-1,1,3); only the nonzero indices are set after the fill
      // with 0.
      CrystVector<float> h(3), k(3), l(3);
      h = 0.f;
      k = 0.f;
      l = 0.f;
      h(0) = 1;
      k(1) = 2;
      h(2) = -1;
      k(2) = 1;
      l(2) = 3;
      data.SetHKL(h, k, l);
   }
   // Declared before data, so it is destroyed after the data set that was given a reference to it.
   std::unique_ptr<Crystal> crystal;
   TestScatteringData data;
};
} // namespace

TEST(FhklListing, PrintFhklCalc)
{
   CarbonAtOrigin s;
   std::ostringstream os;
   s.data.PrintFhklCalc(os);
   // With a = 10 and lambda = 1, 1/2d is sqrt(h²+k²+l²)/20 and Theta its arcsine in degrees:
   // (-1,1,3) gives sqrt(11)/20 = 0.1658 and 9.5455. F² is 6.646² = 44.1693.
   EXPECT_EQ(" Number of reflections:3\n"
             "       H        K        L     F(hkl)^2     Re(F)         Im(F)        Theta      "
             " 1/2d\n"
             "       1        0        0      44.1693       6.6460       0.0000       2.8660 "
             "      0.0500 \n"
             "       0        2        0      44.1693       6.6460       0.0000       5.7392 "
             "      0.1000 \n"
             "      -1        1        3      44.1693       6.6460       0.0000       9.5455 "
             "      0.1658 \n",
             os.str());
   // The listing leaves the stream's number format as it found it.
   os.str("");
   // A fixed four-decimal format left on the stream would print 1.5000 here.
   os << 1.5f;
   EXPECT_EQ("1.5", os.str());
}

TEST(FhklListing, PrintFhklCalcDetail)
{
   CarbonAtOrigin s;
   std::ostringstream os;
   std::string out;
   {
      VarnexTest::CoutCapture capture;
      s.data.PrintFhklCalcDetail(os);
      out = capture.str();
   }
   // Position 0 means that the text sent to cout, apart from the table in os, begins with the
   // element's name.
   EXPECT_EQ(0u, out.find("C:"));
   EXPECT_EQ(" Number of reflections:3\n"
             "       H        K        L       1/2d        Theta       F(hkl)^2     Re(F)       "
             "  Im(F)       Re(F)_C       Im(F)_C       \n"
             "       1        0        0       0.0500       2.8660      44.1693       6.6460 "
             "      0.0000       6.6460       0.0000 \n"
             "       0        2        0       0.1000       5.7392      44.1693       6.6460 "
             "      0.0000       6.6460       0.0000 \n"
             "      -1        1        3       0.1658       9.5455      44.1693       6.6460 "
             "      0.0000       6.6460       0.0000 \n",
             os.str());
}

// A reflection beyond the wavelength limit (s lambda > 1) has theta = pi: 180 degrees.
TEST(FhklListing, ThetaBeyondWavelengthLimit)
{
   CarbonAtOrigin s;
   CrystVector<float> h(1), k(1), l(1);
   h = 25.f; // s = 1.25 at lambda 1
   k = 0.f;
   l = 0.f;
   s.data.SetHKL(h, k, l);
   std::ostringstream os;
   s.data.PrintFhklCalc(os);
   EXPECT_NE(std::string::npos, os.str().find("     180.0000       1.2500 \n"));
}
