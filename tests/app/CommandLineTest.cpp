/*
 * Checks the command-line parser through a helper that gathers everything a parse yields: status,
 * settings, files asked for, and text on both output streams. The load callback only records names
 * and returns a chosen result, so no input file is needed. The tests cover defaults and
 * announcements, the order of loading, refused arguments and the exact usage text.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "app/CommandLine.h"
#include "support/TestSupport.h"

using namespace Varnex;

namespace
{
struct Parsed
{
   CommandLineStatus status;
   CommandLineSettings settings;
   // Names that reached the load callback, in order, including one whose load failed.
   std::vector<std::string> loaded;
   std::string output;
   std::string errors;
};

Parsed Parse(std::vector<const char*> args, bool loadSucceeds = true)
{
   // The parser expects the program's name in front, as in main's argv.
   args.insert(args.begin(), "tarkel");
   Parsed p;
   VarnexTest::CoutCapture out;
   std::ostringstream errors;
   // The stream buffer is put back right after the parse; otherwise std::cerr would keep pointing
   // into the local stream once this function returns.
   std::streambuf* const oldErrors = std::cerr.rdbuf(errors.rdbuf());
   p.status = ParseCommandLine(
       static_cast<int>(args.size()), args.data(),
       [&](const std::string& name)
       {
          // Recorded before the result is returned, so that a failing load also shows in the list.
          p.loaded.push_back(name);
          return loadSucceeds;
       },
       p.settings);
   std::cerr.rdbuf(oldErrors);
   p.output = out.str();
   p.errors = errors.str();
   return p;
}
} // namespace

TEST(CommandLine, DefaultsAndAnnouncements)
{
   const Parsed none = Parse({});
   EXPECT_EQ(CommandLineStatus::Ok, none.status);
   EXPECT_TRUE(none.settings.mUseGui);
   EXPECT_EQ(1000000, none.settings.mNbTrial);
   EXPECT_EQ("Tarkel-out.xml", none.settings.mOutputFile);
   // Defaults are not announced; only options that were given print a line.
   EXPECT_EQ("", none.output);

   // One call combines most options with two traps: a repeated -o, and a file name without -i.
   const Parsed all = Parse({"--nogui", "--randomize", "--silent", "--finalcost", "0.15", "-n",
                             "5000", "-o", "a.xml", "-o", "b.xml", "--only3d", "bare.xml"});
   EXPECT_EQ(CommandLineStatus::Ok, all.status);
   // The lines follow the order of the arguments. Neither -o nor --only3d announces anything.
   EXPECT_EQ("Running Tarkel without GUI\n"
             "Randomizing parameters before running\n"
             "Running Tarkel quietly\n"
             "Tarkel will stop after reaching cost:0.15\n"
             "Tarkel will run for 5000 trials\n"
             "Tarkel: \"bare.xml\" was ignored: -i loads a file (-i bare.xml)\n",
             all.output);
   // The warning goes to both streams, so it is seen even when one of them is redirected.
   EXPECT_EQ("Tarkel: \"bare.xml\" was ignored: -i loads a file (-i bare.xml)\n", all.errors);
   EXPECT_FALSE(all.settings.mUseGui);
   EXPECT_TRUE(all.settings.mRandomize);
   EXPECT_TRUE(all.settings.mSilent);
   EXPECT_FLOAT_EQ(0.15f, all.settings.mFinalCost);
   EXPECT_EQ(5000, all.settings.mNbTrial);
   EXPECT_EQ("b.xml", all.settings.mOutputFile) << "the last -o wins";
   EXPECT_TRUE(all.settings.mOnly3D);
   EXPECT_TRUE(all.loaded.empty()) << "a bare file name is ignored";
}

TEST(CommandLine, InputFilesLoadInOrderAndMapsAreListed)
{
   // Maps and input files are interleaved here to show that each list keeps its own order. Maps
   // are only listed in the settings and never reach the load callback.
   const Parsed p = Parse(
       {"--loadfouriergrd", "m1.grd", "-i", "a.xml", "-i", "b.xml", "--loadfouriergrd", "m2.grd"});
   EXPECT_EQ(CommandLineStatus::Ok, p.status);
   EXPECT_EQ((std::vector<std::string>{"a.xml", "b.xml"}), p.loaded);
   EXPECT_TRUE(p.settings.mLoadFourierMaps);
   EXPECT_EQ((std::vector<std::string>{"m1.grd", "m2.grd"}), p.settings.mFourierMapFiles);

   // The loader refuses the first file, so b.xml must not be tried.
   const Parsed failed = Parse({"-i", "a.xml", "-i", "b.xml"}, false);
   EXPECT_EQ(CommandLineStatus::LoadFailed, failed.status);
   EXPECT_EQ(std::vector<std::string>{"a.xml"}, failed.loaded) << "stops at the first failure";
}

TEST(CommandLine, RefusedArgumentsGiveTheUsage)
{
   // These are unknown options, options whose value is missing, and values that are not wholly
   // numeric: "12x" is refused rather than read as 12. Valid options ahead of a bad one do not
   // save the command line.
   const std::vector<std::vector<const char*>> cases = {
       {"-x"},
       {"-"},
       {"--nogui", "-n", "10", "--bogus"},
       {"-n"},
       {"-n", "abc"},
       {"-n", "12x"},
       {"--finalcost"},
       {"--finalcost", "cheap"},
       {"-i"},
       {"-o"},
       {"--loadfouriergrd"},
   };
   for (const auto& args : cases)
      EXPECT_EQ(CommandLineStatus::Usage, Parse(args).status) << args.back();
}

TEST(CommandLine, UsageText)
{
   VarnexTest::CoutCapture out;
   PrintUsage();
   // The text is compared whole. Its default of 1000000 trials has to agree with the one expected
   // in DefaultsAndAnnouncements.
   EXPECT_EQ("command-line arguments:\n"
             "   -i input.xml: input 'in.xml' file\n"
             "   --loadfouriergrd map.grd: load and display 'map.grd' fourier map with (first) "
             "crystal structure\n"
             "   --nogui: run without GUI, automatically launches optimization\n"
             "      options with --nogui:\n"
             "         -n 10000     : run for 10000 trials at most (default: 1000000)\n"
             "         -o out.xml   : output in 'out.xml'\n"
             "         --randomize  : randomize initial configuration\n"
             "         --silent     : (almost) no text output\n"
             "         --finalcost 0.15 : run optimization until cost < 0.15\n"
             "\n",
             out.str());
}
