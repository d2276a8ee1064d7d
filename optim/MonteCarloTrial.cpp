#include "optim/MetropolisRules.h"
#include "optim/MonteCarloObj.h"
#include "optim/RestartBest.h"

namespace Varnex
{

TrialOutcome MonteCarloObj::MakeTrial(float& currentCost, unsigned long acceptedSet,
                                      unsigned long world)
{
   ProposeMove(gRootParType);
   const float cost = OverallCost();
   // Only a move that is not better draws a number.
   const bool better = cost < currentCost;
   TrialOutcome outcome = TrialOutcome::Rejected;
   if (better || AcceptsMove(cost, currentCost, mTemperature, MetropolisDraw()))
   {
      outcome = TrialOutcome::Accepted;
      currentCost = cost;
      mRefParList.SaveParamSet(acceptedSet);
      if (better && cost < mBestCost)
      {
         outcome = TrialOutcome::NewBest;
         mBestCost = cost;
         NotifyNewBest();
         mRefParList.SaveParamSet(mBestParSetIndex);
      }
   }
   RecordTrial(outcome, world);
   if (outcome == TrialOutcome::Rejected)
      mRefParList.RestoreParamSet(mLastParSetIndex);
   return outcome;
}

void MonteCarloObj::RestoreBestOfAllStarts(const RestartBest& restartBest)
{
   const bool useRestartBest = restartBest.Beats(mBestCost);
   mRefParList.RestoreParamSet(useRestartBest ? restartBest.GetSet() : mBestParSetIndex);
   mCurrentCost = OverallCost();
   if (useRestartBest)
      mBestCost = mCurrentCost.load();
}

} // namespace Varnex
