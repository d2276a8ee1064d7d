/*
 * Checks what adding and removing atoms and restraints does to a Molecule: its lists, parameters,
 * clocks, cost and windows. Star supplies a molecule in which atom A takes part in two bonds, the
 * angle and the dihedral, so that removing A reaches each kind of restraint. Tests copy clocks or
 * counts before an edit and compare them afterwards. For the window test, FactoryScope installs
 * factories that hand out whatever gNextWindow points to, which has to be set before each WXCreate
 * call that should get a window.
 */
#include <gtest/gtest.h>

#include <utility>

#include "MoleculeTestSupport.h"
#include "core/RefParType.h"
#include "support/FakeWindows.h"
#include "core/WindowFactories.h"

using namespace Varnex;
using namespace VarnexTest;
using VarnexTest::FakeWindow;

namespace
{

// A centre atom X with neighbours A and B; bonds X-A and X-B, the angle A-X-B and the dihedral
// C-A-X-B; C is bonded to A only.
struct Star
{
   // Bond costs are chosen to be easy to follow: X-A fits exactly, A-C is 1.118 long and within
   // 0.05 of 1.1, and X-B is 1.5 against 1.4, giving ((0.1 - 0.05) / 0.01) squared = 25. The angle
   // and the dihedral are far off their ideals and cost much more.
   Star() : mol(*c.crystal, "M")
   {
      x = &mol.AddAtom(0, 0, 0, c.Power("C"), "X");
      a = &mol.AddAtom(1.5f, 0, 0, c.Power("C"), "A");
      b = &mol.AddAtom(0, 1.5f, 0, c.Power("O"), "B");
      cc = &mol.AddAtom(2, 1, 0, c.Power("H"), "C");
      mol.AddBond(*x, *a, 1.5f, 0.01f, 0.05f);
      mol.AddBond(*a, *cc, 1.1f, 0.01f, 0.05f);
      mol.AddBond(*x, *b, 1.4f, 0.01f, 0.05f);
      mol.AddBondAngle(*a, *x, *b, 1.9f, 0.01f, 0.05f);
      mol.AddDihedralAngle(*cc, *a, *x, *b, 1, 0.01f, 0.05f);
   }
   MoleculeCrystal c;
   Molecule mol;
   MolAtom *x, *a, *b, *cc;
};

// The window the next factory call returns. That call clears it, so one window is never given to
// two objects; a call with nothing set returns null.
FakeWindow* gNextWindow = nullptr;

ModelWindow* HandOutWindow(ModelWindow*, RefinableObj&)
{
   return std::exchange(gNextWindow, nullptr);
}

ModelWindow* HandOutBondPanel(ModelWindow*, MolBond&)
{
   return std::exchange(gNextWindow, nullptr);
}

// Stands in for the GUI's factories while it lives.
struct FactoryScope
{
   // The destructor sets both entries to null rather than to their former values, so scopes of
   // this kind must not be nested.
   FactoryScope()
   {
      gWindowFactories.refinableObj = HandOutWindow;
      gWindowFactories.molBond = HandOutBondPanel;
   }
   ~FactoryScope()
   {
      gWindowFactories.refinableObj = nullptr;
      gWindowFactories.molBond = nullptr;
   }
};

} // namespace

TEST(MoleculeEditing, AddAtomMakesItsThreeParameters)
{
   MoleculeCrystal c;
   Molecule mol(*c.crystal, "M");
   // Clocks are copied by value, since Ticked needs the state from before the edit.
   const RefinableObjClock atomList = mol.GetAtomListClock();
   const RefinableObjClock position = mol.GetAtomPositionClock();
   const RefinableObjClock power = mol.GetAtomScattPowClock();
   MolAtom& atom = mol.AddAtom(1, 2, 3, c.Power("C"), "C1");
   EXPECT_EQ(atom.GetName(), "C1");
   EXPECT_EQ(&atom.GetMolecule(), &mol);
   EXPECT_EQ(atom.GetOccupancy(), 1.f);
   EXPECT_FALSE(atom.IsDummy());
   // Eight parameters belong to the molecule itself (position, occupancy and four for the
   // orientation), so the atom's x, y and z sit at 8, 9 and 10.
   ASSERT_EQ(mol.GetNbPar(), 11);
   const RefParType* types[] = {gParTypeOrthX, gParTypeOrthY, gParTypeOrthZ};
   const float values[] = {1, 2, 3};
   for (int i = 0; i < 3; ++i)
   {
      const RefinablePar& par = mol.GetPar(8 + i);
      EXPECT_EQ(par.GetName(), std::string("C1_") + "xyz"[i]);
      EXPECT_EQ(par.GetType(), types[i]);
      EXPECT_FLOAT_EQ(par.GetMoveStep(), 0.05f);
      EXPECT_EQ(par.GetValue(), values[i]);
      EXPECT_FALSE(par.IsFixed() || par.IsLimited() || par.IsPeriodic());
   }
   EXPECT_EQ(mol.GetScatteringComponentList().GetNbComponent(), 1);
   // Adding an atom leaves the atom list clock alone and ticks the position and scattering power
   // clocks; removing one does tick the list clock.
   EXPECT_FALSE(Ticked(mol.GetAtomListClock(), atomList));
   EXPECT_TRUE(Ticked(mol.GetAtomPositionClock(), position));
   EXPECT_TRUE(Ticked(mol.GetAtomScattPowClock(), power));

   // Names stay unique within the molecule: a second C1, and an atom named after the molecule.
   mol.AddAtom(0, 0, 0, nullptr, "C1");
   // The atom's M_x would clash with the molecule's own M_x, so its parameters become M#2_x and so
   // on.
   mol.AddAtom(0, 0, 0, nullptr, "M");
   EXPECT_EQ(ParNames(mol),
             (std::vector<std::string>{"M_x", "M_y", "M_z", "M_Occ", "MQ0", "MQ1", "MQ2", "MQ3",
                                       "C1_x", "C1_y", "C1_z", "C1#2_x", "C1#2_y", "C1#2_z",
                                       "M#2_x", "M#2_y", "M#2_z"}));
   // The later of two atoms of one name is the one found by name.
   EXPECT_EQ(&mol.GetAtom("C1"), &mol.GetAtom(1));
   // Lookup is case sensitive, and FindAtom answers a miss with null where GetAtom throws.
   EXPECT_EQ(mol.FindAtom("c1"), nullptr);
}

TEST(MoleculeEditing, RemovingAnAtomRemovesWhatUsesIt)
{
   Star s;
   RefinableObjClock clocks[] = {s.mol.GetBondListClock(), s.mol.GetBondAngleListClock(),
                                 s.mol.GetDihedralAngleListClock(), s.mol.GetAtomListClock(),
                                 s.mol.GetClockScatterer()};
   // The result is an iterator to the atom that followed the removed one, so a loop can go on from
   // it.
   const auto next = s.mol.RemoveAtom(*s.a);
   EXPECT_EQ(*next, s.b);
   EXPECT_EQ(s.mol.GetAtomList(), (Molecule::AtomList{s.x, s.b, s.cc}));
   ASSERT_EQ(s.mol.GetBondList().size(), 1u);
   EXPECT_EQ(s.mol.GetBondList()[0]->GetName(), "X-B");
   EXPECT_TRUE(s.mol.GetBondAngleList().empty());
   EXPECT_TRUE(s.mol.GetDihedralAngleList().empty());
   EXPECT_EQ(s.mol.FindPar("A_x"), -1);
   // Three atoms are left with three parameters each, after the molecule's eight.
   EXPECT_EQ(s.mol.GetNbPar(), 8 + 9);
   EXPECT_EQ(s.mol.GetScatteringComponentList().GetNbComponent(), 3);
   EXPECT_TRUE(Ticked(s.mol.GetBondListClock(), clocks[0]));
   EXPECT_TRUE(Ticked(s.mol.GetBondAngleListClock(), clocks[1]));
   EXPECT_TRUE(Ticked(s.mol.GetDihedralAngleListClock(), clocks[2]));
   EXPECT_TRUE(Ticked(s.mol.GetAtomListClock(), clocks[3]));
   EXPECT_TRUE(Ticked(s.mol.GetClockScatterer(), clocks[4]));
   // Only the remaining bond costs anything now.
   EXPECT_NEAR(s.mol.GetLogLikelihood(), 25, 1e-2);
   // C is last in the list, so nothing follows it.
   const auto last = s.mol.RemoveAtom(*s.cc);
   EXPECT_EQ(last, s.mol.GetAtomList().end());
}

TEST(MoleculeEditing, FindAndRemoveRestraints)
{
   Star s;
   // The bond was made as X-A: the order of the two atoms does not matter. An angle likewise
   // matches from either end, but its middle atom must agree, so X-A-B is not found.
   EXPECT_EQ(*s.mol.FindBond(*s.a, *s.x), s.mol.GetBondList()[0]);
   EXPECT_EQ(s.mol.FindBond(*s.a, *s.b), s.mol.GetBondList().end());
   EXPECT_EQ(*s.mol.FindBondAngle(*s.b, *s.x, *s.a), s.mol.GetBondAngleList()[0]);
   EXPECT_EQ(s.mol.FindBondAngle(*s.x, *s.a, *s.b), s.mol.GetBondAngleList().end());
   // Two bonds on one pair are both kept and both cost.
   const float before = s.mol.GetLogLikelihood();
   MolBond& twice = s.mol.AddBond(*s.a, *s.x, 1.4f, 0.01f, 0.05f);
   EXPECT_NEAR(s.mol.GetLogLikelihood(), before + 25, 1e-2);

   // Goes by the object, not by its atoms: the second bond on the same pair stays. The reference
   // must not be used after the removal.
   MolBond& first = *s.mol.GetBondList()[0];
   const auto next = s.mol.RemoveBond(first);
   EXPECT_EQ(*next, s.mol.GetBondList()[0]);
   EXPECT_EQ(s.mol.GetBondList().back(), &twice);
   const auto angleEnd = s.mol.RemoveBondAngle(*s.mol.GetBondAngleList()[0]);
   EXPECT_EQ(angleEnd, s.mol.GetBondAngleList().end());
   const auto dihedralEnd = s.mol.RemoveDihedralAngle(*s.mol.GetDihedralAngleList()[0]);
   EXPECT_EQ(dihedralEnd, s.mol.GetDihedralAngleList().end());
   // What remains is A-C at no cost, X-B at 25 and the second A-X bond at 25.
   EXPECT_NEAR(s.mol.GetLogLikelihood(), 25 + 25, 1e-2);
}

TEST(MoleculeEditing, WhatIsNotInTheMoleculeCannotBeRemoved)
{
   Star s;
   Star other;
   // Both stars hold atoms and restraints of the same names, so only identity can tell them apart.
   // The new name makes clear that the messages quote the molecule that was asked.
   other.mol.SetName("N");
   EXPECT_EQ(ExceptionMessage([&] { s.mol.RemoveAtom(*other.a); }),
             "Molecule::RemoveAtom():A is not in this Molecule:M");
   EXPECT_EQ(ExceptionMessage([&] { s.mol.RemoveBond(*other.mol.GetBondList()[0]); }),
             "Molecule::RemoveBond():X-A is not in this Molecule:M");
   EXPECT_EQ(ExceptionMessage([&] { s.mol.RemoveBondAngle(*other.mol.GetBondAngleList()[0]); }),
             "Molecule::RemoveBondAngle():A-X-B is not in this Molecule:M");
   EXPECT_EQ(
       ExceptionMessage([&] { s.mol.RemoveDihedralAngle(*other.mol.GetDihedralAngleList()[0]); }),
       "Molecule::RemoveDihedralAngle():C-A-X-B is not in this Molecule:M");
   // Indices run from 0 to 3 here, so 4 is the first one out of range.
   EXPECT_EQ(ExceptionMessage([&] { s.mol.GetAtom(4); }),
             "Molecule::GetAtom(): no atom #4 in Molecule:M, which has 4 atoms");
   EXPECT_EQ(ExceptionMessage([&] { s.mol.GetAtom("Q"); }),
             "Molecule::GetAtom(): no atom named Q in Molecule:M");
   // Failed removals must leave atoms, bonds and parameters untouched.
   EXPECT_EQ(s.mol.GetAtomList().size(), 4u);
   EXPECT_EQ(s.mol.GetBondList().size(), 3u);
   EXPECT_EQ(s.mol.GetNbPar(), 8 + 12);
}

TEST(MoleculeEditing, EveryChangeUpdatesTheWindowAndRemovedPanelsAreDetached)
{
   // Declared before the molecule, so the factories are still installed when the molecule is
   // destroyed.
   const FactoryScope factories;
   Star s;
   FakeWindow* window = gNextWindow = new FakeWindow;
   ASSERT_EQ(s.mol.WXCreate(nullptr), window);
   FakeWindow* panel = gNextWindow = new FakeWindow;
   MolBond& bond = *s.mol.GetBondList()[0];
   EXPECT_EQ(bond.WXCreate(window), panel);
   EXPECT_EQ(bond.WXGet(), panel);

   // Counted from here, so that updates made while the windows were created do not matter.
   const int syncs = window->mNbSync;
   s.mol.AddAtom(0, 0, 1, nullptr, "D");
   EXPECT_EQ(window->mNbSync, syncs + 1);
   // Removing A removes two bonds, the angle and the dihedral: one update each, and one more.
   s.mol.RemoveAtom(*s.a);
   EXPECT_EQ(window->mNbSync, syncs + 1 + 5);
   // The removed bond is gone; its panel, still the window's, no longer calls back.
   EXPECT_TRUE(panel->mDetached);
   // Removing the bond detached the panel without deleting it, so the test has to delete it.
   delete panel;

   // The molecule deletes its window when it goes.
   const int alive = FakeWindow::sNbAlive;
   {
      // The molecule is destroyed at the closing brace, and the count of live windows must then
      // drop back.
      Star gone;
      gNextWindow = new FakeWindow;
      gone.mol.WXCreate(nullptr);
      EXPECT_EQ(FakeWindow::sNbAlive, alive + 1);
   }
   EXPECT_EQ(FakeWindow::sNbAlive, alive);
}
