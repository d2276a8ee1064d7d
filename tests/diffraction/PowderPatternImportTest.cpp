/*
 * Imports powder files into a PowderPattern and checks the state it ends up in: grid, observed
 * data, sigmas, weights, clock and printed report. One table of formats feeds the tests on the
 * fixtures, and one helper turns an import into a string, either the report or the failure.
 * Further tests check that a failed import changes nothing, that a zero weight survives a
 * calculation, and that larger measured patterns keep their values aligned.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "core/Angles.h"
#include "core/VarnexException.h"
#include "diffraction/PowderPattern.h"
#include "diffraction/PowderTestComponent.h"
#include "support/TestSupport.h"

using namespace Varnex;

namespace
{
using Import = std::function<void(PowderPattern&, const std::string&)>;

const std::string kFixtures = std::string(VARNEX_TEST_DATA_DIR) + "/diffraction/powder/";
const std::string kShared = std::string(VARNEX_SHARED_DATA_DIR) + "/powder/";

// The order matters: tests below pick entry 0 (Fullprof) and entry 6 (LLB G42) by position, so new
// formats belong at the end. The two 2theta importers also take a header line count, hence the
// lambdas that pass 1.
const struct
{
   const char* file;
   Import import;
   // False where the file gives no sigmas and the pattern must derive them from the intensities.
   bool hasSigma;
} kFormats[] = {
    {"fullprof.dat", &PowderPattern::ImportPowderPatternFullprof, false},
    {"fullprof4.dat", &PowderPattern::ImportPowderPatternFullprof4, true},
    {"psi_dmc.dat", &PowderPattern::ImportPowderPatternPSI_DMC, true},
    {"ill_d1a.dat", &PowderPattern::ImportPowderPatternILL_D1AD2B, true},
    {"xdd.xdd", &PowderPattern::ImportPowderPatternXdd, false},
    {"sietronics.cpi", &PowderPattern::ImportPowderPatternSietronicsCPI, false},
    {"llbg42.dat", &PowderPattern::ImportPowderPatternMultiDetectorLLBG42, true},
    {"two_theta_obs_sigma.xys",
     [](PowderPattern& p, const std::string& f) { p.ImportPowderPattern2ThetaObsSigma(f, 1); },
     true},
    {"two_theta_obs.xy",
     [](PowderPattern& p, const std::string& f) { p.ImportPowderPattern2ThetaObs(f, 1); }, false},
};

bool SameValues(const CrystVector<float>& a, const CrystVector<float>& b)
{
   // Lengths are compared first, since std::equal would otherwise read past the end of a shorter
   // b.
   return a.GetNbElement() == b.GetNbElement() &&
          std::equal(a.GetData(), a.GetData() + a.GetNbElement(), b.GetData());
}

// The report the import gives, or the failure it raises.
std::string ImportOutput(PowderPattern& pattern, const Import& import, const std::string& file)
{
   VarnexTest::CoutCapture capture;
   try
   {
      import(pattern, file);
   }
   catch (const VarnexException& e)
   {
      // The prefix keeps a failure from being mistaken for a report. Output captured before the
      // exception is dropped.
      return std::string("failed: ") + e.what();
   }
   return capture.str();
}
} // namespace

TEST(PowderPatternImport, EachFormatReplacesGridObservedDataSigmaAndWeights)
{
   for (const auto& f : kFormats)
   {
      SCOPED_TRACE(f.file);
      PowderPattern pattern;
      // A copy of the clock, taken so that the import can be shown to have moved it forward.
      const RefinableObjClock gridBefore = pattern.GetClockPowderPatternPar();
      EXPECT_EQ("Imported powder pattern: 101 points, 2theta= 10.000 ->  12.000, step= 0.020\n",
                ImportOutput(pattern, f.import, kFixtures + f.file));
      EXPECT_TRUE(pattern.GetClockPowderPatternPar() > gridBefore);
      ASSERT_EQ(101u, pattern.GetNbPoint());
      // The files give degrees and the pattern holds radians, so the expected value is converted
      // in double and then rounded to float.
      EXPECT_EQ(static_cast<float>(10 * kDegToRad), pattern.GetTThetaMin());
      EXPECT_FLOAT_EQ(static_cast<float>(0.02 * kDegToRad), pattern.GetTThetaStep());
      EXPECT_TRUE(pattern.HasObservedData());
      const CrystVector<float>& obs = pattern.GetPowderPatternObs();
      const CrystVector<float>& sigma = pattern.GetPowderPatternObsSigma();
      const CrystVector<float>& weight = pattern.GetPowderPatternWeight();
      // Point 10 of the shared fixture pattern, 100 + 3 * 10.
      EXPECT_EQ(130.f, obs(10));
      float largest = 0;
      for (long i = 0; i < 101; ++i)
         largest = std::max(largest, sigma(i));
      for (long i = 0; i < 101; ++i)
      {
         if (!f.hasSigma)
         {
            // Without listed sigmas the pattern uses the square root of the absolute intensity, so
            // 400 gives 20.
            EXPECT_EQ(std::sqrt(std::fabs(obs(i))), sigma(i)) << i;
         }
         // The LLB G42 point 9 was counted by no detector: weight 0.
         const bool unmeasured = std::string(f.file) == "llbg42.dat" && i == 9;
         // Sigmas below a thousandth of the largest are raised to that floor before weighting,
         // which bounds the weight. With a largest sigma of 20 the floor is 0.02 and the weight at
         // most 2500. The unmeasured point needs its own rule: its sigma of 0 would be raised to
         // about 0.0141 and get a weight near 5000 instead of 0.
         const float s = std::max(sigma(i), 0.001f * largest);
         EXPECT_FLOAT_EQ(unmeasured ? 0.f : 1.f / (s * s), weight(i)) << i;
      }
   }
}

TEST(PowderPatternImport, AFailedImportLeavesThePatternAsItWas)
{
   VarnexTest::TempDir dir;
   PowderPattern pattern;
   ImportOutput(pattern, kFormats[0].import, kFixtures + "fullprof.dat");
   // These are copies, not references: a reference would follow the pattern, and the comparisons
   // below would test it against itself.
   const CrystVector<float> obs = pattern.GetPowderPatternObs();
   const CrystVector<float> weight = pattern.GetPowderPatternWeight();
   const RefinableObjClock grid = pattern.GetClockPowderPatternPar();
   // Each format, its fixture cut after its fifth line and a lone number: a file that ends
   // short of its points, or in the middle of one.
   for (const auto& f : kFormats)
   {
      SCOPED_TRACE(f.file);
      std::ifstream in(kFixtures + f.file);
      std::ofstream out("short.dat");
      std::string line;
      for (int i = 0; i < 5 && std::getline(in, line); ++i)
         out << line << "\n";
      out << "10.1";
      // Closing writes out the buffered text, which the import needs to find on disk.
      out.close();
      // Position 0 means the output starts with the failure prefix and an importer's name. A
      // successful import would give npos.
      EXPECT_EQ(0u,
                ImportOutput(pattern, f.import, "short.dat").find("failed: PowderPattern::Import"));
      EXPECT_EQ(101u, pattern.GetNbPoint());
      EXPECT_EQ(static_cast<float>(10 * kDegToRad), pattern.GetTThetaMin());
      EXPECT_TRUE(SameValues(obs, pattern.GetPowderPatternObs()));
      EXPECT_TRUE(SameValues(weight, pattern.GetPowderPatternWeight()));
      // The clock must not advance either, or code that compares clocks would take the grid as
      // changed.
      EXPECT_FALSE(pattern.GetClockPowderPatternPar() > grid);
   }
}

TEST(PowderPatternImport, UnmeasuredPointKeepsWeightZeroThroughTheCalculation)
{
   PowderPattern pattern;
   ImportOutput(pattern, kFormats[6].import, kFixtures + "llbg42.dat");
   auto* flat = new VarnexTest::PowderTestComponent("flat", true);
   pattern.AddPowderPatternComponent(*flat);
   // One value for each of the 101 imported points.
   flat->SetPattern(std::vector<float>(101, 1.f));
   pattern.GetOption(0).SetChoice(1);
   // Called for its effect, not its result: the calculation is where the weights could be computed
   // anew and the zero lost.
   pattern.GetChi2();
   EXPECT_EQ(0.f, pattern.GetPowderPatternWeight()(9));
   // The neighbouring point shows that the zero is particular to point 9 and not shared by the
   // whole vector.
   EXPECT_GT(pattern.GetPowderPatternWeight()(8), 0.f);
   // Importing a file without such points gives every point its weight again.
   ImportOutput(pattern, kFormats[0].import, kFixtures + "fullprof.dat");
   pattern.GetChi2();
   EXPECT_GT(pattern.GetPowderPatternWeight()(9), 0.f);
}

TEST(PowderPatternImport, RealPatternsImportWithTheirGridAndPointCount)
{
   // The shared data may be absent, in which case the test is skipped rather than failed.
   if (!std::filesystem::exists(kShared))
      GTEST_SKIP() << "no shared powder data";
   const struct
   {
      const char* file;
      Import import;
      unsigned int nbPoint;
      // In degrees. They tie in with the count and the report: -10 + 1679 * 0.1 = 157.9, and 10 +
      // 6000 * 0.025 = 160.
      double min, step;
      // The first intensity and the last sigma, which show that the values line up.
      float firstObs, lastSigma;
      const char* report;
   } cases[] = {
       {"D1A5.dat", &PowderPattern::ImportPowderPatternILL_D1AD2B, 1680, -10, 0.1, 0.8f, 7.35f,
        "Imported powder pattern: 1680 points, 2theta=-10.000 -> 157.900, step= 0.100\n"},
       {"PSI_DMC.dat", &PowderPattern::ImportPowderPatternPSI_DMC, 3200, 2.948, 0.05, 7444.f, 89.7f,
        "Imported powder pattern: 3200 points, 2theta=  2.948 -> 162.898, step= 0.050\n"},
       {"PbSO4-CuKa.xys",
        [](PowderPattern& p, const std::string& f) { p.ImportPowderPattern2ThetaObsSigma(f, 0); },
        6001, 10, 0.025, 179.f, 19.18f,
        "Imported powder pattern: 6001 points, 2theta= 10.000 -> 160.000, step= 0.025\n"},
   };
   for (const auto& c : cases)
   {
      SCOPED_TRACE(c.file);
      PowderPattern pattern;
      EXPECT_EQ(c.report, ImportOutput(pattern, c.import, kShared + c.file));
      EXPECT_EQ(c.nbPoint, pattern.GetNbPoint());
      EXPECT_FLOAT_EQ(static_cast<float>(c.min * kDegToRad), pattern.GetTThetaMin());
      EXPECT_FLOAT_EQ(static_cast<float>(c.step * kDegToRad), pattern.GetTThetaStep());
      ASSERT_TRUE(pattern.HasObservedData());
      EXPECT_EQ(c.firstObs, pattern.GetPowderPatternObs()(0));
      // A value lost or added while reading would shift the last sigma, so checking the far end
      // covers the alignment of the whole column.
      EXPECT_EQ(c.lastSigma, pattern.GetPowderPatternObsSigma()(c.nbPoint - 1));
   }
}
