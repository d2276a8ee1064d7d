#include <gtest/gtest.h>

#include "app/CompareSolution.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

using namespace Varnex;

// The whole road of each example in a few trials: load, randomise, search, save and compare.
// Cheap enough for the sanitizer build, which leaves the example solutions themselves out.
TEST(ExampleRun, AShortSearchOfEachExampleSavesASolutionToCompare)
{
   const std::string examples = VARNEX_EXAMPLES_DIR;
   for (const std::string name : {"PbSO4", "urea"})
   {
      VarnexTest::TempDir dir;
      const TarkelTest::ProgramOutcome run =
          TarkelTest::RunProgram(TARKEL_BINARY, "--nogui --silent -i " + examples + "/" + name +
                                                    ".xml --randomize -n 2000 -o solved.xml");
      ASSERT_EQ(0, run.mExitCode) << run.mOutput;
      const std::string published = examples + "/" + name + "-published.xml";
      const char* argv[] = {"compare_solution", published.c_str(), "solved.xml"};
      VarnexTest::CoutCapture out;
      EXPECT_EQ(0, CompareSolutionMain(3, argv)) << name;
      EXPECT_NE(std::string::npos, out.str().find("\nLargest distance: ")) << out.str();
   }
}
