#include <gtest/gtest.h>

#include <string>

#include "EnvironmentTestSupport.h"

namespace
{
class DiffractionEnvironmentGoldenTest : public VarnexTest::EnvironmentTest
{
};

const char* const kGoldenFile = "diffraction_environment.xml";
constexpr int kNbSlice = 8;
} // namespace

TEST_F(DiffractionEnvironmentGoldenTest, TheFixtureIsWrittenAsTheGoldenFile)
{
   MakeDiffractionFixtureEnvironment();
   EXPECT_EQ(SaveToText(), ReadTestData(kGoldenFile));
}

TEST_F(DiffractionEnvironmentGoldenTest, TheGoldenFileLoadsAndSavesAgainToTheSameBytes)
{
   const std::string golden = ReadTestData(kGoldenFile);
   ASSERT_EQ(LoadText(golden), "");
   EXPECT_EQ(SaveToText(), golden);
}

// Every byte offset, in slices that run side by side.
class DiffractionEnvironmentTruncationTest : public VarnexTest::EnvironmentTest,
                                             public ::testing::WithParamInterface<int>
{
};

TEST_P(DiffractionEnvironmentTruncationTest, EveryTruncationLoadsWhatItHoldsAndIsReported)
{
   const std::string golden = ReadTestData(kGoldenFile);
   // The crystals' own truncations are the crystal fixture's business.
   const std::size_t first = golden.find("  <DiffractionDataSingleCrystal");
   ASSERT_NE(std::string::npos, first);
   for (std::size_t size = first + GetParam(); size < golden.size(); size += kNbSlice)
   {
      DeleteEnvironment();
      EXPECT_NE(LoadText(golden.substr(0, size)), "") << "truncated at byte " << size;
      // What was read saves again: nothing half-read is left dangling.
      SaveToText();
   }
}

INSTANTIATE_TEST_SUITE_P(Slices, DiffractionEnvironmentTruncationTest,
                         ::testing::Range(0, kNbSlice));
