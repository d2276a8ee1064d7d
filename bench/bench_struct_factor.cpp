/*
 * Times how long the calculated structure factors take to follow the move of one atom. Case builds
 * a crystal, generates reflections up to a growing angle, cuts the list to the size asked for and
 * computes once. The benchmark then sets its options, recomputes outside the timed loop, and
 * shifts one x back and forth, asking for |F|^2 after each shift.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/InformUser.h"
#include "crystal/Atom.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"
#include "diffraction/Radiation.h"
#include "diffraction/ScatteringData.h"

using namespace Varnex;

namespace
{
class BenchData : public ScatteringData
{
public:
   ScatteringData* CreateCopy() const override { return nullptr; }
   const Radiation& GetRadiation() const override { return mRadiation; }
   Radiation mRadiation;
};

void Quiet(const std::string&) {}

// An organic-like crystal in P21/c (C, N and O in the ratio 7:1.5:1.5) and the first nbRefl
// reflections of its merged powder list at Cu K-alpha1.
struct Case
{
   Case(int nbAtom, long nbRefl, float a, float b, float c)
   {
      // Set before the crystal is built, so messages from its construction are dropped too; it
      // stays set afterwards.
      gInformUserHook = Quiet;
      crystal = std::make_unique<Crystal>(a, b, c, 1.5708f, 1.69297f, 1.5708f, "P21/c");
      const char* symbols[] = {"C", "N", "O"};
      ScatteringPowerAtom* powers[3];
      for (int p = 0; p < 3; ++p)
      {
         powers[p] = new ScatteringPowerAtom(symbols[p], symbols[p], 1.5f);
         crystal->AddScatteringPower(powers[p]);
      }
      for (int i = 0; i < nbAtom; ++i)
      {
         // Of ten successive atoms, 0 to 6 are C, 7 and 9 are N, and 8 is O: twenty atoms give 14
         // C, 4 N and 2 O.
         const int p = i % 10 < 7 ? 0 : (i % 10 < 8 || i % 2 ? 1 : 2);
         auto* atom =
             new Atom(std::fmod(0.137f * i + 0.05f, 1.f), std::fmod(0.291f * i + 0.1f, 1.f),
                      std::fmod(0.377f * i + 0.2f, 1.f), "A" + std::to_string(i), powers[p]);
         crystal->AddScatterer(atom);
         atoms.push_back(atom);
      }
      data.mRadiation.SetWavelength("CuA1");
      data.SetCrystal(*crystal);
      data.SetIgnoreImagScattFact(true);
      // nbRefl must be reached before theta gets to 1.5, since the copy below reads that many
      // entries.
      for (float theta = 0.2f; theta < 1.5f; theta += 0.02f)
      {
         data.GenHKLFullSpace(theta, true);
         if (data.GetNbRefl() >= nbRefl)
            break;
      }
      CrystVector<float> h(nbRefl), k(nbRefl), l(nbRefl);
      for (long i = 0; i < nbRefl; ++i)
      {
         h(i) = data.GetH()(i);
         k(i) = data.GetK()(i);
         l(i) = data.GetL()(i);
      }
      data.SetHKL(h, k, l);
      data.GetFhklCalcSq();
      x = atoms[0]->GetPar("x");
   }
   // Declared before data and so destroyed after it, because data works on this crystal.
   std::unique_ptr<Crystal> crystal;
   std::vector<Atom*> atoms;
   BenchData data;
   RefinablePar* x;
};

// One trial's structure-factor update: one atom moves, F and |F|^2 follow.
void BM_StructFactorUpdate(benchmark::State& state)
{
   Case c(static_cast<int>(state.range(0)), state.range(1), 10.3f, 7.9f, 15.2f);
   // The crystal's own share of a move (its distance table for the occupancy correction) is
   // left out unless asked for.
   c.crystal->SetUseDynamicalOccupancyCorrection(static_cast<int>(state.range(3)));
   c.data.GetFhklCalcSq();
   if (state.range(2) != 0)
      c.data.BeginOptimization(true, false);
   // The sign flips on each pass, so x alternates between about 0.05 and 0.051 without drifting,
   // yet differs from its previous value each time.
   float step = 0.001f;
   for (auto _ : state)
   {
      c.x->SetValue(c.x->GetValue() + step);
      step = -step;
      benchmark::DoNotOptimize(c.data.GetFhklCalcSq().GetData());
   }
   state.counters["atoms"] = static_cast<double>(state.range(0));
   state.counters["refl"] = static_cast<double>(c.data.GetNbRefl());
}
} // namespace

BENCHMARK(BM_StructFactorUpdate)
    ->ArgNames({"atoms", "refl", "fast", "occcorr"})
    ->Args({20, 500, 0, 0})
    ->Args({20, 500, 1, 0})
    ->Args({33, 360, 0, 0})
    ->Args({33, 360, 1, 0})
    ->Args({20, 500, 0, 1})
    ->Args({80, 250, 1, 0})
    ->Args({80, 250, 1, 1})
    ->Unit(benchmark::kMicrosecond);
