/*
 * Runs one optimization at a time on a worker thread and brings its end back to the main thread. A
 * command calls Claim, then Launch; the worker searches in Entry, saves in OnExit, sets its
 * finished flag and posts OnWorkerFinished. That call and StopAndWait both lead to EndRun, the one
 * place where a started worker is joined and its results are read. mIsActive stays set from the
 * claim until EndRun has joined the worker.
 */
#include "gui/OptimizationRunner.h"

#include <exception>
#include <iostream>
#include <utility>

#include <wx/app.h>
#include <wx/utils.h>

#include "core/SaveAll.h"
#include "core/VarnexException.h"
#include "gui/Dialogs.h"
#include "optim/MonteCarloObj.h"

namespace Varnex
{

const char* const kOptimizationStopFile = "Tarkel-LastOptimizationStop.xml";

// The optimizer is held by reference, so it must outlive the worker.
WXGlobalOptimRunThread::WXGlobalOptimRunThread(MonteCarloObj& optimizer, long nbTrial,
                                               float finalCost, std::function<void()> onFinished)
    : wxThread(wxTHREAD_JOINABLE), mOptimizer(optimizer), mNbTrial(nbTrial), mFinalCost(finalCost),
      mOnFinished(std::move(onFinished))
{
}

wxThread::ExitCode WXGlobalOptimRunThread::Entry()
{
   std::cout << "\nEntering refinement thread \n" << std::endl;
   // An error of the search must not end the program nor lose the stop file; it has been
   // reported (and the environment saved) where it was raised.
   try
   {
      mOptimizer.RunSearch(mNbTrial, false, mFinalCost);
   }
   catch (const VarnexException&)
   {
   }
   catch (const std::exception& e)
   {
      std::cout << "The optimization ended on an error: " << e.what() << std::endl;
   }
   // wxThread calls OnExit on this same thread once Entry returns, so the save also follows a
   // search that ended on a caught error.
   return nullptr;
}

void WXGlobalOptimRunThread::OnExit()
{
   std::cout << "\nExiting refinement thread \n" << std::endl;
   // This thread never calls the toolkit: the main thread shows a failure when it joins.
   mStopFileSave = XMLCrystFileSaveAll(kOptimizationStopFile);
   if (!mStopFileSave)
      std::cout << SaveFailureText(kOptimizationStopFile, mStopFileSave) << std::endl;
   // Set after the save, because StopAndWait stops waiting on this flag, and before the callback,
   // because OnWorkerFinished ignores a worker whose flag is still false.
   mHasFinished = true;
   mOnFinished();
}

bool OptimizationRunner::Claim()
{
   bool idle = false;
   // Test and set are one atomic step, so of two competing claims only one gets true.
   return mIsActive.compare_exchange_strong(idle, true);
}

void OptimizationRunner::Release()
{
   mIsActive = false;
}

bool OptimizationRunner::Launch(MonteCarloObj& optimizer, long nbTrial, float finalCost,
                                std::function<void(long)> onEnded)
{
   // The worker only posts its end: the main thread joins it when it gets there.
   auto thread = std::make_unique<WXGlobalOptimRunThread>(
       optimizer, nbTrial, finalCost,
       [] { wxTheApp->CallAfter([] { GetOptimizationRunner().OnWorkerFinished(); }); });
   if (thread->Create() != wxTHREAD_NO_ERROR)
   {
      Release();
      return false;
   }
   // Recorded before Run, since the worker may start at once. Its posted end cannot be handled
   // until the main thread is back in its event loop.
   mpOptimizer = &optimizer;
   mOnEnded = std::move(onEnded);
   mpThread = std::move(thread);
   if (mpThread->Run() != wxTHREAD_NO_ERROR)
   {
      // Undoes the whole launch; onEnded is not called, and the caller learns of the failure from
      // the result alone.
      mpThread.reset();
      mpOptimizer = nullptr;
      mOnEnded = nullptr;
      Release();
      return false;
   }
   return true;
}

bool OptimizationRunner::IsRunning(const MonteCarloObj& optimizer) const
{
   // Still false between Claim and Launch, when IsActive is already true.
   return mpThread != nullptr && mpOptimizer == &optimizer;
}

void OptimizationRunner::StopAndWait()
{
   if (mpThread == nullptr)
      return;
   // A stop asked before the search has begun would be forgotten when it begins: ask again.
   while (!mpThread->HasFinished())
   {
      mpOptimizer->RequestStop();
      wxMilliSleep(5);
   }
   EndRun();
}

void OptimizationRunner::OnWorkerFinished()
{
   // After StopAndWait the worker's posted call still arrives. It then finds no thread, or a newer
   // run's worker, which must be left alone until it has finished.
   if (mpThread != nullptr && mpThread->HasFinished())
      EndRun();
}

void OptimizationRunner::EndRun()
{
   // The finished flag is set while the worker is still inside OnExit, so the join must come
   // before its results are read and the thread object is destroyed.
   mpThread->Wait();
   const long nbTrialLeft = mpThread->GetNbTrial();
   const SaveResult stopFileSave = mpThread->GetStopFileSave();
   mpThread.reset();
   mpOptimizer = nullptr;
   // The callback is moved out and the run cleared before it is called, so that onEnded may claim
   // and launch the next run without overwriting the function being executed.
   const std::function<void(long)> onEnded = std::exchange(mOnEnded, nullptr);
   mIsActive = false;
   if (onEnded)
      onEnded(nbTrialLeft);
   if (!stopFileSave)
      GetDialogs().ShowMessage(wxTheApp->GetTopWindow(),
                               "The end of the optimization was not saved: " +
                                   SaveFailureText(kOptimizationStopFile, stopFileSave),
                               "Whooops", Dialogs::Icon::Error);
}

OptimizationRunner& GetOptimizationRunner()
{
   static OptimizationRunner runner;
   return runner;
}

void StopOptimizationAndWait()
{
   GetOptimizationRunner().StopAndWait();
}

bool RefuseWhileOptimizing(wxWindow* parent)
{
   if (!GetOptimizationRunner().IsActive())
      return false;
   GetDialogs().ShowMessage(parent, "An optimization is running: stop it first !", "Huh ?",
                            Dialogs::Icon::Exclamation);
   return true;
}

} // namespace Varnex
