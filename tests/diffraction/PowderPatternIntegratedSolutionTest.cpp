#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>

#include "core/Random.h"
#include "crystal/Atom.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"
#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternBackground.h"
#include "diffraction/PowderPatternDiffraction.h"
#include "optim/MonteCarloObj.h"
#include "support/SolutionDistance.h"
#include "support/TestSupport.h"

using namespace Varnex;

namespace
{
constexpr float kDeg = 0.017453292f;

// The pattern of a crystal on a flat background, with its phase.
PowderPatternDiffraction* AddComponents(PowderPattern& pattern, Crystal& crystal)
{
   pattern.SetWavelength(1.54056f);
   auto* background = new PowderPatternBackground;
   pattern.AddPowderPatternComponent(*background);
   CrystVector<float> bx(2), by(2);
   bx(0) = 10 * kDeg;
   bx(1) = 60 * kDeg;
   by = 20.f;
   background->SetInterpPoints(bx, by);
   auto* phase = new PowderPatternDiffraction;
   phase->SetCrystal(crystal);
   pattern.AddPowderPatternComponent(*phase);
   phase->GetPar("W")->SetValue(7e-6f); // FWHM 0.15 degrees
   return phase;
}
} // namespace

// A simulated pattern written as a two-column file and imported; a P21/c crystal of two atoms
// placed at random is solved against it with the default integrated cost.
TEST(PowderPatternIntegratedSolution, ImportedTwoColumnPatternSolvedFromARandomStart)
{
   VarnexTest::TempDir dir;
   VarnexTest::CoutCapture quiet;
   SeedRandom(5);
   Crystal crystal(7.5f, 9.1f, 11.3f, 90 * kDeg, 105 * kDeg, 90 * kDeg, "P 21/c");
   auto* copper = new ScatteringPowerAtom("Cu", "Cu", 0.6f);
   auto* oxygen = new ScatteringPowerAtom("O", "O", 1.2f);
   crystal.AddScatteringPower(copper);
   crystal.AddScatteringPower(oxygen);
   const float truth[][3] = {{0.12f, 0.17f, 0.09f}, {0.31f, 0.05f, 0.22f}};
   crystal.AddScatterer(new Atom(truth[0][0], truth[0][1], truth[0][2], "Cu1", copper));
   crystal.AddScatterer(new Atom(truth[1][0], truth[1][1], truth[1][2], "O1", oxygen));
   {
      // The simulation, counts up to about 1e4 above the background, written in degrees.
      PowderPattern simulation;
      const unsigned int nbPoint = 1251;
      simulation.SetPowderPatternPar(10 * kDeg, 0.04f * kDeg, nbPoint);
      PowderPatternDiffraction* phase = AddComponents(simulation, crystal);
      CrystVector<float> ones(nbPoint);
      ones = 1.f;
      simulation.SetPowderPatternObs(ones);
      simulation.Prepare();
      simulation.GetPar("Scale_" + phase->GetName())
          ->SetValue(1e4f / simulation.GetPowderPatternCalc().GetMax());
      const CrystVector<float>& calc = simulation.GetPowderPatternCalc();
      std::ofstream file("simulated.xy");
      file.precision(9);
      for (unsigned int i = 0; i < nbPoint; ++i)
         file << 10 + 0.04 * i << " " << calc(i) << "\n";
   }

   PowderPattern pattern;
   pattern.ImportPowderPattern2ThetaObs("simulated.xy", 0);
   ASSERT_EQ(1251u, pattern.GetNbPoint());
   AddComponents(pattern, crystal);
   pattern.Prepare();
   EXPECT_EQ(0, pattern.GetOption(0).GetChoice());
   ASSERT_LT(pattern.GetChi2(), 1e-3f);
   // The goal: the cost of the truth as the run sees it, with the shorter rows of its fast mode.
   pattern.BeginOptimization(true, false);
   const float atTruth = pattern.GetLogLikelihood();
   pattern.EndOptimization();
   double sumWo2 = 0;
   for (long i = 0; i < pattern.GetIntegratedObs().GetNbElement(); ++i)
      sumWo2 += pattern.GetIntegratedWeight()(i) * std::pow(pattern.GetIntegratedObs()(i), 2);

   for (int a = 0; a < 2; ++a)
   {
      Scatterer& atom = crystal.GetScatterer(a);
      atom.SetX(RandomUniform());
      atom.SetY(RandomUniform());
      atom.SetZ(RandomUniform());
   }
   ASSERT_GT(pattern.GetChi2(), 0.01 * sumWo2);

   MonteCarloObj optimizer("integrated powder solution");
   optimizer.AddObject(pattern);
   long nbTrial = 400000;
   optimizer.RunSearch(nbTrial, true, atTruth + static_cast<float>(1e-5 * sumWo2));

   EXPECT_LT(pattern.GetChi2(), 1e-4 * sumWo2) << "Rw " << pattern.GetRw();
   EXPECT_LT(VarnexTest::LargestDistanceFromTruth(crystal, truth, 2), 0.05f);
   EXPECT_GT(nbTrial, 0) << "the goal was not reached before the last trial";
}
