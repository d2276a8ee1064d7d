#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/StructFactorKernels.h"

using namespace Varnex;

namespace
{
// The geometric sum alone: nbPoint atom images against nbRefl reflections.
void BM_GeomKernel(benchmark::State& state)
{
   const long nbRefl = state.range(0), nbPoint = state.range(1);
   const bool withSin = state.range(2) != 0;
   const PhaseAccuracy accuracy = state.range(3) != 0 ? PhaseAccuracy::Fast : PhaseAccuracy::Exact;
   const auto set = static_cast<KernelInstructionSet>(state.range(4));
   if (!IsKernelInstructionSetSupported(set))
   {
      state.SkipWithError("instruction set not supported here");
      return;
   }
   std::vector<float> h(nbRefl), k(nbRefl), l(nbRefl), a(nbRefl), b(nbRefl);
   for (long i = 0; i < nbRefl; ++i)
   {
      h[i] = static_cast<float>((i * 7) % 21 - 10);
      k[i] = static_cast<float>((i * 5) % 17 - 8);
      l[i] = static_cast<float>((i * 3) % 25 - 12);
   }
   std::vector<float> x(nbPoint), y(nbPoint), z(nbPoint), w(nbPoint, 1.f);
   for (long j = 0; j < nbPoint; ++j)
   {
      x[j] = std::fmod(0.137f * j, 1.f) - 0.5f;
      y[j] = std::fmod(0.291f * j, 1.f) - 0.5f;
      z[j] = std::fmod(0.377f * j, 1.f) - 0.5f;
   }
   for (auto _ : state)
   {
      SumGeomStructFactor(set, h.data(), k.data(), l.data(), nbRefl, x.data(), y.data(), z.data(),
                          w.data(), nbPoint, accuracy, a.data(), withSin ? b.data() : nullptr);
      benchmark::DoNotOptimize(a.data());
      benchmark::ClobberMemory();
   }
}
} // namespace

// 20 atoms x 2 operations of P21/c, 500 reflections, cosine only (centric); then the same with
// the sine (a group without inversion centre); exact and fast; for each instruction set
// (0 generic, 1 AVX2, 2 AVX-512).
BENCHMARK(BM_GeomKernel)
    ->ArgNames({"refl", "points", "sin", "fast", "isa"})
    ->ArgsProduct({{500}, {40}, {0, 1}, {0, 1}, {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond);
