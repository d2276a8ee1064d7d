/*
 * Anneals one optimiser in a series of starts that share a single trial budget. Run() alternates
 * BeginStart, which resets costs, schedules and counters, with RunStart, which makes trials until
 * the budget is spent, a stop is due or a poor cost asks for a restart. Each abandoned start
 * leaves its best configuration in mRestartBest, and the best of all starts is restored once at
 * the end. The run keeps its state in the optimiser's own members and lowers the caller's trial
 * count through a reference.
 */
#include <algorithm>
#include <cmath>

#include "optim/MonteCarloObj.h"
#include "optim/MonteCarloSchedules.h"
#include "optim/RestartBest.h"

namespace Varnex
{

namespace
{
// Schedules are updated at trials 1, 301, 601, ... A short run (the private minimisers make 100
// to 500 trials) updates ten times over its length instead, so that it still cools.
constexpr long NB_TRIAL_PER_SCHEDULE_UPDATE = 300;

// A run of 100 trials updates every 10 and one of 3000 or more every 300. Below 10 trials the
// division gives 0, which is raised to 1 because the interval is used as a divisor.
long TrialsPerScheduleUpdate(long nbTrial)
{
   return std::clamp(nbTrial / 10, 1L, NB_TRIAL_PER_SCHEDULE_UPDATE);
}
constexpr long NB_TRIAL_PER_PROGRESS_LINE = 3000;
} // namespace

// A simulated-annealing run. Every restart begins again from trial 1, but all starts together
// make at most nbTrialMax trials, and the best configuration of earlier starts is kept.
class AnnealingRun
{
public:
   AnnealingRun(MonteCarloObj& opt, const RunObservers& observers, long& nbTrial, long nbTrialMax,
                float goal)
       : mOpt(opt), mObservers(observers), mNbTrial(nbTrial), mNbTrialMax(nbTrialMax), mGoal(goal),
         mRestartBest(opt.mRefParList)
   {
   }
   void Run();

private:
   void BeginStart(bool firstStart);
   // The trials of one start; whether it ended in a restart.
   bool RunStart();
   // After a trial: whether the run stops, and the returns and restarts of a stagnating run.
   bool Stops();
   void ReturnToBestIfStagnant();
   bool RestartIfAboveRetryCost();
   void UpdateSchedules(long n);
   void ReportProgress(long n);
   RunProgress Progress(long trial) const;

   MonteCarloObj& mOpt;
   const RunObservers& mObservers;
   // The caller's count, lowered by one per trial. The loop is bounded by mNbTrialMax, not by
   // this.
   long& mNbTrial;
   const long mNbTrialMax;
   const float mGoal;
   RestartBest mRestartBest;
   // Counts over all starts and is never reset, since BeginStart subtracts it from the budget.
   long mNbTrialDone = 0;
   // State of the current start.
   float mCost = 0;
   long mNbTrialThisStart = 0;
   long mUpdateInterval = 1;
   // Counted apart from mNbAcceptedSinceUpdate because the two are reset at different intervals.
   long mNbAcceptedSinceProgress = 0;
   long mNbAcceptedSinceUpdate = 0;
   long mNbTrialSinceBest = 0;
};

void AnnealingRun::Run()
{
   mObservers.RunStarted(ALGORITHM_ANNEALING);
   for (bool firstStart = true;; firstStart = false)
   {
      BeginStart(firstStart);
      if (!RunStart())
         break;
   }
   mOpt.RestoreBestOfAllStarts(mRestartBest);
   RunProgress end = Progress(mOpt.mTrialCounter);
   // Progress() fills in mCost, which still belongs to the last start, so the cost is read again
   // from the optimiser after the restore.
   end.currentCost = mOpt.mCurrentCost;
   end.elapsedSeconds = mOpt.ElapsedSeconds();
   mObservers.RunEnded(end);
}

void AnnealingRun::BeginStart(bool firstStart)
{
   mOpt.mCurrentCost = mOpt.mBestCost = mCost = mOpt.OverallCost();
   RefinableObj& parList = mOpt.mRefParList;
   if (firstStart)
   {
      parList.EraseAllParamSets();
      mOpt.mBestParSetIndex = parList.CreateParamSet("MonteCarloObj:Best parameters");
      mOpt.mLastParSetIndex = parList.CreateParamSet("MonteCarloObj:Last parameters");
   }
   else
   {
      // Later starts reuse the two sets, so the indices stay valid and no other set is erased.
      parList.SaveParamSet(mOpt.mBestParSetIndex);
      parList.SaveParamSet(mOpt.mLastParSetIndex);
   }
   mNbAcceptedSinceProgress = mNbAcceptedSinceUpdate = mNbTrialSinceBest = 0;
   // Both schedules begin at the geometric mean of their limits: limits of 1 and 100 give 10.
   mOpt.mTemperature = std::sqrt(mOpt.mTemperatureMin * mOpt.mTemperatureMax);
   mOpt.mMutationAmplitude = std::sqrt(mOpt.mMutationAmplitudeMin * mOpt.mMutationAmplitudeMax);
   mOpt.mChrono.Start();
   mOpt.mTrialCounter = 1;
   // With a budget of 1000, a restart after 400 trials leaves 600 for this start, and the
   // schedules then update every 60.
   mNbTrialThisStart = mNbTrialMax - mNbTrialDone;
   mUpdateInterval = TrialsPerScheduleUpdate(mNbTrialThisStart);
}

bool AnnealingRun::RunStart()
{
   // A restart on the very last trial leaves a start of no trials, which falls through here and
   // ends the run.
   while (mOpt.mTrialCounter <= mNbTrialThisStart)
   {
      const long n = mOpt.mTrialCounter;
      // The right side is 1 for longer intervals, but 0 for an interval of 1, where a plain 1
      // would never match.
      if (n % mUpdateInterval == 1 % mUpdateInterval)
         UpdateSchedules(n);
      const TrialOutcome outcome = mOpt.MakeTrial(mCost, mOpt.mLastParSetIndex, 0);
      mOpt.mCurrentCost = mCost;
      if (outcome != TrialOutcome::Rejected)
      {
         ++mNbAcceptedSinceProgress;
         ++mNbAcceptedSinceUpdate;
      }
      if (outcome == TrialOutcome::NewBest)
      {
         mNbTrialSinceBest = 0;
         mObservers.NewBest(Progress(n));
      }
      if (n % NB_TRIAL_PER_PROGRESS_LINE == 0)
         ReportProgress(n);
      ++mOpt.mTrialCounter;
      --mNbTrial;
      ++mNbTrialDone;
      if (Stops())
         return false;
      // This comes before the restart check, so a walk just returned to its best is judged by that
      // best cost.
      ReturnToBestIfStagnant();
      if (RestartIfAboveRetryCost())
         return true;
      // Counted after the checks: with a limit of 100, the return comes on the 101st trial after a
      // new best.
      ++mNbTrialSinceBest;
      mOpt.SaveBestConfigIfDue(outcome, mOpt.mLastParSetIndex);
   }
   return false;
}

bool AnnealingRun::Stops()
{
   if (!(mOpt.mBestCost < mGoal || mOpt.IsStopRequested()))
      return false;
   mObservers.Turn(RunTurn::Stopped, Progress(mOpt.mTrialCounter));
   return true;
}

void AnnealingRun::ReturnToBestIfStagnant()
{
   if (mOpt.mMaxNbTrialSinceBest <= 0 || mNbTrialSinceBest <= mOpt.mMaxNbTrialSinceBest)
      return;
   mObservers.Turn(RunTurn::ReturnToBest, Progress(mOpt.mTrialCounter));
   mOpt.mRefParList.RestoreParamSet(mOpt.mBestParSetIndex);
   mOpt.mCurrentCost = mCost = mOpt.mBestCost;
   // Saved after the restore, so that the last set also holds the best configuration and not the
   // abandoned one.
   mOpt.mRefParList.SaveParamSet(mOpt.mLastParSetIndex);
   mNbTrialSinceBest = 0;
}

bool AnnealingRun::RestartIfAboveRetryCost()
{
   // A retry count of zero or less turns restarts off. With 1000, the check can first succeed
   // after trial 1000, when the counter stands at 1001, and again after each later trial.
   if (mOpt.mNbTrialRetry <= 0 || !(mCost > mOpt.mMinCostRetry) ||
       mOpt.mTrialCounter <= mOpt.mNbTrialRetry)
      return false;
   mObservers.Turn(RunTurn::Restart, Progress(mOpt.mTrialCounter));
   // The best must be kept now, because BeginStart overwrites its parameter set with the new
   // configuration.
   mRestartBest.Keep(mOpt.mBestParSetIndex, mOpt.mBestCost);
   mOpt.RestartFromRandomConfiguration();
   return true;
}

void AnnealingRun::UpdateSchedules(long n)
{
   // 75 accepted trials in an interval of 300 give 0.25. The update at trial 1 sees a ratio of 0,
   // as nothing has been tried yet.
   const float ratio = static_cast<float>(mNbAcceptedSinceUpdate) / mUpdateInterval;
   mOpt.mTemperature =
       AnnealingTemperature(mOpt.mAnnealingScheduleTemp.GetChoice(), mOpt.mTemperatureMin,
                            mOpt.mTemperatureMax, mOpt.mTemperature, n, mNbTrialThisStart, ratio);
   mOpt.mMutationAmplitude = AnnealingAmplitude(
       mOpt.mAnnealingScheduleMutation.GetChoice(), mOpt.mMutationAmplitudeMin,
       mOpt.mMutationAmplitudeMax, mOpt.mMutationAmplitude, n, mNbTrialThisStart, ratio);
   mNbAcceptedSinceUpdate = 0;
}

void AnnealingRun::ReportProgress(long n)
{
   WorldProgress world;
   world.temperature = mOpt.mTemperature;
   world.amplitude = mOpt.mMutationAmplitude;
   world.cost = mCost;
   world.acceptedRatio = static_cast<float>(mNbAcceptedSinceProgress) / NB_TRIAL_PER_PROGRESS_LINE;
   RunProgress progress = Progress(n);
   progress.elapsedSeconds = mOpt.ElapsedSeconds();
   // The span points at the local variable above, so it is valid only during the observers' call.
   progress.worlds = std::span<const WorldProgress>(&world, 1);
   mObservers.Progress(progress);
   mNbAcceptedSinceProgress = 0;
}

RunProgress AnnealingRun::Progress(long trial) const
{
   RunProgress progress;
   progress.algorithm = ALGORITHM_ANNEALING;
   progress.trial = trial;
   progress.nbTrialToGo = mNbTrial;
   progress.temperature = mOpt.mTemperature;
   progress.amplitude = mOpt.mMutationAmplitude;
   progress.currentCost = mCost;
   progress.bestCost = mOpt.mBestCost;
   progress.nbTrialSinceBest = mNbTrialSinceBest;
   return progress;
}

void MonteCarloObj::RunSimulatedAnnealing(long& nbTrial, long nbTrialMax,
                                          const RunObservers& observers, float goal)
{
   AnnealingRun(*this, observers, nbTrial, nbTrialMax, goal).Run();
}

} // namespace Varnex
