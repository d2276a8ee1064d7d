#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include <gtest/gtest.h>

#include "core/Angles.h"
#include "core/Random.h"
#include "crystal/Atom.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"
#include "diffraction/DiffractionDataSingleCrystal.h"
#include "optim/MonteCarloObj.h"
#include "optim/MonteCarloSchedules.h"
#include "support/TestSupport.h"

using namespace Varnex;

namespace
{
const float kTrue[2][3] = {{0.12f, 0.23f, 0.34f}, {0.41f, 0.07f, 0.28f}};

// An iron and an oxygen atom in a triclinic P-1 cell.
struct FeO
{
   FeO() : crystal(5.1f, 6.2f, 7.3f, 95 * kDegToRadF, 100 * kDegToRadF, 105 * kDegToRadF, "P-1")
   {
      auto* fe = new ScatteringPowerAtom("Fe", "Fe", 0.5f);
      auto* o = new ScatteringPowerAtom("O", "O", 0.8f);
      crystal.AddScatteringPower(fe);
      crystal.AddScatteringPower(o);
      atoms[0] = new Atom(kTrue[0][0], kTrue[0][1], kTrue[0][2], "Fe1", fe);
      atoms[1] = new Atom(kTrue[1][0], kTrue[1][1], kTrue[1][2], "O1", o);
      crystal.AddScatterer(atoms[0]);
      crystal.AddScatterer(atoms[1]);
   }
   float Position(int atom, int axis) const { return atoms[atom]->GetPar(axis).GetValue(); }
   Crystal crystal;
   Atom* atoms[2];
};

// Writes the structure's own intensities up to sin(theta)/lambda = 0.35 as "h k l Iobs sigma",
// scaled to at most 1000 counts over a background of 100 (sigma^2 = 100 + I); returns the number
// of reflections.
long WriteCalculatedIntensities(const std::string& fileName)
{
   FeO structure;
   DiffractionDataSingleCrystal calc(structure.crystal);
   calc.GenHKLFullSpace(std::asin(0.35f), false);
   const CrystVector<float>& f2 = calc.GetFhklCalcSq();
   const float scale = 1000 / f2.GetMax();
   std::ofstream out(fileName);
   char line[128];
   for (long i = 0; i < calc.GetNbRefl(); ++i)
   {
      const float intensity = f2(i) * scale;
      std::snprintf(line, sizeof(line), "%4ld %4ld %4ld %.8g %.8g\n", calc.GetIntH()(i),
                    calc.GetIntK()(i), calc.GetIntL()(i), intensity, std::sqrt(100 + intensity));
      out << line;
   }
   return calc.GetNbRefl();
}

float FractionalDistance(float a, float b)
{
   const float d = a - b;
   return std::fabs(d - std::round(d));
}

// The largest fractional distance of the found atoms from the true ones, over the structures
// P-1 does not tell apart: the origin at any of its eight inversion centres, and each atom or its
// inverted copy.
float DistanceFromTruth(const FeO& found)
{
   float best = 1;
   for (int t = 0; t < 8; ++t)
   {
      const float shift[3] = {0.5f * (t & 1), 0.5f * ((t >> 1) & 1), 0.5f * ((t >> 2) & 1)};
      float worst = 0;
      for (int a = 0; a < 2; ++a)
      {
         float dPlus = 0, dMinus = 0;
         for (int c = 0; c < 3; ++c)
         {
            dPlus =
                std::max(dPlus, FractionalDistance(found.Position(a, c), kTrue[a][c] + shift[c]));
            dMinus =
                std::max(dMinus, FractionalDistance(found.Position(a, c), -kTrue[a][c] + shift[c]));
         }
         worst = std::max(worst, std::min(dPlus, dMinus));
      }
      best = std::min(best, worst);
   }
   return best;
}
} // namespace

// A structure's own intensities, written as a reflection file and imported, bring its atoms
// back by simulated annealing from a random start. About one start in five ends in a false
// minimum (the oxygen misplaced), so up to three starts are made.
TEST(SingleCrystalSolution, AnnealingFindsTheAtomsFromTheirIntensities)
{
   VarnexTest::TempDir dir;
   VarnexTest::CoutCapture quiet;
   const long nbRefl = WriteCalculatedIntensities("FeO.hkl");
   ASSERT_GT(nbRefl, 200);

   FeO model;
   DiffractionDataSingleCrystal data(model.crystal);
   data.ImportHklIobsSigma("FeO.hkl", nbRefl, 0);
   ASSERT_EQ(data.GetNbRefl(), nbRefl);
   EXPECT_LT(data.GetChi2(), 1e-6f);
   EXPECT_LT(data.GetRw(), 1e-5f);

   MonteCarloObj opt("solve FeO");
   opt.AddObject(data);
   opt.UseAnnealing(ANNEALING_EXPONENTIAL, 1e4f, 1.f, ANNEALING_EXPONENTIAL, 4.f, 0.05f, 0, 0, 0);
   SeedRandom(11);
   float startChi2 = 0;
   for (int start = 0; start < 3; ++start)
   {
      opt.RandomStart();
      startChi2 = data.GetChi2();
      ASSERT_GT(DistanceFromTruth(model), 0.05f);
      ASSERT_GT(data.GetRw(), 0.2f);
      long nbTrial = 100000;
      opt.RunSearch(nbTrial, true, 0);
      EXPECT_EQ(nbTrial, 0);
      if (data.GetChi2() < 1e-4f * startChi2)
         break;
   }
   EXPECT_LT(data.GetChi2(), 1e-4f * startChi2);
   EXPECT_LT(data.GetRw(), 0.01f);
   EXPECT_LT(DistanceFromTruth(model), 0.002f);
}
