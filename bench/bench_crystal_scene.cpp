// The drawing of a 200-atom crystal into the snapshot that the 3-D view compiles: a run makes
// one at each refresh of the view (every 3000 trials at most), so it must take a small part of
// the time of 3000 trials.
#include <benchmark/benchmark.h>

#include <string>

#include "crystal/Atom.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"
#include "gui/view3d/CrystalScene.h"

using namespace Varnex;

namespace
{
Crystal& TwoHundredAtoms()
{
   static Crystal* crystal = []
   {
      auto* c = new Crystal(20, 22, 24, 1.5708f, 1.8f, 1.5708f, "P 1 21/c 1");
      auto* oxygen = new ScatteringPowerAtom("O", "O");
      c->AddScatteringPower(oxygen);
      for (int i = 0; i < 200; ++i)
         c->AddScatterer(new Atom(0.013f * float(i % 71), 0.021f * float(i % 43),
                                  0.017f * float(i % 53), "O" + std::to_string(i), oxygen));
      return c;
   }();
   return *crystal;
}

void BM_RecordCrystalScene200Atoms(benchmark::State& state)
{
   CrystalScene scene;
   const Crystal& crystal = TwoHundredAtoms();
   for (auto _ : state)
      scene.Record(crystal);
}
BENCHMARK(BM_RecordCrystalScene200Atoms)->Unit(benchmark::kMillisecond);
} // namespace
