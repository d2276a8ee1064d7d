// Symmetric positions are asked for every component at every distance-table rebuild; the
// "allocs" counter must stay at 1 (the returned matrix).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <new>
#include <sstream>

#include "crystal/SpaceGroup.h"

namespace
{
long gNbAllocation = 0;
} // namespace

// The replacements pair malloc with free; GCC cannot see that through inlined new-expressions.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size)
{
   ++gNbAllocation;
   if (void* p = std::malloc(size ? size : 1))
      return p;
   throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
   std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
   std::free(p);
}
#pragma GCC diagnostic pop

namespace
{

using namespace Varnex;

const char* const kSymbols[] = {"P21/c", "Fm-3m"};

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
   const long before = gNbAllocation;
   for (auto _ : state)
   {
      CrystMatrix<float> pos =
          g.GetSymmetricPositions(x, 0.197f, 0.298f, false, false, noIdentical);
      benchmark::DoNotOptimize(pos.GetData());
      x += 1e-7f;
   }
   state.counters["allocs"] = benchmark::Counter(static_cast<double>(gNbAllocation - before),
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
      sink.str("");
   }
   std::cout.rdbuf(old);
}
BENCHMARK(BM_ChangeSymbol)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
