/*
 * Holds the written form of a whole environment fixed against a golden file, in both directions,
 * and checks names with special characters and truncated input. Built objects must save to the
 * golden bytes, and the golden bytes must load and save to themselves, so a change to the fixture
 * or to the format needs a new golden file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EnvironmentTestSupport.h"
#include "crystal/Crystal.h"
#include "crystal/ZScatterer.h"
#include "optim/OptimizationObj.h"

using namespace Varnex;

namespace
{
class EnvironmentGoldenTest : public VarnexTest::EnvironmentTest
{
};

const char* const kGoldenFile = "fixture_environment.xml";
// Both the stride and the number of slices, so together the slices take each size once: slice 3
// takes 3, 11, 19 and so on.
constexpr int kNbSlice = 8;

// Every name of the environment, in the order of the file.
std::vector<std::string> AllNames()
{
   std::vector<std::string> names;
   for (long i = 0; i < gAllCrystals.GetNb(); ++i)
   {
      const Crystal& crystal = gAllCrystals.GetObject(i);
      names.push_back(crystal.GetName());
      for (long j = 0; j < crystal.GetScatteringPowerRegistry().GetNb(); ++j)
         names.push_back(crystal.GetScatteringPowerRegistry().GetObject(j).GetName());
      for (long j = 0; j < crystal.GetNbScatterer(); ++j)
      {
         names.push_back(crystal.GetScatterer(j).GetName());
         // Rows of a Z-matrix follow its own name; other kinds of scatterer give their own name
         // alone.
         if (const auto* zmatrix = dynamic_cast<const ZScatterer*>(&crystal.GetScatterer(j)))
            for (long k = 0; k < zmatrix->GetZAtomRegistry().GetNb(); ++k)
               names.push_back(zmatrix->GetZAtomRegistry().GetObject(k).GetName());
      }
   }
   for (long i = 0; i < gAllOptimizationObjs.GetNb(); ++i)
      names.push_back(gAllOptimizationObjs.GetObject(i).GetName());
   return names;
}
} // namespace

TEST_F(EnvironmentGoldenTest, TheFixtureIsWrittenAsTheGoldenFile)
{
   MakeFixtureEnvironment();
   EXPECT_EQ(SaveToText(), ReadTestData(kGoldenFile));
}

TEST_F(EnvironmentGoldenTest, TheGoldenFileLoadsAndSavesAgainToTheSameBytes)
{
   const std::string golden = ReadTestData(kGoldenFile);
   ASSERT_EQ(LoadText(golden), "");
   EXPECT_EQ(SaveToText(), golden);
}

TEST_F(EnvironmentGoldenTest, NamesWithQuotesAmpersandsAndBracketsSurviveARoundTrip)
{
   MakeFixtureEnvironment();
   Crystal& crystal = gAllCrystals.GetObject(0);
   crystal.SetName("C \"1\" & <2>");
   crystal.GetScatteringPowerRegistry().GetObject(0).SetName("O\"&<");
   crystal.GetScatteringPowerRegistry().GetObject(1).SetName("Cu'>");
   crystal.GetScatterer(0).SetName("<Cu1 & \"x\">");
   // The fixture adds Cu1, Dummy, ZMat and Mol in that order, so index 2 is the Z-matrix; the cast
   // throws if another kind stands there.
   auto& zmatrix = dynamic_cast<ZScatterer&>(crystal.GetScatterer(2));
   zmatrix.GetZAtomRegistry().GetObject(1).SetName("Z\"1\"&<");
   const std::vector<std::string> names = AllNames();
   const std::string saved = SaveToText();
   DeleteEnvironment();
   ASSERT_EQ(LoadText(saved), "");
   EXPECT_EQ(AllNames(), names);
   EXPECT_EQ(SaveToText(), saved);
}

// Every byte offset, in slices that run side by side.
class EnvironmentTruncationTest : public VarnexTest::EnvironmentTest,
                                  public ::testing::WithParamInterface<int>
{
};

TEST_P(EnvironmentTruncationTest, EveryTruncationLoadsWhatItHoldsAndIsReported)
{
   const std::string golden = ReadTestData(kGoldenFile);
   // The full size is left out because the complete text loads without a message, while size 0 is
   // an empty input that must be reported.
   for (std::size_t size = GetParam(); size < golden.size(); size += kNbSlice)
   {
      DeleteEnvironment();
      EXPECT_NE(LoadText(golden.substr(0, size)), "") << "truncated at byte " << size;
      // What was read saves again: nothing half-read is left dangling.
      SaveToText();
   }
}

INSTANTIATE_TEST_SUITE_P(Slices, EnvironmentTruncationTest, ::testing::Range(0, kNbSlice));
