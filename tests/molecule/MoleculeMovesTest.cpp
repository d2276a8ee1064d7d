/*
 * Checks the random moves of a molecule: turns, shifts and changes of conformation, how a rejected
 * move is undone, and how the temperature that accepts conformation trials adapts itself. The
 * usual path is to build a branched molecule, call Begin to build the groups and index the free
 * parameters, then call Move repeatedly. The move flag has to be cleared before each new trial,
 * and the free parameters indexed again after a fixed flag changes. Random draws are seeded where
 * a test depends on their spread or outcome.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "TestMolecules.h"
#include "core/InformUser.h"
#include "core/Random.h"
#include "core/RefParType.h"
#include "molecule/ConformTemperature.h"

using namespace Varnex;
using namespace VarnexTest;

namespace
{

// A branched molecule with rotor and flip groups: C1 bonded to C2, C3 and C4, a chain C4-C5-C6.
void MakeBranched(Molecule& mol, const ScatteringPower* c)
{
   AddAtoms(mol, c,
            {{"C1", 0, 0, 0},
             {"C2", 1.5f, 0, 0},
             {"C3", -0.5f, 1.4f, 0},
             {"C4", -0.5f, -0.7f, 1.2f},
             {"C5", -1.9f, -0.9f, 1.6f},
             {"C6", -2.3f, -2.3f, 1.9f}});
   // The drawn lengths become the ideal ones, so the molecule starts with no restraint cost and
   // whatever cost appears later comes from a move or from a changed restraint.
   AddBondsAsBuilt(mol, {{"C1", "C2"}, {"C1", "C3"}, {"C1", "C4"}, {"C4", "C5"}, {"C5", "C6"}});
}

// Ready for moves as an optimiser leaves it: groups built, free parameters indexed.
void Begin(Molecule& mol)
{
   // Keeps the messages printed while the groups are built out of the test output.
   CoutCapture quiet;
   mol.BeginOptimization(true, false);
   mol.UpdateFreeParIndex();
}

// Makes one complete trial. RandomMove does nothing while the flag of the previous move is set, so
// without clearing it only the first of several calls would have an effect.
void Move(Molecule& mol, float amplitude, const RefParType* type)
{
   mol.ClearRandomMoveFlag();
   mol.RandomMove(amplitude, type);
}

std::array<float, 3> Centre(const Molecule& mol)
{
   return {mol.GetX(), mol.GetY(), mol.GetZ()};
}

// Shared between RecordInform and the test that installs it as the hook; that test clears it
// before use.
std::vector<std::string> gInformed;
void RecordInform(const std::string& text)
{
   gInformed.push_back(text);
}

} // namespace

TEST(MoleculeMoves, OrientationAxisIsUniformOverTheSphere)
{
   MoleculeCrystal c;
   Molecule mol(*c.crystal, "M");
   Begin(mol);
   SeedRandom(3);
   int octant[8] = {};
   const int nbDraw = 4000;
   const float amplitude = 2;
   double largest = 0;
   for (int i = 0; i < nbDraw; ++i)
   {
      // Starting again from the identity makes the quaternion after the move equal to that single
      // turn, so its angle and axis can be read off directly.
      mol.GetOrientation() = Quaternion();
      Move(mol, amplitude, gParTypeOrientation);
      const Quaternion& q = mol.GetOrientation();
      EXPECT_NEAR(q.Q0() * q.Q0() + q.Q1() * q.Q1() + q.Q2() * q.Q2() + q.Q3() * q.Q3(), 1, 1e-6);
      // The angle of a unit quaternion is 2 acos(Q0). Rounding can leave Q0 slightly above 1,
      // where acos gives NaN, hence the cap.
      largest = std::max(largest, 2 * std::acos(std::min(1.0, static_cast<double>(q.Q0()))));
      // Each sign of the axis contributes one bit: an axis with signs (+, -, +) counts in octant 1
      // + 0 + 4 = 5.
      octant[(q.Q1() > 0) + 2 * (q.Q2() > 0) + 4 * (q.Q3() > 0)]++;
   }
   // The turn stays within 0.02 pi times the amplitude, about every direction alike.
   EXPECT_LE(largest, 0.02 * std::numbers::pi * amplitude + 1e-3);
   // With amplitude 2 the limit is about 0.126 rad. Some draw must pass 0.113, or the turns would
   // be smaller than the amplitude allows.
   EXPECT_GT(largest, 0.9 * 0.02 * std::numbers::pi * amplitude);
   // An even spread puts 500 of the 4000 draws in an octant; more than 400 are required, which
   // leaves room for chance.
   for (int o = 0; o < 8; ++o)
      EXPECT_GT(octant[o], nbDraw / 8 * 0.8) << "octant " << o;
}

TEST(MoleculeMoves, EachMoveFollowsTheParameterTypeAndTheFixedFlags)
{
   MoleculeCrystal c;
   Molecule mol(*c.crystal, "M");
   MakeBranched(mol, c.Power("C"));
   mol.SetX(0.3f);
   Begin(mol);
   SeedRandom(5);
   // A parameter type together with what one move of that type must do to the orientation, the
   // centre and the distances between atoms.
   struct Case
   {
      const RefParType* type;
      bool turns, shifts, changesShape;
   };
   const Case cases[] = {{gRootParType, true, true, true},
                         {gParTypeScatterer, true, true, true},
                         {gParTypeOrientation, true, false, false},
                         {gParTypeTranslation, false, true, false},
                         {gParTypeConformation, false, false, true},
                         // Not a kind of "Translation": nothing of the molecule is of this type.
                         {gParTypeTranslationX, false, false, false},
                         {gParTypeUnitCell, false, false, false}};
   for (const Case& k : cases)
      for (int i = 0; i < 20; ++i)
      {
         const auto q = Orientation(mol);
         const auto centre = Centre(mol);
         // The occasional recentring shifts every atom alike; distances tell a change of shape.
         const float d12 = BondLength(mol.GetAtom("C1"), mol.GetAtom("C2"));
         // C3 and C6 lie in different branches, so turning part of the molecule about an inner
         // bond shows in this distance even when the bond lengths stay the same.
         const float d36 = BondLength(mol.GetAtom("C3"), mol.GetAtom("C6"));
         Move(mol, 1, k.type);
         // Checked after each single move: where a type turns the molecule, all twenty moves must
         // do so, not just some.
         EXPECT_EQ(Orientation(mol) != q, k.turns) << k.type->GetName();
         EXPECT_EQ(Centre(mol) != centre, k.shifts) << k.type->GetName();
         // Nothing is demanded where the shape may change, because a conformation trial can be
         // rejected and leave the atoms where they were.
         if (!k.changesShape)
         {
            EXPECT_NEAR(BondLength(mol.GetAtom("C1"), mol.GetAtom("C2")), d12, 1e-5);
            EXPECT_NEAR(BondLength(mol.GetAtom("C3"), mol.GetAtom("C6")), d36, 1e-5);
         }
      }

   // A fixed orientation is never turned; a fixed centre never shifted.
   mol.SetFixed(gParTypeOrientation, true);
   mol.SetFixed(gParTypeTranslation, true);
   // The index of free parameters does not follow the fixed flags by itself, so it is brought up
   // to date before the next moves.
   mol.UpdateFreeParIndex();
   const auto q = Orientation(mol);
   const auto centre = Centre(mol);
   for (int i = 0; i < 50; ++i)
      Move(mol, 1, gRootParType);
   EXPECT_EQ(Orientation(mol), q);
   EXPECT_EQ(Centre(mol), centre);
}

TEST(MoleculeMoves, ASecondCallInTheSameTrialDoesNothing)
{
   MoleculeCrystal c;
   Molecule mol(*c.crystal, "M");
   MakeBranched(mol, c.Power("C"));
   Begin(mol);
   Move(mol, 1, gRootParType);
   const std::vector<float> xyz = Coordinates(mol);
   const auto q = Orientation(mol);
   // The clocks are copied by value; references would follow the molecule and could not show that
   // it ticked.
   const RefinableObjClock scatterer = mol.GetClockScatterer();
   const RefinableObjClock position = mol.GetAtomPositionClock();
   // Called directly and not through Move, which would clear the flag and so permit a second move.
   mol.RandomMove(1, gRootParType);
   EXPECT_EQ(Coordinates(mol), xyz);
   EXPECT_EQ(Orientation(mol), q);
   EXPECT_FALSE(Ticked(mol.GetClockScatterer(), scatterer));
   EXPECT_FALSE(Ticked(mol.GetAtomPositionClock(), position));
}

// What the optimiser does with a rejected trial: save the parameters, move, restore them. Every
// coordinate must come back, the fixed atom's included (which was never moved).
TEST(MoleculeMoves, RestoringTheParametersUndoesEveryMove)
{
   MoleculeCrystal c;
   Molecule mol(*c.crystal, "M");
   MakeBranched(mol, c.Power("C"));
   // Fixed before Begin, so that the groups and the free parameter index are built with this atom
   // already held.
   FixAtom(mol, "C6");
   Begin(mol);
   // Without groups of both kinds the test would pass while leaving the group moves untried.
   ASSERT_FALSE(mol.GetRotorGroupsBond().empty());
   ASSERT_FALSE(mol.GetFlipGroups().empty());
   const unsigned long set = mol.CreateParamSet("before the trial");
   const MolAtom& fixed = mol.GetAtom("C6");
   const std::array<float, 3> fixedAt{fixed.GetX(), fixed.GetY(), fixed.GetZ()};
   SeedRandom(7);
   CoutCapture quiet;
   bool moved = false;
   for (int i = 0; i < 400; ++i)
   {
      // Saved anew for each trial, since an accepted move becomes the state to which the next
      // rejected one must return.
      mol.SaveParamSet(set);
      const std::vector<float> xyz = Coordinates(mol);
      const auto q = Orientation(mol);
      const auto centre = Centre(mol);
      Move(mol, 2, gRootParType);
      // Remembers whether the atoms ever moved; if they never did, the comparisons after restoring
      // would prove nothing.
      moved = moved || Coordinates(mol) != xyz;
      EXPECT_EQ((std::array<float, 3>{fixed.GetX(), fixed.GetY(), fixed.GetZ()}), fixedAt);
      // Even trials are kept, so the conformation wanders and restoring is tried from many
      // different shapes.
      if (i % 2 == 0)
         continue; // accepted
      mol.RestoreParamSet(set);
      // Exact equality, since a small error left by each rejected trial would add up over a long
      // run. The assertion stops at the first difference.
      ASSERT_EQ(Coordinates(mol), xyz) << "trial " << i;
      ASSERT_EQ(Orientation(mol), q);
      ASSERT_EQ(Centre(mol), centre);
   }
   EXPECT_TRUE(moved);
}

TEST(MoleculeMoves, ConformationTrialsThatAreAllRejectedLeaveEveryAtomInPlace)
{
   MoleculeCrystal c;
   Molecule mol(*c.crystal, "M");
   MakeBranched(mol, c.Power("C"));
   // Restraints so tight that any trial costs far more than the inner temperature accepts.
   for (MolBond* bond : mol.GetBondList())
   {
      // With no free range and this sigma, a length only 0.001 A off costs (0.001 / 0.000001)^2, a
      // million.
      bond->SetLengthDelta(0);
      bond->SetLengthSigma(1e-6f);
   }
   FixAtom(mol, "C3");
   Begin(mol);
   ASSERT_EQ(mol.GetLogLikelihood(), 0.f);
   const std::vector<float> xyz = Coordinates(mol);
   SeedRandom(9);
   for (int i = 0; i < 30; ++i)
      Move(mol, 1, gParTypeConformation);
   EXPECT_EQ(Coordinates(mol), xyz);
   EXPECT_EQ(mol.GetLogLikelihood(), 0.f);

   // A loose molecule does change its conformation.
   for (MolBond* bond : mol.GetBondList())
      bond->SetLengthSigma(0.1f);
   for (int i = 0; i < 30; ++i)
      Move(mol, 1, gParTypeConformation);
   EXPECT_NE(Coordinates(mol), xyz);
   // The atoms have moved, yet the acceptance of trials keeps the cost low: at sigma 0.1 a length
   // 0.1 A beyond its free range costs 1.
   EXPECT_LT(mol.GetLogLikelihood(), 5.f);
}

TEST(MoleculeMoves, BeginResetsTheStatisticsAndPreMinimisesOnlyAboveTheBound)
{
   MoleculeCrystal c;
   Molecule mol(*c.crystal, "M");
   MakeBranched(mol, c.Power("C"));
   Begin(mol);
   EXPECT_EQ(mol.GetConformChangeTemperature(), 1.f);
   EXPECT_FALSE(mol.IsInLocalMinimization());

   // The hook is global, so the old one is kept and put back afterwards for the tests that follow.
   const InformUserFunction oldHook = gInformUserHook;
   gInformUserHook = RecordInform;
   gInformed.clear();
   // Five bonds: the bound is 500 x 5 = 2500; one bond 0.49 A too long costs 2401.
   MolBond& bond = *mol.GetBondList().front();
   const float length = bond.GetIdealLength();
   // The extra 0.05 uses up the free range of the bond, leaving 0.49 to be paid for: at sigma 0.01
   // that is 49 squared, 2401, just under the bound.
   bond.SetIdealLength(length - 0.49f - 0.05f);
   {
      CoutCapture quiet;
      ASSERT_NEAR(mol.GetLogLikelihood(), 2401, 1);
      mol.BeginOptimization(true, false);
   }
   EXPECT_TRUE(gInformed.empty());

   // Now 0.6 is paid for, 60 squared or 3600, which exceeds the bound of 2500 and sets off the
   // minimisation.
   bond.SetIdealLength(length - 0.6f - 0.05f);
   {
      CoutCapture quiet;
      mol.BeginOptimization(true, false);
   }
   gInformUserHook = oldHook;
   // The announcement is followed by an empty text once the minimisation is over.
   EXPECT_EQ(gInformed,
             (std::vector<std::string>{"Optimizing initial conformation of Molecule:M", ""}));
   EXPECT_LT(mol.GetLogLikelihood(), 5.f);
   EXPECT_FALSE(mol.IsInLocalMinimization());
   // The groups were built anew for the new conformation.
   EXPECT_TRUE(Ticked(mol.GetRotorGroupClock(), RefinableObjClock()));
   EXPECT_EQ(mol.GetConformChangeTemperature(), 1.f);
}

TEST(MoleculeMoves, RandomizeConfigurationTurnsTheRotorGroupsAndKeepsTheOrientationUnit)
{
   MoleculeCrystal c;
   Molecule mol(*c.crystal, "M");
   MakeBranched(mol, c.Power("C"));
   CoutCapture quiet;
   SeedRandom(13);
   const std::vector<float> xyz = Coordinates(mol);
   // Called without Begin: the method has to work on a molecule that no optimiser has prepared.
   mol.RandomizeConfiguration();
   EXPECT_NE(Coordinates(mol), xyz);
   // Bond lengths are kept by the turns.
   EXPECT_LT(mol.GetLogLikelihood(), 1e-3f);
   // The rotor turns change the conformation only; the orientation must still be exactly the
   // identity.
   EXPECT_EQ(Orientation(mol), (std::array<float, 4>{1, 0, 0, 0}));
   for (float v : Centre(mol))
   {
      EXPECT_GE(v, 0.f);
      EXPECT_LE(v, 1.f);
   }
}

TEST(MoleculeMoves, ConformationTemperatureAdaptation)
{
   MoleculeCrystal c;
   Molecule mol(*c.crystal, "M");
   mol.AddAtom(0, 0, 0, c.Power("C"), "C1");
   mol.AddAtom(2, 0, 0, c.Power("C"), "C2");
   // The bond is 0.25 beyond its free range at sigma 0.5, so its cost is 0.25 in each report.
   mol.AddBond(mol.GetAtom("C1"), mol.GetAtom("C2"), 1.5f, 0.5f, 0.25f);
   const std::string report = "Bond C1-C2IdealLength=1.5, Length=2, log(likelihood)=0.25\n";
   struct Case
   {
      float temperature;
      std::uint32_t nbMove, nbTrial;
      float expected;
      std::string output;
   };
   // A low share of accepted moves raises the temperature, a high one lowers it. At 100 of 1000 it
   // is doubled, then multiplied by 1.3, giving 2.6; at 500 only the 1.3 applies. At 950 it is
   // divided by 1.3, then by 2, giving 0.3846. Raising prints the temperature before each step and
   // then the report; lowering prints the report and then the temperature after the step.
   const Case cases[] = {
       {1, 100, 1000, 2.6f,
        "mRandomConformChangeTemp=1\n" + report + "mRandomConformChangeTemp=2\n" + report},
       {1, 500, 1000, 1.3f, "mRandomConformChangeTemp=1\n" + report},
       {1, 700, 1000, 1, ""},
       {1, 800, 1000, 0.7692308f, report + "mRandomConformChangeTemp=0.769231\n"},
       {1, 950, 1000, 0.3846154f,
        report + "mRandomConformChangeTemp=0.769231\n" + report +
            "mRandomConformChangeTemp=0.384615\n"},
       // Low temperatures are not lowered further.
       {0.09f, 950, 1000, 0.09f, ""},
       {0.05f, 100, 1000, 0.13f,
        "mRandomConformChangeTemp=0.05\n" + report + "mRandomConformChangeTemp=0.1\n" + report},
   };
   for (const Case& k : cases)
   {
      std::ostringstream os;
      EXPECT_FLOAT_EQ(AdaptConformChangeTemp(k.temperature, k.nbMove, k.nbTrial, mol, os),
                      k.expected)
          << k.nbMove;
      EXPECT_EQ(os.str(), k.output) << k.nbMove;
   }
}

TEST(MoleculeMoves, TheInnerTemperatureAdaptsEveryThousandTrials)
{
   MoleculeCrystal c;
   Molecule mol(*c.crystal, "M");
   MakeBranched(mol, c.Power("C"));
   // Restraints so loose that nearly every first trial is taken: the temperature goes down.
   for (MolBond* bond : mol.GetBondList())
      bond->SetLengthDelta(5);
   Begin(mol);
   SeedRandom(17);
   CoutCapture out;
   int nbMove = 0;
   // The first text printed signals that the temperature was adapted, which ends the loop; the
   // limit of 2000 stops it if that never happens.
   while (out.str().empty() && nbMove < 2000)
   {
      Move(mol, 1, gParTypeConformation);
      ++nbMove;
   }
   // One move can make several inner trials. Fewer than 48 moves for a thousand trials would mean
   // more than 21 trials per move; more than 1000 moves would mean that some made none.
   EXPECT_GE(nbMove, 48);
   EXPECT_LE(nbMove, 1000);
   EXPECT_NE(out.str().find("mRandomConformChangeTemp=0.769231\n"), std::string::npos);
   // The result of both lowering steps from 1, as in the case of 950 moves out of 1000 above: 1 /
   // 1.3 / 2.
   EXPECT_FLOAT_EQ(mol.GetConformChangeTemperature(), 0.3846154f);
}
