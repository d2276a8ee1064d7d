#ifndef VARNEX_OPTIM_WINDOWRUNOBSERVER_H
#define VARNEX_OPTIM_WINDOWRUNOBSERVER_H

#include <chrono>

#include "optim/RunProgress.h"

namespace Varnex
{

class MonteCarloObj;

// Keeps the windows of a run's optimiser and objects up to date, at a pace a display can follow:
// the optimiser's window re-reads its trial count at each progress step; the windows are synced
// at progress steps and at most every NEW_BEST_REFRESH_INTERVAL for new best configurations,
// whose showing is otherwise deferred to the next step. Without windows nothing is shown.
class WindowRunObserver : public RunObserver
{
public:
   static constexpr std::chrono::milliseconds NEW_BEST_REFRESH_INTERVAL{250};

   explicit WindowRunObserver(MonteCarloObj& optimizer);
   void NewBest(const RunProgress& progress) override;
   void Progress(const RunProgress& progress) override;
   void RunEnded(const RunProgress& progress) override;

private:
   void SyncWindows();

   MonteCarloObj& mOptimizer;
   // Counted from the run's start, so that the many short runs of a private minimiser never
   // sync at all.
   std::chrono::steady_clock::time_point mLastSync;
   bool mNewBestPending = false;
};

} // namespace Varnex

#endif
