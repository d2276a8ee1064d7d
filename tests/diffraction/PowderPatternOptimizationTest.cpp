#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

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

} // namespace

// A pattern simulated from a known P21/c crystal; the atoms are moved away and the optimiser,
// with the point-by-point cost, brings chi-square back near 0 and the atoms back to their
// places.
TEST(PowderPatternOptimization, FullProfileCostSolvesASimulatedPattern)
{
   VarnexTest::CoutCapture quiet;
   SeedRandom(3);
   Crystal crystal(7.5f, 9.1f, 11.3f, 90 * kDeg, 105 * kDeg, 90 * kDeg, "P 21/c");
   auto* copper = new ScatteringPowerAtom("Cu", "Cu", 0.6f);
   auto* oxygen = new ScatteringPowerAtom("O", "O", 1.2f);
   crystal.AddScatteringPower(copper);
   crystal.AddScatteringPower(oxygen);
   const float truth[][3] = {{0.12f, 0.17f, 0.09f}, {0.31f, 0.05f, 0.22f}};
   crystal.AddScatterer(new Atom(truth[0][0], truth[0][1], truth[0][2], "Cu1", copper));
   crystal.AddScatterer(new Atom(truth[1][0], truth[1][1], truth[1][2], "O1", oxygen));

   PowderPattern pattern;
   pattern.SetName("simulated");
   pattern.SetWavelength(1.54056f);
   const unsigned int nbPoint = 1251;
   pattern.SetPowderPatternPar(10 * kDeg, 0.04f * kDeg, nbPoint);
   pattern.GetOption(0).SetChoice(1);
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
   CrystVector<float> obs(nbPoint);
   obs = 1.f;
   pattern.SetPowderPatternObs(obs);
   pattern.Prepare();
   // Counts up to about 1e4 above the background.
   const CrystVector<float>& simulated = pattern.GetPowderPatternCalc();
   pattern.GetPar("Scale_" + phase->GetName())->SetValue(1e4f / simulated.GetMax());
   obs = pattern.GetPowderPatternCalc();
   pattern.SetPowderPatternObs(obs);
   ASSERT_LT(pattern.GetChi2(), 1e-3f);
   // The goal: the cost of the truth as the run sees it, with the shorter rows of its fast mode.
   pattern.BeginOptimization(true, false);
   const float atTruth = pattern.GetLogLikelihood();
   pattern.EndOptimization();
   double sumWo2 = 0;
   for (long i = 0; i < obs.GetNbElement(); ++i)
      sumWo2 += pattern.GetPowderPatternWeight()(i) * obs(i) * obs(i);

   // About 0.7 A away from the truth.
   const float moves[][3] = {{0.08f, -0.07f, 0.06f}, {-0.09f, 0.08f, -0.05f}};
   for (int a = 0; a < 2; ++a)
   {
      Scatterer& atom = crystal.GetScatterer(a);
      atom.SetX(truth[a][0] + moves[a][0]);
      atom.SetY(truth[a][1] + moves[a][1]);
      atom.SetZ(truth[a][2] + moves[a][2]);
   }
   ASSERT_GT(pattern.GetChi2(), 0.01 * sumWo2);

   MonteCarloObj optimizer("powder solution");
   optimizer.AddObject(pattern);
   long nbTrial = 200000;
   optimizer.RunSearch(nbTrial, true, atTruth + static_cast<float>(3e-5 * sumWo2));

   EXPECT_LT(pattern.GetChi2(), 1e-4 * sumWo2) << "Rw " << pattern.GetRw();
   EXPECT_LT(VarnexTest::LargestDistanceFromTruth(crystal, truth, 2), 0.05f);
   EXPECT_GT(nbTrial, 0) << "the goal was not reached before the last trial";
}
