/*
 * Installs one handler for SIGINT and SIGTERM while an object lives and puts the former handlers
 * back when it is destroyed. The handler tells the first signal from a later one through an
 * atomic, which keeps the first number even after the object is gone.
 */
#include "app/BatchInterruption.h"

#include <unistd.h>

#include <atomic>
#include <csignal>

#include "app/TarkelMain.h"
#include "core/SaveAll.h"
#include "optim/OptimizationObj.h"

namespace Varnex
{

namespace
{
std::atomic<int> gSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");
struct sigaction gOldInt, gOldTerm;

// Only async-signal-safe work: lock-free atomics, unlink and _exit.
extern "C" void OnStopSignal(int signal)
{
   int none = 0;
   // Only the exchange from 0 succeeds: after SIGINT then SIGTERM, the second takes the exit
   // branch and gSignal still holds SIGINT.
   if (!gSignal.compare_exchange_strong(none, signal))
   {
      RemoveTemporaryOfSaveInProgress();
      ::_exit(kExitNotSaved);
   }
   OptimizationObj::RequestStopOfAllRuns();
}
} // namespace

BatchInterruption::BatchInterruption()
{
   struct sigaction action
   {
   };
   action.sa_handler = OnStopSignal;
   sigemptyset(&action.sa_mask);
   action.sa_flags = SA_RESTART;
   sigaction(SIGINT, &action, &gOldInt);
   sigaction(SIGTERM, &action, &gOldTerm);
}

BatchInterruption::~BatchInterruption()
{
   sigaction(SIGINT, &gOldInt, nullptr);
   sigaction(SIGTERM, &gOldTerm, nullptr);
}

int BatchInterruption::GetSignal()
{
   return gSignal;
}

} // namespace Varnex
