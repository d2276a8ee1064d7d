#ifndef VARNEX_OPTIM_RUNPROGRESS_H
#define VARNEX_OPTIM_RUNPROGRESS_H

#include <span>
#include <vector>

namespace Varnex
{

// Choices of the "Algorithm" option.
enum GlobalOptimAlgorithm
{
   ALGORITHM_ANNEALING = 0,
   ALGORITHM_TEMPERING = 1
};

// One world of a run at a progress step; simulated annealing has one.
struct WorldProgress
{
   float temperature = 0;
   float amplitude = 0;
   float cost = 0;
   // The fraction of the world's trials accepted since the previous progress step.
   float acceptedRatio = 0;
};

// Where a run stands, handed to its observers on the run's own thread.
struct RunProgress
{
   GlobalOptimAlgorithm algorithm = ALGORITHM_ANNEALING;
   // The run's trial counter, as its lines print it.
   long trial = 0;
   // The trials the run has still to make of the count it was given.
   long nbTrialToGo = 0;
   // The world of the trial (parallel tempering), its temperature and amplitude.
   unsigned long world = 0;
   float temperature = 0;
   float amplitude = 0;
   float currentCost = 0;
   float bestCost = 0;
   // Trials since the best configuration was last found or returned to (simulated annealing).
   long nbTrialSinceBest = 0;
   // Seconds since the run started: at progress steps and at the end only.
   double elapsedSeconds = 0;
   // At progress steps: every world, the hottest first.
   std::span<const WorldProgress> worlds;
};

// The rare turns of a run.
enum class RunTurn
{
   // Back to the best configuration after too many trials without a new best.
   ReturnToBest,
   // A random configuration after too long without progress; the best so far is kept apart.
   Restart,
   // The goal cost was reached or a stop requested.
   Stopped
};

// Follows a run: the console lines are one observer, a window another. Called on the run's
// thread, between trials.
class RunObserver
{
public:
   virtual ~RunObserver() = default;
   virtual void RunStarted(GlobalOptimAlgorithm) {}
   virtual void NewBest(const RunProgress&) {}
   virtual void Progress(const RunProgress&) {}
   virtual void Turn(RunTurn, const RunProgress&) {}
   // The objects hold the best configuration of the run again.
   virtual void RunEnded(const RunProgress&) {}
};

// The observers of one run, told in the order they were added.
class RunObservers
{
public:
   void Add(RunObserver& observer) { mObservers.push_back(&observer); }
   void RunStarted(GlobalOptimAlgorithm algorithm) const
   {
      for (RunObserver* o : mObservers)
         o->RunStarted(algorithm);
   }
   void NewBest(const RunProgress& progress) const
   {
      for (RunObserver* o : mObservers)
         o->NewBest(progress);
   }
   void Progress(const RunProgress& progress) const
   {
      for (RunObserver* o : mObservers)
         o->Progress(progress);
   }
   void Turn(RunTurn turn, const RunProgress& progress) const
   {
      for (RunObserver* o : mObservers)
         o->Turn(turn, progress);
   }
   void RunEnded(const RunProgress& progress) const
   {
      for (RunObserver* o : mObservers)
         o->RunEnded(progress);
   }

private:
   std::vector<RunObserver*> mObservers;
};

} // namespace Varnex

#endif
