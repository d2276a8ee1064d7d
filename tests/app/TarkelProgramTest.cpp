#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "support/TestSupport.h"

namespace
{
struct Outcome
{
   int exitCode;
   std::string output;
};

// Runs the real program in the current folder with no display, as a batch job would.
Outcome RunTarkel(const std::string& arguments)
{
   const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(TARKEL_BINARY) +
                               " " + arguments + " 2>&1";
   FILE* pipe = popen(command.c_str(), "r");
   std::string output;
   char buffer[4096];
   while (pipe != nullptr && fgets(buffer, sizeof(buffer), pipe) != nullptr)
      output += buffer;
   const int status = pipe != nullptr ? pclose(pipe) : -1;
   return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

const std::string kFixture = std::string(VARNEX_TEST_DATA_DIR) + "/app/two-optimizers.xml";

bool Contains(const std::string& text, const std::string& part)
{
   return text.find(part) != std::string::npos;
}
} // namespace

// With nothing loaded (no "-i", a forgotten one, or a file without objects) the batch runs
// nothing and leaves the output's bytes as they were.
TEST(TarkelProgram, BatchRoadWithNothingLoadedWritesNothing)
{
   VarnexTest::TempDir dir;
   std::ofstream("empty.xml") << "<Varnex Date=\"x\">\n</Varnex>\n";
   struct Case
   {
      const char* arguments;
      const char* output;
   };
   for (const Case& c : {Case{"--nogui", "Tarkel-out.xml"},
                         Case{"--nogui " VARNEX_EXAMPLES_DIR "/PbSO4.xml -n 10 -o out.xml", "out.xml"},
                         Case{"--nogui -i empty.xml -n 10 -o out.xml", "out.xml"}})
   {
      std::ofstream(c.output) << "an earlier result";
      const Outcome o = RunTarkel(c.arguments);
      EXPECT_EQ(2, o.exitCode) << o.output;
      EXPECT_TRUE(Contains(o.output, "Tarkel: nothing was loaded (load a file with -i file.xml): "
                                     "nothing was run and \"" +
                                         std::string(c.output) + "\" was not written\n"))
          << o.output;
      EXPECT_EQ("an earlier result", VarnexTest::ReadFile(c.output)) << c.arguments;
      EXPECT_FALSE(Contains(o.output, "Bye"));
   }
}

TEST(TarkelProgram, LoadsInputAndWritesTheNamedOutput)
{
   VarnexTest::TempDir dir;
   const Outcome o = RunTarkel("--nogui -n 0 -i " + kFixture + " -o out.xml");
   EXPECT_EQ(0, o.exitCode) << o.output;
   EXPECT_FALSE(std::filesystem::exists("Tarkel-out.xml"));
   const std::string saved = VarnexTest::ReadFile("out.xml");
   EXPECT_TRUE(Contains(saved, "<GlobalOptimObj Name=\"First\">")) << saved;
   EXPECT_TRUE(Contains(saved, "<GlobalOptimObj Name=\"Second\">")) << saved;
}

TEST(TarkelProgram, TwoOptimizersShareOneTrialCount)
{
   VarnexTest::TempDir dir;
   const Outcome o = RunTarkel("--nogui --silent -n 100 -i " + kFixture);
   EXPECT_EQ(0, o.exitCode) << o.output;
   EXPECT_EQ("Running Tarkel quietly\nTarkel will run for 100 trials\n"
             "End of Tarkel execution. Bye !\n",
             o.output.substr(o.output.find("Running Tarkel quietly")));
}

TEST(TarkelProgram, UsageAndRefusedValuesExitWithOne)
{
   VarnexTest::TempDir dir;
   for (const char* args : {"-x", "-", "--nogui -n", "--nogui -n many", "--finalcost", "-o"})
   {
      const Outcome o = RunTarkel(args);
      EXPECT_EQ(1, o.exitCode) << args;
      EXPECT_TRUE(Contains(o.output, "command-line arguments:\n")) << args;
      EXPECT_FALSE(std::filesystem::exists("Tarkel-out.xml")) << args;
   }
}

// A run refused after the load ends through the exception and its emergency save; everything
// loaded is freed on the way out (the sanitizer build finds any leak), the output is not written.
TEST(TarkelProgram, ARefusedRunEndsWithItsReasonAndTheEmergencySave)
{
   VarnexTest::TempDir dir;
   const Outcome o = RunTarkel("--nogui -n 100 -i " + std::string(VARNEX_TEST_DATA_DIR) +
                               "/app/no-reflections.xml -o out.xml");
   EXPECT_EQ(2, o.exitCode) << o.output;
   EXPECT_TRUE(Contains(o.output, "Tarkel exception thrown!!\n  Message: Single-crystal data "
                                  "\"sx\" holds no reflections"))
       << o.output;
   EXPECT_FALSE(std::filesystem::exists("out.xml"));
   std::size_t nbEmergency = 0;
   for (const auto& entry : std::filesystem::directory_iterator("."))
      nbEmergency += entry.path().filename().string().rfind("Varnex", 0) == 0;
   EXPECT_EQ(1u, nbEmergency);
}

// A random start whose every draw is a cell too large for its reflection list: the program
// refuses with the reason and exit 2, writes no output and saves nothing else, as nothing was
// changed that a save would keep.
TEST(TarkelProgram, ARandomStartThatCannotBeCostedIsRefusedWithoutASave)
{
   VarnexTest::TempDir dir;
   std::string text = VarnexTest::ReadFile(std::string(VARNEX_EXAMPLES_DIR) + "/PbSO4-CuKa.xml");
   for (const char* axis : {"a", "b", "c"})
   {
      const std::string from =
          std::string("Refined=\"0\" Limited=\"1\" Min=\"1\" Max=\"100\" Name=\"") + axis + "\"";
      ASSERT_NE(std::string::npos, text.find(from)) << axis;
      text.replace(text.find(from), from.size(),
                   std::string("Refined=\"1\" Limited=\"1\" Min=\"90\" Max=\"100\" Name=\"") +
                       axis + "\"");
   }
   std::ofstream("huge-cell.xml") << text;
   const Outcome o = RunTarkel("--nogui --randomize -n 100 -i huge-cell.xml -o out.xml");
   EXPECT_EQ(2, o.exitCode) << o.output;
   EXPECT_TRUE(Contains(o.output, "drawing again (at most 50 draws)")) << o.output;
   EXPECT_TRUE(Contains(o.output, "Tarkel: Random start of ")) << o.output;
   EXPECT_TRUE(Contains(o.output, "none of 50 random configurations can be costed; the last "
                                  "one: PowderPatternDiffraction \"PbSO4\""))
       << o.output;
   EXPECT_TRUE(Contains(o.output, "the cell of crystal \"PbSO4\"")) << o.output;
   EXPECT_FALSE(Contains(o.output, "Tarkel exception thrown")) << o.output;
   std::vector<std::string> files;
   for (const auto& entry : std::filesystem::directory_iterator("."))
      files.push_back(entry.path().filename().string());
   EXPECT_EQ(std::vector<std::string>{"huge-cell.xml"}, files);
}

// Memory that runs out ends with a message that says so and the emergency save. The sanitizers
// reserve more address space than the limit leaves, so they cannot take part.
TEST(TarkelProgram, RunningOutOfMemoryIsSaidAndSaved)
{
#if defined(__SANITIZE_ADDRESS__)
   GTEST_SKIP() << "an address-space limit and the address sanitizer exclude each other";
#else
   VarnexTest::TempDir dir;
   // A powder phase of a 3e5 A cell: a list allowed, but larger than 400 MB.
   std::string text =
       VarnexTest::ReadFile(std::string(VARNEX_TEST_DATA_DIR) + "/xml/diffraction_environment.xml");
   const std::string from = "Min=\"1\" Max=\"100\" Name=\"a\">4.27";
   ASSERT_NE(std::string::npos, text.find(from));
   text.replace(text.find(from), from.size(), "Min=\"1\" Max=\"1e6\" Name=\"a\">3e5");
   std::ofstream("big.xml") << text;
   FILE* pipe = popen(("ulimit -v 400000; " + std::string(TARKEL_BINARY) +
                       " --nogui -n 20 -i big.xml -o out.xml 2>&1")
                          .c_str(),
                      "r");
   std::string output;
   char buffer[4096];
   while (pipe != nullptr && fgets(buffer, sizeof(buffer), pipe) != nullptr)
      output += buffer;
   const int status = pipe != nullptr ? pclose(pipe) : -1;
   EXPECT_EQ(2, WIFEXITED(status) ? WEXITSTATUS(status) : -1) << output;
   EXPECT_TRUE(Contains(output, "Message: Tarkel: the computer ran out of memory")) << output;
   EXPECT_TRUE(Contains(output, "Attempting to save Tarkel environment")) << output;
#endif
}

TEST(TarkelProgram, FailedLoadsNeverOverwriteTheOutput)
{
   VarnexTest::TempDir dir;
   {
      std::ofstream("out.xml") << "previous result";
      std::ofstream corrupt("corrupt.xml");
      corrupt << "<Varnex Date=\"x\">\n  <GlobalOptimObj Name=\"First\">\n    <Option Name=";
   }
   for (const char* input : {"missing.xml", "corrupt.xml"})
   {
      const Outcome o = RunTarkel(std::string("--nogui -i ") + input + " -o out.xml");
      EXPECT_NE(0, o.exitCode) << input << o.output;
      EXPECT_TRUE(Contains(o.output, std::string("Tarkel: could not load \"") + input)) << o.output;
      EXPECT_EQ("previous result", VarnexTest::ReadFile("out.xml")) << input;
   }
}

// A refused input changed nothing the user made: the refusal is said, and no emergency file
// lands in the working folder.
TEST(TarkelProgram, ARefusedInputDropsNoEmergencyFile)
{
   VarnexTest::TempDir dir;
   std::ofstream("missing-crystal.xml")
       << "<Varnex Date=\"x\">\n<DiffractionDataSingleCrystal Name=\"sx\" Crystal=\"nowhere\">"
          "<HKLIobsSigmaWeightList>1 0 0 5 1 1</HKLIobsSigmaWeightList>"
          "</DiffractionDataSingleCrystal>\n</Varnex>\n";
   const Outcome o = RunTarkel("--nogui -i missing-crystal.xml -o out.xml");
   EXPECT_EQ(2, o.exitCode) << o.output;
   EXPECT_TRUE(Contains(o.output, "Tarkel: could not load \"missing-crystal.xml\": "
                                  "ObjRegistry<T>::Find(nowhere): Not found !!"))
       << o.output;
   std::vector<std::string> names;
   for (const auto& entry : std::filesystem::directory_iterator("."))
      names.push_back(entry.path().filename().string());
   EXPECT_EQ(std::vector<std::string>{"missing-crystal.xml"}, names);
}

TEST(TarkelProgram, InteractiveRoadIsRefusedWithoutADisplay)
{
   VarnexTest::TempDir dir;
   const Outcome o = RunTarkel("-i " + kFixture);
   EXPECT_EQ(3, o.exitCode) << o.output;
   EXPECT_TRUE(Contains(o.output, "the interactive mode needs a display")) << o.output;
   EXPECT_FALSE(std::filesystem::exists("Tarkel-out.xml"));
}
