#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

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

TEST(BatchSignal, ASecondSignalEndsAtOnce)
{
   VarnexTest::TempDir dir;
   // Writing a FIFO that nobody reads blocks: the program would wait there for ever.
   ASSERT_EQ(0, ::mkfifo("blocked.xml", 0600));
   LongBatchRun run("blocked.xml");
   ASSERT_TRUE(run.IsSpawned());
   ASSERT_TRUE(run.WaitForTrials());
   run.Send(SIGINT);
   std::this_thread::sleep_for(std::chrono::milliseconds(100));
   run.Send(SIGTERM);
   EXPECT_EQ(143, run.Wait());
}
