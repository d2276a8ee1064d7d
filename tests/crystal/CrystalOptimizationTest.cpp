#include <gtest/gtest.h>

#include <string>

#include "core/Random.h"
#include "crystal/Atom.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"
#include "optim/MonteCarloObj.h"
#include "support/TestSupport.h"

using namespace Varnex;

// Eight oxygens crowded within 0.5 A, with an anti-bump distance of 2.2 A that does not let them
// merge: the optimiser, with the crystal's cost alone, moves them apart until it is 0.
TEST(CrystalOptimization, AntiBumpCostAloneMovesAtomsApart)
{
   VarnexTest::CoutCapture quiet;
   SeedRandom(11);
   Crystal crystal(8, 8, 8, "P1");
   auto* oxygen = new ScatteringPowerAtom("Oxygen", "O");
   crystal.AddScatteringPower(oxygen);
   const int nbAtom = 8;
   for (int i = 0; i < nbAtom; ++i)
      crystal.AddScatterer(new Atom(0.5f + 0.03f * (i & 1), 0.5f + 0.03f * ((i >> 1) & 1),
                                    0.5f + 0.03f * (i >> 2), "O" + std::to_string(i + 1), oxygen));
   crystal.SetAntiBumpDistance(*oxygen, *oxygen, 2.2f, false);
   ASSERT_GT(crystal.CalcAntiBumpCost(), 1000.f);

   MonteCarloObj optimizer("crowded oxygens");
   optimizer.AddObject(crystal);
   long nbTrial = 100000;
   optimizer.RunSearch(nbTrial, true, 1e-6f);

   EXPECT_EQ(crystal.CalcAntiBumpCost(), 0.f);
   EXPECT_GT(nbTrial, 0) << "the goal was not reached before the last trial";
   const CrystMatrix<float> dist = crystal.GetMinDistanceTable(0.05f);
   for (long i = 0; i < nbAtom; ++i)
      for (long j = 0; j < i; ++j)
         // 0: farther apart than the 4 A the table holds.
         EXPECT_TRUE(dist(i, j) == 0 || dist(i, j) >= 2.2f) << i << "-" << j << " " << dist(i, j);
}
