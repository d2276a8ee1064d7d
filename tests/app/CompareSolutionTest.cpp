/*
 * Runs the structure comparison program in-process and checks its exit code and printed report.
 * Compare() builds an argument list as main would get it and captures the output, from which the
 * tests pick out costs and distances. They cover a solution with known shifts, the alignment of
 * long labels, and failures: code 1 for wrong usage and 2 for an unreadable file.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/CompareSolution.h"
#include "crystal/Crystal.h"
#include "support/TestSupport.h"

using namespace Varnex;

namespace
{
const std::string kData = std::string(VARNEX_TEST_DATA_DIR) + "/app/";

struct Outcome
{
   int mCode;
   std::string mOutput;
};

Outcome Compare(const std::vector<std::string>& arguments)
{
   // Holds pointers into the strings of arguments, which outlive the call below.
   std::vector<const char*> argv{"compare_solution"};
   for (const std::string& a : arguments)
      argv.push_back(a.c_str());
   VarnexTest::CoutCapture out;
   const int code = CompareSolutionMain(static_cast<int>(argv.size()), argv.data());
   return {code, out.str()};
}

// Returns the text from the first match to the end, or an empty string. On an empty string the
// callers' substr(26) throws, so a missing cost line fails the test.
std::string LinesFrom(const std::string& text, const std::string& first)
{
   const size_t start = text.find(first);
   return start == std::string::npos ? std::string() : text.substr(start);
}
} // namespace

// The solution file has its origin at (1/2, 0, 1/2) of the published one, Pb on a symmetric
// copy and O3 moved by 0.054 A along b.
TEST(CompareSolutionProgram, ReportsCostsAndDistancesOfAHandMadeSolution)
{
   const Outcome o = Compare({kData + "anglesite-published.xml", kData + "anglesite-solved.xml"});
   EXPECT_EQ(0, o.mCode) << o.mOutput;
   // The costs are the anti-bump costs of the O-O distance of 2.5 A, the published one smaller.
   const float published = std::stof(LinesFrom(o.mOutput, "Published structure: cost ").substr(26));
   // Both cost headings are padded to 26 characters, so the number begins at the same offset in
   // each.
   const float solved = std::stof(LinesFrom(o.mOutput, "Solution:            cost ").substr(26));
   EXPECT_LT(0, published) << o.mOutput;
   EXPECT_LT(published, solved) << o.mOutput;
   // The comparison runs to the end of the output, so anything printed after the largest distance
   // would fail it.
   EXPECT_EQ("Origin of the solution: (1/2, 0, 1/2)\n"
             "Distance of each atom from its published position (A):\n"
             "  Pb      0.000\n"
             "  S       0.000\n"
             "  O1      0.000\n"
             "  O2      0.000\n"
             "  O3      0.054\n"
             "Largest distance: 0.054 A (O3)\n",
             LinesFrom(o.mOutput, "Origin"));
   // Everything loaded is freed again.
   EXPECT_EQ(0, gAllCrystals.GetNb());
}

TEST(CompareSolutionProgram, LongLabelsNeverRunIntoTheirDistances)
{
   VarnexTest::TempDir dir;
   for (const char* name : {"anglesite-published.xml", "anglesite-solved.xml"})
   {
      std::string text = VarnexTest::ReadFile(kData + name);
      const std::string from = "<Atom Name=\"O3\"";
      // The match includes the opening of the Atom tag, so only the atom's name changes. If it
      // were not found, replace would throw.
      text.replace(text.find(from), from.size(), "<Atom Name=\"O3_apical_oxygen\"");
      std::ofstream(name) << text;
   }
   const Outcome o = Compare({"anglesite-published.xml", "anglesite-solved.xml"});
   EXPECT_EQ(0, o.mCode) << o.mOutput;
   // The new label has 16 characters. The column widens for every row, so Pb is followed by 15
   // blanks and both distances line up.
   EXPECT_NE(std::string::npos, o.mOutput.find("\n  Pb               0.000\n")) << o.mOutput;
   EXPECT_NE(std::string::npos, o.mOutput.find("\n  O3_apical_oxygen 0.054\n")) << o.mOutput;
}

TEST(CompareSolutionProgram, UsageAndUnreadableFiles)
{
   const Outcome usage = Compare({kData + "anglesite-published.xml"});
   EXPECT_EQ(1, usage.mCode);
   EXPECT_EQ(0u, usage.mOutput.find("usage: compare_solution published.xml solution.xml\n"));

   VarnexTest::TempDir dir;
   const Outcome missing = Compare({kData + "anglesite-published.xml", "absent.xml"});
   EXPECT_EQ(2, missing.mCode);
   EXPECT_NE(std::string::npos,
             missing.mOutput.find("compare_solution: cannot load \"absent.xml\""))
       << missing.mOutput;
   // The first file had loaded before the second failed, and its crystal must be freed on this
   // path too.
   EXPECT_EQ(0, gAllCrystals.GetNb());
}
