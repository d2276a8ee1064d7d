// Symmetric positions are asked for every component at every distance-table rebuild; the
// "allocs" counter must stay at 1 (the returned matrix).
#include <benchmark/benchmark.h>

#include <iostream>
#include <sstream>

#include "crystal/SpaceGroup.h"
#include "support/AllocationCounter.h"

namespace
{

using namespace Varnex;

const char* const kSymbols[] = {"P21/c", "Fm-3m"};

// Swaps std::cout's buffer for a local string stream while the group is built, so its report stays
// out of the benchmark's output. The old buffer must be back before sink is destroyed on return,
// or std::cout would keep a dangling pointer.
SpaceGroup QuietGroup(const char* symbol)
{
   std::ostringstream sink;
   std::streambuf* old = std::cout.rdbuf(sink.rdbuf());
   SpaceGroup g;
   g.ChangeSymbol(symbol);
   std::cout.rdbuf(old);
   return g;
}

void BM_GetSymmetricPositions(benchmark::State& state)
{
   const SpaceGroup g = QuietGroup(kSymbols[state.range(0)]);
   const bool noIdentical = state.range(1) != 0;
   state.SetLabel(std::string(kSymbols[state.range(0)]) +
                  (noIdentical ? " no duplicates" : " all positions"));
   float x = 0.087f;
   // Read after the group and the label exist, so their allocations stay out of the difference.
   const long before = VarnexTest::NbAllocation();
   for (auto _ : state)
   {
      CrystMatrix<float> pos =
          g.GetSymmetricPositions(x, 0.197f, 0.298f, false, false, noIdentical);
      benchmark::DoNotOptimize(pos.GetData());
      // Near 0.087 adjacent floats lie about 7.5e-9 apart, so this step really changes x for the
      // next pass.
      x += 1e-7f;
   }
   // kAvgIterations divides by the number of passes: 5000 allocations over 5000 passes show as 1.
   state.counters["allocs"] =
       benchmark::Counter(static_cast<double>(VarnexTest::NbAllocation() - before),
                          benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GetSymmetricPositions)->ArgsProduct({{0, 1}, {0, 1}});

// A whole build: lookup, Hall parse, asymmetric-unit search, summary.
void BM_ChangeSymbol(benchmark::State& state)
{
   std::ostringstream sink;
   std::streambuf* old = std::cout.rdbuf(sink.rdbuf());
   SpaceGroup g;
   state.SetLabel(kSymbols[state.range(0)]);
   for (auto _ : state)
   {
      g.ChangeSymbol(kSymbols[state.range(0)]);
      // Empties the captured text, which would otherwise grow with the number of passes.
      sink.str("");
   }
   std::cout.rdbuf(old);
}
BENCHMARK(BM_ChangeSymbol)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
