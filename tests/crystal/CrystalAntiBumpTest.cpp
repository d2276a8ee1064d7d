#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/Random.h"
#include "core/RefParType.h"
#include "crystal/Atom.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"
#include "support/TestSupport.h"

using namespace Varnex;

namespace
{

// A cubic P1 cell of 10 A holding an oxygen at the origin and a second atom 0.5 A along x,
// of the given power. In fixed point 0.05 is 819/16384, so the distance is 0.49988 A and the
// costs are within 0.1 % of the round values.
class AntiBumpTest : public ::testing::Test
{
protected:
   AntiBumpTest() : mCrystal(10, 10, 10, "P1")
   {
      mpOxygen = new ScatteringPowerAtom("Oxygen", "O");
      mpOxygen2 = new ScatteringPowerAtom("Oxygen2", "O");
      mpCarbon = new ScatteringPowerAtom("Carbon", "C");
      mCrystal.AddScatteringPower(mpOxygen);
      mCrystal.AddScatteringPower(mpOxygen2);
      mCrystal.AddScatteringPower(mpCarbon);
   }
   void AddPair(const ScatteringPower* second, float x = 0.05f)
   {
      mCrystal.AddScatterer(new Atom(0, 0, 0, "A", mpOxygen));
      mCrystal.AddScatterer(new Atom(x, 0, 0, "B", second));
   }

   VarnexTest::CoutCapture mQuiet;
   Crystal mCrystal;
   ScatteringPowerAtom* mpOxygen;
   ScatteringPowerAtom* mpOxygen2;
   ScatteringPowerAtom* mpCarbon;
};

} // namespace

TEST_F(AntiBumpTest, PenaltiesOfTheTwoForms)
{
   // The same power twice may overlap: 5 sin(pi/2) from each side.
   AddPair(mpOxygen);
   mCrystal.SetAntiBumpDistance(*mpOxygen, *mpOxygen, 1.0f);
   EXPECT_NEAR(mCrystal.CalcAntiBumpCost(), 50.f, 1e-2f);
   EXPECT_EQ(mCrystal.GetLogLikelihood(), mCrystal.CalcAntiBumpCost());

   // A newer entry for the same kinds applies at once, although nothing moved.
   mCrystal.SetAntiBumpDistance(*mpOxygen, *mpOxygen, 1.0f, false);
   EXPECT_NEAR(mCrystal.CalcAntiBumpCost(), 200.f, 0.2f);

   // Beyond the distance, nothing.
   mCrystal.GetScatterer(1).SetX(0.15f);
   EXPECT_EQ(mCrystal.CalcAntiBumpCost(), 0.f);
}

TEST_F(AntiBumpTest, PairAppliesWhicheverWayRoundItIsGiven)
{
   AddPair(mpCarbon);
   mCrystal.SetAntiBumpDistance(*mpCarbon, *mpOxygen, 1.0f);
   EXPECT_NEAR(mCrystal.CalcAntiBumpCost(), 200.f, 0.2f);
   mCrystal.SetAntiBumpDistance(*mpOxygen, *mpCarbon, 2.0f);
   const float d = 0.5f / 2.0f;
   const float v = 10 * std::tan(static_cast<float>(M_PI / 2) * (1 - d));
   EXPECT_NEAR(mCrystal.CalcAntiBumpCost(), 2 * v * v, 2e-3f * v * v);
}

TEST_F(AntiBumpTest, KindsAreTheOccupancyCorrectionIndices)
{
   // Another power of the same element is the same kind of atom.
   AddPair(mpOxygen2);
   mCrystal.SetAntiBumpDistance(*mpOxygen, *mpOxygen2, 1.0f);
   EXPECT_NEAR(mCrystal.CalcAntiBumpCost(), 200.f, 0.2f);
}

TEST_F(AntiBumpTest, FiniteForAtomsOnTheSameSpot)
{
   AddPair(mpCarbon, 0);
   mCrystal.SetAntiBumpDistance(*mpCarbon, *mpOxygen, 1.0f);
   const float cost = mCrystal.CalcAntiBumpCost();
   EXPECT_TRUE(std::isfinite(cost));
   EXPECT_GT(cost, 1e5f);
}

TEST_F(AntiBumpTest, EmptyListCostsNothingAndBuildsNoTable)
{
   AddPair(mpOxygen);
   EXPECT_EQ(mCrystal.CalcAntiBumpCost(), 0.f);
   EXPECT_TRUE(mCrystal.GetDistTable().empty());
}

TEST(AntiBump, AtomOnASpecialPositionDoesNotBumpIntoItsOwnCopies)
{
   VarnexTest::CoutCapture quiet;
   Crystal crystal(10, 10, 10, "P-1");
   auto* oxygen = new ScatteringPowerAtom("Oxygen", "O");
   crystal.AddScatteringPower(oxygen);
   crystal.AddScatterer(new Atom(0, 0, 0, "O1", oxygen));
   crystal.SetAntiBumpDistance(*oxygen, *oxygen, 1.5f, false);
   EXPECT_EQ(crystal.CalcAntiBumpCost(), 0.f);

   // Off the centre its copy is another atom nearby: 0.6 A away, it costs (x 2 positions).
   crystal.GetScatterer(0).SetX(0.03f);
   const float v = 5 * std::sin(static_cast<float>(M_PI) * (1 - 0.6f / 1.5f));
   EXPECT_NEAR(crystal.CalcAntiBumpCost(), 2 * v * v, 0.05f);
}

TEST(AntiBump, TableIsRebuiltForTheLargerMarginItNeeds)
{
   // In P-1 the box is z <= 1/2. A at z = 0.45 and B at z = 0.7 are 2.5 A apart: with the 1 A
   // margin of the occupancy correction only B sees A (through their inverted copies); the cost
   // needs both sides.
   VarnexTest::CoutCapture quiet;
   Crystal crystal(10, 10, 10, "P-1");
   auto* oxygen = new ScatteringPowerAtom("Oxygen", "O");
   auto* carbon = new ScatteringPowerAtom("Carbon", "C");
   crystal.AddScatteringPower(oxygen);
   crystal.AddScatteringPower(carbon);
   crystal.AddScatterer(new Atom(0.1f, 0.1f, 0.45f, "A", oxygen));
   crystal.AddScatterer(new Atom(0.1f, 0.1f, 0.7f, "B", carbon));
   crystal.GetScatteringComponentList();
   crystal.SetAntiBumpDistance(*oxygen, *carbon, 3.0f);
   const float v = 10 * std::tan(static_cast<float>(M_PI / 2) * (1 - 2.5f / 3.0f));
   EXPECT_NEAR(crystal.CalcAntiBumpCost(), 2 * 2 * v * v, 0.05f);
}

TEST(CrystalRandomMove, SwapsTwoScatterersNowAndThen)
{
   VarnexTest::CoutCapture quiet;
   SeedRandom(7);
   Crystal crystal(10, 10, 10, "P1");
   auto* oxygen = new ScatteringPowerAtom("Oxygen", "O");
   crystal.AddScatteringPower(oxygen);
   crystal.AddScatterer(new Atom(0.1f, 0.2f, 0.3f, "O1", oxygen));
   crystal.UpdateFreeParIndex();
   // One scatterer: an amplitude of 0 leaves it where it is, and nothing swaps.
   for (int trial = 0; trial < 500; ++trial)
   {
      crystal.ClearRandomMoveFlag();
      crystal.RandomMove(0, gRootParType);
   }
   EXPECT_FLOAT_EQ(crystal.GetScatterer(0).GetX(), 0.1f);

   crystal.AddScatterer(new Atom(0.6f, 0.7f, 0.8f, "O2", oxygen));
   int nbSwaps = 0;
   for (int trial = 0; trial < 2000; ++trial)
   {
      const float x0 = crystal.GetScatterer(0).GetX();
      crystal.ClearRandomMoveFlag();
      crystal.RandomMove(0, gRootParType);
      // Only once per trial.
      crystal.RandomMove(0, gRootParType);
      if (crystal.GetScatterer(0).GetX() != x0)
         ++nbSwaps;
      const bool swapped = crystal.GetScatterer(0).GetX() > 0.5f;
      EXPECT_FLOAT_EQ(crystal.GetScatterer(0).GetY(), swapped ? 0.7f : 0.2f);
      EXPECT_FLOAT_EQ(crystal.GetScatterer(1).GetZ(), swapped ? 0.3f : 0.8f);
   }
   // About 2 % of the trials.
   EXPECT_GT(nbSwaps, 15);
   EXPECT_LT(nbSwaps, 80);

   // Asked to move something else than translations, it never swaps.
   for (int trial = 0; trial < 500; ++trial)
   {
      const float x0 = crystal.GetScatterer(0).GetX();
      crystal.ClearRandomMoveFlag();
      crystal.RandomMove(0, gParTypeScatteringPower);
      EXPECT_EQ(crystal.GetScatterer(0).GetX(), x0);
   }
}

TEST_F(AntiBumpTest, ARemovedPairCostsNothingWhicheverWayRoundItIsNamed)
{
   AddPair(mpCarbon);
   mCrystal.SetAntiBumpDistance(*mpCarbon, *mpOxygen, 1.0f);
   mCrystal.SetAntiBumpDistance(*mpOxygen, *mpOxygen, 1.0f);
   ASSERT_GT(mCrystal.CalcAntiBumpCost(), 0.f);
   mCrystal.RemoveAntiBumpDistance(*mpOxygen, *mpCarbon);
   ASSERT_EQ(mCrystal.GetAntiBumpEntries().size(), 1u);
   EXPECT_EQ(mCrystal.GetAntiBumpEntries()[0].mpPower2, mpOxygen);
   EXPECT_EQ(mCrystal.CalcAntiBumpCost(), 0.f) << "the cached cost follows";
}
