/*
 * Runs the powder pattern readers on fixture files, on small files written on the spot and on
 * damaged copies of the fixtures. The fixtures hold one known pattern, so a pair of formulas gives
 * the expected intensities and sigmas for the nine formats. Readers are handled through one
 * function type, which lets tables of cases drive the loops. The text helpers damage a fixture
 * held in memory, the result is written to disk, and the error message the reader raises is
 * compared word for word.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>

#include "core/VarnexException.h"
#include "diffraction/PowderPatternFileFormats.h"
#include "support/TestSupport.h"

using namespace Varnex;

namespace
{
using Reader = std::function<PowderPatternFileData(const std::string&)>;

// The trailing slash matters, because file names are appended to this string directly.
const std::string kFixtures = std::string(VARNEX_TEST_DATA_DIR) + "/diffraction/powder/";

// The pattern every fixture holds (tools/make_powder_format_fixtures.py).
float FixtureObs(long i)
{
   // Runs from 100 at point 0 to 400 at point 100. These whole numbers are exact in a float, so
   // intensities can be compared with EXPECT_EQ.
   return 100.f + 3.f * i;
}
float FixtureSigma(long i)
{
   // The sum is formed in double and rounded once to float: point 5 gives 10.5 and point 100 gives
   // 20.
   return static_cast<float>(10 + 0.1 * i);
}

Reader TwoThetaObsSigma(int skip)
{
   // Binds the number of header lines so that this two-argument reader fits Reader. The count is
   // captured by value because the lambda outlives this call.
   return [skip](const std::string& f) { return ReadPowderPattern2ThetaObsSigma(f, skip); };
}
Reader TwoThetaObs(int skip)
{
   return [skip](const std::string& f) { return ReadPowderPattern2ThetaObs(f, skip); };
}

// Works on a copy and removes one line per pass. The search starts at size - 2 to step over the
// newline that ends the text: in "a\nb\n" it finds index 1 and erases from index 2, leaving "a\n".
// When one line is left, rfind gives npos, npos + 1 wraps to 0 and the text becomes empty.
std::string DropLastLines(std::string text, int nb)
{
   for (int i = 0; i < nb; ++i)
      text.erase(text.rfind('\n', text.size() - 2) + 1);
   return text;
}

// Moves past one newline per pass and keeps what lies before that position. The text must hold at
// least nb newlines: a failed search gives npos + 1, which is 0, and the count would start over
// from the beginning.
std::string KeepLines(const std::string& text, int nb)
{
   std::size_t end = 0;
   for (int i = 0; i < nb; ++i)
      end = text.find('\n', end) + 1;
   return text.substr(0, end);
}

// Changes the first occurrence only, so the searched text has to be specific enough to hit the
// intended line. If a fixture no longer contains it, the expectation names the text and replace
// then throws std::out_of_range, so a case cannot run on an undamaged file.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
   const std::size_t at = text.find(from);
   EXPECT_NE(std::string::npos, at) << from;
   return text.replace(at, from.size(), to);
}

// The message a reader raises on a file, or "" when it reads it.
std::string FailureOf(const Reader& read, const std::string& fileName)
{
   VarnexTest::CoutCapture quiet;
   try
   {
      read(fileName);
   }
   catch (const VarnexException& e)
   {
      // The text is copied into the returned string before the exception object goes away.
      // Exceptions of other types are not caught here and fail the test.
      return e.what();
   }
   return "";
}
} // namespace

TEST(PowderPatternFileFormats, EachFormatReadsItsFixture)
{
   // Says where the expected sigmas come from: no sigmas in the result, the values of
   // FixtureSigma, or values derived from the intensity and the number of detectors.
   enum class Sigma
   {
      None,
      Listed,
      Detectors
   };
   const struct
   {
      const char* file;
      Reader read;
      Sigma sigma;
   } cases[] = {
       {"fullprof.dat", ReadPowderPatternFullprof, Sigma::None},
       {"fullprof4.dat", ReadPowderPatternFullprof4, Sigma::Listed},
       {"psi_dmc.dat", ReadPowderPatternPSI_DMC, Sigma::Listed},
       {"ill_d1a.dat", ReadPowderPatternILL_D1AD2B, Sigma::Listed},
       {"xdd.xdd", ReadPowderPatternXdd, Sigma::None},
       {"sietronics.cpi", ReadPowderPatternSietronicsCPI, Sigma::None},
       {"llbg42.dat", ReadPowderPatternMultiDetectorLLBG42, Sigma::Detectors},
       {"two_theta_obs_sigma.xys", TwoThetaObsSigma(1), Sigma::Listed},
       {"two_theta_obs.xy", TwoThetaObs(1), Sigma::None},
   };
   for (const auto& c : cases)
   {
      // Adds the file name to failures inside the loop, since the checks below are the same for
      // all the formats.
      SCOPED_TRACE(c.file);
      const PowderPatternFileData d = c.read(kFixtures + c.file);
      EXPECT_EQ(10.f, d.m2ThetaMinDegree);
      // 0.02 has no exact binary form, so the step is compared with a tolerance, while the start
      // of 10 is compared exactly.
      EXPECT_FLOAT_EQ(0.02f, d.m2ThetaStepDegree);
      // A fatal check, because the loop below indexes 101 elements and must not run on a shorter
      // vector.
      ASSERT_EQ(101, d.mObs.GetNbElement());
      const bool fullprof4 = std::string(c.file) == "fullprof4.dat";
      for (long i = 0; i < 101; ++i)
      {
         // The Fullprof 4 fixture writes point 3 as a blank field and point 5 as -12.5.
         const float obs = fullprof4 && i == 3 ? 0.f : fullprof4 && i == 5 ? -12.5f : FixtureObs(i);
         EXPECT_EQ(obs, d.mObs(i)) << i;
      }
      switch (c.sigma)
      {
      case Sigma::None:
         // A reader without sigmas leaves the vector empty rather than filling it with estimates.
         EXPECT_EQ(0, d.mSigma.GetNbElement());
         break;
      case Sigma::Listed:
         ASSERT_EQ(101, d.mSigma.GetNbElement());
         for (long i = 0; i < 101; ++i)
            EXPECT_FLOAT_EQ(FixtureSigma(i), d.mSigma(i)) << i;
         break;
      case Sigma::Detectors:
         ASSERT_EQ(101, d.mSigma.GetNbElement());
         // Two detectors per cell, one for point 4, none for point 9.
         for (long i = 0; i < 101; ++i)
         {
            // The expected sigma is the square root of intensity over detectors. Point 0 gives
            // sqrt(100 / 2) = 7.07, and point 4, with one detector, sqrt(112) = 10.58. Point 9 has
            // sigma 0, though its intensity of 127 is still expected above.
            const float nbDetector = i == 4 ? 1.f : 2.f;
            EXPECT_FLOAT_EQ(i == 9 ? 0.f : std::sqrt(FixtureObs(i) / nbDetector), d.mSigma(i));
         }
         break;
      }
      // Sigma 0 is not the only mark of a point without detectors: its index is also listed, and
      // the other formats must leave that list empty.
      if (c.sigma == Sigma::Detectors)
         EXPECT_EQ(std::vector<long>{9}, d.mUnmeasuredPoints);
      else
         EXPECT_TRUE(d.mUnmeasuredPoints.empty());
   }
}

TEST(PowderPatternFileFormats, CountsOfTheGridFormats)
{
   VarnexTest::TempDir dir;
   // 10 to 20 by 0.05 is 201 points, whatever the rounding of 0.05.
   {
      // The inner scope closes the stream, so the data is on disk before the reader opens the
      // file.
      std::ofstream f("scan.xdd");
      f << "header\n10 0.05 20 0 0 0\n";
      for (int i = 0; i < 201; ++i)
         f << i << " ";
   }
   {
      std::ofstream f("scan.cpi");
      // The grid is written here as start, end, step, whereas the xdd file above has start, step,
      // end.
      f << "SIETRONICS XRD SCAN\n10\n20\n0.05\nCu\nSCANDATA\n";
      for (int i = 0; i < 201; ++i)
         f << i << "\n";
   }
   EXPECT_EQ(201, ReadPowderPatternXdd("scan.xdd").mObs.GetNbElement());
   EXPECT_EQ(201, ReadPowderPatternSietronicsCPI("scan.cpi").mObs.GetNbElement());
   // An LLB G42 line of 8-character fields, a = 2 and b = 800: intensity 800, sigma 20.
   std::ofstream("g42.dat") << "h\n0 0 0.1 0 0 0 5 0 0 0 0\n 2   800 2   800\n-1\n";
   // The second line of the file supplies the step as its third number, 0.1, and the start as its
   // seventh, 5. The sigma follows from sqrt(800 / 2) = 20.
   const PowderPatternFileData g42 = ReadPowderPatternMultiDetectorLLBG42("g42.dat");
   EXPECT_EQ(5.f, g42.m2ThetaMinDegree);
   EXPECT_EQ(0.1f, g42.m2ThetaStepDegree);
   ASSERT_EQ(2, g42.mObs.GetNbElement());
   EXPECT_EQ(800.f, g42.mObs(0));
   EXPECT_EQ(20.f, g42.mSigma(0));
   // Lines of any length, ended by a carriage return or not at all.
   std::ofstream("crlf.xy") << std::string(5000, '#') << "\r\n10 1\r\n10.5 2\r\n11 3";
   const PowderPatternFileData crlf = ReadPowderPattern2ThetaObs("crlf.xy", 1);
   // The third point has no line end after it and must still be counted.
   ASSERT_EQ(3, crlf.mObs.GetNbElement());
   EXPECT_EQ(0.5f, crlf.m2ThetaStepDegree);
   EXPECT_EQ(3.f, crlf.mObs(2));
}

TEST(PowderPatternFileFormats, MalformedFilesAreRefusedNamingFileAndLine)
{
   VarnexTest::TempDir dir;
   const auto fixture = [](const char* name) { return VarnexTest::ReadFile(kFixtures + name); };
   // The originals stay whole for later cases, because the helpers take their text by value.
   const std::string fullprof = fixture("fullprof.dat"), fullprof4 = fixture("fullprof4.dat"),
                     psi = fixture("psi_dmc.dat"), ill = fixture("ill_d1a.dat"),
                     xdd = fixture("xdd.xdd"), cpi = fixture("sietronics.cpi"),
                     g42 = fixture("llbg42.dat"), xys = fixture("two_theta_obs_sigma.xys"),
                     xy = fixture("two_theta_obs.xy");
   // Shared start of the Fullprof messages. The number that follows counts lines from 1, and is 0
   // for an empty file, where no line was read.
   const std::string fp = "PowderPattern::ImportPowderPatternFullprof() : bad.dat, line ";
   const struct
   {
      Reader read;
      std::string text;
      // The whole message, compared exactly: a change in a reader's wording or line counting has
      // to be repeated here.
      std::string message;
   } cases[] = {
       {ReadPowderPatternFullprof, DropLastLines(fullprof, 1),
        fp + "11: the file ends after 100 of 101 intensities"},
       {ReadPowderPatternFullprof, Replace(fullprof, "     115", "     1x5"),
        fp + "2: \"1x5\" is not a number"},
       {ReadPowderPatternFullprof, Replace(fullprof, "0.0200", "0.0000"),
        fp + "1: the 2theta step 0 is not positive"},
       {ReadPowderPatternFullprof, Replace(fullprof, "12.0000", "9.0000"),
        fp + "1: the grid from 10 to 9 by 0.02 holds fewer than 2 points"},
       {ReadPowderPatternFullprof, Replace(fullprof, "0.0200", "1e-9"),
        fp + "1: the grid from 10 to 12 by 1e-09 holds more than 10000000 points"},
       {ReadPowderPatternFullprof, "", fp + "0: the file ends before the first 2theta"},
       {ReadPowderPatternFullprof4, DropLastLines(fullprof4, 1),
        "PowderPattern::ImportPowderPatternFullprof4() : bad.dat, line 22: the file ends after "
        "101 intensities and 100 sigmas of 101"},
       {ReadPowderPatternFullprof4, Replace(fullprof4, "   -12.5", "  -12.5x"),
        "PowderPattern::ImportPowderPatternFullprof4() : bad.dat, line 2: the field \"  -12.5x\" "
        "is not a number"},
       {ReadPowderPatternFullprof4, Replace(fullprof4, "   10.50", "  -10.50"),
        "PowderPattern::ImportPowderPatternFullprof4() : bad.dat, line 3: the sigma -10.5 is "
        "negative"},
       {ReadPowderPatternPSI_DMC, KeepLines(psi, 1),
        "PowderPattern::ImportPowderPatternPSI_DMC() : bad.dat, line 1: the file ends before its "
        "second header line"},
       {ReadPowderPatternPSI_DMC, DropLastLines(psi, 3),
        "PowderPattern::ImportPowderPatternPSI_DMC() : bad.dat, line 24: the file ends after 100 "
        "of 101 sigmas"},
       {ReadPowderPatternPSI_DMC, Replace(psi, "\n   20.00\n", "\n"),
        "PowderPattern::ImportPowderPatternPSI_DMC() : bad.dat, line 25: \"Filelist='none'\" is "
        "not a number"},
       {ReadPowderPatternILL_D1AD2B, Replace(ill, "   101     -1.000", "999999999 -1.000"),
        "PowderPattern::ImportPowderPatternILL_D1AD2B() : bad.dat, line 4: the number of points "
        "999999999 is more than 10000000"},
       {ReadPowderPatternILL_D1AD2B, Replace(ill, "   101     -1.000", "101.5 -1.000"),
        "PowderPattern::ImportPowderPatternILL_D1AD2B() : bad.dat, line 4: \"101.5\" is not a "
        "count (the number of points)"},
       {ReadPowderPatternILL_D1AD2B, Replace(ill, "   101     -1.000", "     1     -1.000"),
        "PowderPattern::ImportPowderPatternILL_D1AD2B() : bad.dat, line 4: the file holds fewer "
        "than 2 points (1)"},
       {ReadPowderPatternXdd, Replace(xdd, "1.54056", "x"),
        "PowderPattern::ImportPowderPatternXdd() : bad.dat, line 2: \"x\" is not a number (the "
        "three numbers after the grid)"},
       {ReadPowderPatternSietronicsCPI, Replace(cpi, "SCANDATA", "DATA"),
        "PowderPattern::ImportPowderPatternSietronicsCPI() : bad.dat, line 111: the file ends "
        "without the word \"SCANDATA\""},
       {ReadPowderPatternMultiDetectorLLBG42, DropLastLines(g42, 1),
        "PowderPattern::ImportPowderPatternMultiDetectorLLBG42() : bad.dat, line 13: the file "
        "ends without its closing line (a negative first number)"},
       {ReadPowderPatternMultiDetectorLLBG42, Replace(g42, " 2   400", " 2   400 2 "),
        "PowderPattern::ImportPowderPatternMultiDetectorLLBG42() : bad.dat, line 13: the line "
        "ends in a field shorter than 8 characters"},
       {ReadPowderPatternMultiDetectorLLBG42, Replace(g42, " 2   130", " 2   1x0"),
        "PowderPattern::ImportPowderPatternMultiDetectorLLBG42() : bad.dat, line 4: the field \" "
        "2   1x0\" is not a detector count and an intensity"},
       {TwoThetaObsSigma(1), Replace(xys, "12.000 400 20.00", "12.000 400"),
        "PowderPattern::ImportPowderPattern2ThetaObsSigma() : bad.dat, line 102: the last point "
        "lacks its intensity or sigma"},
       // Finite, but its square overflows the agreement figures: NaN R factors.
       {TwoThetaObsSigma(1), Replace(xys, "10.020 103 10.10", "10.020 2e19 10.10"),
        "PowderPattern::ImportPowderPattern2ThetaObsSigma() : bad.dat, line 3: \"2e19\" is too "
        "large: the agreement figures square it (at most 1e18)"},
       {ReadPowderPatternFullprof4, Replace(fullprof4, "   10.50", "   -2e19"),
        "PowderPattern::ImportPowderPatternFullprof4() : bad.dat, line 3: the field \"   -2e19\" "
        "is too large: the agreement figures square it (at most 1e18)"},
       {TwoThetaObsSigma(200), xys,
        "PowderPattern::ImportPowderPattern2ThetaObsSigma() : bad.dat, line 102: the file ends "
        "before the end of its 200 header lines"},
       {TwoThetaObs(1), KeepLines(xy, 2),
        "PowderPattern::ImportPowderPattern2ThetaObs() : bad.dat, line 2: the file holds fewer "
        "than 2 points (1)"},
       {TwoThetaObs(1), Replace(xy, "10.500 ", "10.520 "),
        "PowderPattern::ImportPowderPattern2ThetaObs() : bad.dat, line 27: the 2theta 10.52 lies "
        "off the even grid from 10 to 12 in 100 steps"},
   };
   for (const auto& c : cases)
   {
      // The temporary stream closes at the end of the statement, before the file is read, and each
      // case overwrites the last one. Binary mode keeps the line ends as they are in the text.
      std::ofstream("bad.dat", std::ios::binary) << c.text;
      // A reader that accepts the file yields "", which matches none of the messages. The check is
      // not fatal, so the remaining cases still run.
      EXPECT_EQ(c.message, FailureOf(c.read, "bad.dat"));
   }
}

TEST(PowderPatternFileFormats, UnopenableFileNamesTheImporter)
{
   VarnexTest::TempDir dir;
   const struct
   {
      Reader read;
      // The message up to the file name, which the loop appends. The two 2theta importers have no
      // spaces around the colon, and the comparison is exact.
      const char* message;
   } cases[] = {
       {ReadPowderPatternFullprof,
        "PowderPattern::ImportPowderPatternFullprof() : Error opening file for input:"},
       {ReadPowderPatternFullprof4,
        "PowderPattern::ImportPowderPatternFullprof4() : Error opening file for input:"},
       {ReadPowderPatternPSI_DMC,
        "PowderPattern::ImportPowderPatternPSI_DMC() : Error opening file for input:"},
       {ReadPowderPatternILL_D1AD2B,
        "PowderPattern::ImportPowderPatternILL_D1AD2B() : Error opening file for input:"},
       {ReadPowderPatternXdd,
        "PowderPattern::ImportPowderPatternXdd() : Error opening file for input:"},
       {ReadPowderPatternSietronicsCPI,
        "PowderPattern::ImportPowderPatternSietronicsCPI() : Error opening file for input:"},
       {ReadPowderPatternMultiDetectorLLBG42,
        "PowderPattern::ImportPowderPatternMultiDetectorLLBG42() : Error opening file for input:"},
       {TwoThetaObsSigma(0),
        "PowderPattern::ImportPowderPattern2ThetaObsSigma():Error opening file for input:"},
       {TwoThetaObs(0),
        "PowderPattern::ImportPowderPattern2ThetaObs():Error opening file for input:"},
   };
   for (const auto& c : cases)
      EXPECT_EQ(std::string(c.message) + "missing.dat", FailureOf(c.read, "missing.dat"));
}
