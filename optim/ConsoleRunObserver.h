#ifndef VARNEX_OPTIM_CONSOLERUNOBSERVER_H
#define VARNEX_OPTIM_CONSOLERUNOBSERVER_H

#include "optim/RunProgress.h"

namespace Varnex
{

class MonteCarloObj;

// The progress lines of a run on standard output (a run that is not silent).
class ConsoleRunObserver : public RunObserver
{
public:
   explicit ConsoleRunObserver(MonteCarloObj& optimizer) : mOptimizer(optimizer) {}
   void RunStarted(GlobalOptimAlgorithm algorithm) override;
   void NewBest(const RunProgress& progress) override;
   void Progress(const RunProgress& progress) override;
   void Turn(RunTurn turn, const RunProgress& progress) override;
   void RunEnded(const RunProgress& progress) override;

private:
   // Parallel tempering: each world's latest log-likelihood and weight of every object.
   void PrintWorldLogLikelihoods(std::size_t nbWorld) const;

   MonteCarloObj& mOptimizer;
};

} // namespace Varnex

#endif
