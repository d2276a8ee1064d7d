#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <sstream>

#include "core/Random.h"
#include "crystal/Atom.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"

using namespace Varnex;

namespace
{

// A crystal in Fm-3m (192 positions per atom) with atoms at random positions, oxygen and
// silicon alternately, and an anti-bump distance for every pair of kinds.
std::unique_ptr<Crystal> MakeCrystal(long nbAtom, float a)
{
   std::ostringstream quiet;
   std::streambuf* old = std::cout.rdbuf(quiet.rdbuf());
   SeedRandom(1);
   auto crystal = std::make_unique<Crystal>(a, a, a, "F m -3 m");
   auto* oxygen = new ScatteringPowerAtom("O", "O");
   auto* silicon = new ScatteringPowerAtom("Si", "Si");
   crystal->AddScatteringPower(oxygen);
   crystal->AddScatteringPower(silicon);
   for (long i = 0; i < nbAtom; ++i)
      crystal->AddScatterer(new Atom(RandomUniform(), RandomUniform(), RandomUniform(),
                                     "A" + std::to_string(i), i % 2 ? silicon : oxygen));
   crystal->SetAntiBumpDistance(*oxygen, *oxygen, 2.4f);
   crystal->SetAntiBumpDistance(*oxygen, *silicon, 1.5f);
   crystal->SetAntiBumpDistance(*silicon, *silicon, 2.8f);
   std::cout.rdbuf(old);
   return crystal;
}

long NbNeighbours(const Crystal& crystal)
{
   long n = 0;
   for (const Crystal::NeighbourHood& nh : crystal.GetDistTable())
      n += static_cast<long>(nh.mvNeighbour.size());
   return n;
}

// One trial of an optimisation: an atom moves, the table is rebuilt (3 A margin).
void BM_DistTableRebuild(benchmark::State& state)
{
   auto crystal = MakeCrystal(state.range(0), static_cast<float>(state.range(1)));
   crystal->CalcDistTable(3.0f);
   float shift = 0.001f;
   for (auto _ : state)
   {
      crystal->GetScatterer(0).SetX(crystal->GetScatterer(0).GetX() + shift);
      shift = -shift;
      crystal->CalcDistTable(3.0f);
   }
   state.counters["neighbours"] = static_cast<double>(NbNeighbours(*crystal));
}

// The same trial seen by the optimiser: the crystal's cost, with the occupancy correction that
// the component list asks for.
void BM_AntiBumpCost(benchmark::State& state)
{
   auto crystal = MakeCrystal(state.range(0), static_cast<float>(state.range(1)));
   crystal->CalcAntiBumpCost();
   float shift = 0.001f;
   for (auto _ : state)
   {
      crystal->GetScatterer(0).SetX(crystal->GetScatterer(0).GetX() + shift);
      shift = -shift;
      crystal->GetScatteringComponentList();
      benchmark::DoNotOptimize(crystal->GetLogLikelihood());
   }
}

} // namespace

// Atoms, cell edge (A).
BENCHMARK(BM_DistTableRebuild)->Args({100, 58})->Args({200, 73})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AntiBumpCost)->Args({100, 58})->Args({200, 73})->Unit(benchmark::kMillisecond);
