#include <gtest/gtest.h>

#include <cmath>

#include "core/VarnexException.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"
#include "crystal/ZScatterer.h"
#include "molecule/MolGeometry.h"
#include "molecule/Molecule.h"
#include "molecule/ZScattererToMolecule.h"
#include "support/TestSupport.h"

using namespace Varnex;

namespace
{
class ZScattererToMoleculeTest : public ::testing::Test
{
protected:
   ZScattererToMoleculeTest()
       : mCrystal(8, 9, 10, "P1"), mC(new ScatteringPowerAtom("C", "C")),
         mO(new ScatteringPowerAtom("O", "O")), mZ(new ZScatterer("Z", mCrystal, 0.3f, 0.4f, 0.6f))
   {
      mCrystal.AddScatteringPower(mC);
      mCrystal.AddScatteringPower(mO);
      mCrystal.AddScatterer(mZ);
   }

   RefinablePar& Par(const float& value) { return mZ->GetPar(mZ->FindPar(&value)); }
   ZAtom& Row(int i) { return mZ->GetZAtomRegistry().GetObject(i); }

   VarnexTest::CoutCapture mQuiet;
   Crystal mCrystal;
   ScatteringPowerAtom* mC;
   ScatteringPowerAtom* mO;
   ZScatterer* mZ;
};
} // namespace

// C1, C2 with a fixed length 1.5, O3 with a free unlimited length and angle, and a dummy with a
// limited length: bonds from the fixed and limited lengths, from distance, angles from the
// connectivity, occupancies, and the centre at the mean of the rows.
TEST_F(ZScattererToMoleculeTest, RowsBecomeAtomsWithRestraints)
{
   mZ->AddAtom("C1", mC, 0, 0, 0, 0, 0, 0, 1);
   mZ->AddAtom("C2", mC, 0, 1.5f, 0, 0, 0, 0, 0.8f);
   mZ->AddAtom("O3", mO, 1, 1.3f, 0, 1.9f, 0, 0, 1);
   mZ->AddAtom("X4", nullptr, 2, 1.0f, 1, 1.7f, 0, 0.5f, 1);
   Par(Row(1).GetBondLength()).SetFixed(true);
   Par(Row(2).GetBondLength()).SetLimited(false);
   RefinablePar& dummyLength = Par(Row(3).GetBondLength());
   dummyLength.SetDisplayMin(0.8f);
   dummyLength.SetDisplayMax(1.4f);

   const auto molecule = ConvertZScattererToMolecule(*mZ);
   ASSERT_EQ(molecule->GetAtomList().size(), 4u);
   EXPECT_EQ(molecule->GetName(), "Z");
   EXPECT_EQ(molecule->GetAtom(3).GetName(), "X4");
   EXPECT_TRUE(molecule->GetAtom(3).IsDummy());
   EXPECT_EQ(molecule->GetAtom(2).GetScatteringPower(), mO);
   EXPECT_FLOAT_EQ(molecule->GetAtom(1).GetOccupancy(), 0.8f);
   float mean[3] = {0, 0, 0};
   for (int i = 0; i < 4; ++i)
   {
      EXPECT_NEAR(molecule->GetAtom(i).GetX(), mZ->GetAtomX(i), 1e-5);
      mean[0] += mZ->GetAtomX(i) / 4;
      mean[1] += mZ->GetAtomY(i) / 4;
      mean[2] += mZ->GetAtomZ(i) / 4;
   }
   mCrystal.OrthToFracCoords(mean[0], mean[1], mean[2]);
   EXPECT_NEAR(molecule->GetX(), mean[0], 1e-5);
   EXPECT_NEAR(molecule->GetY(), mean[1], 1e-5);
   EXPECT_NEAR(molecule->GetZ(), mean[2], 1e-5);

   const auto& bonds = molecule->GetBondList();
   ASSERT_EQ(bonds.size(), 3u);
   // Fixed: its value. Limited: the middle of the limits. O3-C2 only by distance.
   EXPECT_EQ(bonds[0]->GetName(), "C2-C1");
   EXPECT_FLOAT_EQ(bonds[0]->GetIdealLength(), 1.5f);
   EXPECT_EQ(bonds[1]->GetName(), "X4-O3");
   EXPECT_FLOAT_EQ(bonds[1]->GetIdealLength(), 1.1f);
   EXPECT_EQ(bonds[2]->GetName(), "C2-O3");
   EXPECT_NEAR(bonds[2]->GetIdealLength(), 1.3f, 1e-5);
   EXPECT_FLOAT_EQ(bonds[2]->GetLengthSigma(), 0.01f);
   EXPECT_FLOAT_EQ(bonds[2]->GetLengthDelta(), 0.05f);

   // Free angles give none of their own; the connectivity gives one at C2 and one at O3.
   const auto& angles = molecule->GetBondAngleList();
   ASSERT_EQ(angles.size(), 2u);
   EXPECT_EQ(angles[0]->GetName(), "C1-C2-O3");
   EXPECT_NEAR(angles[0]->GetIdealAngle(), 1.9f, 1e-4);
   EXPECT_EQ(angles[1]->GetName(), "C2-O3-X4");
   EXPECT_NEAR(angles[1]->GetIdealAngle(), 1.7f, 1e-4);
   EXPECT_TRUE(molecule->GetDihedralAngleList().empty());
   EXPECT_EQ(mCrystal.GetNbScatterer(), 1); // not added to the crystal
}

TEST_F(ZScattererToMoleculeTest, FixedAngleGivesItsRestraint)
{
   mZ->AddAtom("C1", mC, 0, 0, 0, 0, 0, 0, 1);
   mZ->AddAtom("C2", mC, 0, 1.5f, 0, 0, 0, 0, 1);
   mZ->AddAtom("C3", mC, 1, 1.5f, 0, 2.f, 0, 0, 1);
   Par(Row(2).GetBondAngle()).SetFixed(true);
   const auto molecule = ConvertZScattererToMolecule(*mZ);
   ASSERT_EQ(molecule->GetBondAngleList().size(), 1u);
   EXPECT_EQ(molecule->GetBondAngleList()[0]->GetName(), "C3-C2-C1");
   EXPECT_FLOAT_EQ(molecule->GetBondAngleList()[0]->GetIdealAngle(), 2.f);
}

TEST_F(ZScattererToMoleculeTest, EmptyScattererIsRefused)
{
   VarnexTest::TempDir dir; // for the exception's save of the environment
   EXPECT_THROW(ConvertZScattererToMolecule(*mZ), VarnexException);
}
