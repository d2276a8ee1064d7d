// One optimisation trial of a flexible 20-atom molecule: its random move (orientation, centre and
// the conformation move with its inner Metropolis test on the restraints) followed by its
// restraint cost, as the optimiser asks for them; and the restraint cost alone for comparison.
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "core/Random.h"
#include "core/RefParType.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"
#include "molecule/MolGeometry.h"
#include "molecule/Molecule.h"

namespace
{
using namespace Varnex;

// Keeps the molecule's reports (groups, temperature adaptations) out of the timings' output.
class QuietCout
{
public:
   QuietCout() : mpOld(std::cout.rdbuf(mSink.rdbuf())) {}
   ~QuietCout() { std::cout.rdbuf(mpOld); }
   QuietCout(const QuietCout&) = delete;
   QuietCout& operator=(const QuietCout&) = delete;

private:
   std::ostringstream mSink;
   std::streambuf* mpOld;
};

// A zigzag chain of ten carbons, each with one oxygen, held by 19 bonds, 17 bond angles and 7
// dihedral angles at their built values: 20 atoms, 43 restraints.
struct Chain
{
   Chain()
   {
      QuietCout quiet;
      crystal = std::make_unique<Crystal>(20.f, 20.f, 20.f, "P1");
      auto* carbon = new ScatteringPowerAtom("C", "C");
      auto* oxygen = new ScatteringPowerAtom("O", "O");
      crystal->AddScatteringPower(carbon);
      crystal->AddScatteringPower(oxygen);
      molecule = new Molecule(*crystal, "chain");
      crystal->AddScatterer(molecule);
      Molecule& m = *molecule;
      for (int i = 0; i < 10; ++i)
      {
         const float up = (i % 2 == 0) ? 1.f : -1.f;
         m.AddAtom(1.26f * i, 0.44f * up, 0.1f * i, carbon, "C" + std::to_string(i));
         m.AddAtom(1.26f * i, 1.6f * up, 0.3f, oxygen, "O" + std::to_string(i));
      }
      const auto c = [&](int i) -> MolAtom& { return m.GetAtom(2L * i); };
      const auto o = [&](int i) -> MolAtom& { return m.GetAtom(2L * i + 1); };
      for (int i = 0; i < 10; ++i)
      {
         if (i > 0)
            m.AddBond(c(i - 1), c(i), BondLength(c(i - 1), c(i)), 0.01f, 0.05f);
         m.AddBond(c(i), o(i), BondLength(c(i), o(i)), 0.01f, 0.05f);
      }
      for (int i = 1; i < 10; ++i)
      {
         if (i < 9)
            m.AddBondAngle(c(i - 1), c(i), c(i + 1), BondAngle(c(i - 1), c(i), c(i + 1)), 0.02f,
                           0.05f);
         m.AddBondAngle(c(i - 1), c(i), o(i), BondAngle(c(i - 1), c(i), o(i)), 0.02f, 0.05f);
      }
      for (int i = 1; i < 8; ++i)
         m.AddDihedralAngle(c(i - 1), c(i), c(i + 1), c(i + 2),
                            DihedralAngle(c(i - 1), c(i), c(i + 1), c(i + 2)), 0.05f, 0.2f);
      m.BeginOptimization(true, false);
      m.UpdateFreeParIndex();
   }
   std::unique_ptr<Crystal> crystal;
   Molecule* molecule;
};

void BM_MoleculeMoveAndCost(benchmark::State& state)
{
   Chain chain;
   Molecule& m = *chain.molecule;
   SeedRandom(1);
   QuietCout quiet;
   for (auto _ : state)
   {
      m.ClearRandomMoveFlag();
      m.RandomMove(1.f, gRootParType);
      benchmark::DoNotOptimize(m.GetLogLikelihood());
   }
   state.counters["restraints"] = static_cast<double>(
       m.GetBondList().size() + m.GetBondAngleList().size() + m.GetDihedralAngleList().size());
   state.counters["rotor groups"] =
       static_cast<double>(m.GetRotorGroupsBond().size() + m.GetRotorGroupsSingleChain().size());
}
BENCHMARK(BM_MoleculeMoveAndCost);

void BM_MoleculeRestraintCost(benchmark::State& state)
{
   Chain chain;
   Molecule& m = *chain.molecule;
   for (auto _ : state)
   {
      m.GetAtomPositionClock().Tick();
      benchmark::DoNotOptimize(m.GetLogLikelihood());
   }
}
BENCHMARK(BM_MoleculeRestraintCost);

} // namespace
