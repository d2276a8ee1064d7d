/*
 * Tests saving to and loading from real files: the empty environment, the normal and the emergency
 * save, a save that cannot write and a load that cannot open. File names are relative and land in
 * the temporary folder the fixture provides, which is why one test can search the whole folder for
 * the emergency file.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "EnvironmentTestSupport.h"
#include "core/SaveAll.h"
#include "core/VarnexException.h"
#include "optim/MonteCarloObj.h"
#include "optim/OptimizationObj.h"
#include "support/ScratchMount.h"
#include "support/TestSupport.h"
#include "xml/EnvironmentFile.h"

using namespace Varnex;
using VarnexTest::CoutCapture;
using VarnexTest::ReadFile;

namespace
{
class EnvironmentFileTest : public VarnexTest::EnvironmentTest
{
};

std::vector<std::string> OptimizationObjNames()
{
   std::vector<std::string> names;
   for (long i = 0; i < gAllOptimizationObjs.GetNb(); ++i)
      names.push_back(gAllOptimizationObjs.GetObject(i).GetName());
   return names;
}
} // namespace

TEST_F(EnvironmentFileTest, EmptyEnvironmentIsTheRootAloneWithItsDate)
{
   ASSERT_TRUE(XMLCrystFileSaveAll("empty.xml"));
   const std::string text = ReadFile("empty.xml");
   EXPECT_EQ(MaskDate(text), ReadTestData("empty_environment.xml"));
   // MaskDate has taken the date out of the comparison above, so its form is checked here, on the
   // first line alone.
   EXPECT_TRUE(std::regex_match(text.substr(0, text.find('\n')),
                                std::regex("<Varnex Date=\"[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:"
                                           "[0-9]{2}:[0-9]{2}(GMT|UTC)\">")));
   EXPECT_FALSE(std::filesystem::exists("empty.xml.tmp"));
}

TEST_F(EnvironmentFileTest, SaveAllAndTheEmergencySaveWriteTheWholeEnvironment)
{
   new MonteCarloObj("run \"1\" & <2>");
   ASSERT_TRUE(XMLCrystFileSaveAll("all.xml"));
   const std::string element = "<GlobalOptimObj Name=\"run &quot;1&quot; &amp; &lt;2&gt;\">";
   EXPECT_NE(ReadFile("all.xml").find(element), std::string::npos);

   {
      CoutCapture quiet;
      // Building the exception is enough to write the emergency file; nothing is thrown.
      VarnexException("a fault");
   }
   std::vector<std::filesystem::path> emergency;
   // The emergency file is found by its prefix, as its full name is not known here; all.xml does
   // not match.
   for (const auto& entry : std::filesystem::directory_iterator("."))
      if (entry.path().filename().string().rfind("Varnex", 0) == 0)
         emergency.push_back(entry.path());
   ASSERT_EQ(emergency.size(), 1u);
   EXPECT_NE(ReadFile(emergency[0]).find(element), std::string::npos);

   // The name checked below must come from the file, so the object made above has to go first.
   DeleteEnvironment();
   EXPECT_EQ(LoadText(ReadFile("all.xml")), "");
   EXPECT_EQ(OptimizationObjNames(), std::vector<std::string>{"run \"1\" & <2>"});
}

TEST_F(EnvironmentFileTest, SaveIntoAnUnwritableFolderKeepsTheOldFileAndFails)
{
   // Permission bits do not bind root; a read-only file system does.
   VarnexTest::ScratchMount mount("locked", "size=64k");
   if (geteuid() == 0 && !mount.IsMounted())
      GTEST_SKIP() << "running as root without the right to mount a read-only tmpfs";
   {
      std::ofstream old("locked/env.xml");
      old << "old content";
   }
   if (mount.IsMounted())
      ASSERT_TRUE(mount.RemountReadOnly());
   else
      ASSERT_EQ(chmod("locked", 0500), 0);
   new MonteCarloObj("run");
   const SaveResult saved = XMLCrystFileSaveAll("locked/env.xml");
   // Gives the folder its write permission back so that it can be cleaned up. On the read-only
   // mount the call fails, which does not matter as its result is not used.
   chmod("locked", 0700);
   EXPECT_FALSE(saved);
   EXPECT_FALSE(saved.GetReason().empty());
   EXPECT_EQ(ReadFile("locked/env.xml"), "old content");
}

TEST_F(EnvironmentFileTest, AFileThatCannotBeOpenedIsReported)
{
   CoutCapture capture;
   const XMLLoadResult result = XMLCrystFileLoadAll("no-such-file.xml");
   EXPECT_FALSE(result.IsOk());
   EXPECT_EQ(result.GetMessage(), "XMLCrystFileLoadAll: cannot open \"no-such-file.xml\"");
}
