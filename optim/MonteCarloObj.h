#ifndef VARNEX_OPTIM_MONTECARLOOBJ_H
#define VARNEX_OPTIM_MONTECARLOOBJ_H

#include <functional>
#include <string>

#include "core/Chronometer.h"
#include "optim/OptimizationHistory.h"
#include "optim/OptimizationObj.h"
#include "optim/RunProgress.h"
#include "optim/TrialOutcome.h"

namespace Varnex
{

class RestartBest;

// The Monte-Carlo optimiser: simulated annealing or parallel tempering over the free parameters
// of the objects it holds, minimising their summed log-likelihood.
class MonteCarloObj : public OptimizationObj
{
public:
   // A user's optimiser: parallel tempering, Smart temperatures, Exponential amplitudes, listed
   // in gAllOptimizationObjs.
   explicit MonteCarloObj(const std::string& name);
   // Without it a string literal would choose the bool constructor below.
   explicit MonteCarloObj(const char* name) : MonteCarloObj(std::string(name)) {}
   // With the flag set, a private optimiser (of a minimiser inside a model object) that stays
   // out of gAllOptimizationObjs, with narrower default limits.
   explicit MonteCarloObj(bool internalUseOnly);
   ~MonteCarloObj() override;

   // Runs nbTrial trials (parallel tempering: whole cycles of 300), decrementing the caller's
   // variable by one per trial, or until the best cost is below finalCost (0: no goal) or a stop
   // is requested. The objects end in the best configuration found. A call made while this
   // optimiser already runs is refused.
   void RunSearch(long& nbTrial, bool silent, float finalCost) override;
   void XMLOutput(std::ostream& os, int indent) const override;
   void XMLInput(std::istream& is, const XMLCrystTag& tag) override;
   const std::string& GetClassName() const override;
   void InitOptions() override;
   MonteCarloWindow* WXCreate(ModelWindow* parent) override;
   MonteCarloWindow* WXGet() const override { return mpWXMonteCarloObj; }
   void WXDestroy() override;
   void WXDetach() override { mpWXMonteCarloObj = nullptr; }
   // One trial move: every free parameter of that type (or below it) moves once, by up to its
   // move step times the current amplitude.
   virtual void ProposeMove(const RefParType* type);

   void UseAnnealing(int temperatureSchedule, float temperatureMax, float temperatureMin,
                     int amplitudeSchedule, float amplitudeMax, float amplitudeMin,
                     long nbTrialRetry, float minCostRetry, long maxNbTrialSinceBest);
   // The restart values keep theirs.
   void UseTempering(int temperatureSchedule, float temperatureMax, float temperatureMin,
                     int amplitudeSchedule, float amplitudeMax, float amplitudeMin);

   RefObjOpt& GetAlgorithmOption() { return mGlobalOptimType; }
   RefObjOpt& GetTemperatureScheduleOption() { return mAnnealingScheduleTemp; }
   RefObjOpt& GetAmplitudeScheduleOption() { return mAnnealingScheduleMutation; }
   // "Save evolution of all parameters (for tests ONLY!!!)": only a program sets it.
   RefObjOpt& GetHistoryOption() { return mSaveTrackedData; }
   const std::string& GetHistoryFileName() const { return mHistoryFileName; }
   float GetCurrentCost() const { return mCurrentCost; }
   float GetTemperatureMax() const { return mTemperatureMax; }
   float GetTemperatureMin() const { return mTemperatureMin; }
   float GetAmplitudeMax() const { return mMutationAmplitudeMax; }
   float GetAmplitudeMin() const { return mMutationAmplitudeMin; }
   // The four limits as the optimiser's window edits them, in place.
   float& GetTemperatureMax() { return mTemperatureMax; }
   float& GetTemperatureMin() { return mTemperatureMin; }
   float& GetAmplitudeMax() { return mMutationAmplitudeMax; }
   float& GetAmplitudeMin() { return mMutationAmplitudeMin; }
   long GetNbTrialRetry() const { return mNbTrialRetry; }
   float GetMinCostRetry() const { return mMinCostRetry; }
   long GetMaxNbTrialSinceBest() const { return mMaxNbTrialSinceBest; }

   // Replaces the run's chronometer (seconds since the run started), so that tests can make
   // timed saves happen; an empty function restores the chronometer.
   void SetElapsedSecondsSourceForTests(std::function<double()> source);

private:
   friend class AnnealingRun;
   friend class TemperingRun;

   // Parallel tempering, Smart temperatures, Exponential amplitudes.
   void InitDefaultOptions();
   // The algorithm and its temperature and amplitude schedules, for UseAnnealing and
   // UseTempering.
   void UseSchedules(int algorithm, int temperatureSchedule, float temperatureMax,
                     float temperatureMin, int amplitudeSchedule, float amplitudeMax,
                     float amplitudeMin);
   // nbTrialMax: the caller's trial count when the run started; nbTrial is decremented per trial.
   void RunSimulatedAnnealing(long& nbTrial, long nbTrialMax, const RunObservers& observers,
                              float goal);
   // silent: the parameters' gene groups are not listed.
   void RunParallelTempering(long& nbTrial, long nbTrialMax, const RunObservers& observers,
                             bool silent, float goal);
   // Everything between the start steps and the end steps of a run.
   void RunFromStart(long& nbTrial, bool silent, float goal);
   // Clears the flags, closes the history and ends the optimisation of every object; also when
   // an object raised an exception.
   void EndRun();
   // Temperatures and amplitudes must be > 0 with minimum <= maximum.
   void CheckLimits() const;
   double ElapsedSeconds() const;
   // The trial step of both algorithms: a move, its cost and the Metropolis test against
   // currentCost at the current temperature. An accepted configuration goes to acceptedSet and
   // becomes currentCost, a new best also to the best set; a rejected one is undone from the
   // last set. The trial gets its history line, under that world. A proposal that cannot be
   // costed (ConfigurationRefused) is rejected without a line, said once per run.
   TrialOutcome MakeTrial(float& currentCost, unsigned long acceptedSet, unsigned long world);
   // The history line of this trial, when the history option asks for its outcome.
   void RecordTrial(TrialOutcome outcome, unsigned long world);
   // Saves the environment when the "Save Best Config Regularly" choice says so; afterwards the
   // objects hold the configuration of restoreSetId again (unless the trial was a new best).
   void SaveBestConfigIfDue(TrialOutcome outcome, unsigned long restoreSetId);
   // At the end of a run: the best configuration of all its starts, and its cost.
   void RestoreBestOfAllStarts(const RestartBest& restartBest);
   // The random configuration of a restart; when no draw can be costed, the best configuration
   // instead, said so.
   void RestartFromRandomConfiguration();

   RefObjOpt mGlobalOptimType;
   // Read by the window's thread during a run.
   std::atomic<float> mCurrentCost{-1.f};
   RefObjOpt mSaveTrackedData;
   std::string mHistoryFileName = "GlobalOptim_history.out";
   long mLastParSetIndex = -1;
   float mTemperature = 0;
   float mTemperatureMax;
   float mTemperatureMin;
   RefObjOpt mAnnealingScheduleTemp;
   float mMutationAmplitude = 0;
   float mMutationAmplitudeMax;
   float mMutationAmplitudeMin;
   RefObjOpt mAnnealingScheduleMutation;
   long mNbTrialRetry = 0;
   float mMinCostRetry = 0;
   long mMaxNbTrialSinceBest = 0;
   MonteCarloWindow* mpWXMonteCarloObj = nullptr;

   // State of the run in progress.
   Chronometer mChrono;
   std::function<double()> mElapsedSecondsSource;
   double mLastSaveTime = 0;
   bool mSaveFailureReported = false;
   bool mRefusedTrialReported = false;
   OptimizationHistory mHistory;
};

} // namespace Varnex

#endif
