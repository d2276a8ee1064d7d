/*
 * Carries out the single trial that both algorithms repeat, and puts the objects into a known
 * configuration at a restart and at the end of a run. Parameter sets are the means of undoing:
 * accepted and best configurations are saved, and a rejected move is reversed by restoring a set.
 * A ConfigurationRefused is absorbed here, whereas other exceptions travel up to RunSearch and end
 * the run.
 */
#include <string>

#include "core/ConfigurationRefused.h"
#include "core/InformUser.h"
#include "optim/MetropolisRules.h"
#include "optim/MonteCarloObj.h"
#include "optim/RestartBest.h"

namespace Varnex
{

// On entry the set mLastParSetIndex must hold the configuration being moved from, since a
// rejection returns to it. Acceptance writes only acceptedSet, so keeping the two in step is up to
// the caller.
TrialOutcome MonteCarloObj::MakeTrial(float& currentCost, unsigned long acceptedSet,
                                      unsigned long world)
{
   ProposeMove(gRootParType);
   float cost = 0;
   try
   {
      cost = OverallCost();
   }
   catch (const ConfigurationRefused& refusal)
   {
      // A configuration without a cost (a cell whose reflection list cannot be made): the run
      // goes on from the last accepted one.
      if (!mRefusedTrialReported)
         gInformUserHook("Trial " + std::to_string(mTrialCounter) + ": " + refusal.what() +
                         "; such trials are rejected (said once per run)");
      mRefusedTrialReported = true;
      mRefParList.RestoreParamSet(mLastParSetIndex);
      return TrialOutcome::Rejected;
   }
   // Only a move that is not better draws a number.
   const bool better = cost < currentCost;
   TrialOutcome outcome = TrialOutcome::Rejected;
   // With a current cost of 100, a trial cost of 105 and a temperature of 10, the move passes if
   // ln u < -0.5, that is for u below about 0.61.
   if (better || AcceptsMove(cost, currentCost, mTemperature, MetropolisDraw()))
   {
      outcome = TrialOutcome::Accepted;
      currentCost = cost;
      mRefParList.SaveParamSet(acceptedSet);
      // Beating the current cost is not enough, because the search may have climbed away from an
      // earlier, lower best.
      if (better && cost < mBestCost)
      {
         outcome = TrialOutcome::NewBest;
         mBestCost = cost;
         NotifyNewBest();
         mRefParList.SaveParamSet(mBestParSetIndex);
      }
   }
   // Must come before the undo below: the line's cost and parameters are read from the objects,
   // which still hold the trial.
   RecordTrial(outcome, world);
   if (outcome == TrialOutcome::Rejected)
      mRefParList.RestoreParamSet(mLastParSetIndex);
   return outcome;
}

void MonteCarloObj::RestoreBestOfAllStarts(const RestartBest& restartBest)
{
   const bool useRestartBest = restartBest.Beats(mBestCost);
   mRefParList.RestoreParamSet(useRestartBest ? restartBest.GetSet() : mBestParSetIndex);
   // Computed afresh, so the reported cost belongs to the configuration the objects now hold.
   mCurrentCost = OverallCost();
   if (useRestartBest)
      mBestCost = mCurrentCost.load();
}

void MonteCarloObj::RestartFromRandomConfiguration()
{
   try
   {
      RandomStart();
   }
   catch (const ConfigurationRefused& refusal)
   {
      gInformUserHook(std::string(refusal.what()) + " The restart begins from the best "
                                                    "configuration instead.");
      mRefParList.RestoreParamSet(mBestParSetIndex);
   }
}

} // namespace Varnex
