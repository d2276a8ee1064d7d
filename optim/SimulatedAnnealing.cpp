#include <algorithm>
#include <cmath>
#include <iostream>

#include "optim/MetropolisRules.h"
#include "optim/MonteCarloObj.h"
#include "optim/MonteCarloRunOutput.h"
#include "optim/MonteCarloSchedules.h"

namespace Varnex
{

namespace
{
// Schedules are updated at trials 1, 301, 601, ... A short run (the private minimisers make 100
// to 500 trials) updates ten times over its length instead, so that it still cools.
constexpr long NB_TRIAL_PER_SCHEDULE_UPDATE = 300;

long TrialsPerScheduleUpdate(long nbTrial)
{
   return std::clamp(nbTrial / 10, 1L, NB_TRIAL_PER_SCHEDULE_UPDATE);
}
constexpr long NB_TRIAL_PER_PROGRESS_LINE = 3000;
} // namespace

void MonteCarloObj::RunSimulatedAnnealing(long& nbTrial, long nbTrialMax, bool silent, float goal)
{
   if (!silent)
   {
      std::cout << "Starting Simulated Annealing Optimization" << std::endl;
      DisplayReport();
   }
   // Every restart begins again from trial 1, but all starts together make at most nbTrialMax
   // trials, and the best configuration of earlier starts is kept.
   long nbTrialDone = 0;
   bool hasRestartBest = false;
   float restartBestCost = 0;
   unsigned long restartBestSet = 0;
   bool firstStart = true;
   for (;;)
   {
      mCurrentCost = mBestCost = OverallCost();
      if (firstStart)
      {
         mRefParList.EraseAllParamSets();
         mBestParSetIndex = mRefParList.CreateParamSet("MonteCarloObj:Best parameters");
         mLastParSetIndex = mRefParList.CreateParamSet("MonteCarloObj:Last parameters");
      }
      else
      {
         mRefParList.SaveParamSet(mBestParSetIndex);
         mRefParList.SaveParamSet(mLastParSetIndex);
      }
      long nbAcceptedSinceProgress = 0;
      long nbAcceptedSinceUpdate = 0;
      long nbTrialSinceBest = 0;
      mTemperature = std::sqrt(mTemperatureMin * mTemperatureMax);
      mMutationAmplitude = std::sqrt(mMutationAmplitudeMin * mMutationAmplitudeMax);
      mChrono.Start();
      mTrialCounter = 1;
      const long nbTrialThisStart = nbTrialMax - nbTrialDone;
      const long updateInterval = TrialsPerScheduleUpdate(nbTrialThisStart);
      bool restart = false;
      while (mTrialCounter <= nbTrialThisStart)
      {
         const long n = mTrialCounter;
         if (n % updateInterval == 1 % updateInterval)
         {
            const float ratio = static_cast<float>(nbAcceptedSinceUpdate) / updateInterval;
            mTemperature =
                AnnealingTemperature(mAnnealingScheduleTemp.GetChoice(), mTemperatureMin,
                                     mTemperatureMax, mTemperature, n, nbTrialThisStart, ratio);
            mMutationAmplitude = AnnealingAmplitude(mAnnealingScheduleMutation.GetChoice(),
                                                    mMutationAmplitudeMin, mMutationAmplitudeMax,
                                                    mMutationAmplitude, n, nbTrialThisStart, ratio);
            nbAcceptedSinceUpdate = 0;
         }
         ProposeMove(gRootParType);
         int kind = 0;
         const float cost = OverallCost();
         if (cost < mCurrentCost)
         {
            kind = 1;
            mCurrentCost = cost;
            mRefParList.SaveParamSet(mLastParSetIndex);
            if (mCurrentCost < mBestCost)
            {
               kind = 2;
               mBestCost = mCurrentCost;
               NotifyNewBest();
               mRefParList.SaveParamSet(mBestParSetIndex);
               if (!silent)
                  std::cout << "Trial :" << n << " Temp=" << mTemperature
                            << " Mutation Ampl.: " << mMutationAmplitude
                            << " NEW Best Cost=" << mBestCost << std::endl;
               nbTrialSinceBest = 0;
               UpdateDisplay();
            }
            ++nbAcceptedSinceProgress;
            ++nbAcceptedSinceUpdate;
         }
         else
         {
            if (AcceptsMove(cost, mCurrentCost, mTemperature, MetropolisDraw()))
            {
               kind = 1;
               mCurrentCost = cost;
               mRefParList.SaveParamSet(mLastParSetIndex);
               ++nbAcceptedSinceProgress;
               ++nbAcceptedSinceUpdate;
            }
         }
         RecordTrial(kind, 0);
         if (kind == 0)
            mRefParList.RestoreParamSet(mLastParSetIndex);
         if (n % NB_TRIAL_PER_PROGRESS_LINE == 0)
         {
            if (!silent)
               std::cout << "Trial :" << n << " Temp=" << mTemperature
                         << " Mutation Ampl.: " << mMutationAmplitude << " Best Cost=" << mBestCost
                         << " Current Cost=" << mCurrentCost << " Accepting "
                         << static_cast<int>(static_cast<float>(nbAcceptedSinceProgress) /
                                             NB_TRIAL_PER_PROGRESS_LINE * 100)
                         << "% moves" << std::endl;
            nbAcceptedSinceProgress = 0;
            if (MonteCarloWindow* window = WXGet())
               window->RefreshTrialCount();
         }
         ++mTrialCounter;
         --nbTrial;
         ++nbTrialDone;
         if (mBestCost < goal || IsStopRequested())
         {
            if (!silent)
               std::cout << std::endl << std::endl << "Refinement Stopped." << std::endl;
            break;
         }
         if (mMaxNbTrialSinceBest > 0 && nbTrialSinceBest > mMaxNbTrialSinceBest)
         {
            if (!silent)
               std::cout << nbTrialSinceBest
                         << " trials since best configuration. Going back to Best config."
                         << std::endl;
            mRefParList.RestoreParamSet(mBestParSetIndex);
            mCurrentCost = mBestCost;
            mRefParList.SaveParamSet(mLastParSetIndex);
            nbTrialSinceBest = 0;
         }
         if (mNbTrialRetry > 0 && mCurrentCost > mMinCostRetry && mTrialCounter > mNbTrialRetry)
         {
            if (!silent)
               std::cout << mTrialCounter << " trials done and still above" << mMinCostRetry
                         << "Randomizing and restarting" << std::endl;
            if (!hasRestartBest || mBestCost < restartBestCost)
            {
               if (!hasRestartBest)
                  restartBestSet = mRefParList.CreateParamSet("");
               mRefParList.RestoreParamSet(mBestParSetIndex);
               mRefParList.SaveParamSet(restartBestSet);
               restartBestCost = mBestCost;
               hasRestartBest = true;
            }
            RandomStart();
            restart = true;
            break;
         }
         ++nbTrialSinceBest;
         SaveBestConfigIfDue(kind, mLastParSetIndex);
      }
      if (!restart)
         break;
      firstStart = false;
   }
   const bool useRestartBest = hasRestartBest && restartBestCost < mBestCost;
   mRefParList.RestoreParamSet(useRestartBest ? restartBestSet : mBestParSetIndex);
   mCurrentCost = OverallCost();
   if (useRestartBest)
      mBestCost = mCurrentCost;
   if (!silent)
   {
      DisplayReport();
      WriteElapsedTime(std::cout, ElapsedSeconds());
   }
}

} // namespace Varnex
