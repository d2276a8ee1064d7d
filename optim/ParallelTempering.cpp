#include <array>
#include <cmath>
#include <iostream>
#include <utility>

#include "core/CrystVector.h"
#include "optim/MetropolisRules.h"
#include "optim/MonteCarloObj.h"
#include "optim/MonteCarloRunOutput.h"
#include "optim/MonteCarloSchedules.h"

namespace Varnex
{

namespace
{
constexpr int NB_WORLD = NB_TEMPERING_WORLD;
constexpr int NB_TRIAL_PER_WORLD = 10;
constexpr long NB_TRIAL_PER_PROGRESS = 3000;
// Between two progress blocks each world makes 100 of the 3000 trials; its accepted count is
// scaled so that count / 3000 is its acceptance ratio.
constexpr long NB_TRIAL_PER_WORLD_PER_PROGRESS =
    NB_TRIAL_PER_PROGRESS / (NB_WORLD * NB_TRIAL_PER_WORLD) * NB_TRIAL_PER_WORLD;
constexpr long NB_ACCEPTED_SCALE = NB_TRIAL_PER_PROGRESS / NB_TRIAL_PER_WORLD_PER_PROGRESS;
// Two returns of all worlds to the best configuration, then random restarts.
constexpr long NB_RETURN_TO_BEST_BEFORE_RESTART = 2;
} // namespace

void MonteCarloObj::RunParallelTempering(long& nbTrial, long nbTrialMax, bool silent, float goal)
{
   if (!silent)
      std::cout << "Starting Parallel Tempering Optimization" << std::endl;
   const float startCost = OverallCost();
   mCurrentCost = mBestCost = startCost;

   // A world's configuration lives in its saved set between its turns; an exchange of two
   // worlds swaps their sets.
   std::array<float, NB_WORLD> worldCost;
   std::array<float, NB_WORLD> worldTemperature;
   std::array<float, NB_WORLD> worldAmplitude;
   std::array<long, NB_WORLD> worldNbAccepted;
   std::array<unsigned long, NB_WORLD> worldSet;
   worldCost.fill(startCost);
   worldNbAccepted.fill(0);
   for (int w = 0; w < NB_WORLD; ++w)
   {
      worldTemperature[w] = TemperingTemperature(mAnnealingScheduleTemp.GetChoice(),
                                                 mTemperatureMin, mTemperatureMax, startCost, w);
      worldAmplitude[w] = TemperingAmplitude(mAnnealingScheduleMutation.GetChoice(),
                                             mMutationAmplitudeMin, mMutationAmplitudeMax, w);
   }
   for (int w = 0; w < NB_WORLD; ++w)
      worldSet[w] = mRefParList.CreateParamSet("");
   mBestParSetIndex = mRefParList.CreateParamSet("MonteCarloObj:Best parameters");
   mLastParSetIndex = mRefParList.CreateParamSet("MonteCarloObj:Last parameters");

   {
      CrystVector<unsigned int> geneGroup(mRefParList.GetNbPar());
      unsigned int nextGroup = 1;
      for (long i = 0; i < mRecursiveRefinedObjList.GetNb(); ++i)
         mRecursiveRefinedObjList.GetObject(i).GetGeneGroup(mRefParList, geneGroup, nextGroup);
      if (!silent)
         for (long i = 0; i < mRefParList.GetNbPar(); ++i)
         {
            std::cout << "Gene Group:" << geneGroup(i) << " :";
            mRefParList.GetPar(i).Print();
         }
   }

   long trialOfLastBest = 0;
   long nbReturnToBest = 0;
   // The best configuration of the starts before the last random restart.
   bool hasRestartBest = false;
   float restartBestCost = 0;
   const unsigned long restartBestSet = mRefParList.CreateParamSet("");
   bool progressDue = false;
   mChrono.Start();

   while (mTrialCounter < nbTrialMax)
   {
      for (int w = 0; w < NB_WORLD; ++w)
      {
         mCurrentWorld = static_cast<unsigned long>(w);
         mRefParList.RestoreParamSet(worldSet[w]);
         mMutationAmplitude = worldAmplitude[w];
         mTemperature = worldTemperature[w];
         for (int t = 0; t < NB_TRIAL_PER_WORLD; ++t)
         {
            mRefParList.SaveParamSet(mLastParSetIndex);
            ProposeMove(gRootParType);
            int kind = 0;
            const float cost = OverallCost();
            if (cost < worldCost[w])
            {
               kind = 1;
               worldCost[w] = cost;
               mRefParList.SaveParamSet(worldSet[w]);
               if (cost < mBestCost)
               {
                  kind = 2;
                  mBestCost = cost;
                  NotifyNewBest();
                  mRefParList.SaveParamSet(mBestParSetIndex);
                  if (!silent)
                     std::cout << "->Trial :" << mTrialCounter << " World=" << w
                               << " Temp=" << mTemperature
                               << " Mutation Ampl.: " << mMutationAmplitude
                               << " NEW Best Cost=" << mBestCost << std::endl;
                  trialOfLastBest = mTrialCounter;
                  if (!silent)
                     DisplayReport();
                  UpdateDisplay();
               }
               ++worldNbAccepted[w];
            }
            else
            {
               if (AcceptsMove(cost, worldCost[w], mTemperature, MetropolisDraw()))
               {
                  kind = 1;
                  worldCost[w] = cost;
                  mRefParList.SaveParamSet(worldSet[w]);
                  ++worldNbAccepted[w];
               }
            }
            RecordTrial(kind, mCurrentWorld);
            SaveBestConfigIfDue(kind, worldSet[w]);
            if (kind == 0)
               mRefParList.RestoreParamSet(mLastParSetIndex);
            ++mTrialCounter;
            --nbTrial;
            if (mTrialCounter % NB_TRIAL_PER_PROGRESS == 0)
               progressDue = true;
         }
      }
      // Upward sweep: a good configuration may descend several worlds at once.
      for (int i = 1; i < NB_WORLD; ++i)
      {
         if (AcceptsExchange(worldCost[i - 1], worldCost[i], worldTemperature[i], MetropolisDraw()))
         {
            std::swap(worldSet[i - 1], worldSet[i]);
            std::swap(worldCost[i - 1], worldCost[i]);
         }
      }
      if (progressDue)
      {
         progressDue = false;
         for (long& nbAccepted : worldNbAccepted)
            nbAccepted *= NB_ACCEPTED_SCALE;
         if (!silent)
         {
            for (int w = 0; w < NB_WORLD; ++w)
            {
               std::cout << "   World :" << w << ":";
               const auto worldStats = mLogLikelihoodStats.find(static_cast<unsigned long>(w));
               if (worldStats != mLogLikelihoodStats.end())
                  for (long i = 0; i < mRecursiveRefinedObjList.GetNb(); ++i)
                  {
                     const RefinableObj& obj = mRecursiveRefinedObjList.GetObject(i);
                     const auto stats = worldStats->second.find(&obj);
                     if (stats == worldStats->second.end())
                        continue;
                     const auto weight = mDynamicObjWeight.find(&obj);
                     std::cout << obj.GetName() << "(LLK=" << stats->second.mLastLogLikelihood
                               << ", w="
                               << (weight != mDynamicObjWeight.end() ? weight->second.mWeight : 1.f)
                               << ")  ";
                  }
               std::cout << std::endl;
            }
            for (int w = 0; w < NB_WORLD; ++w)
               std::cout << "   World :" << w << " Temp.: " << worldTemperature[w]
                         << " Mutation Ampl.: " << worldAmplitude[w]
                         << " Current Cost=" << worldCost[w] << " Accepting "
                         << static_cast<int>(static_cast<float>(worldNbAccepted[w]) /
                                             NB_TRIAL_PER_PROGRESS * 100)
                         << "% moves " << std::endl;
            std::cout << "Trial :" << mTrialCounter << " Best Cost=" << mBestCost << " ";
            WriteElapsedTime(std::cout, ElapsedSeconds());
         }
         for (int w = 0; w < NB_WORLD; ++w)
         {
            const float ratio = static_cast<float>(worldNbAccepted[w]) / NB_TRIAL_PER_PROGRESS;
            if (mAnnealingScheduleMutation.GetChoice() == ANNEALING_SMART)
               worldAmplitude[w] = SmartTemperingAmplitude(worldAmplitude[w], mMutationAmplitudeMin,
                                                           mMutationAmplitudeMax, ratio);
            if (mAnnealingScheduleTemp.GetChoice() == ANNEALING_SMART)
               worldTemperature[w] = SmartTemperingTemperature(worldTemperature[w], ratio);
         }
         worldNbAccepted.fill(0);
         if (mMaxNbTrialSinceBest > 0 && mTrialCounter - trialOfLastBest > mMaxNbTrialSinceBest)
         {
            if (nbReturnToBest >= NB_RETURN_TO_BEST_BEFORE_RESTART)
            {
               if (!silent)
                  std::cout << std::endl
                            << "More than " << mMaxNbTrialSinceBest << "trials since best!:"
                            << " Again!!! Restart from random config" << std::endl;
               if (!hasRestartBest || mBestCost < restartBestCost)
               {
                  mRefParList.RestoreParamSet(mBestParSetIndex);
                  mRefParList.SaveParamSet(restartBestSet);
                  restartBestCost = mBestCost;
                  hasRestartBest = true;
               }
               RandomStart();
               mCurrentCost = mBestCost = OverallCost();
               for (int w = 0; w < NB_WORLD; ++w)
               {
                  worldCost[w] = mCurrentCost;
                  mRefParList.SaveParamSet(worldSet[w]);
               }
               mRefParList.SaveParamSet(mBestParSetIndex);
            }
            else
            {
               if (!silent)
                  std::cout << std::endl
                            << "More than " << mMaxNbTrialSinceBest << "trials since best!:"
                            << " reverting all worlds to best config" << std::endl;
               mRefParList.RestoreParamSet(mBestParSetIndex);
               for (int w = 0; w < NB_WORLD; ++w)
               {
                  mRefParList.SaveParamSet(worldSet[w]);
                  worldCost[w] = mBestCost;
               }
               trialOfLastBest = mTrialCounter;
               ++nbReturnToBest;
            }
         }
         if (MonteCarloWindow* window = WXGet())
            window->RefreshTrialCount();
      }
      if (mBestCost < goal || IsStopRequested())
      {
         if (!silent)
            std::cout << std::endl << std::endl << "Refinement Stopped:" << mBestCost << std::endl;
         break;
      }
   }

   if (!silent)
      DisplayReport();
   const bool useRestartBest = hasRestartBest && restartBestCost < mBestCost;
   mRefParList.RestoreParamSet(useRestartBest ? restartBestSet : mBestParSetIndex);
   mCurrentCost = OverallCost();
   if (useRestartBest)
      mBestCost = mCurrentCost;
   if (!silent)
   {
      std::cout << "Overall cost:" << mCurrentCost << "(" << mBestCost << ")" << std::endl;
      WriteElapsedTime(std::cout, ElapsedSeconds());
   }
   UpdateDisplay();
}

} // namespace Varnex
