#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "support/TestSupport.h"

extern char** environ;

namespace
{
const std::string kFixture = std::string(VARNEX_TEST_DATA_DIR) + "/app/two-optimizers.xml";

// The real program on a long run, its output in "log.txt".
class LongBatchRun
{
public:
   explicit LongBatchRun(const std::string& output)
   {
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_addopen(&actions, 1, "log.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      posix_spawn_file_actions_adddup2(&actions, 1, 2);
      const std::string binary = TARKEL_BINARY;
      const char* argv[] = {binary.c_str(), "--nogui", "-i",           kFixture.c_str(), "-n",
                            "2000000000",   "-o",      output.c_str(), nullptr};
      mSpawned = posix_spawn(&mPid, binary.c_str(), &actions, nullptr,
                             const_cast<char* const*>(argv), environ) == 0;
      posix_spawn_file_actions_destroy(&actions);
   }
   ~LongBatchRun()
   {
      if (mSpawned && !mReaped)
      {
         ::kill(mPid, SIGKILL);
         ::waitpid(mPid, nullptr, 0);
      }
   }
   bool IsSpawned() const { return mSpawned; }
   // Waits until the optimisation has made progress.
   bool WaitForTrials()
   {
      for (int i = 0; i < 1000; ++i)
      {
         if (VarnexTest::ReadFile("log.txt").find("Trial :3000 ") != std::string::npos)
            return true;
         std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      return false;
   }
   void Send(int signal) { ::kill(mPid, signal); }
   // The exit code, or -1 when it did not exit normally.
   int Wait()
   {
      int status = 0;
      ::waitpid(mPid, &status, 0);
      mReaped = true;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
   }

private:
   pid_t mPid = -1;
   bool mSpawned = false;
   bool mReaped = false;
};

std::size_t Count(const std::string& text, const std::string& part)
{
   std::size_t n = 0;
   for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1))
      ++n;
   return n;
}
} // namespace

TEST(BatchSignal, InterruptOrTerminateStopsTheRunAndSavesEverything)
{
   for (const auto& [signal, code] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}})
   {
      VarnexTest::TempDir dir;
      LongBatchRun run("out.xml");
      ASSERT_TRUE(run.IsSpawned());
      ASSERT_TRUE(run.WaitForTrials());
      run.Send(signal);
      EXPECT_EQ(code, run.Wait());
      const std::string log = VarnexTest::ReadFile("log.txt");
      EXPECT_EQ(1u, Count(log, "Refinement Stopped")) << "one run stopped, no later run began";
      EXPECT_NE(std::string::npos, log.find("End of Tarkel execution. Bye !"));
      const std::string out = VarnexTest::ReadFile("out.xml");
      EXPECT_EQ(2u, Count(out, "<GlobalOptimObj ")) << out;
      EXPECT_EQ(out.size() - 9, out.rfind("</Varnex>"));
   }
}

// A FIFO that nobody reads: the save gives up after its wait, on one signal, and says why; a
// second signal during the wait ends the program at once with the code of a save not done.
TEST(BatchSignal, AFifoNobodyReadsIsGivenUpAndASecondSignalEndsAtOnce)
{
   struct Case
   {
      std::vector<int> signals;
      int code;
      double maxSeconds;
   };
   for (const Case& c : {Case{{SIGTERM}, 2, 15}, Case{{SIGINT, SIGTERM}, 4, 2}})
   {
      VarnexTest::TempDir dir;
      ASSERT_EQ(0, ::mkfifo("blocked.xml", 0600));
      LongBatchRun run("blocked.xml");
      ASSERT_TRUE(run.IsSpawned());
      ASSERT_TRUE(run.WaitForTrials());
      const auto start = std::chrono::steady_clock::now();
      for (const int signal : c.signals)
      {
         run.Send(signal);
         std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      EXPECT_EQ(c.code, run.Wait());
      EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                c.maxSeconds);
      if (c.code == 2)
      {
         EXPECT_NE(std::string::npos,
                   VarnexTest::ReadFile("log.txt").find(
                       "could not write \"blocked.xml\": no program opened the FIFO for reading "
                       "within 5 s"))
             << VarnexTest::ReadFile("log.txt");
      }
   }
}

namespace
{
// The single-crystal fixture with 100000 more reflections: a save of a few megabytes.
void WriteBigEnvironment(const std::string& name)
{
   std::string text =
       VarnexTest::ReadFile(std::string(VARNEX_TEST_DATA_DIR) + "/xml/diffraction_environment.xml");
   std::string rows;
   for (int i = 0; i < 100000; ++i)
      rows += "      " + std::to_string(i % 81 - 40) + " " + std::to_string(i % 71 - 35) + " " +
              std::to_string(i % 40 + 1) + " 123.4567 2.345 1 \n";
   const std::string mark = "    </HKLIobsSigmaWeightList>";
   text.insert(text.find(mark), rows);
   std::ofstream(name) << text;
}

bool HasTemporary(const std::string& name)
{
   for (const auto& entry : std::filesystem::directory_iterator("."))
      if (entry.path().filename().string().rfind(name + ".tmp-", 0) == 0)
         return true;
   return false;
}
} // namespace

// A second signal while the output is being written: the program ends with the code of a save
// not done, the previous output whole and no temporary file left. The program is held (SIGSTOP)
// once its temporary file exists, so that both signals land in the save.
TEST(BatchSignal, ASecondSignalDuringTheSaveLeavesThePreviousOutputAndNoTemporary)
{
   VarnexTest::TempDir dir;
   WriteBigEnvironment("big.xml");
   std::ofstream("out.xml") << "previous result";
   int landed = 0;
   for (int attempt = 0; attempt < 20 && landed < 3; ++attempt)
   {
      pid_t pid = -1;
      const std::string binary = TARKEL_BINARY;
      const char* argv[] = {binary.c_str(), "--nogui", "-n",   "0", "-i", "big.xml",
                            "-o",           "out.xml", nullptr};
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
      ASSERT_EQ(0, posix_spawn(&pid, binary.c_str(), &actions, nullptr,
                               const_cast<char* const*>(argv), environ));
      posix_spawn_file_actions_destroy(&actions);
      const auto start = std::chrono::steady_clock::now();
      while (!HasTemporary("out.xml") &&
             std::chrono::steady_clock::now() - start < std::chrono::seconds(30) &&
             ::waitpid(pid, nullptr, WNOHANG) == 0)
      {
      }
      ::kill(pid, SIGSTOP);
      const bool inTheSave = HasTemporary("out.xml");
      if (inTheSave)
      {
         ::kill(pid, SIGINT);
         ::kill(pid, SIGTERM);
      }
      ::kill(pid, SIGCONT);
      int status = 0;
      ::waitpid(pid, &status, 0);
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_FALSE(HasTemporary("out.xml"));
      if (inTheSave)
      {
         ++landed;
         EXPECT_EQ(4, WEXITSTATUS(status));
         EXPECT_EQ("previous result", VarnexTest::ReadFile("out.xml"));
      }
      else
         std::ofstream("out.xml") << "previous result"; // the save was done before the hold
   }
   EXPECT_GT(landed, 0) << "no hold fell within a save";
}
