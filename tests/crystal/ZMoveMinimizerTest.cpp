#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Random.h"
#include "core/RefParType.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"
#include "crystal/ZMoveMinimizer.h"
#include "crystal/ZScatterer.h"
#include "support/TestSupport.h"

using namespace Varnex;

namespace
{

// A crystal with a zig-zag carbon chain of n rows, each bonded to the previous one.
class ZMoveMinimizerTest : public ::testing::Test
{
protected:
   ZMoveMinimizerTest() : mCrystal(10.f, 11.f, 12.f, "P1"), mC(new ScatteringPowerAtom("C", "C"))
   {
      mCrystal.AddScatteringPower(mC);
   }
   ZScatterer& Chain(int n)
   {
      ZScatterer* s = new ZScatterer("Chain", mCrystal, 0.5f, 0.5f, 0.5f);
      mCrystal.AddScatterer(s);
      for (int i = 0; i < n; ++i)
         s->AddAtom("C" + std::to_string(i), mC, std::max(i - 1, 0), i == 0 ? 0.f : 1.54f,
                    std::max(i - 2, 0), i < 2 ? 0.f : 1.9f, std::max(i - 3, 0),
                    i < 3 ? 0.f : (i % 2 ? 1.05f : -2.9f), 1.f);
      return *s;
   }
   static void AddParametersOf(ZMoveMinimizer& m, ZScatterer& s)
   {
      for (long i = 0; i < s.GetNbPar(); ++i)
         m.AddPar(s.GetPar(i));
   }
   static std::vector<float> Coordinates(const ZScatterer& s)
   {
      std::vector<float> xyz;
      for (int i = 0; i < s.GetNbAtom(); ++i)
         for (float v : {s.GetAtomX(i), s.GetAtomY(i), s.GetAtomZ(i)})
            xyz.push_back(v);
      return xyz;
   }
   // Seeds after which the scatterer's first draw, the one that chooses a conformation move
   // (2 % of the moves), says yes.
   static std::vector<unsigned int> ConformationMoveSeeds(int nb)
   {
      std::vector<unsigned int> seeds;
      for (unsigned int seed = 1; static_cast<int>(seeds.size()) < nb; ++seed)
      {
         SeedRandom(seed);
         if (RandomUniform() < 0.02f)
            seeds.push_back(seed);
      }
      return seeds;
   }

   VarnexTest::CoutCapture mQuiet;
   Crystal mCrystal;
   ScatteringPowerAtom* mC;
};

} // namespace

TEST_F(ZMoveMinimizerTest, CostIsTheWeightedMeanSquaredDisplacement)
{
   ZScatterer& s = Chain(3);
   ZMoveMinimizer m(s);
   AddParametersOf(m, s);
   m.RecordConfiguration();
   ASSERT_EQ(m.GetZAtomWeight().GetNbElement(), 3);
   EXPECT_FLOAT_EQ(m.GetZAtomWeight()(2), 1.f);
   EXPECT_EQ(m.GetLogLikelihood(), 0.f);

   const std::vector<float> before = Coordinates(s);
   s.SetPhi(0.4f);
   const std::vector<float> after = Coordinates(s);
   float d2[3];
   for (int i = 0; i < 3; ++i)
   {
      d2[i] = 0;
      for (int axis = 0; axis < 3; ++axis)
         d2[i] += std::pow(after[3 * i + axis] - before[3 * i + axis], 2.f);
   }
   EXPECT_NEAR(m.GetLogLikelihood(), (d2[0] + d2[1] + d2[2]) / 3, 1e-5);
   CrystVector<float> w(3);
   w(0) = 0;
   w(1) = 1;
   w(2) = 3;
   m.SetZAtomWeight(w);
   EXPECT_NEAR(m.GetLogLikelihood(), (d2[1] + 3 * d2[2]) / 4, 1e-5);

   // Weights all below 0.001: no minimisation, the parameters stay as they are.
   w = 0.0005f;
   m.SetZAtomWeight(w);
   m.GetPar("Phi")->SetFixed(false);
   m.MinimizeConfiguration(200);
   EXPECT_FLOAT_EQ(s.GetPhi(), 0.4f);
   w = 0;
   m.SetZAtomWeight(w);
   EXPECT_EQ(m.GetLogLikelihood(), 0.f);
}

// Turning one dihedral angle of a 10-row chain moves the far end; with the neighbouring
// internal coordinates, the orientation and the translation free, 500 trials (the budget of a
// large displacement) bring the other atoms most of the way back without touching that angle.
TEST_F(ZMoveMinimizerTest, MinimisationBringsTheWeightedAtomsBack)
{
   SeedRandom(2);
   ZScatterer& s = Chain(10);
   mCrystal.BeginOptimization(true, false);
   ZMoveMinimizer m(s);
   AddParametersOf(m, s);
   m.RecordConfiguration();
   m.FixAll();
   CrystVector<float> w(10);
   w = 1;
   w(5) = 0;
   m.SetZAtomWeight(w);
   for (const char* name :
        {"x", "y", "z", "Phi", "Chi", "Psi", "Length4-3", "Angle4-3-2", "Dihed4-3-2-1", "Length6-5",
         "Angle6-5-4", "Dihed6-5-4-3", "Length3-2", "Angle3-2-1", "Dihed3-2-1-0", "Angle7-6-5",
         "Dihed7-6-5-4", "Dihed8-7-6-5"})
      m.GetPar(name)->SetFixed(false);
   s.GetPar("Dihed5-4-3-2")->ShiftBy(1.2f);
   const float dihedral = s.GetDihedralAngle(5);
   const float moved = m.GetLogLikelihood();
   ASSERT_GT(moved, 1.f);
   m.MinimizeConfiguration(500);
   EXPECT_LT(m.GetLogLikelihood(), 0.2f * moved);
   EXPECT_EQ(s.GetDihedralAngle(5), dihedral);
   mCrystal.EndOptimization();
}

// Forced conformation moves on a 10-row chain: the minimiser exists from the first one to the
// end of the optimisation, its weights follow one of the three modes, the geometry stays within
// its limits, and a second move in the same trial does nothing.
TEST_F(ZMoveMinimizerTest, ConformationMovesOfATenRowChain)
{
   ZScatterer& s = Chain(10);
   mCrystal.BeginOptimization(true, false);
   int modes[3] = {0, 0, 0};
   for (unsigned int seed : ConformationMoveSeeds(40))
   {
      SeedRandom(seed);
      mCrystal.ClearRandomMoveFlag();
      s.RandomMove(1.f, gParTypeConformation);
      const ZMoveMinimizer* m = s.GetZMoveMinimizer();
      ASSERT_NE(m, nullptr);
      const CrystVector<float>& w = m->GetZAtomWeight();
      ASSERT_EQ(w.GetNbElement(), 10);
      int zeros = 0;
      for (long i = 0; i < 10; ++i)
         zeros += w(i) == 0 ? 1 : 0;
      // Mode 0 keeps all but the moved atom; mode 1 keeps the atoms from the moved bond on
      // (the first ones of the chain are let go); mode 2 leaves the weights as they were.
      bool leading = true, mode1 = zeros > 1;
      for (long i = 0; i < 10; ++i)
      {
         mode1 = mode1 && (leading ? w(i) == 0 || w(i) == 1 : w(i) == 1);
         leading = leading && w(i) == 0;
      }
      EXPECT_TRUE(zeros <= 1 || mode1) << "seed " << seed;
      ++modes[zeros == 1 ? 0 : mode1 ? 1 : 2];
      for (long i = 0; i < s.GetNbPar(); ++i)
      {
         const RefinablePar& par = s.GetPar(i);
         if (par.IsLimited())
         {
            EXPECT_GE(par.GetValue(), par.GetMin()) << par.GetName();
            EXPECT_LE(par.GetValue(), par.GetMax()) << par.GetName();
         }
      }
      const std::vector<float> moved = Coordinates(s);
      s.RandomMove(1.f, gParTypeConformation);
      EXPECT_EQ(Coordinates(s), moved);
   }
   EXPECT_GT(modes[0], 0);
   EXPECT_GT(modes[1], 0);
   mCrystal.EndOptimization();
   EXPECT_EQ(s.GetZMoveMinimizer(), nullptr);
}

// Fewer than 10 rows, every dihedral angle fixed, or a move of another kind of parameter: the
// ordinary move only.
TEST_F(ZMoveMinimizerTest, NoConformationMoveWithoutItsConditions)
{
   ZScatterer& nine = Chain(9);
   ZScatterer& fixedDihedrals = Chain(10);
   fixedDihedrals.SetFixed(gParTypeDihedralAngle, true);
   ZScatterer& other = Chain(10);
   mCrystal.BeginOptimization(true, false);
   for (unsigned int seed : ConformationMoveSeeds(10))
   {
      for (ZScatterer* s : {&nine, &fixedDihedrals})
      {
         SeedRandom(seed);
         mCrystal.ClearRandomMoveFlag();
         s->RandomMove(1.f, gParTypeConformation);
      }
      SeedRandom(seed);
      mCrystal.ClearRandomMoveFlag();
      other.RandomMove(1.f, gParTypeTranslation);
   }
   EXPECT_EQ(nine.GetZMoveMinimizer(), nullptr);
   EXPECT_EQ(fixedDihedrals.GetZMoveMinimizer(), nullptr);
   EXPECT_EQ(other.GetZMoveMinimizer(), nullptr);
   mCrystal.EndOptimization();
}
