/*
 * Takes a search from claiming the optimiser to releasing it, and holds the helpers that record
 * trials and save the best configuration on the way. RunSearch claims the busy flag, checks the
 * limits and calls RunFromStart, which prepares the objects, the parameter list, the history and
 * the observers before handing over to annealing or tempering. EndRun follows whether the search
 * returns or throws. The order matters: limits are checked before any object enters its
 * optimisation state, so a refusal there has only the flag to undo.
 */
#include <cmath>
#include <iostream>
#include <limits>

#include "core/InformUser.h"
#include "core/SaveAll.h"
#include "core/VarnexException.h"
#include "optim/BestConfigSave.h"
#include "optim/ConsoleRunObserver.h"
#include "optim/MonteCarloObj.h"
#include "optim/MonteCarloRunOutput.h"
#include "optim/WindowRunObserver.h"

namespace Varnex
{

namespace
{

// The batch and window defaults pass 0, meaning no goal; costs may well be negative.
float GoalCost(float finalCost)
{
   // No cost lies below minus infinity, so a run without a goal ends by its trial count or a stop
   // request. A negative goal such as -50 is passed on unchanged.
   return finalCost == 0 ? -std::numeric_limits<float>::infinity() : finalCost;
}

void CheckMaxMin(const char* what, float max, float min)
{
   // Written as the condition to pass, so that a NaN limit, for which every comparison is false,
   // is refused too. Equal limits are accepted. Zero must not pass, because the schedules divide
   // by the maximum and the Metropolis test divides by the temperature.
   if (min > 0 && max > 0 && min <= max)
      return;
   throw VarnexException(std::string("MonteCarloObj::RunSearch(): the ") + what +
                         " limits must be positive with minimum <= maximum (maximum=" +
                         std::to_string(max) + ", minimum=" + std::to_string(min) + ")");
}
} // namespace

void WriteElapsedTime(std::ostream& os, double seconds)
{
   const std::streamsize precision = os.precision();
   os << "Elapsed time : " << std::fixed;
   os.precision(2);
   os << seconds << " s." << std::endl;
   os.precision(precision);
   os.unsetf(std::ios::fixed);
}

void MonteCarloObj::RunSearch(long& nbTrial, bool silent, float finalCost)
{
   // Taken before anything else, so that two quick starts can never both run.
   bool idle = false;
   // Test and set are one atomic step. A refused call returns with nbTrial untouched.
   if (!mIsOptimizing.compare_exchange_strong(idle, true))
   {
      gInformUserHook("The optimization is already running !");
      return;
   }
   // Cleared only after the claim, so a refused second call cannot cancel a stop already requested
   // of the running search.
   mStopRequested = false;
   // A run nested in a quiet one (a molecule's local minimisation) is quiet too.
   const QuietRunScope quiet(silent);
   // Read back after the scope is set, so it reflects both this call's argument and an enclosing
   // quiet run.
   silent = IsQuietRun();
   try
   {
      CheckLimits();
   }
   catch (...)
   {
      // EndRun would be wrong here: the objects have not begun their optimisation and have nothing
      // to end.
      mIsOptimizing = false;
      throw;
   }
   try
   {
      RunFromStart(nbTrial, silent, GoalCost(finalCost));
   }
   catch (...)
   {
      // The objects must not stay in their optimisation state, nor the optimiser look busy.
      try
      {
         // An exception from the clean-up is swallowed so that the caller receives the one that
         // stopped the search.
         EndRun();
      }
      catch (...)
      {
      }
      throw;
   }
   EndRun();
}

void MonteCarloObj::CheckLimits() const
{
   CheckMaxMin("temperature", mTemperatureMax, mTemperatureMin);
   CheckMaxMin("displacement amplitude", mMutationAmplitudeMax, mMutationAmplitudeMin);
}

void MonteCarloObj::RunFromStart(long& nbTrial, bool silent, float goal)
{
   // nbTrial counts down during the run, while the algorithms also need the starting total.
   const long nbTrialMax = nbTrial;
   for (long i = 0; i < mRefinedObjList.GetNb(); ++i)
      mRefinedObjList.GetObject(i).BeginOptimization(true, false);
   RebuildParameterList();
   if (!silent)
      mRefParList.Print();
   mTrialCounter = 0;
   mRefParList.EraseAllParamSets();
   // Opened after the parameter list is rebuilt, because the history is given that list.
   if (mSaveTrackedData.GetChoice() != HISTORY_NONE)
      mHistory.Open(mHistoryFileName, mRefParList);
   NotifyNewBest();
   mDynamicObjWeight.clear();
   mLastSaveTime = 0;
   mSaveFailureReported = false;
   mRefusedTrialReported = false;
   ConsoleRunObserver console(*this);
   WindowRunObserver windows(*this);
   RunObservers observers;
   if (!silent)
      observers.Add(console);
   observers.Add(windows);
   switch (mGlobalOptimType.GetChoice())
   {
   case ALGORITHM_ANNEALING:
      RunSimulatedAnnealing(nbTrial, nbTrialMax, observers, goal);
      break;
   case ALGORITHM_TEMPERING:
      RunParallelTempering(nbTrial, nbTrialMax, observers, silent, goal);
      break;
   default:
      break;
   }
}

// Ends all objects, even when the start failed midway: if the second of three throws in
// BeginOptimization, EndOptimization is still called on all three.
void MonteCarloObj::EndRun()
{
   mStopRequested = false;
   mHistory.Close();
   for (long i = 0; i < mRefinedObjList.GetNb(); ++i)
      mRefinedObjList.GetObject(i).EndOptimization();
   // Last, so that no new run can start on objects still ending this one.
   mIsOptimizing = false;
}

double MonteCarloObj::ElapsedSeconds() const
{
   return mElapsedSecondsSource ? mElapsedSecondsSource() : mChrono.GetElapsedSeconds();
}

void MonteCarloObj::RecordTrial(TrialOutcome outcome, unsigned long world)
{
   if (!mHistory.IsOpen() || !HistoryRecordsTrial(mSaveTrackedData.GetChoice(), outcome))
      return;
   mHistory.WriteLine(mTrialCounter, world, outcome, OverallCost(), mRefParList);
}

void MonteCarloObj::SaveBestConfigIfDue(TrialOutcome outcome, unsigned long restoreSetId)
{
   const int choice = mXMLAutoSave.GetChoice();
   if (choice == SAVE_NEVER)
      return;
   // Reading the clock every trial would cost more than the rest of the test.
   const bool timed = choice != SAVE_EVERY_NEW_BEST;
   const double elapsed = timed ? ElapsedSeconds() : 0;
   if (!IsBestConfigSaveDue(choice, elapsed, mLastSaveTime, outcome))
      return;
   // Whole seconds are kept, so a save at 61.8 s counts as made at 61 and the fraction does not
   // delay the next one. It is set before writing, so a failed save also waits for the next due
   // time.
   if (timed)
      mLastSaveTime = std::floor(elapsed);
   const std::string timeText = LocalTimeText("%Y-%m-%d_%H-%M-%S");
   // After any other outcome the objects hold a different configuration. The best one must be in
   // place before the cost for the file name is computed and the file is written.
   if (outcome != TrialOutcome::NewBest)
      mRefParList.RestoreParamSet(mBestParSetIndex);
   const std::string fileName = BestConfigFileName(mName, timeText, OverallCost());
   const SaveResult saved = XMLCrystFileSaveAll(fileName);
   if (!saved && !mSaveFailureReported)
   {
      mSaveFailureReported = true;
      gInformUserHook("Could not save the best configuration to file: " + fileName + " (" +
                      saved.GetReason() + "); further failures of this run are not reported");
   }
   if (outcome != TrialOutcome::NewBest)
      mRefParList.RestoreParamSet(restoreSetId);
}

} // namespace Varnex
