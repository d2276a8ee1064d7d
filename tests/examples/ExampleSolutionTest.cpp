#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/CompareSolution.h"
#include "app/SolutionComparison.h"
#include "app/TarkelMain.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"
#include "xml/EnvironmentFile.h"

using namespace Varnex;

namespace
{
const std::string kExamples = VARNEX_EXAMPLES_DIR;

struct ExampleRun
{
   SolutionFigures mPublished, mStart, mSolved;
   StructureComparison mStartComparison, mSolvedComparison;
};

// Solves the example from a random start with the given number of trials and measures the start
// and the solution against the published structure.
ExampleRun SolveExample(const std::string& name, long nbTrial)
{
   ExampleRun run;
   const TarkelTest::ProgramOutcome solved = TarkelTest::RunProgram(
       TARKEL_BINARY, "--nogui --silent -i " + kExamples + "/" + name + ".xml --randomize -n " +
                          std::to_string(nbTrial) + " -o solved.xml");
   EXPECT_EQ(0, solved.mExitCode) << solved.mOutput;
   VarnexTest::CoutCapture quiet;
   run.mPublished = LoadAndMeasure(kExamples + "/" + name + "-published.xml");
   run.mStart = LoadAndMeasure(kExamples + "/" + name + ".xml");
   run.mSolved = LoadAndMeasure("solved.xml");
   run.mStartComparison = CompareStructures(*run.mPublished.mpCrystal, *run.mStart.mpCrystal);
   run.mSolvedComparison = CompareStructures(*run.mPublished.mpCrystal, *run.mSolved.mpCrystal);
   DeleteEnvironment();
   return run;
}

float LargestDistanceWithoutHydrogen(const StructureComparison& comparison)
{
   float largest = 0;
   for (const AtomDistance& atom : comparison.mvAtom)
      if (atom.mSymbol != "H")
         largest = std::max(largest, atom.mDistance);
   return largest;
}
} // namespace

// Anglesite with fewer trials than its example run: from a start far from the answer, every
// atom comes within 0.1 A of its published place and the cost within 3 % of the published
// structure's cost on the same pattern.
TEST(Examples, AnglesiteIsSolvedFromARandomStart)
{
   VarnexTest::TempDir dir;
   const ExampleRun run = SolveExample("PbSO4", 500000);
   EXPECT_GT(run.mStartComparison.mMaxDistance, 1.f);
   EXPECT_LT(run.mSolvedComparison.mMaxDistance, 0.1f) << run.mSolvedComparison.mMaxLabel;
   EXPECT_LT(run.mSolved.mCost, 1.03f * run.mPublished.mCost) << run.mPublished.mCost;
   EXPECT_LT(run.mSolved.mRwp, 1.03f * run.mPublished.mRwp) << run.mPublished.mRwp;
}

// Urea, a flexible molecule on a site of symmetry mm2, with fewer trials than its example run:
// the crystal's dynamical occupancy correction lets the whole molecule sit on the special
// position, every atom but the hydrogens comes within 0.1 A of its published place and the
// cost near the published structure's.
TEST(Examples, UreaIsSolvedFromARandomStart)
{
   VarnexTest::TempDir dir;
   const ExampleRun run = SolveExample("urea", 700000);
   EXPECT_GT(LargestDistanceWithoutHydrogen(run.mStartComparison), 1.f);
   EXPECT_LT(LargestDistanceWithoutHydrogen(run.mSolvedComparison), 0.1f);
   EXPECT_LT(run.mSolved.mCost, 1.1f * run.mPublished.mCost) << run.mPublished.mCost;
   EXPECT_LT(run.mSolved.mRwp, 1.03f * run.mPublished.mRwp) << run.mPublished.mRwp;
}

// Anglesite from the measured Cu K-alpha pattern: every atom comes within 0.25 A of the
// published structure of another sample (the solution fits this pattern better) and the cost
// below the published structure's.
TEST(Examples, AnglesiteIsSolvedFromTheMeasuredPattern)
{
   VarnexTest::TempDir dir;
   const ExampleRun run = SolveExample("PbSO4-CuKa", 1000000);
   EXPECT_GT(run.mStartComparison.mMaxDistance, 1.f);
   EXPECT_LT(run.mSolvedComparison.mMaxDistance, 0.25f) << run.mSolvedComparison.mMaxLabel;
   EXPECT_LT(run.mSolved.mCost, run.mPublished.mCost);
   EXPECT_LT(run.mSolved.mRwp, run.mPublished.mRwp);
}
