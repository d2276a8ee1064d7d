/*
 * Runs the local minimisation of a molecule against its restraints and checks both the result and
 * the state around it. The minimisation tests begin with the same seeded, distorted tetrahedron,
 * record orientation, coordinates or fixed flags, run, and compare. Success, a run of zero trials
 * and an exception in mid-run are covered in turn. The last test checks the text report of the
 * restraints, with costs small enough to work out by hand.
 */
#include <gtest/gtest.h>

#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestMolecules.h"
#include "core/Random.h"
#include "core/Restraint.h"
#include "molecule/PolyhedronBuilders.h"

using namespace Varnex;
using namespace VarnexTest;

namespace
{

// A silicate tetrahedron placed and turned away from the defaults, its atoms shaken by up to
// 0.4 A in each direction.
std::unique_ptr<Molecule> DistortedTetrahedron(MoleculeCrystal& c)
{
   auto mol = BuildTetrahedron(*c.crystal, "SiO4", *c.Power("C"), *c.Power("O"), 1.6f);
   mol->SetX(0.3f);
   mol->SetY(0.4f);
   mol->SetZ(0.6f);
   mol->GetOrientation() = Quaternion::FromAxisAngle(0.7f, 1, 2, 3);
   // A fixed seed gives the same shake in each test, so the starting cost does not vary between
   // runs.
   SeedRandom(21);
   for (MolAtom* atom : mol->GetAtomList())
   {
      atom->X() += 0.8f * (RandomUniform() - 0.5f);
      atom->Y() += 0.8f * (RandomUniform() - 0.5f);
      atom->Z() += 0.8f * (RandomUniform() - 0.5f);
   }
   // Writing through X(), Y() and Z() does not tell the molecule that its atoms moved. Without
   // this tick a cost cached earlier could still be returned.
   mol->GetAtomPositionClock().Tick();
   return mol;
}

// Flags come in parameter order, so two results are equal only if the number of parameters and the
// flag at each index agree.
std::vector<bool> FixedFlags(const Molecule& mol)
{
   std::vector<bool> flags;
   for (long i = 0; i < mol.GetNbPar(); ++i)
      flags.push_back(mol.GetPar(i).IsFixed());
   return flags;
}

// Fails once it has been asked for its cost more than a given number of times.
class FailingRestraint : public Restraint
{
public:
   explicit FailingRestraint(int nbCallBeforeFailure) : mNbCallLeft(nbCallBeforeFailure) {}
   float GetLogLikelihood() const override
   {
      // The decrement comes before the test: with a count of 2 the first two calls return 0 and
      // the third throws. Later calls throw as well, as the counter stays negative.
      if (--mNbCallLeft < 0)
         throw std::runtime_error("restraint failed");
      return 0;
   }

private:
   // Mutable because the cost function is const yet has to count its calls.
   mutable int mNbCallLeft;
};

} // namespace

TEST(MoleculeMinimization, RepairsADistortedTetrahedronWhereItStands)
{
   MoleculeCrystal c;
   auto mol = DistortedTetrahedron(c);
   const float nbRestraint = 10;
   // The start must cost over 1000, so that ending below 10 is the work of the run and not of a
   // mild distortion.
   ASSERT_GT(mol->GetLogLikelihood(), 100 * nbRestraint);
   const auto q = Orientation(*mol);
   const std::vector<bool> fixed = FixedFlags(*mol);
   long nbTrial = 100000;
   {
      CoutCapture out;
      mol->MinimizeConformation(nbTrial, nbRestraint);
      // The private run is not silent.
      EXPECT_NE(out.str().find("Starting Parallel Tempering Optimization"), std::string::npos);
   }
   EXPECT_LT(mol->GetLogLikelihood(), nbRestraint);
   EXPECT_EQ(nbTrial, 100000);
   // Centre and orientation stayed put, and are as free (or fixed) as before.
   EXPECT_EQ(mol->GetX(), 0.3f);
   EXPECT_EQ(mol->GetY(), 0.4f);
   EXPECT_EQ(mol->GetZ(), 0.6f);
   // Exact comparison: the orientation must come back bit for bit, not merely close to its old
   // value.
   EXPECT_EQ(Orientation(*mol), q);
   EXPECT_EQ(FixedFlags(*mol), fixed);
   EXPECT_FALSE(mol->IsInLocalMinimization());
   // A group clock that is not later than a new clock marks the groups as out of date, so groups
   // found for the distorted shape are not used for the repaired one.
   EXPECT_FALSE(Ticked(mol->GetRotorGroupClock(), RefinableObjClock()));
   EXPECT_FALSE(Ticked(mol->GetFlipGroupClock(), RefinableObjClock()));
}

TEST(MoleculeMinimization, ARunWithoutTrialsStillAsksForNewGroups)
{
   MoleculeCrystal c;
   auto mol = DistortedTetrahedron(c);
   CoutCapture quiet;
   // The groups are built first so that their clocks have ticked; otherwise the checks for reset
   // clocks below would pass without the run doing anything.
   mol->BuildRotorGroups();
   mol->BuildFlipGroups();
   ASSERT_TRUE(Ticked(mol->GetRotorGroupClock(), RefinableObjClock()));
   const std::vector<float> xyz = Coordinates(*mol);
   mol->MinimizeConformation(0, 1);
   EXPECT_EQ(Coordinates(*mol), xyz);
   EXPECT_FALSE(Ticked(mol->GetRotorGroupClock(), RefinableObjClock()));
   EXPECT_FALSE(Ticked(mol->GetFlipGroupClock(), RefinableObjClock()));
   EXPECT_FALSE(mol->IsInLocalMinimization());
}

TEST(MoleculeMinimization, AFailedRunLeavesTheMoleculeAsItWas)
{
   MoleculeCrystal c;
   auto mol = DistortedTetrahedron(c);
   const std::vector<float> xyz = Coordinates(*mol);
   const auto q = Orientation(*mol);
   const std::vector<bool> fixed = FixedFlags(*mol);
   // The first 2000 cost requests succeed, so the exception arrives when the run is well under way
   // and has state to put back.
   FailingRestraint failing(2000);
   mol->AddRestraint(&failing);
   {
      CoutCapture quiet;
      EXPECT_THROW(mol->MinimizeConformation(100000, 0), std::runtime_error);
   }
   // The restraint must go before the cost is asked for again: its counter is spent, so it would
   // throw at once. It is also a local declared after the molecule, and would be destroyed first.
   mol->RemoveRestraint(&failing);
   EXPECT_EQ(Coordinates(*mol), xyz);
   EXPECT_EQ(Orientation(*mol), q);
   EXPECT_EQ(mol->GetX(), 0.3f);
   EXPECT_EQ(FixedFlags(*mol), fixed);
   EXPECT_FALSE(mol->IsInLocalMinimization());
   EXPECT_FALSE(mol->IsBeingRefined());

   // The molecule is fit for another run.
   {
      CoutCapture quiet;
      mol->MinimizeConformation(100000, 10);
   }
   EXPECT_LT(mol->GetLogLikelihood(), 10.f);
}

TEST(MoleculeRestraintReport, OneLinePerRestraintInDegrees)
{
   MoleculeCrystal c;
   Molecule mol(*c.crystal, "M");
   EXPECT_EQ(
       [&]
       {
          std::ostringstream os;
          mol.RestraintReport(os);
          return os.str();
       }(),
       "");
   // The atoms follow three edges of a cube of side 2, so the bonds measure 2, the bond angles are
   // 90 degrees and the torsion is 90 degrees.
   AddAtoms(mol, c.Power("C"),
            {{"C1", 0, 0, 0}, {"C2", 2, 0, 0}, {"C3", 2, 2, 0}, {"C4", 2, 2, 2}});
   // Length 2 against 1.5 is 0.5 off; less the free 0.25 and divided by sigma 0.5 this gives 0.5,
   // squared 0.25.
   mol.AddBond(mol.GetAtom("C1"), mol.GetAtom("C2"), 1.5f, 0.5f, 0.25f);
   mol.AddBondAngle(mol.GetAtom("C1"), mol.GetAtom("C2"), mol.GetAtom("C3"),
                    static_cast<float>(std::numbers::pi / 2), 0.01f, 0.05f);
   // The torsion C1-C2-C3-C4 is +90 degrees (IUPAC sign); ideal 60 +- 5 degrees, sigma 10: (25 /
   // 10)^2.
   const float deg = static_cast<float>(std::numbers::pi / 180);
   mol.AddDihedralAngle(mol.GetAtom("C1"), mol.GetAtom("C2"), mol.GetAtom("C3"), mol.GetAtom("C4"),
                        60 * deg, 10 * deg, 5 * deg);
   std::ostringstream os;
   mol.RestraintReport(os);
   // Angles go in as radians and come out in degrees. The bond comes first, then the bond angle,
   // then the dihedral, and a restraint that costs nothing still gets its line.
   EXPECT_EQ(os.str(), "Bond C1-C2IdealLength=1.5, Length=2, log(likelihood)=0.25\n"
                       "Bond Angle C1-C2-C3IdealAngle=90, Angle=90, log(likelihood)=0\n"
                       "Dihedral Angle C1-C2-C3-C4IdealAngle=60, Angle=90, log(likelihood)=6.25\n");
}
