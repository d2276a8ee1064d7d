/*
 * Checks what happens when a VarnexException is constructed: the message is printed to std::cout
 * and then the environment is saved to a dated file in the current folder. Most tests here never
 * throw, because the constructor does all of this work. They run in a temporary folder with the
 * output captured, and some swap the save hook for one that fails. A refused input or a
 * NothingToLoseScope suppresses the save but not the message.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "core/InformUser.h"
#include "core/SaveAll.h"
#include "core/VarnexException.h"
#include "support/TestSupport.h"

using namespace Varnex;
using VarnexTest::CoutCapture;
using VarnexTest::TempDir;

namespace
{
// Shared by the tests of this program, so a test that checks the count sets it to zero first.
int gSaves = 0;

// Throws from inside a save, so that a second exception is constructed while the first is still
// being handled.
SaveResult SaveThatThrowsAnotherException(const std::string& fileName)
{
   ++gSaves;
   throw VarnexException("inner failure while saving " + fileName);
}

SaveResult SaveThatFailsQuietly(const std::string&)
{
   ++gSaves;
   return SaveResult::Failure("Read-only file system");
}

// Lists everything in the folder, whatever its name, so a forgotten temporary file raises the
// count as well.
std::vector<std::filesystem::path> SavedFiles()
{
   std::vector<std::filesystem::path> files;
   for (const auto& entry : std::filesystem::directory_iterator("."))
      files.push_back(entry.path().filename());
   // directory_iterator gives entries in no fixed order.
   std::sort(files.begin(), files.end());
   return files;
}

// Clears the hook in its destructor, so a test that leaves early through an ASSERT does not pass
// its failing hook on to the next one.
struct RestoreSaveHook
{
   ~RestoreSaveHook() { SetSaveAllHook(nullptr); }
};
} // namespace

TEST(VarnexException, ReportsAndWritesTheEmergencyFile)
{
   TempDir dir;
   CoutCapture out;
   const VarnexException e("Crystal::Something(): it failed");
   EXPECT_STREQ("Crystal::Something(): it failed", e.what());

   const std::regex expected(
       "Tarkel exception thrown!!\n"
       "  Message: Crystal::Something\\(\\): it failed\n"
       "Attempting to save Tarkel environment to file:"
       "(Varnex[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}-[0-9]{2}-[0-9]{2}\\.xml)\n");
   std::smatch m;
   // The matches in m point into this string, so it must be a named variable that outlives them.
   const std::string text = out.str();
   ASSERT_TRUE(std::regex_match(text, m, expected)) << text;
   const std::string content = VarnexTest::ReadFile(m[1].str());
   EXPECT_TRUE(
       std::regex_match(content, std::regex("<Varnex Date=\"[0-9T:-]+[A-Z]*\">\n</Varnex>\n")))
       << content;
   EXPECT_EQ(1u, SavedFiles().size()) << "no temporary file left behind";
}

// A refusal of input that changed nothing, or any failure while nothing can be lost, is
// reported the same way but drops no file in the working folder.
TEST(VarnexException, ARefusalBeforeAnyChangeMakesNoEmergencyFile)
{
   TempDir dir;
   CoutCapture out;
   {
      // The InputRefused argument is what marks this exception as one that needs no save; the
      // message is printed all the same.
      const VarnexException refused("Importer(): file.dat, line 3: not a number",
                                    InputRefused{});
      EXPECT_STREQ("Importer(): file.dat, line 3: not a number", refused.what());
   }
   {
      // Acts through its lifetime: an exception constructed before the closing brace saves
      // nothing.
      const NothingToLoseScope nothingToLose;
      const VarnexException duringLoad("ObjRegistry<T>::Find(x): Not found !!");
   }
   EXPECT_EQ(out.str(), "Tarkel exception thrown!!\n  Message: Importer(): file.dat, line 3: not "
                        "a number\nTarkel exception thrown!!\n  Message: "
                        "ObjRegistry<T>::Find(x): Not found !!\n");
   EXPECT_TRUE(SavedFiles().empty());
   // The scope is over: a failure saves again.
   const VarnexException after("a run failed");
   EXPECT_EQ(1u, SavedFiles().size());
}

TEST(VarnexException, NeverOverwritesAnEarlierEmergencyFileOfTheSameSecond)
{
   TempDir dir;
   CoutCapture out;
   // The name of the file resolves only whole seconds, so saves in quick succession compete for
   // the same name.
   for (int i = 0; i < 3; ++i)
      VarnexException("again");
   const auto files = SavedFiles();
   // Three saves within at most two distinct seconds must give three distinct files.
   EXPECT_EQ(3u, files.size());
}

TEST(VarnexException, ExceptionDuringTheSaveDoesNotStartAnotherSave)
{
   TempDir dir;
   RestoreSaveHook restore;
   SetSaveAllHook(SaveThatThrowsAnotherException);
   gSaves = 0;
   CoutCapture out;
   // The hook runs once, for the outer exception, and throws. The inner one prints its message
   // without calling the hook again, which would otherwise recurse, and nothing escapes this
   // constructor.
   VarnexException("outer");
   EXPECT_EQ(1, gSaves);
   const std::string text = out.str();
   EXPECT_NE(std::string::npos, text.find("  Message: outer\n"));
   EXPECT_NE(std::string::npos,
             text.find("Tarkel exception thrown!!\n  Message: inner failure while saving Varnex"));
   // The search starts at the inner message, because the outer exception has rightly printed its
   // own "Attempting" line before it.
   EXPECT_EQ(std::string::npos, text.find("Attempting", text.find("inner failure")))
       << "the inner exception must not save again";
   EXPECT_NE(std::string::npos,
             text.find("Sorry, failed to save Tarkel environment: the save raised an exception\n"));

   // The guard is released afterwards: the next failure saves again.
   SetSaveAllHook(SaveThatFailsQuietly);
   VarnexException("next");
   // The count was not reset, so 2 means one save per outer failure.
   EXPECT_EQ(2, gSaves);
}

TEST(VarnexException, SaveThatCannotWriteIsReported)
{
   TempDir dir;
   RestoreSaveHook restore;
   SetSaveAllHook(SaveThatFailsQuietly);
   CoutCapture out;
   VarnexException("cannot write");
   EXPECT_NE(std::string::npos,
             out.str().find("Sorry, failed to save Tarkel environment: Read-only file system\n"));
}

TEST(InformUser, DefaultHookWritesTheTextAndALineEnd)
{
   EXPECT_EQ(&DefaultInformUser, gInformUserHook);
   CoutCapture out;
   gInformUserHook("Importing data");
   EXPECT_EQ("Importing data\n", out.str());
}
