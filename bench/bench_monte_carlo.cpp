// The Monte-Carlo optimiser's own cost per trial (moves, bookkeeping, saved sets, acceptance),
// measured on an object whose log-likelihood costs next to nothing, and the number of heap
// allocations a trial makes once the run has started.
#include <string>

#include <benchmark/benchmark.h>

#include "core/Random.h"
#include "core/RefinableObj.h"
#include "optim/MonteCarloObj.h"
#include "support/AllocationCounter.h"

namespace
{
using namespace Varnex;

constexpr int NB_PAR = 10;

// Ten limited parameters, cost = sum of squared distances to 0.5.
class QuadraticToy : public RefinableObj
{
public:
   QuadraticToy()
   {
      SetName("toy");
      for (int i = 0; i < NB_PAR; ++i)
      {
         mValue[i] = 0.1f;
         AddPar(RefinablePar("p" + std::to_string(i), &mValue[i], 0, 1, gParTypeTranslationX, 0,
                             true, false, true, false, 1, 1));
      }
   }
   float GetLogLikelihood() const override
   {
      float cost = 0;
      for (float v : mValue)
         cost += (v - 0.5f) * (v - 0.5f);
      return cost;
   }

private:
   float mValue[NB_PAR];
};

long CountAllocations(MonteCarloObj& opt, long nbTrial)
{
   const long before = VarnexTest::NbAllocation();
   opt.RunSearch(nbTrial, true, 0);
   return VarnexTest::NbAllocation() - before;
}

void BM_MonteCarloTrial(benchmark::State& state)
{
   const int algorithm = static_cast<int>(state.range(0));
   QuadraticToy toy;
   MonteCarloObj opt("bench");
   opt.AddObject(toy);
   opt.GetAlgorithmOption().SetChoice(algorithm);
   SeedRandom(1);
   constexpr long NB_TRIAL = 30000;
   for (auto _ : state)
   {
      long nbTrial = NB_TRIAL;
      opt.RunSearch(nbTrial, true, 0);
      benchmark::DoNotOptimize(toy.GetLogLikelihood());
   }
   state.counters["time_per_trial"] =
       benchmark::Counter(static_cast<double>(state.iterations() * NB_TRIAL),
                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
   // Runs of 3000 and 33000 trials share their set-up; the difference is the trials' own.
   const long shortRun = CountAllocations(opt, 3000);
   const long longRun = CountAllocations(opt, 33000);
   state.counters["allocations_per_trial"] = static_cast<double>(longRun - shortRun) / 30000;
   state.SetLabel(algorithm == 0 ? "simulated annealing" : "parallel tempering");
}
BENCHMARK(BM_MonteCarloTrial)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace
