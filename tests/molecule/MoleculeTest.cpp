/*
 * Checks how a molecule turns its parameters and atoms into what its crystal uses. Parameters
 * drive the centre, the orientation and the atom coordinates; from these the molecule computes a
 * list of scattering components in fractional coordinates, while its restraints give a cost. Both
 * results are cached and renewed when a clock shows a change, so the tests change values through
 * parameters and also behind the molecule's back. Copies and a molecule held by a crystal must
 * follow the same rules. The expected positions correspond to a cell edge of 10 A.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "MoleculeTestSupport.h"
#include "core/RefParType.h"

using namespace Varnex;
using namespace VarnexTest;

namespace
{

// Powers are compared by address, so an equal but different object would not pass, and a dummy
// atom is expected to have a null power.
void ExpectComponent(const ScatteringComponent& c, float x, float y, float z, float occupancy,
                     const ScatteringPower* power)
{
   EXPECT_NEAR(c.mX, x, 1e-6);
   EXPECT_NEAR(c.mY, y, 1e-6);
   EXPECT_NEAR(c.mZ, z, 1e-6);
   EXPECT_FLOAT_EQ(c.mOccupancy, occupancy);
   EXPECT_EQ(c.mpScattPow, power);
}

} // namespace

TEST(Molecule, ParametersOfANewMolecule)
{
   MoleculeCrystal c;
   Molecule mol(*c.crystal, "M1");
   EXPECT_EQ(mol.GetClassName(), "Molecule");
   EXPECT_EQ(mol.GetName(), "M1");
   EXPECT_EQ(&mol.GetCrystal(), c.crystal.get());
   // The order matters to the other tests, which address parameters by index: 0 to 2 are the
   // centre, 3 the occupancy and 4 to 7 the quaternion.
   EXPECT_EQ(ParNames(mol), (std::vector<std::string>{"M1_x", "M1_y", "M1_z", "M1_Occ", "M1Q0",
                                                      "M1Q1", "M1Q2", "M1Q3"}));
   const RefParType* types[] = {gParTypeTranslationX, gParTypeTranslationY, gParTypeTranslationZ,
                                gParTypeOccupancy,    gParTypeOrientation,  gParTypeOrientation,
                                gParTypeOrientation,  gParTypeOrientation};
   for (int i = 0; i < 8; ++i)
   {
      const RefinablePar& par = mol.GetPar(i);
      EXPECT_EQ(par.GetType(), types[i]) << par.GetName();
      // The three centre coordinates repeat from cell to cell, so they alone are periodic; the
      // occupancy alone is limited and starts out fixed.
      EXPECT_EQ(par.IsPeriodic(), i < 3) << par.GetName();
      EXPECT_EQ(par.IsLimited(), i == 3) << par.GetName();
      EXPECT_EQ(par.IsFixed(), i == 3) << par.GetName();
      EXPECT_TRUE(par.IsUsed());
      EXPECT_FLOAT_EQ(par.GetMoveStep(), i < 4 ? 0.01f : 0.04f) << par.GetName();
      EXPECT_EQ(par.GetDisplayScale(), 1.f);
   }
   // With Q0 at 1 a new molecule starts unturned, and with occupancy 1 it is fully present.
   EXPECT_EQ(mol.GetPar(4).GetValue(), 1.f);
   EXPECT_EQ(mol.GetPar(3).GetValue(), 1.f);
   // The parameters drive the centre and the orientation, and tell the crystal.
   const RefinableObjClock before = mol.GetClockScatterer();
   mol.GetPar(0).SetValue(0.25f);
   mol.GetPar(7).SetValue(0.5f);
   EXPECT_EQ(mol.GetX(), 0.25f);
   EXPECT_EQ(mol.GetOrientation().Q3(), 0.5f);
   EXPECT_TRUE(Ticked(mol.GetClockScatterer(), before));
   // The option is the molecule's but not in its option list.
   EXPECT_EQ(mol.GetFlexibilityModel().GetName(), "Flexibility Model");
   EXPECT_EQ(mol.GetFlexibilityModel().GetChoice(), 0);
   EXPECT_EQ(mol.GetFlexibilityModel().GetChoiceName(0), "Free Atoms & Restraints");
   EXPECT_EQ(mol.GetFlexibilityModel().GetChoiceName(4), "Torsion Angles (relaxed)");
   EXPECT_EQ(mol.GetNbOption(), 0);
   EXPECT_EQ(mol.GetNbComponent(), 0);
   EXPECT_EQ(mol.GetScatteringComponentList().GetNbComponent(), 0);
   // The parameter set of the local minimisation exists.
   EXPECT_EQ(mol.GetParamSetValues(mol.GetMinimizationParamSet()).GetNbElement(), 8);
}

TEST(Molecule, ComponentsSitAtTheCentreTurnedByTheOrientation)
{
   MoleculeCrystal c;
   Molecule mol(*c.crystal, "M");
   MolAtom& a = mol.AddAtom(0, 0, 0, c.Power("C"), "C1");
   MolAtom& b = mol.AddAtom(2, 0, 0, c.Power("O"), "O1");
   for (int i = 0; i < 3; ++i)
      mol.GetPar(i).SetValue(0.5f);
   const ScatteringComponentList& list = mol.GetScatteringComponentList();
   ASSERT_EQ(list.GetNbComponent(), 2);
   // The mean x is 1, so C1 lies 1 A below the centre: 0.5 - 1/10 = 0.4.
   ExpectComponent(list(0), 0.4f, 0.5f, 0.5f, 1, c.Power("C"));
   ExpectComponent(list(1), 0.6f, 0.5f, 0.5f, 1, c.Power("O"));
   EXPECT_EQ(mol.GetComponentName(0), "C");
   EXPECT_EQ(mol.GetComponentName(1), "O");

   // The mean is subtracted: moving every atom alike changes nothing.
   for (MolAtom* atom : {&a, &b})
      mol.GetPar(mol.FindPar(&atom->Y())).SetValue(atom->GetY() + 3);
   // The list is asked for again because the getter is what brings it up to date.
   ExpectComponent(mol.GetScatteringComponentList()(0), 0.4f, 0.5f, 0.5f, 1, c.Power("C"));

   // A quarter turn about z; a dummy atom counts in the mean but does not scatter; occupancies
   // multiply.
   const Quaternion turn = Quaternion::FromAxisAngle(3.14159265f / 2, 0, 0, 1);
   // A turn about z has only Q0 and Q3 different from zero, so the other two components can keep
   // their starting value of 0.
   mol.GetPar(4).SetValue(turn.Q0());
   mol.GetPar(7).SetValue(turn.Q3());
   // Placed exactly at the mean of the two other atoms, which now have y = 3, so the mean does not
   // move.
   mol.AddAtom(1, 3, 0, nullptr, "Du");
   b.SetOccupancy(0.5f);
   mol.SetOccupancy(0.8f);
   EXPECT_EQ(mol.GetComponentName(2), "Dummy");
   const ScatteringComponentList& turned = mol.GetScatteringComponentList();
   ASSERT_EQ(turned.GetNbComponent(), 3);
   // Mean (1, 3, 0): C1 at (-1, 0) turns to (0, -1), O1 at (1, 0) to (0, 1).
   ExpectComponent(turned(0), 0.5f, 0.4f, 0.5f, 0.8f, c.Power("C"));
   // The occupancy is that of the atom times that of the molecule: 0.5 x 0.8 = 0.4.
   ExpectComponent(turned(1), 0.5f, 0.6f, 0.5f, 0.4f, c.Power("O"));
   // The dummy keeps its place in the list, with a null power, so component indices still match
   // atom indices.
   ExpectComponent(turned(2), 0.5f, 0.5f, 0.5f, 0.8f, nullptr);
}

TEST(Molecule, OrientationIsNormalisedBeforeItTurns)
{
   MoleculeCrystal c;
   Molecule mol(*c.crystal, "M");
   mol.AddAtom(0, 0, 0, nullptr, "A");
   mol.AddAtom(2, 0, 0, nullptr, "B");
   // Moves of the four components as plain parameters leave the quaternion off unit length.
   mol.GetPar(4).SetValue(2.f);
   // The getter returns the component as it was set; normalising for use does not write back to
   // the parameter.
   EXPECT_EQ(mol.GetOrientation().Q0(), 2.f);
   const ScatteringComponentList& list = mol.GetScatteringComponentList();
   // Atoms 2 A apart must stay 0.2 of the edge apart. Turning with the raw quaternion (2, 0, 0, 0)
   // would stretch the molecule by the square of its norm, fourfold.
   EXPECT_NEAR(list(1).mX - list(0).mX, 0.2f, 1e-6);

   for (int i = 4; i < 8; ++i)
      mol.GetPar(i).SetValue(0);
   // A zero quaternion has no length to divide by, so asking for the list throws instead of
   // producing NaN coordinates.
   EXPECT_EQ(ExceptionMessage([&] { mol.GetScatteringComponentList(); }),
             "Molecule::UpdateComponentList(): the orientation of Molecule:M is a zero "
             "quaternion, which is no rotation");
}

TEST(Molecule, ComponentListAndCostAreRecomputedOnlyAfterAChange)
{
   MoleculeCrystal c;
   Molecule mol(*c.crystal, "M");
   MolAtom& a = mol.AddAtom(0, 0, 0, c.Power("C"), "A");
   MolAtom& b = mol.AddAtom(1.5f, 0, 0, c.Power("C"), "B");
   mol.AddBond(a, b, 1.4f, 0.05f, 0);
   // The bond is 0.1 too long at sigma 0.05, two sigmas, and costs 4.
   EXPECT_NEAR(mol.GetLogLikelihood(), 4, 1e-3);
   // Fills the component cache before the direct write below, so that the test can tell an old
   // list from a new one.
   mol.GetScatteringComponentList();

   // Written behind the molecule's back, the atom moves neither cache...
   b.X() = 1.6f;
   // The true length is now 1.6, which would cost 16; the old 4 shows that the cached value was
   // returned.
   EXPECT_NEAR(mol.GetLogLikelihood(), 4, 1e-3);
   EXPECT_NEAR(mol.GetScatteringComponentList()(1).mX, 0.075f, 1e-6);
   // ...through its parameter it moves both, and tells the crystal too.
   const RefinableObjClock before = mol.GetClockScatterer();
   mol.GetPar(mol.FindPar(&b.X())).SetValue(1.5f);
   EXPECT_TRUE(Ticked(mol.GetClockScatterer(), before));
   EXPECT_NEAR(mol.GetLogLikelihood(), 4, 1e-3);
   mol.GetPar(mol.FindPar(&b.X())).SetValue(1.6f);
   EXPECT_NEAR(mol.GetLogLikelihood(), 16, 1e-3);
   // The mean is at 0.8, so B lies 0.8 A from the centre: 0.08 of the edge.
   EXPECT_NEAR(mol.GetScatteringComponentList()(1).mX, 0.08f, 1e-6);

   // A new power for an atom reaches the component list.
   b.SetScatteringPower(c.Power("O"));
   EXPECT_EQ(mol.GetScatteringComponentList()(1).mpScattPow, c.Power("O"));
}

TEST(Molecule, CopyIsIndependent)
{
   MoleculeCrystal c;
   Molecule mol(*c.crystal, "M1");
   MolAtom& a = mol.AddAtom(0.1f, 0.2f, 0.3f, c.Power("C"), "C1");
   MolAtom& b = mol.AddAtom(1.5f, 0, 0, c.Power("O"), "O1");
   MolAtom& h = mol.AddAtom(2, 1, 0, c.Power("H"), "H1");
   mol.AddBond(a, b, 1.5f, 0.01f, 0.05f);
   mol.AddBondAngle(a, b, h, 2, 0.02f, 0.1f);
   mol.SetX(0.3f);
   mol.GetPar(0).SetFixed(true);
   mol.GetOrientation() = Quaternion(0.6f, 0, 0, 0.8f, true);

   // CreateCopy hands over a raw pointer that the caller has to delete, hence the unique_ptr.
   std::unique_ptr<Molecule> copy(mol.CreateCopy());
   EXPECT_EQ(copy->GetName(), "M1");
   EXPECT_EQ(ParNames(*copy), ParNames(mol));
   EXPECT_EQ(XMLText(*copy), XMLText(mol));
   EXPECT_TRUE(copy->GetPar(0).IsFixed());
   EXPECT_EQ(copy->GetLogLikelihood(), mol.GetLogLikelihood());
   ASSERT_EQ(copy->GetBondList().size(), 1u);
   // The bond in the copy must point to the copy's own atoms; pointing to those of the original
   // would tie the two molecules together.
   EXPECT_EQ(&copy->GetBondList()[0]->GetAtom1(), &copy->GetAtom("C1"));

   // O1 belongs to both the bond and the bond angle, so removing it would show in the original if
   // the two shared atoms or restraints.
   copy->RemoveAtom(copy->GetAtom("O1"));
   copy->GetAtom(0).X() = 5;
   EXPECT_EQ(mol.GetAtomList().size(), 3u);
   EXPECT_EQ(mol.GetBondList().size(), 1u);
   EXPECT_EQ(mol.GetBondAngleList().size(), 1u);
   EXPECT_EQ(a.GetX(), 0.1f);
}

TEST(Molecule, TheCrystalFollowsEveryConformationChange)
{
   MoleculeCrystal c;
   auto* mol = new Molecule(*c.crystal, "M");
   MolAtom& a = mol->AddAtom(0, 0, 0, c.Power("C"), "C1");
   mol->AddAtom(2, 0, 0, c.Power("O"), "O1");
   // The crystal takes over the molecule, which is why it is made with new and not deleted here.
   c.crystal->AddScatterer(mol);
   const ScatteringComponentList& list = c.crystal->GetScatteringComponentList();
   ASSERT_EQ(list.GetNbComponent(), 2);
   // The centre is at 0 and the mean at 1, so C1 comes out at -1/10. Coordinates are not wrapped
   // into the range 0 to 1.
   EXPECT_NEAR(list(0).mX, -0.1f, 1e-6);

   // Even with the centre and the orientation fixed, restoring a saved conformation reaches the
   // crystal's list.
   for (int i = 0; i < 8; ++i)
      mol->GetPar(i).SetFixed(true);
   // Taken after the atoms were added, so the set includes their coordinates and not only the
   // eight parameters of the molecule.
   const unsigned long saved = mol->CreateParamSet("before");
   mol->GetPar(mol->FindPar(&a.X())).SetValue(-1);
   // With C1 at -1 the mean becomes 0.5, so C1 lies 1.5 A below the centre.
   EXPECT_NEAR(c.crystal->GetScatteringComponentList()(0).mX, -0.15f, 1e-6);
   mol->RestoreParamSet(saved);
   EXPECT_NEAR(c.crystal->GetScatteringComponentList()(0).mX, -0.1f, 1e-6);
   // So does a new scattering power of an atom.
   a.SetScatteringPower(c.Power("H"));
   EXPECT_EQ(c.crystal->GetScatteringComponentList()(0).mpScattPow, c.Power("H"));
   // The power of the other atom must be left alone by the change.
   EXPECT_EQ(c.crystal->GetScatteringComponentList()(1).mpScattPow, c.Power("O"));
}
