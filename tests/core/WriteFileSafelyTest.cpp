/*
 * Checks WriteFileSafely, which hands a stream to a writer function and puts the result in place
 * of the named file only when all went well. The tests work on real files, links, FIFOs and small
 * mounts in a temporary folder, and each looks at the result, the old content or the leftovers. A
 * failure of the file system comes back as a SaveResult with a reason, while an exception from the
 * writer passes through to the caller. Some cases depend on being root and are skipped or changed
 * otherwise.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/SaveAll.h"
#include "support/ScratchMount.h"
#include "support/TestSupport.h"

using namespace Varnex;
using VarnexTest::ReadFile;
using VarnexTest::TempDir;
namespace fs = std::filesystem;

namespace
{
SaveResult Write(const std::string& name, const std::string& text)
{
   return WriteFileSafely(name, [&](std::ostream& os) { os << text; });
}

// Sets up files with a plain stream, so the preparation does not depend on the function under
// test.
void Put(const std::string& name, const std::string& text)
{
   std::ofstream(name) << text;
}

// Everything in the folder but the names given: a save must leave no temporary file.
std::vector<std::string> Others(const fs::path& folder, const std::set<std::string>& expected)
{
   std::vector<std::string> others;
   for (const auto& entry : fs::directory_iterator(folder))
      if (!expected.count(entry.path().filename().string()))
         others.push_back(entry.path().filename().string());
   return others;
}

// Uses lstat, so a link is described as a link and not as its target. The struct starts zeroed, so
// a name that does not exist gives 0, which matches no file type.
mode_t ModeOf(const std::string& name)
{
   struct stat st
   {
   };
   ::lstat(name.c_str(), &st);
   return st.st_mode;
}
} // namespace

TEST(WriteFileSafely, FollowsSymbolicLinksToTheFileTheyName)
{
   TempDir dir;
   fs::create_directory("data");
   Put("data/real.xml", "old");
   fs::create_symlink("real.xml", "data/link.xml");  // relative to the link's folder
   fs::create_symlink("data/link.xml", "chain.xml"); // a link to a link
   ASSERT_TRUE(Write("chain.xml", "new"));
   EXPECT_TRUE(fs::is_symlink("chain.xml"));
   EXPECT_TRUE(fs::is_symlink("data/link.xml"));
   EXPECT_EQ("new", ReadFile("data/real.xml"));
   EXPECT_EQ(std::vector<std::string>{}, Others("data", {"real.xml", "link.xml"}));
   // A link whose file does not exist yet creates it.
   fs::create_symlink("data/later.xml", "dangling.xml");
   ASSERT_TRUE(Write("dangling.xml", "born"));
   EXPECT_EQ("born", ReadFile("data/later.xml"));
}

TEST(WriteFileSafely, WritesDevicesAndFifosInPlaceAndRefusesFolders)
{
   TempDir dir;
   // A device has to be written in place: replacing the name would leave an ordinary file where
   // programs expect the device.
   ASSERT_TRUE(Write("/dev/null", "gone"));
   EXPECT_TRUE(S_ISCHR(ModeOf("/dev/null")));

   ASSERT_EQ(0, ::mkfifo("pipe", 0600));
   std::string received;
   // Opening a FIFO blocks until the other end is opened too, so the reader needs a thread of its
   // own.
   std::thread reader([&] { received = ReadFile("pipe"); });
   const SaveResult piped = Write("pipe", "through the pipe");
   // received may be read only after the join, which ends the reader's access to it.
   reader.join();
   EXPECT_TRUE(piped);
   EXPECT_EQ("through the pipe", received);
   EXPECT_TRUE(S_ISFIFO(ModeOf("pipe")));
   // With nobody reading, the save gives up after its wait instead of blocking for ever.
   const auto start = std::chrono::steady_clock::now();
   const SaveResult unread = Write("pipe", "nobody reads this");
   const double waited =
       std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
   EXPECT_FALSE(unread);
   EXPECT_EQ("no program opened the FIFO for reading within 5 s", unread.GetReason());
   // The lower limit allows 0.1 s for clock differences, the upper one 5 s for a busy machine.
   EXPECT_GE(waited, kFifoReaderWaitSeconds - 0.1);
   EXPECT_LT(waited, kFifoReaderWaitSeconds + 5);

   fs::create_directory("folder.xml");
   const SaveResult folder = Write("folder.xml", "x");
   EXPECT_FALSE(folder);
   EXPECT_EQ("Is a directory", folder.GetReason());
   // The refusal must not leave a temporary file inside the folder either.
   EXPECT_TRUE(fs::is_empty("folder.xml"));
}

TEST(WriteFileSafely, NeverFollowsAPlantedTemporaryNameAndKeepsTheMode)
{
   TempDir dir;
   Put("victim", "precious");
   Put("out.xml", "old");
   ASSERT_EQ(0, ::chmod("out.xml", 0600));
   // Links under every name a careless writer might use for its temporary file.
   fs::create_symlink("victim", "out.xml.tmp");
   // Together with out.xml.tmp this plants 21 links. A save that opened one of these names without
   // insisting on a new file would overwrite victim.
   for (int i = 1; i <= 20; ++i)
      fs::create_symlink("victim",
                         "out.xml.tmp-" + std::to_string(::getpid()) + "-" + std::to_string(i));
   ASSERT_TRUE(Write("out.xml", "new"));
   EXPECT_EQ("precious", ReadFile("victim"));
   EXPECT_EQ("new", ReadFile("out.xml"));
   // The mask drops the file type bits and keeps the permission bits.
   EXPECT_EQ(0600u, ModeOf("out.xml") & 07777);
   // As root, the owner of the file it replaces.
   if (::geteuid() == 0)
   {
      // Only root may give a file away. The ids differ from root's, so a new file that merely
      // belonged to the writer would be noticed.
      ASSERT_EQ(0, ::chown("out.xml", 1234, 5678));
      ASSERT_TRUE(Write("out.xml", "newer"));
      struct stat st
      {
      };
      ::stat("out.xml", &st);
      EXPECT_EQ(1234u, st.st_uid);
      EXPECT_EQ(5678u, st.st_gid);
   }
   // 22 is the 21 planted links plus victim.
   EXPECT_EQ(22u, Others(".", {"out.xml"}).size()) << "the planted links only";
}

TEST(WriteFileSafely, FailureSaysWhyAndKeepsTheOldFile)
{
   TempDir dir;
   const SaveResult noFolder = Write("no/such/folder/file.xml", "x");
   EXPECT_FALSE(noFolder);
   EXPECT_EQ("No such file or directory", noFolder.GetReason());

   Put("file.xml", "first");
   // The writer fails after some text has gone out, so the partial text must land neither in
   // file.xml nor in a file left beside it.
   EXPECT_THROW(WriteFileSafely("file.xml",
                                [](std::ostream& os)
                                {
                                   os << "partial";
                                   throw std::runtime_error("writer failed");
                                }),
                std::runtime_error);
   EXPECT_EQ("first", ReadFile("file.xml"));
   EXPECT_EQ(std::vector<std::string>{}, Others(".", {"file.xml"}));
}

TEST(WriteFileSafely, ReadOnlyFolderKeepsTheOldFile)
{
   TempDir dir;
   // Permission bits do not bind root; a read-only file system does.
   VarnexTest::ScratchMount mount("ro", "size=64k");
   // Without the mount, root would write into the folder despite its mode and the test would prove
   // nothing.
   if (geteuid() == 0 && !mount.IsMounted())
      GTEST_SKIP() << "running as root without the right to mount a read-only tmpfs";
   // Has to come before the folder is made read-only.
   Put("ro/env.xml", "old content");
   if (mount.IsMounted())
      ASSERT_TRUE(mount.RemountReadOnly());
   else
      ASSERT_EQ(0, ::chmod("ro", 0500));
   // The chmod that follows gives back write permission, without which the entries of the folder
   // could not be removed by an ordinary user.
   const SaveResult saved = Write("ro/env.xml", "new");
   ::chmod("ro", 0700);
   EXPECT_FALSE(saved);
   // The two ways of blocking the write give different system errors.
   EXPECT_EQ(mount.IsMounted() ? "Read-only file system" : "Permission denied", saved.GetReason());
   EXPECT_EQ("old content", ReadFile("ro/env.xml"));
}

TEST(WriteFileSafely, FullDiskKeepsTheOldFileAndLeavesNoTemporary)
{
   TempDir dir;
   VarnexTest::ScratchMount mount("small", "size=64k");
   if (!mount.IsMounted())
      GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
   Put("small/env.xml", "old content");
   // 200000 bytes cannot fit in 64k = 65536 bytes, so the space runs out partway through the new
   // content.
   const SaveResult saved = Write("small/env.xml", std::string(200000, 'x'));
   EXPECT_FALSE(saved);
   EXPECT_EQ("No space left on device", saved.GetReason());
   EXPECT_EQ("old content", ReadFile("small/env.xml"));
   // A partial file left here would go on filling the disk.
   EXPECT_EQ(std::vector<std::string>{}, Others("small", {"env.xml"}));
}
