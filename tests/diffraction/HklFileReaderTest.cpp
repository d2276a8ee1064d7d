/*
 * Checks HklFileReader on fixture files and on small files written by the tests. A reader is
 * opened with a file name and the name of its caller, may skip header lines, and then reads up to
 * a given number of reflections, with or without sigmas, into an HklObservations. The tests cover
 * values and their order, the exact text of each refusal, and files in SHELX's fixed columns.
 * Failures arrive as VarnexException, whose message starts with the caller's name.
 */
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "core/VarnexException.h"
#include "diffraction/HklFileReader.h"
#include "support/TestSupport.h"

using Varnex::HklFileReader;
using Varnex::HklObservations;
using Varnex::VarnexException;

namespace
{
const std::string kDir = std::string(VARNEX_TEST_DATA_DIR) + "/diffraction/single_crystal/";
const std::string kCaller = "DiffractionDataSingleCrystal::ImportHklIobs()";

void WriteText(const std::string& fileName, const std::string& text)
{
   // The temporary stream is destroyed at the end of the statement, which flushes and closes the
   // file before a reader opens it. Existing content is replaced, so a test can reuse one name.
   std::ofstream(fileName) << text;
}
} // namespace

TEST(HklFileReader, ReadsFreeFormatRecordsInFileOrder)
{
   HklFileReader reader(kDir + "iobs_unsorted.hkl", kCaller);
   // Without sigmas mSigma stays empty rather than being filled with zeros. The reflections keep
   // the order of the file: (2,0,0) comes before (1,0,0).
   const HklObservations obs = reader.Read(6, false);
   ASSERT_EQ(obs.mH.GetNbElement(), 6);
   EXPECT_EQ(obs.mSigma.GetNbElement(), 0);
   const long h[] = {2, 1, 0, 0, 1, 1}, k[] = {0, 0, 0, 1, 1, 1}, l[] = {0, 0, 1, 0, 0, 1};
   const float iobs[] = {400, 100, 250, 0, 50.5f, 12};
   for (long i = 0; i < 6; ++i)
   {
      EXPECT_EQ(obs.mH(i), h[i]);
      EXPECT_EQ(obs.mK(i), k[i]);
      EXPECT_EQ(obs.mL(i), l[i]);
      EXPECT_EQ(obs.mIobs(i), iobs[i]);
   }
}

TEST(HklFileReader, SkipsHeaderLinesOfAnyLengthAndReadsSigmas)
{
   HklFileReader reader(kDir + "iobs_sigma_header.hkl", kCaller);
   // Header lines must be skipped before Read, which would otherwise take them for reflections.
   reader.SkipLines(2);
   const HklObservations obs = reader.Read(3, true);
   ASSERT_EQ(obs.mSigma.GetNbElement(), 3);
   EXPECT_EQ(obs.mL(0), 2);
   EXPECT_EQ(obs.mIobs(1), 100);
   EXPECT_EQ(obs.mSigma(1), 10);
   // A sigma of 0 is accepted as it stands.
   EXPECT_EQ(obs.mSigma(2), 0);
}

// Every refusal names the caller, the file and the line of the offending value.
TEST(HklFileReader, RefusesMalformedFiles)
{
   VarnexTest::TempDir dir;
   VarnexTest::CoutCapture capture;
   struct Case
   {
      const char* text;
      long nb;
      bool withSigma;
      long skip;
      const char* message;
   };
   const Case cases[] = {
       {"1 0 0 10\n0 1 0 20\n", 3, false, 0,
        "t.hkl, line 2: the file ends after 2 of the 3 reflections to import"},
       {"1 0 0 10\n0 1 0\n", 2, false, 0,
        "t.hkl, line 2: the file ends after 1 of the 2 reflections to import"},
       {"1 0 0 10 1\n0 1 0 20\n", 2, true, 0,
        "t.hkl, line 2: the file ends after 1 of the 2 reflections to import"},
       {"1 0 0 10\n0 1 0 2O\n", 2, false, 0, "t.hkl, line 2: Iobs \"2O\" is not a number"},
       {"1 0 0 10\n\n0 1.5 0 20\n", 2, false, 0, "t.hkl, line 3: k \"1.5\" is not a whole number"},
       {"1 0 0 10 nan\n", 1, true, 0, "t.hkl, line 1: sigma \"nan\" is not a number"},
       {"1 0 0 1e39\n", 1, false, 0,
        "t.hkl, line 1: Iobs \"1e39\" is too large: the agreement figures square it (at most "
        "1e18)"},
       {"1 0 0 10 2e19\n", 1, true, 0,
        "t.hkl, line 1: sigma \"2e19\" is too large: the agreement figures square it (at most "
        "1e18)"},
       {"1 0 0 1,5\n", 1, false, 0, "t.hkl, line 1: Iobs \"1,5\" is not a number"},
       {"1 0 0 +-5\n", 1, false, 0, "t.hkl, line 1: Iobs \"+-5\" is not a number"},
       {"0 0 0 20\n1 0 0 10\n", 2, false, 0,
        "t.hkl, line 1: the list ends (0 0 0) before its first reflection"},
       {"   1 -10-1x   123.4     5.6\n", 1, true, 0, "t.hkl, line 1: k \"-10-1x\" is not a number"},
       {"header\n", 1, true, 2,
        "t.hkl, line 1: the file ends before the end of its 2 header lines"},
       {"1 0 0 10\n", 0, false, 0,
        "t.hkl, line 0: the number of reflections to import must be at least 1, not 0"},
   };
   for (const Case& c : cases)
   {
      WriteText("t.hkl", c.text);
      try
      {
         HklFileReader reader("t.hkl", kCaller);
         reader.SkipLines(c.skip);
         reader.Read(c.nb, c.withSigma);
         // Reached only when nothing was thrown; the failure is recorded and the loop goes on to
         // the remaining cases.
         ADD_FAILURE() << "accepted: " << c.text;
      }
      catch (const VarnexException& e)
      {
         // The whole message is compared, so any change of wording in the reader has to be
         // repeated in the table.
         EXPECT_EQ(std::string(e.what()), kCaller + " : " + c.message) << c.text;
      }
   }
}

TEST(HklFileReader, AcceptsSignsExponentsAndWholeNumbersWrittenWithDecimals)
{
   VarnexTest::TempDir dir;
   // The first record ends in a carriage return and the second starts with a tab. The third, with
   // seven columns and no line end, lies beyond the two reflections asked for.
   WriteText("t.hkl", "+1 -2 3.0 -1.5e+1\r\n\t-4 0 0 +7\n1 2 3 4 5 6 7");
   HklFileReader reader("t.hkl", kCaller);
   const HklObservations obs = reader.Read(2, false);
   EXPECT_EQ(obs.mH(0), 1);
   EXPECT_EQ(obs.mK(0), -2);
   EXPECT_EQ(obs.mL(0), 3);
   EXPECT_EQ(obs.mIobs(0), -15);
   EXPECT_EQ(obs.mH(1), -4);
   EXPECT_EQ(obs.mIobs(1), 7);
}

TEST(HklFileReader, FileThatCannotBeOpenedRaises)
{
   VarnexTest::TempDir dir;
   VarnexTest::CoutCapture capture;
   try
   {
      HklFileReader reader("missing.hkl", "DiffractionDataSingleCrystal::ImportHklIobsSigma()");
      FAIL();
   }
   catch (const VarnexException& e)
   {
      // The caller's name differs from kCaller here, which shows that the message takes it from
      // the constructor argument.
      EXPECT_STREQ(e.what(), "DiffractionDataSingleCrystal::ImportHklIobsSigma() : Error opening "
                             "file for input:missing.hkl");
   }
}

// SHELX's HKLF 4 layout (tools/make_shelx_hkl_fixture.py): columns that touch, a batch number,
// the 0 0 0 terminator and a line after it; the same reflections as plain numbers beside it.
TEST(HklFileReader, ReadsFilesAsShelxWritesThem)
{
   const std::string dir = std::string(VARNEX_TEST_DATA_DIR) + "/diffraction/single_crystal/";
   HklFileReader shelx(dir + "shelx_hklf4.hkl", kCaller);
   // Asking for 1000 is no error although only 24 are found: the 0 0 0 record ends the list,
   // whereas a file that merely runs out is refused.
   const HklObservations obs = shelx.Read(1000, true);
   HklFileReader plain(dir + "shelx_hklf4_plain.txt", kCaller);
   const HklObservations ref = plain.Read(24, true);
   ASSERT_EQ(24, obs.mH.GetNbElement()) << "the list ends at 0 0 0";
   for (long i = 0; i < 24; ++i)
   {
      EXPECT_EQ(ref.mH(i), obs.mH(i)) << i;
      EXPECT_EQ(ref.mK(i), obs.mK(i)) << i;
      EXPECT_EQ(ref.mL(i), obs.mL(i)) << i;
      EXPECT_EQ(ref.mIobs(i), obs.mIobs(i)) << i;
      EXPECT_EQ(ref.mSigma(i), obs.mSigma(i)) << i;
   }
   // -100 fills all four characters of its column, so no blank separates it from k; splitting at
   // blanks would misread this record.
   EXPECT_EQ(-100, obs.mL(3));

   // A short last field reads as Fortran reads a short record; without sigmas the columns after
   // Iobs are left alone.
   VarnexTest::TempDir temp;
   // The columns are 4, 4, 4, 8 and 8 characters wide. The first record has 27 characters instead
   // of 28, so its sigma field is one short; " -10" and "-11 " touch. The second record carries a
   // batch number after sigma.
   WriteText("t.hkl", "   1 -10-11   123.4     5.6\n   2   0   0    10.0     1.0   3\n");
   // A new reader in each pass starts again at the first line of the file.
   for (const bool withSigma : {true, false})
   {
      HklFileReader reader("t.hkl", kCaller);
      const HklObservations two = reader.Read(2, withSigma);
      EXPECT_EQ((std::vector<long>{1, -10, -11}),
                (std::vector<long>{two.mH(0), two.mK(0), two.mL(0)}));
      EXPECT_FLOAT_EQ(123.4f, two.mIobs(0));
      EXPECT_EQ(2, two.mH(1));
      ASSERT_EQ(withSigma ? 2 : 0, two.mSigma.GetNbElement());
      if (withSigma)
      {
         EXPECT_FLOAT_EQ(5.6f, two.mSigma(0));
      }
   }
}
