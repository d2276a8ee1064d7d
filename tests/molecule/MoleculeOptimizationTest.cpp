#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "TestMolecules.h"
#include "core/Random.h"
#include "molecule/MolGeometry.h"
#include "optim/MonteCarloObj.h"

using namespace Varnex;
using namespace VarnexTest;

// A zigzag chain of six carbons with a substituent on every other one, held by bonds and bond
// angles at their built values, one atom pushed a little out of place, alone in its crystal: the
// optimiser turns it, moves it and brings the atom back, and no move bends the rest.
namespace
{
Molecule& AddChain(MoleculeCrystal& c)
{
   auto owned = std::make_unique<Molecule>(*c.crystal, "chain");
   Molecule& mol = *owned;
   for (int i = 0; i < 6; ++i)
   {
      const std::string n = std::to_string(i + 1);
      mol.AddAtom(1.25f * i, 0.8f * (i % 2), 0, c.Power("C"), "C" + n);
      if (i % 2 == 0)
         mol.AddAtom(1.25f * i, -1.f, 0.3f, c.Power("O"), "O" + n);
   }
   for (int i = 1; i <= 6; ++i)
   {
      const std::string n = std::to_string(i);
      if (i < 6)
         AddBondsAsBuilt(mol, {{"C" + n, "C" + std::to_string(i + 1)}});
      if (i % 2 == 1)
         AddBondsAsBuilt(mol, {{"C" + n, "O" + n}});
   }
   for (int i = 2; i <= 5; ++i)
   {
      MolAtom& a = mol.GetAtom("C" + std::to_string(i - 1));
      MolAtom& b = mol.GetAtom("C" + std::to_string(i));
      MolAtom& d = mol.GetAtom("C" + std::to_string(i + 1));
      mol.AddBondAngle(a, b, d, BondAngle(a, b, d), 0.01f, 0.05f);
   }
   mol.SetX(0.5f);
   c.crystal->AddScatterer(owned.release());
   return mol;
}
} // namespace

TEST(MoleculeOptimization, AMoleculeOptimisedOnItsRestraintsAloneKeepsItsGeometry)
{
   MoleculeCrystal c;
   Molecule& mol = AddChain(c);
   // One atom pushed out of place, not so far that the molecule is first minimised on its own.
   mol.GetPar(mol.FindPar(&mol.GetAtom("O1").X())).SetValue(0.5f);
   const float cost0 = mol.GetLogLikelihood();
   ASSERT_GT(cost0, 10.f);
   ASSERT_LT(cost0, 500.f);
   const auto q0 = Orientation(mol);
   const float x0 = mol.GetX();

   CoutCapture quiet;
   SeedRandom(31);
   MonteCarloObj optimizer("molecule alone");
   optimizer.AddObject(*c.crystal);
   long nbTrial = 6000;
   optimizer.RunSearch(nbTrial, true, 0.5f);

   EXPECT_LT(mol.GetLogLikelihood(), 1.f);
   EXPECT_GT(nbTrial, 0) << "the optimiser used every trial";
   for (const MolBond* bond : mol.GetBondList())
      EXPECT_NEAR(bond->ActualLength(), bond->GetIdealLength(), 0.06) << bond->GetName();
   for (const MolBondAngle* angle : mol.GetBondAngleList())
      EXPECT_NEAR(angle->ActualAngle(), angle->GetIdealAngle(), 0.06) << angle->GetName();
   // It did move, and the orientation is still a rotation.
   EXPECT_NE(Orientation(mol), q0);
   EXPECT_NE(mol.GetX(), x0);
   const Quaternion& q = mol.GetOrientation();
   EXPECT_NEAR(q.Q0() * q.Q0() + q.Q1() * q.Q1() + q.Q2() * q.Q2() + q.Q3() * q.Q3(), 1, 1e-5);
}

// Its groups, the repair of a broken conformation, the conformation-temperature lines and the
// restraint reports all speak in a normal run and keep quiet in a silent one.
TEST(MoleculeOptimization, ASilentRunPrintsNothingOfTheMolecule)
{
   for (const bool silent : {false, true})
   {
      MoleculeCrystal c;
      Molecule& mol = AddChain(c);
      for (const char* atom : {"O1", "O3", "O5"})
         mol.GetPar(mol.FindPar(&mol.GetAtom(atom).X())).SetValue(30.f);
      SeedRandom(5);
      MonteCarloObj optimizer("molecule alone");
      optimizer.AddObject(*c.crystal);
      CoutCapture out;
      long nbTrial = 3000;
      optimizer.RunSearch(nbTrial, silent, 0);
      const std::string text = out.str();
      if (silent)
         EXPECT_EQ("", text);
      else
         for (const char* part : {"Optimizing initial conformation", "free torsion",
                                  "mRandomConformChangeTemp=", "Bond Angle "})
            EXPECT_NE(std::string::npos, text.find(part)) << part;
   }
}
