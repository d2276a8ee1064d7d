/*
 * Checks how a Molecule derives its group moves from its bonds and then applies them. A build
 * walks the connectivity table, collects the atoms that turn about a bond or an axis, and reports
 * whether turning them costs anything; flips are found at atoms with three or more neighbours.
 * Most tests add atoms and bonds, call BuildGroups, and compare the printed report or the group
 * lists, whose order is part of what is checked. The last ones call the moves themselves and check
 * positions, clocks and the rule that a fixed atom stays put.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "TestMolecules.h"
#include "molecule/MolGeometry.h"

using namespace Varnex;
using namespace VarnexTest;

namespace
{

// What a rebuild of the rotor groups, then of the flip groups, prints.
std::string BuildGroups(Molecule& mol)
{
   // The capture has to exist before the builds, which print to standard output. The connectivity
   // lines come from the rotor build, so they precede both kinds of group.
   CoutCapture out;
   mol.BuildRotorGroups();
   mol.BuildFlipGroups();
   return out.str();
}

// A-B-C-D, bonds in that order, no other restraint.
void MakeChain(Molecule& mol, const ScatteringPower* c)
{
   // D lies out of the plane of A, B and C, so the torsion about B-C is neither 0 nor a half turn.
   AddAtoms(mol, c, {{"A", -1, 1, 0}, {"B", 0, 0, 0}, {"C", 1.5f, 0, 0}, {"D", 2.5f, 1, 0.5f}});
   AddBondsAsBuilt(mol, {{"A", "B"}, {"B", "C"}, {"C", "D"}});
}

// O bonded to X, Y and Z.
void MakeStar(Molecule& mol, const ScatteringPower* c)
{
   // X and Y lie with O in the plane z = 0 and Z outside it, so a mirror through X, O and Y merely
   // changes the sign of z. O-Y is about 0.996 long, not quite the 1 of O-X.
   AddAtoms(mol, c,
            {{"O", 0, 0, 0}, {"X", 1, 0, 0}, {"Y", -0.3f, 0.95f, 0}, {"Z", -0.3f, -0.4f, 0.87f}});
   AddBondsAsBuilt(mol, {{"O", "X"}, {"O", "Y"}, {"O", "Z"}});
}

} // namespace

TEST(MoleculeGroups, ChainHasTwoFreeGroupsAboutItsMiddleBond)
{
   MoleculeCrystal c;
   Molecule mol(*c.crystal, "chain");
   MakeChain(mol, c.Power("C"));
   // Either side of B-C can turn, which gives two groups for one bond. About A-B the moving side
   // would be C and D, half of the molecule, and no group is made of it; the same goes for C-D.
   EXPECT_EQ(BuildGroups(mol),
             "Atom A is connected to atoms: B  \n"
             "Atom B is connected to atoms: A  C  \n"
             "Atom C is connected to atoms: B  D  \n"
             "Atom D is connected to atoms: C  \n"
             "Rotation Group around bond :B-C : A     <d(LLK)>=0 -> free torsion\n"
             "Rotation Group around bond :B-C : D     <d(LLK)>=0 -> free torsion\n");
   EXPECT_EQ(GroupTexts(mol, mol.GetRotorGroupsBond()),
             (std::vector<std::string>{"B-C:A", "B-C:D"}));
   EXPECT_TRUE(mol.GetRotorGroupsSingleChain().empty());
   EXPECT_TRUE(mol.GetRotorGroupsInternal().empty());
   EXPECT_TRUE(mol.GetFlipGroups().empty());
   // Keys and members are positions in the atom list, A being 0. Each bond appears twice, once
   // from either end.
   EXPECT_EQ(mol.GetConnectivityTable(),
             (MolConnectivityTable{{0, {1}}, {1, {0, 2}}, {2, {1, 3}}, {3, {2}}}));

   // Nothing changed: a second build prints and changes nothing.
   EXPECT_EQ(BuildGroups(mol), "");
   EXPECT_EQ(mol.GetRotorGroupsBond().size(), 2u);
}

TEST(MoleculeGroups, TightDihedralMakesTheChainGroupsNoFreeTorsions)
{
   MoleculeCrystal c;
   Molecule mol(*c.crystal, "chain");
   MakeChain(mol, c.Power("C"));
   // The ideal is the present torsion, so the cost starts at 0 and rises once a turn exceeds 0.05
   // rad: a turn of 0.1 rad costs ((0.1 - 0.05) / 0.01) squared = 25.
   mol.AddDihedralAngle(
       mol.GetAtom("A"), mol.GetAtom("B"), mol.GetAtom("C"), mol.GetAtom("D"),
       DihedralAngle(mol.GetAtom("A"), mol.GetAtom("B"), mol.GetAtom("C"), mol.GetAtom("D")), 0.01f,
       0.05f);
   // Deciding whether a torsion is free involves turning the atoms, so the coordinates are kept
   // for an exact comparison at the end.
   const std::vector<float> before = Coordinates(mol);
   const std::string out = BuildGroups(mol);
   EXPECT_NE(out.find("Rotation Group around bond :B-C : A     <d(LLK)>="), std::string::npos);
   EXPECT_NE(out.find("Rotation Group around bond :B-C : D     <d(LLK)>="), std::string::npos);
   // The arrow belongs to the search text: "free torsion" alone would also match the report of a
   // torsion that is not free.
   EXPECT_EQ(out.find(" -> free torsion"), std::string::npos) << out;
   EXPECT_NE(out.find(" -> NOT a free torsion"), std::string::npos) << out;
   // The groups are reported but not kept.
   EXPECT_TRUE(mol.GetRotorGroupsBond().empty());
   // The test turned the groups and brought every atom back.
   EXPECT_EQ(Coordinates(mol), before);
}

TEST(MoleculeGroups, StarHasSingleChainGroupsAndMirrorAndExchangeFlips)
{
   MoleculeCrystal c;
   Molecule mol(*c.crystal, "star");
   // Turning about O-X would move Y and Z together, half of the molecule, which is too many; each
   // of them alone is allowed. That is why the groups here are of the single chain kind. Each pair
   // of neighbours also gives a mirror flip of the third one and an exchange of the pair. The
   // degree sign is expected as the single byte 0xB0, so output in UTF-8 would not match.
   MakeStar(mol, c.Power("C"));
   EXPECT_EQ(
       BuildGroups(mol),
       "Atom O is connected to atoms: X  Y  Z  \n"
       "Atom X is connected to atoms: O  \n"
       "Atom Y is connected to atoms: O  \n"
       "Atom Z is connected to atoms: O  \n"
       "Rotation Group (single chain) around bond :O-X : Y     <d(LLK)>=0 -> free torsion\n"
       "Rotation Group (single chain) around bond :O-X : Z     <d(LLK)>=0 -> free torsion\n"
       "Rotation Group (single chain) around bond :O-Y : X     <d(LLK)>=0 -> free torsion\n"
       "Rotation Group (single chain) around bond :O-Y : Z     <d(LLK)>=0 -> free torsion\n"
       "Rotation Group (single chain) around bond :O-Z : X     <d(LLK)>=0 -> free torsion\n"
       "Rotation Group (single chain) around bond :O-Z : Y     <d(LLK)>=0 -> free torsion\n"
       "Flip group with respect to: X-O-Y :     -Z:Z  \n"
       "Flip group from atom O,exchanging bonds with X and Y, resulting in a 180\xB0 rotation of "
       "atoms : X  Y  \n"
       "Flip group with respect to: X-O-Z :     -Y:Y  \n"
       "Flip group from atom O,exchanging bonds with X and Z, resulting in a 180\xB0 rotation of "
       "atoms : X  Z  \n"
       "Flip group with respect to: Y-O-Z :     -X:X  \n"
       "Flip group from atom O,exchanging bonds with Y and Z, resulting in a 180\xB0 rotation of "
       "atoms : Y  Z  \n");
   EXPECT_TRUE(mol.GetRotorGroupsBond().empty());
   EXPECT_TRUE(mol.GetRotorGroupsInternal().empty());
}

TEST(MoleculeGroups, IdenticalGroupsAreReportedAndRingFlipsDropped)
{
   MoleculeCrystal c;
   Molecule mol(*c.crystal, "ring");
   AddAtoms(mol, c.Power("C"),
            {{"A", 0, 0, 0},
             {"B", 1.5f, 0, 0},
             {"C", -0.5f, 1.2f, 0},
             {"D", -0.5f, 0.6f, 1.1f},
             {"E", 2.2f, 0.8f, 0.3f}});
   // A, C and D form a ring, with the tail B-E on A. About A-B, starting from C or from D gathers
   // the same two atoms through the ring, so the same group is found more than once; repeats are
   // reported and one is kept. In the flip lines, the name after the minus sign is the first atom
   // of the branch and the names after the colon are the atoms that move.
   AddBondsAsBuilt(mol, {{"A", "B"}, {"A", "C"}, {"A", "D"}, {"C", "D"}, {"B", "E"}});
   EXPECT_EQ(
       BuildGroups(mol),
       "Atom A is connected to atoms: B  C  D  \n"
       "Atom B is connected to atoms: A  E  \n"
       "Atom C is connected to atoms: A  D  \n"
       "Atom D is connected to atoms: A  C  \n"
       "Atom E is connected to atoms: B  \n"
       "Identical groups:\n    G1:A-B : C  D  \n    G2:A-B : C  D  \n"
       "Identical groups:\n    G1:A-B : C  D  \n    G2:A-B : C  D  \n"
       "Identical groups:\n    G1:A-C : D  \n    G2:A-C : D  \n"
       "Identical groups:\n    G1:A-D : C  \n    G2:A-D : C  \n"
       "Rotation Group around bond :A-B : C  D     <d(LLK)>=0 -> free torsion\n"
       "Rotation Group around bond :A-B : E     <d(LLK)>=0 -> free torsion\n"
       "Rotation Group around bond :A-C : D     <d(LLK)>=0 -> free torsion\n"
       "Rotation Group around bond :A-D : C     <d(LLK)>=0 -> free torsion\n"
       "Rotation Group (single chain) around bond :A-C : B  E     <d(LLK)>=0 -> free torsion\n"
       "Rotation Group (single chain) around bond :A-D : B  E     <d(LLK)>=0 -> free torsion\n"
       // The mirror flips at A whose branch reaches C or D through the ring are dropped, so are
       // the exchanges that would turn four of the five atoms.
       "Flip group with respect to: C-A-D :     -B:B  E  \n"
       "Flip group from atom A,exchanging bonds with C and D, resulting in a 180\xB0 rotation of "
       "atoms : C  D  \n");
   EXPECT_TRUE(mol.GetRotorGroupsInternal().empty());
}

TEST(MoleculeGroups, SizeLimitAndInternalGroupsOfASevenAtomChain)
{
   MoleculeCrystal c;
   Molecule mol(*c.crystal, "chain7");
   const char* names[] = {"A", "B", "C", "D", "E", "F", "G"};
   // The alternating y bends the chain at each inner atom, so no atom lies on the line through its
   // two neighbours and turning it really moves it.
   for (int i = 0; i < 7; ++i)
      mol.AddAtom(1.5f * i, (i % 2) * 0.9f, 0.1f * i * i, c.Power("C"), names[i]);
   for (int i = 0; i < 6; ++i)
      AddBondsAsBuilt(mol, {{names[i], names[i + 1]}});
   // The printed report is ignored here; the group lists are compared instead.
   BuildGroups(mol);
   // L = 4: a side of 3 atoms stays, a side of 4 does not.
   EXPECT_EQ(GroupTexts(mol, mol.GetRotorGroupsBond()),
             (std::vector<std::string>{"B-C:A", "C-D:A B", "C-D:E F G", "D-E:A B C", "D-E:F G",
                                       "E-F:G"}));
   // No atom has more than two neighbours, so no side splits into several branches that could turn
   // separately.
   EXPECT_TRUE(mol.GetRotorGroupsSingleChain().empty());
   // Crankshaft moves of one atom between its two neighbours.
   EXPECT_EQ(GroupTexts(mol, mol.GetRotorGroupsInternal()),
             (std::vector<std::string>{"A-C:B", "B-D:C", "C-E:D", "D-F:E", "E-G:F"}));
}

TEST(MoleculeGroups, CentreWithFourNeighboursHasSixFlipsOfEachKind)
{
   MoleculeCrystal c;
   Molecule mol(*c.crystal, "Si");
   AddAtoms(mol, c.Power("C"),
            {{"Si", 0, 0, 0},
             {"O1", 0, 0, 1.6f},
             {"O2", 0, 1.5f, -0.5f},
             {"O3", 1.3f, -0.75f, -0.5f},
             {"O4", -1.3f, -0.75f, -0.5f}});
   AddBondsAsBuilt(mol, {{"Si", "O1"}, {"Si", "O2"}, {"Si", "O3"}, {"Si", "O4"}});
   BuildGroups(mol);
   // Four neighbours make 4 * 3 / 2 = 6 pairs, and each pair gives one flip of each kind.
   int nbMirror = 0, nbExchange = 0;
   for (const Molecule::FlipGroup& g : mol.GetFlipGroups())
   {
      EXPECT_EQ(g.mpAtom0->GetName(), "Si");
      if (g.IsExchange())
      {
         ++nbExchange;
         // An exchange keeps both exchanged atoms together in its first entry, as they turn as one
         // body.
         EXPECT_EQ(g.mvRotatedChainList.front().second.size(), 2u);
      }
      else
      {
         ++nbMirror;
         // A mirror flip has one entry for each neighbour outside the pair, since each branch is
         // moved separately.
         EXPECT_EQ(g.mvRotatedChainList.size(), 2u);
      }
   }
   EXPECT_EQ(nbMirror, 6);
   EXPECT_EQ(nbExchange, 6);
}

TEST(MoleculeGroups, AMoleculeWithoutBondsHasNoGroupsAndPrintsNothing)
{
   MoleculeCrystal c;
   Molecule mol(*c.crystal, "loose");
   AddAtoms(mol, c.Power("C"), {{"A", 0, 0, 0}, {"B", 1, 0, 0}, {"C", 0, 1, 0}});
   EXPECT_EQ(BuildGroups(mol), "");
   // The table is empty, rather than holding three atoms with no neighbours.
   EXPECT_TRUE(mol.GetConnectivityTable().empty());
   EXPECT_TRUE(mol.GetRotorGroupsBond().empty());
   EXPECT_TRUE(mol.GetFlipGroups().empty());
}

TEST(MoleculeGroups, ExpandAtomGroupStopsAtBarriersAndAtTheStopAtom)
{
   // A ring 0-1-2-3-0 with a tail 3-4.
   const MolConnectivityTable table{
       {0, {1, 3}}, {1, {0, 2}}, {2, {1, 3}}, {3, {0, 2, 4}}, {4, {3}}};
   // With nothing in the set beforehand the walk reaches the whole molecule, and the ring does not
   // make it run forever because atoms already in the set are not entered again.
   MolIndexSet all;
   ExpandAtomGroup(0, table, all);
   EXPECT_EQ(all, (MolIndexSet{0, 1, 2, 3, 4}));
   // An atom placed in the set beforehand acts as a barrier: the walk gets to 2 but not through 3,
   // so the tail atom 4 stays out. The barrier is still in the result, so a caller that wants only
   // the moving atoms has to take it out.
   MolIndexSet barrier{3};
   ExpandAtomGroup(0, table, barrier);
   EXPECT_EQ(barrier, (MolIndexSet{0, 1, 2, 3}));
   // The stop atom differs from a barrier in that the walk adds it itself and then goes no
   // further. With 1 as barrier and 3 as stop, neither 2 nor 4 can be reached.
   MolIndexSet stopped{1};
   ExpandAtomGroup(0, table, stopped, 3);
   EXPECT_EQ(stopped, (MolIndexSet{0, 1, 3}));
   // A starting atom the table does not know yields just itself.
   MolIndexSet unknown;
   ExpandAtomGroup(7, table, unknown);
   EXPECT_EQ(unknown, (MolIndexSet{7}));
}

TEST(MoleculeGroups, RotateAtomGroupTurnsAboutTheAxisThroughTheCentre)
{
   MoleculeCrystal c;
   Molecule mol(*c.crystal, "M");
   AddAtoms(mol, c.Power("C"), {{"O", 1, 1, 1}, {"X", 2, 1, 1}, {"Y", 1, 1, 3}});
   // The axis passed below has length 0.87, not 1, and the distances from O must still come out
   // unchanged. X is offset by (1, 0, 0) from O and goes to (0, 1, 0), hence (1, 2, 1); Y is
   // offset by (0, 0, 2) and goes to (2, 0, 0), hence (3, 1, 1).
   const RefinableObjClock before = mol.GetAtomPositionClock();
   // A third of a turn about the cube diagonal through O takes x to y.
   EXPECT_TRUE(mol.RotateAtomGroup(mol.GetAtom("O"), 0.5f, 0.5f, 0.5f, MolIndexSet{1, 2},
                                   static_cast<float>(2 * std::numbers::pi / 3)));
   EXPECT_NEAR(mol.GetAtom("X").GetX(), 1, 1e-6);
   EXPECT_NEAR(mol.GetAtom("X").GetY(), 2, 1e-6);
   EXPECT_NEAR(mol.GetAtom("X").GetZ(), 1, 1e-6);
   EXPECT_NEAR(mol.GetAtom("Y").GetX(), 3, 1e-6);
   EXPECT_NEAR(mol.GetAtom("Y").GetY(), 1, 1e-6);
   EXPECT_NEAR(mol.GetAtom("Y").GetZ(), 1, 1e-6);
   // O is not in the set and is compared exactly.
   EXPECT_EQ(mol.GetAtom("O").GetX(), 1.f);
   EXPECT_TRUE(Ticked(mol.GetAtomPositionClock(), before));

   // Taken after the successful turn, to show that refused turns change neither the coordinates
   // nor the clocks.
   const std::vector<float> turned = Coordinates(mol);
   const RefinableObjClock afterTurn = mol.GetAtomPositionClock();
   const RefinableObjClock scatterer = mol.GetClockScatterer();
   EXPECT_FALSE(mol.RotateAtomGroup(mol.GetAtom("O"), 0, 0, 0, MolIndexSet{1, 2}, 1));
   // Two coincident axis atoms give a null axis too.
   EXPECT_FALSE(mol.RotateAtomGroup(mol.GetAtom("O"), mol.GetAtom("O"), MolIndexSet{1, 2}, 1));
   EXPECT_EQ(Coordinates(mol), turned);
   EXPECT_FALSE(Ticked(mol.GetAtomPositionClock(), afterTurn));
   EXPECT_FALSE(Ticked(mol.GetClockScatterer(), scatterer));
}

TEST(MoleculeGroups, FlipsSwapOrMirrorTheBranches)
{
   MoleculeCrystal c;
   Molecule mol(*c.crystal, "star");
   MakeStar(mol, c.Power("C"));
   BuildGroups(mol);
   const auto position = [&](const char* name)
   {
      const MolAtom& a = mol.GetAtom(name);
      return std::array<float, 3>{a.GetX(), a.GetY(), a.GetZ()};
   };
   const auto expectNear = [](const std::array<float, 3>& a, const std::array<float, 3>& b)
   {
      for (int k = 0; k < 3; ++k)
         EXPECT_NEAR(a[k], b[k], 2e-6) << k;
   };
   // The first two flips are the mirror and the exchange for the pair X and Y, in the order in
   // which the star test sees them printed. The assertions below guard against a change of that
   // order.
   const Molecule::FlipGroup& mirrorXY = mol.GetFlipGroups().front();
   const Molecule::FlipGroup& exchangeXY = *std::next(mol.GetFlipGroups().begin());
   ASSERT_FALSE(mirrorXY.IsExchange());
   ASSERT_TRUE(exchangeXY.IsExchange());
   // These are copies, so they keep the starting positions while the atoms move.
   const auto x = position("X"), y = position("Y"), z = position("Z");

   // Equal bonds O-X and O-Y: the half turn swaps X and Y exactly; twice brings them back.
   mol.GetAtom("Y").X() = y[0] / std::hypot(y[0], y[1]);
   // Brings Y to distance 1 from O, like X; with unequal bonds a half turn would swap the
   // directions but not the exact positions. Dividing the saved y matters, as the atom's own x has
   // already been changed by the line above.
   mol.GetAtom("Y").Y() = y[1] / std::hypot(y[0], y[1]);
   const auto y1 = position("Y");
   EXPECT_TRUE(mol.ApplyFlip(exchangeXY));
   expectNear(position("X"), y1);
   expectNear(position("Y"), x);
   EXPECT_TRUE(mol.ApplyFlip(exchangeXY));
   expectNear(position("X"), x);
   expectNear(position("Y"), y1);
   // Two exchanges of X and Y must leave the third neighbour where it was.
   expectNear(position("Z"), z);

   // The mirror flip puts Z at its mirror image through the plane of X, O and Y (z = 0 here).
   EXPECT_TRUE(mol.ApplyFlip(mirrorXY));
   expectNear(position("Z"), {z[0], z[1], -z[2]});
   expectNear(position("X"), x);
}

TEST(MoleculeGroups, GroupMovesNeverMoveAFixedAtom)
{
   MoleculeCrystal c;
   Molecule mol(*c.crystal, "star");
   MakeStar(mol, c.Power("C"));
   BuildGroups(mol);
   FixAtom(mol, "Z");
   const std::vector<float> before = Coordinates(mol);
   // The position of Z in the atom list: O, X, Y and Z are 0 to 3.
   const unsigned long z = 3;
   EXPECT_TRUE(mol.IsAtomFixed(z));
   EXPECT_FALSE(mol.IsAtomFixed(1));
   // Not even a part of the group turns.
   EXPECT_FALSE(mol.RotateAtomGroup(mol.GetAtom("O"), mol.GetAtom("X"), MolIndexSet{2, 3}, 1));
   EXPECT_EQ(Coordinates(mol), before);
   for (const Molecule::FlipGroup& g : mol.GetFlipGroups())
   {
      // Flips that leave Z alone, such as the exchange of X and Y, are skipped, because the fixed
      // atom gives no reason to refuse them.
      bool movesZ = false;
      for (const auto& branch : g.mvRotatedChainList)
         movesZ = movesZ || branch.second.count(z) != 0;
      if (!movesZ)
         continue;
      EXPECT_FALSE(mol.ApplyFlip(g));
      EXPECT_EQ(Coordinates(mol), before);
   }
   // Once free again, it turns.
   mol.GetPar(mol.FindPar(&mol.GetAtom("Z").X())).SetFixed(false);
   mol.GetPar(mol.FindPar(&mol.GetAtom("Z").Y())).SetFixed(false);
   // One fixed coordinate is enough for the atom to count as fixed, so x and y being free does not
   // help yet.
   EXPECT_TRUE(mol.IsAtomFixed(z));
   mol.GetPar(mol.FindPar(&mol.GetAtom("Z").Z())).SetFixed(false);
   EXPECT_FALSE(mol.IsAtomFixed(z));
   EXPECT_TRUE(mol.RotateAtomGroup(mol.GetAtom("O"), mol.GetAtom("X"), MolIndexSet{2, 3}, 1));
}

TEST(MoleculeGroups, RemovingAnAtomRebuildsEverything)
{
   MoleculeCrystal c;
   Molecule mol(*c.crystal, "chain");
   MakeChain(mol, c.Power("C"));
   BuildGroups(mol);
   // The later atoms move up by one position in the list, so groups built before refer to the
   // wrong atoms.
   mol.RemoveAtom(mol.GetAtom("A"));
   // With three atoms left, an end bond has a single atom beyond it, so B-C and C-D now each give
   // a group. Before the removal D also turned about B-C, but C-D gave none.
   EXPECT_EQ(BuildGroups(mol),
             "Atom B is connected to atoms: C  \n"
             "Atom C is connected to atoms: B  D  \n"
             "Atom D is connected to atoms: C  \n"
             "Rotation Group around bond :B-C : D     <d(LLK)>=0 -> free torsion\n"
             "Rotation Group around bond :C-D : B     <d(LLK)>=0 -> free torsion\n");
}
