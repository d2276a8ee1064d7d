/*
 * Checks the text listing of a powder pattern character by character. One test fills every column
 * from observed data and a component without a scale; the other lists a bare grid. Both set 2theta
 * in radians and expect degrees.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "diffraction/PowderPattern.h"
#include "diffraction/PowderTestComponent.h"
#include "support/TestSupport.h"

using namespace Varnex;

TEST(PowderPatternListing, ColumnsAsComputed)
{
   PowderPattern pattern;
   pattern.SetName("pbso4");
   pattern.SetPowderPatternPar(10 * 0.017453292f, 0.02f * 0.017453292f, 3);
   CrystVector<float> obs(3);
   obs(0) = 100.f;
   obs(1) = 4.f;
   obs(2) = 2.25f;
   {
      VarnexTest::CoutCapture capture;
      pattern.SetPowderPatternObs(obs);
   }
   auto* c = new VarnexTest::PowderTestComponent("phase", false);
   pattern.AddPowderPatternComponent(*c);
   c->SetPattern({90.f, 5.5f, -1.f});
   // PrintObsCalc lists stored values and computes nothing, so the Calc column depends on this
   // call.
   pattern.CalcPowderPattern();
   std::ostringstream os;
   os.precision(3);
   pattern.PrintObsCalc(os);
   EXPECT_EQ("PowderPattern : pbso4\n"
             "      2Theta      Obs          Sigma        Calc        Weight\n"
             "     10.0000     100.0000      10.0000      90.0000       0.0100 \n"
             "     10.0200       4.0000       2.0000       5.5000       0.2500 \n"
             "     10.0400       2.2500       1.5000      -1.0000       0.4444 \n",
             os.str());
   // The stream's own settings come back.
   EXPECT_EQ(3, os.precision());
   EXPECT_FALSE(os.flags() & std::ios::fixed);
}

TEST(PowderPatternListing, MissingValuesLeftBlank)
{
   PowderPattern pattern;
   pattern.SetPowderPatternPar(10 * 0.017453292f, 0.02f * 0.017453292f, 2);
   std::ostringstream os;
   pattern.PrintObsCalc(os);
   // Observed value, sigma, calculated value and weight take 13 characters each; the blanks keep
   // the line at its full 65 characters.
   const std::string blanks(4 * 13, ' ');
   EXPECT_EQ("PowderPattern : \n"
             "      2Theta      Obs          Sigma        Calc        Weight\n"
             "     10.0000 " +
                 blanks + "\n     10.0200 " + blanks + "\n",
             os.str());
}
