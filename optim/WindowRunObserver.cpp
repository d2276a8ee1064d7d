#include "optim/WindowRunObserver.h"

#include "optim/MonteCarloObj.h"

namespace Varnex
{

WindowRunObserver::WindowRunObserver(MonteCarloObj& optimizer)
    : mOptimizer(optimizer), mLastSync(std::chrono::steady_clock::now())
{
}

void WindowRunObserver::NewBest(const RunProgress&)
{
   mNewBestPending = true;
   if (std::chrono::steady_clock::now() - mLastSync >= NEW_BEST_REFRESH_INTERVAL)
      SyncWindows();
}

void WindowRunObserver::Progress(const RunProgress& progress)
{
   if (mNewBestPending)
      SyncWindows();
   if (MonteCarloWindow* window = mOptimizer.WXGet())
      window->RefreshTrialCount(progress.nbTrialToGo);
}

void WindowRunObserver::RunEnded(const RunProgress& progress)
{
   // A user's run shows where it ended; the private minimisers' runs (annealing without a
   // window) leave that to the run they serve.
   if (progress.algorithm == ALGORITHM_TEMPERING || mOptimizer.WXGet() != nullptr)
      SyncWindows();
}

void WindowRunObserver::SyncWindows()
{
   mOptimizer.UpdateDisplay();
   mLastSync = std::chrono::steady_clock::now();
   mNewBestPending = false;
}

} // namespace Varnex
