/*
 * Times one optimisation trial on a synthetic powder pattern, with the full-profile cost and with
 * the integrated one. Setup builds the crystal, the background and the phase, then takes the
 * calculated pattern as the observed one. Both benchmarks put the pattern in optimisation mode,
 * then shift the atoms and ask for the cost in the timed loop. Set-up and BeginOptimization stay
 * outside the timing.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "core/Angles.h"
#include "crystal/Atom.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"
#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternBackground.h"
#include "diffraction/PowderPatternDiffraction.h"

using namespace Varnex;

namespace
{
// A typical organic solution: 20 atoms (C, N, O) in P21/c, about 500 reflections, 5000 points
// and a background, the phase's widths fixed.
struct Setup
{
   Setup()
       : crystal(11.5f, 13.4f, 14.7f, 90 * kDegToRadF, 101 * kDegToRadF, 90 * kDegToRadF, "P 21/c")
   {
      const char* elements[] = {"C", "N", "O"};
      ScatteringPowerAtom* powers[3];
      for (int i = 0; i < 3; ++i)
      {
         powers[i] = new ScatteringPowerAtom(elements[i], elements[i], 1.5f);
         crystal.AddScatteringPower(powers[i]);
      }
      // fmod keeps the coordinates in [0, 1): for j = 7, x is 0.959 + 0.05 = 1.009, which becomes
      // 0.009. Atoms 0 to 13 are C, 14 to 16 are N and 17 to 19 are O.
      for (int j = 0; j < 20; ++j)
         crystal.AddScatterer(new Atom(std::fmod(0.137f * j + 0.05f, 1.f),
                                       std::fmod(0.291f * j + 0.11f, 1.f),
                                       std::fmod(0.377f * j + 0.23f, 1.f), "A" + std::to_string(j),
                                       powers[j < 14   ? 0
                                              : j < 17 ? 1
                                                       : 2]));
      pattern.SetWavelength(1.54056f);
      // The last point lies at 5 + 4999 x 0.01 = 54.99 degrees, so the background points at 5, 30
      // and 55 degrees span the range.
      pattern.SetPowderPatternPar(5 * kDegToRadF, 0.01f * kDegToRadF, 5000);
      pattern.GetOption(0).SetChoice(1);
      auto* background = new PowderPatternBackground;
      pattern.AddPowderPatternComponent(*background);
      CrystVector<float> bx(3), by(3);
      bx(0) = 5 * kDegToRadF;
      bx(1) = 30 * kDegToRadF;
      bx(2) = 55 * kDegToRadF;
      by(0) = 50;
      by(1) = 30;
      by(2) = 20;
      background->SetInterpPoints(bx, by);
      phase = new PowderPatternDiffraction;
      phase->SetCrystal(crystal);
      pattern.AddPowderPatternComponent(*phase);
      phase->GetPar("W")->SetValue(3e-6f); // FWHM 0.1 degrees
      // Observed values of 1 serve until Prepare has run and a calculated pattern can be read;
      // that pattern, scaled to a maximum of 10000, then replaces them.
      CrystVector<float> obs(5000);
      obs = 1.f;
      pattern.SetPowderPatternObs(obs);
      pattern.Prepare();
      obs = pattern.GetPowderPatternCalc();
      obs *= 1e4f / obs.GetMax();
      pattern.SetPowderPatternObs(obs);
   }
   // Declared before the pattern so that it is destroyed after it, as the pattern's phase was
   // given this crystal.
   Crystal crystal;
   PowderPattern pattern;
   PowderPatternDiffraction* phase;
};

// One trial: every atom moves, then the pattern's cost (structure factors, intensities, the
// phase's pattern, the sum, the scale fit and chi-square). range(0): 1 in the fast mode of an
// optimisation (as the optimiser runs it), 0 exact.
void BM_PowderFullProfileTrial(benchmark::State& state)
{
   std::ostringstream quiet;
   std::streambuf* old = std::cout.rdbuf(quiet.rdbuf());
   auto setup = std::make_unique<Setup>();
   setup->pattern.BeginOptimization(state.range(0) != 0, false);
   // Restored before the timed loop, so that only the output of the set-up is dropped.
   std::cout.rdbuf(old);
   Crystal& crystal = setup->crystal;
   float delta = 1e-3f;
   for (auto _ : state)
   {
      for (long j = 0; j < crystal.GetNbScatterer(); ++j)
         crystal.GetScatterer(j).SetX(crystal.GetScatterer(j).GetX() + delta);
      // The sign flips after each trial, so the atoms swing between two positions 0.001 apart
      // instead of drifting, and no trial finds the crystal unchanged.
      delta = -delta;
      benchmark::DoNotOptimize(setup->pattern.GetLogLikelihood());
   }
   state.counters["reflections"] = static_cast<double>(setup->phase->GetNbRefl());
   state.counters["points"] = setup->pattern.GetNbPoint();
   // The centre point plus the half-width on both sides: a half-width of 20 gives 41.
   state.counters["row points"] = 2 * setup->phase->GetProfileHalfWidth() + 1;
   setup->pattern.EndOptimization();
}

// The same trial with the default cost on integration intervals (structure factors,
// intensities, the phase per interval, the sum, the scale fit and chi-square).
void BM_PowderIntegratedTrial(benchmark::State& state)
{
   std::ostringstream quiet;
   std::streambuf* old = std::cout.rdbuf(quiet.rdbuf());
   auto setup = std::make_unique<Setup>();
   // Replaces the choice of 1, the full profile, made in Setup.
   setup->pattern.GetOption(0).SetChoice(0);
   setup->pattern.BeginOptimization(state.range(0) != 0, false);
   std::cout.rdbuf(old);
   Crystal& crystal = setup->crystal;
   float delta = 1e-3f;
   for (auto _ : state)
   {
      for (long j = 0; j < crystal.GetNbScatterer(); ++j)
         crystal.GetScatterer(j).SetX(crystal.GetScatterer(j).GetX() + delta);
      delta = -delta;
      benchmark::DoNotOptimize(setup->pattern.GetLogLikelihood());
   }
   state.counters["reflections"] = static_cast<double>(setup->phase->GetNbRefl());
   state.counters["points"] = setup->pattern.GetNbPoint();
   state.counters["intervals"] =
       static_cast<double>(setup->pattern.GetIntegrationIntervalMin().GetNbElement());
   setup->pattern.EndOptimization();
}
} // namespace

BENCHMARK(BM_PowderFullProfileTrial)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PowderIntegratedTrial)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
