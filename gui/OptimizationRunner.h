#ifndef VARNEX_GUI_OPTIMIZATIONRUNNER_H
#define VARNEX_GUI_OPTIMIZATIONRUNNER_H

#include <atomic>
#include <functional>
#include <memory>

#include <wx/thread.h>

#include "core/SaveAll.h"

class wxWindow;

namespace Varnex
{

class MonteCarloObj;

// The stop file every interactive run writes when it ends.
extern const char* const kOptimizationStopFile;

// The worker of one interactive run: it runs the optimiser's search on its own trial count,
// then saves everything to the stop file. Joinable: the application waits for it.
class WXGlobalOptimRunThread : public wxThread
{
public:
   WXGlobalOptimRunThread(MonteCarloObj& optimizer, long nbTrial, float finalCost,
                          std::function<void()> onFinished);
   // The trials still to go: read on the worker (the optimiser's reports), or on the main
   // thread once the worker has been joined.
   long GetNbTrial() const { return mNbTrial; }
   bool HasFinished() const { return mHasFinished; }
   // The stop file's save; main thread, once the worker has been joined.
   const SaveResult& GetStopFileSave() const { return mStopFileSave; }

protected:
   ExitCode Entry() override;
   void OnExit() override;

private:
   MonteCarloObj& mOptimizer;
   long mNbTrial;
   float mFinalCost;
   std::function<void()> mOnFinished;
   SaveResult mStopFileSave;
   std::atomic<bool> mHasFinished{false};
};

// The one optimisation that runs at a time in the program. The application side owns its
// worker: a window starts a run here, and whatever ends the program or destroys the
// optimiser's window stops and waits here first. Main thread, unless said otherwise.
class OptimizationRunner
{
public:
   OptimizationRunner() = default;
   OptimizationRunner(const OptimizationRunner&) = delete;
   OptimizationRunner& operator=(const OptimizationRunner&) = delete;

   // Takes the run for a command that is about to start one (compare-and-swap); false when a
   // run goes or is being started already.
   bool Claim();
   // Gives a claimed run up before its worker was started.
   void Release();
   // Starts the claimed run's worker; onEnded is called on the main thread once the worker has
   // ended and been joined. False (and the run released) when no thread could be made.
   bool Launch(MonteCarloObj& optimizer, long nbTrial, float finalCost,
               std::function<void(long nbTrialLeft)> onEnded);
   // From a claim to the end of the worker's final save.
   bool IsActive() const { return mIsActive; }
   bool IsRunning(const MonteCarloObj& optimizer) const;
   // Asks the run to sync its windows at its next progress step, as for a new best: for a view
   // whose drawing only the run may make. Any thread.
   void RequestDisplayUpdate() { mDisplayUpdateRequested = true; }
   // The request, cleared; for the worker.
   bool TakeDisplayUpdateRequest() { return mDisplayUpdateRequested.exchange(false); }
   // Asks the running search to stop until it has, waits for the worker and its final save,
   // then ends the run. Nothing when no worker runs.
   void StopAndWait();

   // The worker's end, reaching the main thread: ends the run if that worker is still the
   // current one and has finished.
   void OnWorkerFinished();

private:
   // Joins the worker, frees it and tells the starting window; a stop file that could not be
   // written is then shown, since the run's result would be lost without a word.
   void EndRun();

   std::atomic<bool> mIsActive{false};
   std::atomic<bool> mDisplayUpdateRequested{false};
   std::unique_ptr<WXGlobalOptimRunThread> mpThread;
   MonteCarloObj* mpOptimizer = nullptr;
   std::function<void(long)> mOnEnded;
};

OptimizationRunner& GetOptimizationRunner();

// The one call for whatever closes the program: stops the run in progress, if any, and waits
// for it and its stop file.
void StopOptimizationAndWait();

// For the commands that change the objects or their registries: while a run goes they are
// refused with a message (true), since the worker reads them and saves them.
bool RefuseWhileOptimizing(wxWindow* parent);

} // namespace Varnex

#endif
