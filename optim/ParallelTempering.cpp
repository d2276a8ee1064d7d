/*
 * Searches for a low cost with NB_WORLD configurations that take turns in the same objects, each
 * world having its own temperature and mutation amplitude. Run works in rounds: RunWorld gives
 * each world a batch of trials, ExchangeWorlds lets neighbouring worlds trade configurations, and
 * a due ProgressStep reports, adapts the schedules and deals with stagnation. The per-world costs,
 * saved sets and accepted counts carry the state between these steps. InitWorlds has to come
 * first, since it fills them and creates the sets. At the end the best configuration of all starts
 * is restored.
 */
#include <array>
#include <iostream>
#include <utility>

#include "core/CrystVector.h"
#include "optim/MetropolisRules.h"
#include "optim/MonteCarloObj.h"
#include "optim/MonteCarloSchedules.h"
#include "optim/RestartBest.h"

namespace Varnex
{

namespace
{
constexpr int NB_WORLD = NB_TEMPERING_WORLD;
constexpr int NB_TRIAL_PER_WORLD = 10;
// Keep this a multiple of NB_WORLD * NB_TRIAL_PER_WORLD, or the integer divisions below truncate
// and skew the acceptance ratios. With 30 worlds, 3000 / (30 * 10) * 10 = 100 trials per world,
// and the scale is 3000 / 100 = 30.
constexpr long NB_TRIAL_PER_PROGRESS = 3000;
// Between two progress blocks each world makes 100 of the 3000 trials; its accepted count is
// scaled so that count / 3000 is its acceptance ratio.
constexpr long NB_TRIAL_PER_WORLD_PER_PROGRESS =
    NB_TRIAL_PER_PROGRESS / (NB_WORLD * NB_TRIAL_PER_WORLD) * NB_TRIAL_PER_WORLD;
constexpr long NB_ACCEPTED_SCALE = NB_TRIAL_PER_PROGRESS / NB_TRIAL_PER_WORLD_PER_PROGRESS;
// Two returns of all worlds to the best configuration, then random restarts.
constexpr long NB_RETURN_TO_BEST_BEFORE_RESTART = 2;
} // namespace

// A parallel-tempering run. A world's configuration lives in its saved set between its turns;
// an exchange of two worlds swaps their sets.
class TemperingRun
{
public:
   TemperingRun(MonteCarloObj& opt, const RunObservers& observers, long& nbTrial, float goal)
       : mOpt(opt), mObservers(observers), mNbTrial(nbTrial), mGoal(goal),
         mRestartBest(opt.mRefParList)
   {
   }
   // silent: the parameters' gene groups are not listed.
   void Run(long nbTrialMax, bool silent);

private:
   void InitWorlds();
   void ListGeneGroups(bool silent) const;
   // NB_TRIAL_PER_WORLD trials in world w.
   void RunWorld(int w);
   // Upward sweep: a good configuration may descend several worlds at once.
   void ExchangeWorlds();
   void ProgressStep();
   void ReportProgress() const;
   void UpdateSchedules();
   // Too long without a new best: all worlds return to the best configuration, or restart.
   void HandleStagnation();
   void ReturnAllWorldsToBest();
   void RestartAllWorlds();
   bool Stops() const;
   RunProgress Progress() const;

   MonteCarloObj& mOpt;
   const RunObservers& mObservers;
   // The caller's own count of trials to go, lowered by RunWorld at each trial.
   long& mNbTrial;
   const float mGoal;
   RestartBest mRestartBest;
   std::array<float, NB_WORLD> mWorldCost;
   std::array<float, NB_WORLD> mWorldTemperature;
   std::array<float, NB_WORLD> mWorldAmplitude;
   // Belongs to the world, not to the configuration: an exchange leaves it in place, like the
   // temperature and the amplitude.
   std::array<long, NB_WORLD> mWorldNbAccepted;
   std::array<unsigned long, NB_WORLD> mWorldSet;
   long mTrialOfLastBest = 0;
   long mNbReturnToBest = 0;
   bool mProgressDue = false;
};

void TemperingRun::Run(long nbTrialMax, bool silent)
{
   mObservers.RunStarted(ALGORITHM_TEMPERING);
   InitWorlds();
   ListGeneGroups(silent);
   mOpt.mChrono.Start();
   // Tested between rounds only, so the last round is completed: with 30 worlds of 10 trials, a
   // counter starting at 0 and a limit of 1000, the loop ends at 1200.
   while (mOpt.mTrialCounter < nbTrialMax)
   {
      for (int w = 0; w < NB_WORLD; ++w)
         RunWorld(w);
      ExchangeWorlds();
      if (mProgressDue)
         ProgressStep();
      if (Stops())
         break;
   }
   mOpt.RestoreBestOfAllStarts(mRestartBest);
   RunProgress end = Progress();
   // Progress() gives the cost of the world that ran last, whereas the objects have just been put
   // back to the best configuration.
   end.currentCost = mOpt.mCurrentCost;
   end.elapsedSeconds = mOpt.ElapsedSeconds();
   mObservers.RunEnded(end);
}

void TemperingRun::InitWorlds()
{
   // Costed before the loop below because the temperature schedule takes the starting cost as an
   // argument.
   const float startCost = mOpt.OverallCost();
   mOpt.mCurrentCost = mOpt.mBestCost = startCost;
   mWorldCost.fill(startCost);
   mWorldNbAccepted.fill(0);
   for (int w = 0; w < NB_WORLD; ++w)
   {
      mWorldTemperature[w] =
          TemperingTemperature(mOpt.mAnnealingScheduleTemp.GetChoice(), mOpt.mTemperatureMin,
                               mOpt.mTemperatureMax, startCost, w);
      mWorldAmplitude[w] =
          TemperingAmplitude(mOpt.mAnnealingScheduleMutation.GetChoice(),
                             mOpt.mMutationAmplitudeMin, mOpt.mMutationAmplitudeMax, w);
   }
   RefinableObj& parList = mOpt.mRefParList;
   // RunWorld restores these sets before anything else is saved in them, so they depend on
   // CreateParamSet storing the current values.
   for (int w = 0; w < NB_WORLD; ++w)
      mWorldSet[w] = parList.CreateParamSet("");
   mOpt.mBestParSetIndex = parList.CreateParamSet("MonteCarloObj:Best parameters");
   mOpt.mLastParSetIndex = parList.CreateParamSet("MonteCarloObj:Last parameters");
}

void TemperingRun::ListGeneGroups(bool silent) const
{
   RefinableObj& parList = mOpt.mRefParList;
   const ObjRegistry<RefinableObj>& objects = mOpt.mRecursiveRefinedObjList;
   CrystVector<unsigned int> geneGroup(parList.GetNbPar());
   unsigned int nextGroup = 1;
   for (long i = 0; i < objects.GetNb(); ++i)
      objects.GetObject(i).GetGeneGroup(parList, geneGroup, nextGroup);
   if (silent)
      return;
   for (long i = 0; i < parList.GetNbPar(); ++i)
   {
      std::cout << "Gene Group:" << geneGroup(i) << " :";
      parList.GetPar(i).Print();
   }
}

void TemperingRun::RunWorld(int w)
{
   mOpt.mCurrentWorld = static_cast<unsigned long>(w);
   mOpt.mRefParList.RestoreParamSet(mWorldSet[w]);
   mOpt.mMutationAmplitude = mWorldAmplitude[w];
   mOpt.mTemperature = mWorldTemperature[w];
   for (int t = 0; t < NB_TRIAL_PER_WORLD; ++t)
   {
      mOpt.mRefParList.SaveParamSet(mOpt.mLastParSetIndex);
      const TrialOutcome outcome = mOpt.MakeTrial(mWorldCost[w], mWorldSet[w], mOpt.mCurrentWorld);
      if (outcome != TrialOutcome::Rejected)
         ++mWorldNbAccepted[w];
      if (outcome == TrialOutcome::NewBest)
      {
         // The counter is raised further down, so a new best carries the number of trials
         // completed before it.
         mTrialOfLastBest = mOpt.mTrialCounter;
         mObservers.NewBest(Progress());
      }
      mOpt.SaveBestConfigIfDue(outcome, mWorldSet[w]);
      ++mOpt.mTrialCounter;
      --mNbTrial;
      // A flag, because the multiple can be reached in the middle of a round, while the progress
      // step has to wait until all worlds have run and exchanged.
      if (mOpt.mTrialCounter % NB_TRIAL_PER_PROGRESS == 0)
         mProgressDue = true;
   }
}

void TemperingRun::ExchangeWorlds()
{
   // Swapping the set index and the cost moves a configuration without copying its parameters.
   // Because i rises, a configuration moved from world 0 to world 1 is considered again at i = 2
   // and may go on to world 2.
   for (int i = 1; i < NB_WORLD; ++i)
      if (AcceptsExchange(mWorldCost[i - 1], mWorldCost[i], mWorldTemperature[i], MetropolisDraw()))
      {
         std::swap(mWorldSet[i - 1], mWorldSet[i]);
         std::swap(mWorldCost[i - 1], mWorldCost[i]);
      }
}

void TemperingRun::ProgressStep()
{
   mProgressDue = false;
   // Scaled once, before the two steps that divide by NB_TRIAL_PER_PROGRESS: 40 accepted trials
   // out of 100 become 1200, and 1200 / 3000 = 0.4. The counts are cleared only after both have
   // read them.
   for (long& nbAccepted : mWorldNbAccepted)
      nbAccepted *= NB_ACCEPTED_SCALE;
   ReportProgress();
   UpdateSchedules();
   mWorldNbAccepted.fill(0);
   HandleStagnation();
}

void TemperingRun::ReportProgress() const
{
   std::array<WorldProgress, NB_WORLD> worlds;
   for (int w = 0; w < NB_WORLD; ++w)
   {
      worlds[w].temperature = mWorldTemperature[w];
      worlds[w].amplitude = mWorldAmplitude[w];
      worlds[w].cost = mWorldCost[w];
      worlds[w].acceptedRatio = static_cast<float>(mWorldNbAccepted[w]) / NB_TRIAL_PER_PROGRESS;
   }
   RunProgress progress = Progress();
   progress.elapsedSeconds = mOpt.ElapsedSeconds();
   // A view of the local array: an observer that needs the worlds after its call returns has to
   // copy them.
   progress.worlds = worlds;
   mObservers.Progress(progress);
}

void TemperingRun::UpdateSchedules()
{
   // With any other choice, the values set by InitWorlds stay unchanged for the whole run.
   const bool smartAmplitude = mOpt.mAnnealingScheduleMutation.GetChoice() == ANNEALING_SMART;
   const bool smartTemperature = mOpt.mAnnealingScheduleTemp.GetChoice() == ANNEALING_SMART;
   for (int w = 0; w < NB_WORLD; ++w)
   {
      const float ratio = static_cast<float>(mWorldNbAccepted[w]) / NB_TRIAL_PER_PROGRESS;
      if (smartAmplitude)
         mWorldAmplitude[w] = SmartTemperingAmplitude(
             mWorldAmplitude[w], mOpt.mMutationAmplitudeMin, mOpt.mMutationAmplitudeMax, ratio);
      if (smartTemperature)
         mWorldTemperature[w] = SmartTemperingTemperature(mWorldTemperature[w], ratio);
   }
}

void TemperingRun::HandleStagnation()
{
   // A limit of zero or less turns this off. The test runs at progress steps only and is strict:
   // with a limit of 5000 and the last best at trial 4000, nothing happens at trial 9000, but
   // trial 12000 triggers it.
   if (mOpt.mMaxNbTrialSinceBest <= 0 ||
       mOpt.mTrialCounter - mTrialOfLastBest <= mOpt.mMaxNbTrialSinceBest)
      return;
   if (mNbReturnToBest >= NB_RETURN_TO_BEST_BEFORE_RESTART)
      RestartAllWorlds();
   else
      ReturnAllWorldsToBest();
}

void TemperingRun::ReturnAllWorldsToBest()
{
   mObservers.Turn(RunTurn::ReturnToBest, Progress());
   RefinableObj& parList = mOpt.mRefParList;
   parList.RestoreParamSet(mOpt.mBestParSetIndex);
   for (int w = 0; w < NB_WORLD; ++w)
   {
      parList.SaveParamSet(mWorldSet[w]);
      // The cost has to change together with the set, since the next trials and exchanges of the
      // world use both.
      mWorldCost[w] = mOpt.mBestCost;
   }
   // Restarts the waiting period, so the worlds get a full span of trials before the next turn.
   mTrialOfLastBest = mOpt.mTrialCounter;
   ++mNbReturnToBest;
}

void TemperingRun::RestartAllWorlds()
{
   mObservers.Turn(RunTurn::Restart, Progress());
   // Has to precede the random draw and the new cost: Keep loads the old best set into the
   // objects, and the lines below overwrite both mBestCost and that set.
   mRestartBest.Keep(mOpt.mBestParSetIndex, mOpt.mBestCost);
   mOpt.RestartFromRandomConfiguration();
   mOpt.mCurrentCost = mOpt.mBestCost = mOpt.OverallCost();
   RefinableObj& parList = mOpt.mRefParList;
   for (int w = 0; w < NB_WORLD; ++w)
   {
      mWorldCost[w] = mOpt.mCurrentCost;
      parList.SaveParamSet(mWorldSet[w]);
   }
   // The best set must match the new mBestCost, so the random start counts as the best of its own
   // start until a trial beats it.
   parList.SaveParamSet(mOpt.mBestParSetIndex);
}

bool TemperingRun::Stops() const
{
   // Compares the best cost of the current start, and a cost equal to the goal does not stop the
   // run. Calling this has an effect, as observers are told of the stop; they are not when the
   // trial limit ends the loop.
   if (!(mOpt.mBestCost < mGoal || mOpt.IsStopRequested()))
      return false;
   mObservers.Turn(RunTurn::Stopped, Progress());
   return true;
}

RunProgress TemperingRun::Progress() const
{
   const unsigned long w = mOpt.mCurrentWorld;
   RunProgress progress;
   progress.algorithm = ALGORITHM_TEMPERING;
   progress.trial = mOpt.mTrialCounter;
   progress.nbTrialToGo = mNbTrial;
   progress.world = w;
   progress.temperature = mOpt.mTemperature;
   progress.amplitude = mOpt.mMutationAmplitude;
   // The check keeps a world number outside the array from being used as an index. Elapsed time
   // and the list of worlds are left for the callers to fill in.
   progress.currentCost = w < mWorldCost.size() ? mWorldCost[w] : mOpt.mCurrentCost.load();
   progress.bestCost = mOpt.mBestCost;
   return progress;
}

void MonteCarloObj::RunParallelTempering(long& nbTrial, long nbTrialMax,
                                         const RunObservers& observers, bool silent, float goal)
{
   TemperingRun(*this, observers, nbTrial, goal).Run(nbTrialMax, silent);
}

} // namespace Varnex
