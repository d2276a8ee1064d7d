/*
 * Prints the milestones of an optimisation run to standard output. The methods mostly branch on
 * the algorithm: annealing gets compact lines about a single world, while tempering also gets
 * world numbers and a table of all worlds. The figures of the moment come from the RunProgress
 * passed in, whereas limits, weights, log-likelihoods and the full report are asked of mOptimizer
 * when needed.
 */
#include "optim/ConsoleRunObserver.h"

#include <iostream>

#include "optim/MonteCarloObj.h"
#include "optim/MonteCarloRunOutput.h"

namespace Varnex
{

namespace
{
// The ratio is a fraction of 1 and the cast drops the decimals, so 0.456 prints as 45.
int AcceptedPercent(const WorldProgress& world)
{
   return static_cast<int>(world.acceptedRatio * 100);
}
} // namespace

void ConsoleRunObserver::RunStarted(GlobalOptimAlgorithm algorithm)
{
   // Tempering returns before the report, which at the start is shown for annealing only.
   if (algorithm == ALGORITHM_TEMPERING)
   {
      std::cout << "Starting Parallel Tempering Optimization" << std::endl;
      return;
   }
   std::cout << "Starting Simulated Annealing Optimization" << std::endl;
   mOptimizer.DisplayReport();
}

void ConsoleRunObserver::NewBest(const RunProgress& p)
{
   // The reverse of the start: here annealing prints one line and leaves, and only tempering goes
   // on to the full report.
   if (p.algorithm == ALGORITHM_ANNEALING)
   {
      std::cout << "Trial :" << p.trial << " Temp=" << p.temperature
                << " Mutation Ampl.: " << p.amplitude << " NEW Best Cost=" << p.bestCost
                << std::endl;
      return;
   }
   std::cout << "->Trial :" << p.trial << " World=" << p.world << " Temp=" << p.temperature
             << " Mutation Ampl.: " << p.amplitude << " NEW Best Cost=" << p.bestCost << std::endl;
   mOptimizer.DisplayReport();
}

void ConsoleRunObserver::Progress(const RunProgress& p)
{
   // Annealing reads worlds[0] without testing the size, so its progress must carry at least one
   // world.
   if (p.algorithm == ALGORITHM_ANNEALING)
   {
      std::cout << "Trial :" << p.trial << " Temp=" << p.temperature
                << " Mutation Ampl.: " << p.amplitude << " Best Cost=" << p.bestCost
                << " Current Cost=" << p.currentCost << " Accepting "
                << AcceptedPercent(p.worlds[0]) << "% moves" << std::endl;
      return;
   }
   // Given the number of worlds in p, so that this table and the one below list the same worlds
   // under the same numbers.
   PrintWorldLogLikelihoods(p.worlds.size());
   for (std::size_t w = 0; w < p.worlds.size(); ++w)
      std::cout << "   World :" << w << " Temp.: " << p.worlds[w].temperature
                << " Mutation Ampl.: " << p.worlds[w].amplitude
                << " Current Cost=" << p.worlds[w].cost << " Accepting "
                << AcceptedPercent(p.worlds[w]) << "% moves " << std::endl;
   // The line is left open so that the elapsed time follows the best cost.
   std::cout << "Trial :" << p.trial << " Best Cost=" << p.bestCost << " ";
   WriteElapsedTime(std::cout, p.elapsedSeconds);
}

void ConsoleRunObserver::PrintWorldLogLikelihoods(std::size_t nbWorld) const
{
   // The statistics are keyed by world and then by object address, the weights by object address
   // alone. Walking the registry, and not these maps, prints the objects in registry order for
   // each world.
   const auto& allStats = mOptimizer.GetLogLikelihoodStats();
   const auto& weights = mOptimizer.GetObjWeights();
   const ObjRegistry<RefinableObj>& objects = mOptimizer.GetRecursiveObjRegistry();
   for (std::size_t w = 0; w < nbWorld; ++w)
   {
      std::cout << "   World :" << w << ":";
      const auto worldStats = allStats.find(w);
      // A world without statistics still gets its line, with nothing after the number.
      if (worldStats != allStats.end())
         for (long i = 0; i < objects.GetNb(); ++i)
         {
            const RefinableObj& obj = objects.GetObject(i);
            const auto stats = worldStats->second.find(&obj);
            // Objects with no recorded log-likelihood in this world are left out.
            if (stats == worldStats->second.end())
               continue;
            // An object without an entry among the weights is shown with weight 1.
            const auto weight = weights.find(&obj);
            std::cout << obj.GetName() << "(LLK=" << stats->second.mLastLogLikelihood
                      << ", w=" << (weight != weights.end() ? weight->second.mWeight : 1.f)
                      << ")  ";
         }
      std::cout << std::endl;
   }
}

void ConsoleRunObserver::Turn(RunTurn turn, const RunProgress& p)
{
   const bool annealing = p.algorithm == ALGORITHM_ANNEALING;
   switch (turn)
   {
   // Annealing reports the actual count of trials since the best, tempering the configured limit.
   case RunTurn::ReturnToBest:
      if (annealing)
         std::cout << p.nbTrialSinceBest
                   << " trials since best configuration. Going back to Best config." << std::endl;
      else
         std::cout << std::endl
                   << "More than " << mOptimizer.GetMaxNbTrialSinceBest() << "trials since best!:"
                   << " reverting all worlds to best config" << std::endl;
      break;
   // The reason printed differs too: annealing names the trial count and the cost it had to get
   // below, tempering again the limit on trials since the best.
   case RunTurn::Restart:
      if (annealing)
         std::cout << p.trial << " trials done and still above" << mOptimizer.GetMinCostRetry()
                   << "Randomizing and restarting" << std::endl;
      else
         std::cout << std::endl
                   << "More than " << mOptimizer.GetMaxNbTrialSinceBest() << "trials since best!:"
                   << " Again!!! Restart from random config" << std::endl;
      break;
   case RunTurn::Stopped:
      std::cout << std::endl << std::endl << "Refinement Stopped";
      // Finishes the line begun above, with the best cost for tempering only.
      if (annealing)
         std::cout << "." << std::endl;
      else
         std::cout << ":" << p.bestCost << std::endl;
      break;
   }
}

void ConsoleRunObserver::RunEnded(const RunProgress& p)
{
   // The report comes first for both algorithms, so the closing figures stay at the bottom.
   // Tempering adds the current cost with the best one in brackets.
   mOptimizer.DisplayReport();
   if (p.algorithm == ALGORITHM_TEMPERING)
      std::cout << "Overall cost:" << p.currentCost << "(" << p.bestCost << ")" << std::endl;
   WriteElapsedTime(std::cout, p.elapsedSeconds);
}

} // namespace Varnex
