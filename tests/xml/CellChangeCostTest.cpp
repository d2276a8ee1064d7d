// A cell changed between two costs is costed with the reflection list of the new cell: the
// optimiser's overall cost equals the cost of the same configuration saved and loaded again,
// which builds everything from scratch.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "EnvironmentTestSupport.h"
#include "core/ConfigurationRefused.h"
#include "crystal/Atom.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"
#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternBackground.h"
#include "diffraction/PowderPatternDiffraction.h"
#include "optim/MonteCarloObj.h"
#include "optim/OptimizationObj.h"
#include "support/AllocationCounter.h"
#include "support/TestSupport.h"

using namespace Varnex;

namespace
{
constexpr float kDeg = 0.017453292f;

class CellChangeCostTest : public VarnexTest::EnvironmentTest
{
};

// A P21/c crystal of two atoms and its simulated pattern, 10-60 deg 2theta at Cu Ka1, with an
// optimiser over both; the cost mode as asked.
MonteCarloObj& MakeEnvironment(bool integrated)
{
   auto* crystal = new Crystal(7.5f, 9.1f, 11.3f, 90 * kDeg, 105 * kDeg, 90 * kDeg, "P 21/c");
   crystal->SetName("cell");
   auto* copper = new ScatteringPowerAtom("Cu", "Cu", 0.6f);
   auto* oxygen = new ScatteringPowerAtom("O", "O", 1.2f);
   crystal->AddScatteringPower(copper);
   crystal->AddScatteringPower(oxygen);
   crystal->AddScatterer(new Atom(0.12f, 0.17f, 0.09f, "Cu1", copper));
   crystal->AddScatterer(new Atom(0.31f, 0.05f, 0.22f, "O1", oxygen));
   auto* pattern = new PowderPattern;
   pattern->SetName("pattern");
   const unsigned int nbPoint = 1251;
   pattern->SetPowderPatternPar(10 * kDeg, 0.04f * kDeg, nbPoint);
   pattern->SetWavelength(1.54056f);
   auto* background = new PowderPatternBackground;
   pattern->AddPowderPatternComponent(*background);
   CrystVector<float> bx(2), by(2);
   bx(0) = 10 * kDeg;
   bx(1) = 60 * kDeg;
   by = 20.f;
   background->SetInterpPoints(bx, by);
   auto* phase = new PowderPatternDiffraction;
   phase->SetCrystal(*crystal);
   pattern->AddPowderPatternComponent(*phase);
   phase->GetPar("W")->SetValue(7e-6f);
   for (long i = 0; i < pattern->GetNbOption(); ++i)
      if (pattern->GetOption(i).GetName() == "Use Integrated Profiles")
         pattern->GetOption(i).SetChoice(integrated ? 0 : 1);
   CrystVector<float> obs(nbPoint);
   obs = 1.f;
   pattern->SetPowderPatternObs(obs);
   pattern->Prepare();
   pattern->GetPar("Scale_" + phase->GetName())
       ->SetValue(1e4f / pattern->GetPowderPatternCalc().GetMax());
   obs = pattern->GetPowderPatternCalc();
   pattern->SetPowderPatternObs(obs);
   auto* optimizer = new MonteCarloObj("run");
   optimizer->AddObject(*crystal);
   optimizer->AddObject(*pattern);
   return *optimizer;
}

struct CellChange
{
   const char* what;
   std::vector<std::pair<const char*, float>> factors;
};
} // namespace

TEST_F(CellChangeCostTest, TheCostAfterACellChangeIsTheCostOfTheReloadedFile)
{
   const CellChange changes[] = {
       {"a +20 %", {{"a", 1.2f}}},
       {"a -20 %", {{"a", 0.8f}}},
       {"a and c +20 %", {{"a", 1.2f}, {"c", 1.2f}}},
       {"beta 105 -> 95 deg", {{"beta", 95.f / 105.f}}},
   };
   for (const bool integrated : {false, true})
      for (const CellChange& change : changes)
      {
         SCOPED_TRACE(std::string(change.what) + (integrated ? ", integrated" : ", full profile"));
         VarnexTest::CoutCapture quiet;
         MonteCarloObj& optimizer = MakeEnvironment(integrated);
         const float before = optimizer.OverallCost();
         Crystal& crystal = gAllCrystals.GetObject(0);
         for (const auto& [name, factor] : change.factors)
         {
            RefinablePar& par = *crystal.GetPar(name);
            par.SetValue(par.GetValue() * factor);
         }
         const float cost = optimizer.OverallCost();
         // The pattern was simulated at the first cell: any change of it costs.
         EXPECT_GT(cost, before + 1.f);
         const std::string saved = SaveToText();
         DeleteEnvironment();
         ASSERT_EQ("", LoadText(saved));
         ASSERT_EQ(1, gAllOptimizationObjs.GetNb());
         // From scratch, as compare_solution costs a file.
         gAllPowderPatterns.GetObject(0).Prepare();
         const float reloaded = gAllOptimizationObjs.GetObject(0).OverallCost();
         EXPECT_NEAR(cost, reloaded, 1e-5f * reloaded);
         DeleteEnvironment();
      }
}

// Prepared before every trial's cost, the objects compare clocks only while the cell stays: no
// new reflection list and no allocation, though the atoms move.
TEST_F(CellChangeCostTest, APreparationWithTheCellUnchangedAllocatesNothing)
{
   VarnexTest::CoutCapture quiet;
   MonteCarloObj& optimizer = MakeEnvironment(true);
   optimizer.OverallCost();
   const PowderPatternDiffraction& phase = dynamic_cast<const PowderPatternDiffraction&>(
       gAllPowderPatterns.GetObject(0).GetPowderPatternComponent(1));
   const RefinableObjClock list = phase.GetClockHKL();
   RefinablePar& x = *gAllCrystals.GetObject(0).GetScatterer(0).GetPar("x");
   const long before = VarnexTest::NbAllocation();
   for (int trial = 0; trial < 10; ++trial)
   {
      x.SetValue(x.GetValue() + 0.001f);
      optimizer.PrepareObjects();
   }
   EXPECT_EQ(0, VarnexTest::NbAllocation() - before);
   EXPECT_FALSE(list < phase.GetClockHKL()) << "the list was made again";
   gAllCrystals.GetObject(0).GetPar("b")->SetValue(9.2f);
   optimizer.PrepareObjects();
   EXPECT_TRUE(list < phase.GetClockHKL()) << "a new cell needs a new list";
}

// A cell whose reflection list would not fit cannot be costed: a refusal that saves nothing and
// leaves the list of the last cell, which serves again once the cell is back. A cell without a
// reflection in the range is refused too.
TEST_F(CellChangeCostTest, ACellOverTheReflectionCapIsRefusedWithoutASave)
{
   VarnexTest::CoutCapture quiet;
   MonteCarloObj& optimizer = MakeEnvironment(false);
   const float cost = optimizer.OverallCost();
   const PowderPatternDiffraction& phase = dynamic_cast<const PowderPatternDiffraction&>(
       gAllPowderPatterns.GetObject(0).GetPowderPatternComponent(1));
   const long nbRefl = phase.GetNbRefl();
   RefinablePar& a = *gAllCrystals.GetObject(0).GetPar("a");
   const float a0 = a.GetValue();
   a.SetDisplayMax(1e6f);
   a.SetValue(1e5f);
   try
   {
      optimizer.OverallCost();
      ADD_FAILURE() << "no refusal";
   }
   catch (const ConfigurationRefused& refusal)
   {
      const std::string what = refusal.what();
      EXPECT_NE(std::string::npos, what.find("would search")) << what;
      EXPECT_NE(std::string::npos, what.find("the cell of crystal \"cell\"")) << what;
   }
   EXPECT_EQ(nbRefl, phase.GetNbRefl());
   EXPECT_TRUE(std::filesystem::is_empty(".")) << "something was saved";
   a.SetValue(a0);
   EXPECT_EQ(cost, optimizer.OverallCost());

   // A cell too small for the range has no reflection to compute: refused the same way.
   Crystal& crystal = gAllCrystals.GetObject(0);
   for (const char* axis : {"a", "b", "c"})
      crystal.GetPar(axis)->SetValue(1.f);
   try
   {
      optimizer.OverallCost();
      ADD_FAILURE() << "no refusal";
   }
   catch (const ConfigurationRefused& refusal)
   {
      EXPECT_NE(std::string::npos,
                std::string(refusal.what())
                    .find("crystal \"cell\" has no reflection below theta = 30.020000 deg"))
          << refusal.what();
   }
   EXPECT_TRUE(std::filesystem::is_empty(".")) << "something was saved";
}
