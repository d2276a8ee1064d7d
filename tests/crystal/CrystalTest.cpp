/*
 * Checks the state a crystal keeps about itself and its contents: default values, the list of
 * components, scattering powers in use, gene groups, move steps and its window. Most tests add a
 * power first, then atoms that point to it, change one thing and ask for the component list again,
 * which must reflect the change without an explicit update call. Some also look at global state,
 * namely the registries of objects and the window factory, which outlives a single test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "core/RefParType.h"
#include "core/VarnexException.h"
#include "crystal/Atom.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"
#include "support/ExceptionMessage.h"
#include "support/FakeWindows.h"
#include "support/TestSupport.h"
#include "core/WindowFactories.h"

using namespace Varnex;
using VarnexTest::ExceptionMessage;

namespace
{

// Rounded to float once, so that the right angles of a crystal can be compared exactly.
const float kHalfPi = static_cast<float>(M_PI / 2);

// Crystals print their space groups as they are built; the tests keep that off the console.
class CrystalTest : public ::testing::Test
{
protected:
   VarnexTest::CoutCapture mQuiet;
};

// Asks the crystal for its list on each call, so an outdated list is brought up to date here. The
// atoms of a test differ in x, so these values show both which atoms are present and their order.
std::vector<float> Xs(const Crystal& crystal)
{
   std::vector<float> xs;
   const ScatteringComponentList& list = crystal.GetScatteringComponentList();
   for (long i = 0; i < list.GetNbComponent(); ++i)
      xs.push_back(list(i).mX);
   return xs;
}

} // namespace

TEST_F(CrystalTest, Defaults)
{
   const Crystal crystal;
   EXPECT_EQ(crystal.GetName(), "");
   EXPECT_EQ(crystal.GetClassName(), "Crystal");
   EXPECT_FLOAT_EQ(crystal.LatticePar(0), 10.f);
   EXPECT_FLOAT_EQ(crystal.LatticePar(1), 11.f);
   EXPECT_FLOAT_EQ(crystal.LatticePar(2), 12.f);
   // Angles are in radians. The three defaults differ from each other and from a right angle, so
   // swapped parameters would show.
   EXPECT_FLOAT_EQ(crystal.LatticePar(3), kHalfPi + 0.1f);
   EXPECT_FLOAT_EQ(crystal.LatticePar(4), kHalfPi + 0.2f);
   EXPECT_FLOAT_EQ(crystal.LatticePar(5), kHalfPi + 0.3f);
   EXPECT_EQ(crystal.GetSpaceGroup().GetSymbol(), "P1");
   EXPECT_EQ(crystal.GetNbScatterer(), 0);
   EXPECT_EQ(crystal.GetScatteringPowerRegistry().GetNb(), 0);
   EXPECT_EQ(crystal.GetScatteringComponentList().GetNbComponent(), 0);
   // Fatal on failure, because the lines below reach the options by index.
   ASSERT_EQ(crystal.GetNbOption(), 3); // with the unit cell's lattice option
   EXPECT_EQ(crystal.GetOption(1).GetName(), "Use Dynamical Occupancy Correction");
   EXPECT_EQ(crystal.GetOption(1).GetChoiceName(crystal.GetOption(1).GetChoice()), "Yes");
   EXPECT_EQ(crystal.GetOption(2).GetName(), "Display Enantiomer");
   EXPECT_EQ(crystal.GetOption(2).GetChoiceName(crystal.GetOption(2).GetChoice()), "No");
   // Find() gives an index, so 0 or more means that the constructor alone has registered the
   // crystal.
   EXPECT_GE(gAllCrystals.Find(crystal), 0);
   EXPECT_GE(gTopRefinableObjs.Find(crystal), 0);

   // Given three lengths and no angles, the constructor sets exact right angles, hence EXPECT_EQ
   // rather than a tolerance.
   const Crystal rightAngles(5, 6, 7, "P 21/c");
   EXPECT_EQ(rightAngles.LatticePar(3), kHalfPi);
   EXPECT_EQ(rightAngles.LatticePar(4), kHalfPi);
   EXPECT_EQ(rightAngles.LatticePar(5), kHalfPi);
   EXPECT_FLOAT_EQ(rightAngles.LatticePar(2), 7.f);
}

TEST_F(CrystalTest, ComponentListFollowsTheScatterers)
{
   Crystal crystal(10, 10, 10, "P1");
   auto* oxygen = new ScatteringPowerAtom("Oxygen", "O");
   crystal.AddScatteringPower(oxygen);
   crystal.AddScatterer(new Atom(0.1f, 0, 0, "O1", oxygen));
   crystal.AddScatterer(new Atom(0.2f, 0, 0, "O2", oxygen));
   EXPECT_EQ(Xs(crystal), (std::vector<float>{0.1f, 0.2f}));

   // Nothing changed: the same list, the clock ticked once.
   const RefinableObjClock clock = crystal.GetClockComponentList();
   EXPECT_EQ(Xs(crystal), (std::vector<float>{0.1f, 0.2f}));
   // The clock was copied before the second request; a needless rebuild would leave the crystal's
   // own clock later than the copy.
   EXPECT_FALSE(crystal.GetClockComponentList() > clock);

   Atom* third = new Atom(0.3f, 0, 0, "O3", oxygen);
   crystal.AddScatterer(third);
   EXPECT_EQ(Xs(crystal), (std::vector<float>{0.1f, 0.2f, 0.3f}));
   // Adding a scatterer does more than extend the list: the atom learns its crystal and becomes
   // one of its sub-objects.
   EXPECT_EQ(&third->GetCrystal(), &crystal);
   EXPECT_GE(crystal.GetSubObjRegistry().Find(*third), 0);
   crystal.RemoveScatterer(third);
   EXPECT_EQ(Xs(crystal), (std::vector<float>{0.1f, 0.2f}));

   // No scatterer is added or removed here: moving one must be enough to make the list outdated.
   crystal.GetScatterer(0).SetX(0.4f);
   EXPECT_EQ(Xs(crystal), (std::vector<float>{0.4f, 0.2f}));

   // The last one goes first; after removing index 0 there would be no index 1 left to ask for.
   crystal.RemoveScatterer(&crystal.GetScatterer(1));
   crystal.RemoveScatterer(&crystal.GetScatterer(0));
   EXPECT_EQ(crystal.GetScatteringComponentList().GetNbComponent(), 0);

   // Not this crystal's scatterer: left alone.
   Atom stranger(0.5f, 0, 0, "X", oxygen);
   // This atom lives on the stack and points to the crystal's own power, but was never added.
   // Reading its x afterwards checks that the call has not touched it.
   crystal.RemoveScatterer(&stranger);
   EXPECT_FLOAT_EQ(stranger.GetX(), 0.5f);
}

TEST_F(CrystalTest, DynamicalCorrectionFollowsTheOption)
{
   // On the inversion centre of P-1 the atom meets its own copy.
   Crystal crystal(10, 10, 10, "P-1");
   auto* oxygen = new ScatteringPowerAtom("Oxygen", "O");
   crystal.AddScatteringPower(oxygen);
   crystal.AddScatterer(new Atom(0, 0, 0, "O1", oxygen));
   // Two coincident copies count for half an atom each, so that together they scatter as one.
   EXPECT_FLOAT_EQ(crystal.GetScatteringComponentList()(0).mDynPopCorr, 0.5f);

   // The option is changed once directly and once through the crystal's setter. No atom moves in
   // either case, so the list must depend on the option as well.
   crystal.GetOption(1).SetChoice(0);
   EXPECT_EQ(crystal.GetScatteringComponentList()(0).mDynPopCorr, 1.f);
   crystal.SetUseDynamicalOccupancyCorrection(1);
   EXPECT_FLOAT_EQ(crystal.GetScatteringComponentList()(0).mDynPopCorr, 0.5f);

   // Another space group alone rebuilds the list: no inversion centre any more.
   crystal.Init(10, 10, 10, kHalfPi, kHalfPi, kHalfPi, "P1", "");
   EXPECT_EQ(crystal.GetScatteringComponentList()(0).mDynPopCorr, 1.f);
}

TEST_F(CrystalTest, RemovingAPowerInUseIsRefused)
{
   Crystal crystal(10, 10, 10, "P1");
   auto* oxygen = new ScatteringPowerAtom("Oxygen", "O");
   auto* carbon = new ScatteringPowerAtom("Carbon", "C");
   crystal.AddScatteringPower(oxygen);
   crystal.AddScatteringPower(carbon);
   crystal.AddScatterer(new Atom(0.1f, 0, 0, "O1", oxygen));
   // The entry pairs the unused carbon with the oxygen in use, so that removing carbon has an
   // entry to clear.
   crystal.SetAntiBumpDistance(*carbon, *oxygen, 1.5f);

   EXPECT_EQ(ExceptionMessage([&] { crystal.RemoveScatteringPower(oxygen); }),
             "Crystal::RemoveScatteringPower(): the scattering power Oxygen is still used by O1: "
             "it cannot be removed");
   // The refusal must come before any change: the power is still found under its name, as the same
   // object.
   EXPECT_EQ(&crystal.GetScatteringPower("Oxygen"), oxygen);

   // An unused power goes, and with it the anti-bump entries that name it.
   crystal.RemoveScatteringPower(carbon);
   EXPECT_EQ(crystal.GetScatteringPowerRegistry().GetNb(), 1);
   EXPECT_TRUE(crystal.GetAntiBumpEntries().empty());
   // The cost must still be computable once the power is gone, and no entry is left to add to it.
   EXPECT_EQ(crystal.CalcAntiBumpCost(), 0.f);

   EXPECT_EQ(ExceptionMessage([&] { crystal.GetScatteringPower("Carbon"); }),
             "ObjRegistry<T>::Find(Carbon): Not found !!");
}

TEST_F(CrystalTest, LatticeParametersShareOneGeneGroup)
{
   Crystal crystal;
   RefinableObj holder;
   // The holder only borrows the crystal's parameters; with the default, both objects would delete
   // them.
   holder.SetDeleteParamsOnDestroy(false);
   holder.AddPar(crystal.GetPar("a"));
   holder.AddPar(crystal.GetPar("gamma"));
   CrystVector<unsigned int> groups(2);
   groups = 0;
   unsigned int next = 5;
   // The crystal marks its lattice parameters found in the holder with the current number, then
   // moves the counter on once: both get 5 and the next free group is 6, so they are exchanged
   // together.
   crystal.GetGeneGroup(holder, groups, next);
   EXPECT_EQ(groups(0), 5u);
   EXPECT_EQ(groups(1), 5u);
   EXPECT_EQ(next, 6u);

   RefinableObj unrelated;
   next = 5;
   // None of its parameters are in this object, so no group is formed and the number 5 stays free.
   crystal.GetGeneGroup(unrelated, groups, next);
   EXPECT_EQ(next, 5u);
}

TEST_F(CrystalTest, BeginOptimizationSetsTranslationStepsOfATenthOfAnAngstrom)
{
   Crystal crystal(10, 20, 5, "P1");
   auto* oxygen = new ScatteringPowerAtom("Oxygen", "O");
   crystal.AddScatteringPower(oxygen);
   Atom* atom = new Atom(0.1f, 0, 0, "O1", oxygen);
   crystal.AddScatterer(atom);
   crystal.BeginOptimization(true, false);
   // Coordinates are fractions of the cell edges, so 0.1 A becomes 0.1 / 10 = 0.01 along x, 0.1 /
   // 20 = 0.005 along y and 0.1 / 5 = 0.02 along z. The occupancy step does not depend on the
   // cell.
   EXPECT_FLOAT_EQ(atom->GetPar("x")->GetMoveStep(), 0.01f);
   EXPECT_FLOAT_EQ(atom->GetPar("y")->GetMoveStep(), 0.005f);
   EXPECT_FLOAT_EQ(atom->GetPar("z")->GetMoveStep(), 0.02f);
   EXPECT_FLOAT_EQ(atom->GetPar("O1occup")->GetMoveStep(), 0.2f);
   crystal.EndOptimization();
}

TEST_F(CrystalTest, KeepsItsWindowAndDeletesItWithItself)
{
   // The counter is shared by all fake windows, so the test compares with its starting value
   // rather than with 0.
   int nbAlive = VarnexTest::FakeWindow::sNbAlive;
   // The fake window gets a callback that detaches it from its object, and holds that object by
   // reference, so the crystal must still exist when the callback runs.
   gWindowFactories.refinableObj = [](ModelWindow*, RefinableObj& obj) -> ModelWindow*
   { return new VarnexTest::FakeWindow([&obj] { obj.WXDetach(); }); };
   auto* crystal = new Crystal;
   ModelWindow* window = crystal->WXCreate(nullptr);
   // The factory is global: it is reset as soon as the window exists, so that later tests create
   // none.
   gWindowFactories.refinableObj = nullptr;
   EXPECT_EQ(crystal->WXGet(), window);
   EXPECT_EQ(VarnexTest::FakeWindow::sNbAlive, nbAlive + 1);
   delete crystal;
   EXPECT_EQ(VarnexTest::FakeWindow::sNbAlive, nbAlive);
}
