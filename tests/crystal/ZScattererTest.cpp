/*
 * Tests a ZScatterer as part of a crystal: its rows and their parameters, the placement of the
 * atoms around the pivot, the scattering components it hands to the crystal, the global scattering
 * power, copies and error messages. The fixture's cell is oblique, so fractional and orthonormal
 * axes do not line up and a mixed-up conversion shows in the numbers. Tests build a scatterer with
 * NewScatterer, fill it with AddAtom or AddChain, change an input and read the result through the
 * getters, which have to bring cached coordinates and components up to date themselves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/RefParType.h"
#include "core/VarnexException.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"
#include "crystal/ZMatrixFixture.h"
#include "crystal/ZScatterer.h"
#include "support/ExceptionMessage.h"
#include "support/TestSupport.h"

using namespace Varnex;
using VarnexTest::ExceptionMessage;
using VarnexTest::Point;

namespace
{

const float kPi = static_cast<float>(M_PI);

// An oblique crystal holding carbon, oxygen and hydrogen; every test keeps the console quiet.
class ZScattererTest : public ::testing::Test
{
protected:
   ZScattererTest()
       : mCrystal(7.f, 8.f, 9.f, 1.4f, 1.7f, 1.9f, "P1"), mC(new ScatteringPowerAtom("C", "C")),
         mO(new ScatteringPowerAtom("O", "O")), mH(new ScatteringPowerAtom("H", "H"))
   {
      mCrystal.AddScatteringPower(mC);
      mCrystal.AddScatteringPower(mO);
      mCrystal.AddScatteringPower(mH);
   }
   // Owned by the crystal.
   ZScatterer& NewScatterer(float x = 0, float y = 0, float z = 0)
   {
      ZScatterer* s = new ZScatterer("Z", mCrystal, x, y, z);
      mCrystal.AddScatterer(s);
      return *s;
   }
   // A zig-zag chain of n rows, each bonded to the previous one.
   void AddChain(ZScatterer& s, int n, const ScatteringPower* power)
   {
      // std::max holds the references of the first rows at 0, where i - 1 and its like would be
      // negative and refused by AddAtom. Rows 0 to 2 pass 0 for the values they do not use. From
      // row 3 on the dihedral angle depends on parity: row 3 refers to rows 2, 1 and 0 with 1.05,
      // row 4 to rows 3, 2 and 1 with -2.9.
      for (int i = 0; i < n; ++i)
         s.AddAtom("C" + std::to_string(i), power, std::max(i - 1, 0), i == 0 ? 0.f : 1.54f,
                   std::max(i - 2, 0), i < 2 ? 0.f : 1.9f, std::max(i - 3, 0),
                   i < 3 ? 0.f : (i % 2 ? 1.05f : -2.9f), 1.f);
   }
   std::vector<std::string> ParNames(const RefinableObj& obj)
   {
      std::vector<std::string> names;
      for (long i = 0; i < obj.GetNbPar(); ++i)
         names.push_back(obj.GetPar(i).GetName());
      return names;
   }
   Point Orth(const ZScatterer& s, int i) { return {s.GetAtomX(i), s.GetAtomY(i), s.GetAtomZ(i)}; }
   Point FracToOrth(float x, float y, float z)
   {
      // The conversion overwrites its arguments; x, y and z are by-value parameters, so the
      // caller's numbers stay fractional.
      mCrystal.FracToOrthCoords(x, y, z);
      return {x, y, z};
   }

   // First member, so it is constructed before the crystal and the scattering powers and destroyed
   // after the crystal.
   VarnexTest::CoutCapture mQuiet;
   Crystal mCrystal;
   ScatteringPowerAtom* mC;
   ScatteringPowerAtom* mO;
   ScatteringPowerAtom* mH;
};

} // namespace

TEST_F(ZScattererTest, NewScattererHasOnlyItsPositionAndOrientation)
{
   ZScatterer& s = NewScatterer(0.1f, 0.2f, 0.3f);
   EXPECT_EQ(s.GetClassName(), "ZScatterer");
   // These seven parameters come before those of the rows. The counts of 7 + 4 per row and the
   // group indexes in later tests rest on this order.
   EXPECT_EQ(ParNames(s),
             (std::vector<std::string>{"x", "y", "z", "Occupancy", "Phi", "Chi", "Psi"}));
   EXPECT_EQ(s.GetNbComponent(), 0);
   EXPECT_EQ(s.GetScatteringComponentList().GetNbComponent(), 0);
   EXPECT_EQ(s.GetZAtomRegistry().GetName(), "List of ZAtoms");
   const RefinablePar& phi = *s.GetPar("Phi");
   EXPECT_TRUE(phi.IsPeriodic());
   EXPECT_FLOAT_EQ(phi.GetPeriod(), 2 * kPi);
   EXPECT_TRUE(phi.GetType()->IsKindOf(gParTypeOrientation));
   // The scale is 180 / pi: the angle is held in radians and shown in degrees.
   EXPECT_FLOAT_EQ(phi.GetDisplayScale(), 57.29578f);
   EXPECT_TRUE(s.GetPar("Occupancy")->IsFixed());
   EXPECT_TRUE(s.GetPar("x")->IsPeriodic());
}

// Row parameters are named after the row and its references, and used only where the
// placement reads them; AddAtom reports every row.
TEST_F(ZScattererTest, AddAtomNamesAndUsesTheRowParameters)
{
   ZScatterer& s = NewScatterer();
   VarnexTest::CoutCapture out;
   AddChain(s, 3, mC);
   s.AddAtom("H3", mH, 1, 0.96f, 0, 1.5f, 2, -1.25f, 1.f);
   // Each AddAtom call prints a line, so rfind picks the last one. Its fields are the row, the
   // bond, angle and dihedral atoms, then the length, the bond angle and the dihedral angle.
   EXPECT_EQ(out.str().substr(out.str().rfind("Added atom:3")),
             "Added atom:3 : 1 : 0 : 2 : 0.96 : 1.5 : -1.25\n");
   struct Case
   {
      std::string name;
      const RefParType* type;
      bool used, limited, fixed, periodic;
      float min, max;
   };
   // A length is used from row 1 on, a bond angle from row 2 and a dihedral angle from row 3, so
   // Length0-0, Angle1-0-0 and Dihed2-1-0-0 exist but are unused. The lower limit expected for a
   // length is the smaller of 1 and its value: 1.54 gives 1, 0.96 gives 0.96 and 0 gives 0.
   const Case cases[] = {
       {"Length0-0", gParTypeBondLength, false, true, false, false, 0.f, 5.f},
       {"Length3-1", gParTypeBondLength, true, true, false, false, 0.96f, 5.f},
       {"Length2-1", gParTypeBondLength, true, true, false, false, 1.f, 5.f},
       {"Angle1-0-0", gParTypeBondAngle, false, false, false, true, 0.f, 2 * kPi},
       {"Angle3-1-0", gParTypeBondAngle, true, false, false, true, 0.f, 2 * kPi},
       {"Dihed2-1-0-0", gParTypeDihedralAngle, false, false, false, true, 0.f, 2 * kPi},
       {"Dihed3-1-0-2", gParTypeDihedralAngle, true, false, false, true, 0.f, 2 * kPi},
       {"Occupancy3", gParTypeOccupancy, true, true, true, false, 0.f, 1.f},
   };
   for (const Case& c : cases)
   {
      const RefinablePar* par = s.GetPar(c.name);
      ASSERT_NE(par, nullptr) << c.name;
      EXPECT_EQ(par->GetType(), c.type) << c.name;
      EXPECT_EQ(par->IsUsed(), c.used) << c.name;
      EXPECT_EQ(par->IsLimited(), c.limited) << c.name;
      EXPECT_EQ(par->IsFixed(), c.fixed) << c.name;
      EXPECT_EQ(par->IsPeriodic(), c.periodic) << c.name;
      EXPECT_FLOAT_EQ(par->GetMin(), c.min) << c.name;
      EXPECT_FLOAT_EQ(par->GetMax(), c.max) << c.name;
   }
   // Every row adds four parameters, used or not: length, bond angle, dihedral angle and
   // occupancy.
   EXPECT_EQ(s.GetNbPar(), 7 + 4 * 4);
   EXPECT_FLOAT_EQ(s.GetBondLength(3), 0.96f);
   EXPECT_EQ(s.GetDihedAtom(3), 2);
   // A rebuilt list limits every bond length to 0.9 .. 1.1 times its value.
   s.InitRefParList();
   // The range of 0.96 to 5 set by AddAtom becomes 0.864 to 1.056.
   EXPECT_FLOAT_EQ(s.GetPar("Length3-1")->GetMin(), 0.9f * 0.96f);
   EXPECT_FLOAT_EQ(s.GetPar("Length3-1")->GetMax(), 1.1f * 0.96f);
}

TEST_F(ZScattererTest, RowsMayReferOnlyToEarlierRows)
{
   ZScatterer& s = NewScatterer();
   AddChain(s, 3, mC);
   struct Case
   {
      int b, a, d;
      std::string error;
   };
   const std::string p = "ZScatterer::AddAtom(): row 3 (X) refers to row ";
   // Each case breaks a different reference while the other two are valid: the bond atom is the
   // new row itself, the angle atom a row not yet there, the dihedral atom negative.
   const Case cases[] = {{3, 1, 0, p + "3, which does not come before it"},
                         {2, 5, 0, p + "5, which does not come before it"},
                         {2, 1, -1, p + "-1, which does not come before it"}};
   for (const Case& c : cases)
      EXPECT_EQ(ExceptionMessage([&] { s.AddAtom("X", mC, c.b, 1.f, c.a, 1.f, c.d, 1.f, 1.f); }),
                c.error);
   // Row 0 has no earlier row. A reference of 0 is accepted for it, as AddChain shows, but 1 is
   // refused.
   ZScatterer& first = NewScatterer();
   EXPECT_EQ(ExceptionMessage([&] { first.AddAtom("X", mC, 1, 1.f, 0, 1.f, 0, 1.f, 1.f); }),
             "ZScatterer::AddAtom(): row 0 (X) refers to row 1, which does not come before it");
   // A refused call must leave no trace: rows, parameters and components still count as they did
   // after AddChain.
   EXPECT_EQ(s.GetNbAtom(), 3);
   EXPECT_EQ(s.GetNbPar(), 7 + 3 * 4);
   EXPECT_EQ(s.GetNbComponent(), 3);
   EXPECT_EQ(first.GetNbAtom(), 0);
}

// The fixture's random Z-matrices in an oblique cell: the positions relative to the pivot are
// those computed independently, and the pivot sits at the scatterer's position, whichever row
// it is and whatever the orientation.
TEST_F(ZScattererTest, PlacesEveryRowAndPutsThePivotAtThePosition)
{
   std::mt19937 gen(3);
   std::uniform_real_distribution<float> fraction(-0.5f, 1.5f);
   for (const VarnexTest::ZMatrixFixtureCase& c : VarnexTest::ReadZMatrixFixture())
   {
      const float x = fraction(gen), y = fraction(gen), z = fraction(gen);
      ZScatterer& s = NewScatterer(x, y, z);
      s.SetPhi(c.phi);
      s.SetChi(c.chi);
      s.SetPsi(c.psi);
      const int n = static_cast<int>(c.rows.size());
      for (int i = 0; i < n; ++i)
      {
         const ZMatrixRowGeometry& r = c.rows[i];
         s.AddAtom("A" + std::to_string(i), mC, r.bondAtom, r.bondLength, r.angleAtom, r.bondAngle,
                   r.dihedAtom, r.dihedralAngle, 1.f);
      }
      // Every row can be drawn as pivot, including rows that others are placed from, so the shift
      // to the position must be worked out after the placement.
      const int pivot = static_cast<int>(gen() % n);
      s.SetPivotAtom(pivot);
      const Point at = FracToOrth(x, y, z);
      for (int axis = 0; axis < 3; ++axis)
         EXPECT_NEAR(Orth(s, pivot)[axis], at[axis], 2e-5);
      // The fixture's positions are those before the translation, so both sides are taken relative
      // to the pivot before they are compared.
      for (int i = 0; i < n; ++i)
         for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(Orth(s, i)[axis] - at[axis], c.expected[i][axis] - c.expected[pivot][axis],
                        3e-4)
                << n << " rows, row " << i;
      // Another orientation leaves the pivot where it is.
      s.SetPhi(fraction(gen) * 5);
      s.SetChi(fraction(gen) * 5);
      s.SetPsi(fraction(gen) * 5);
      for (int axis = 0; axis < 3; ++axis)
         EXPECT_NEAR(Orth(s, pivot)[axis], at[axis], 2e-5);
      // The components are the rows in fractional coordinates.
      const ScatteringComponentList& list = s.GetScatteringComponentList();
      ASSERT_EQ(list.GetNbComponent(), n);
      // Fractional coordinates of the last component are converted back and must meet the
      // orthonormal ones of the last row; with no dummy rows, component and row numbers agree.
      const Point last = FracToOrth(list(n - 1).mX, list(n - 1).mY, list(n - 1).mZ);
      for (int axis = 0; axis < 3; ++axis)
         EXPECT_NEAR(last[axis], Orth(s, n - 1)[axis], 2e-5);
   }
}

// A single row sits at the position; a second lies r1 along the turned x axis.
TEST_F(ZScattererTest, OneAndTwoRows)
{
   ZScatterer& s = NewScatterer(0.25f, 0.5f, 0.75f);
   s.AddAtom("O", mO, 0, 0, 0, 0, 0, 0, 1.f);
   const Point at = FracToOrth(0.25f, 0.5f, 0.75f);
   for (int axis = 0; axis < 3; ++axis)
      EXPECT_NEAR(Orth(s, 0)[axis], at[axis], 1e-5);
   s.AddAtom("H", mH, 0, 0.96f, 0, 0, 0, 0, 1.f);
   // A quarter turn of Phi about z takes the x axis to the y axis, so the whole 0.96 of the bond
   // shows up in y.
   s.SetPhi(kPi / 2);
   EXPECT_NEAR(s.GetAtomX(1) - s.GetAtomX(0), 0, 1e-5);
   EXPECT_NEAR(s.GetAtomY(1) - s.GetAtomY(0), 0.96, 1e-5);
   EXPECT_NEAR(s.GetAtomZ(1) - s.GetAtomZ(0), 0, 1e-5);
}

TEST_F(ZScattererTest, ComponentsSkipDummiesAndCarryBothOccupancies)
{
   ZScatterer& s = NewScatterer();
   s.AddAtom("C1", mC, 0, 0, 0, 0, 0, 0, 1.f);
   s.AddAtom("X2", nullptr, 0, 1.f, 0, 0, 0, 0, 1.f);
   s.AddAtom("O3", mO, 1, 1.2f, 0, 2.f, 0, 0, 0.5f);
   s.SetOccupancy(0.8f);
   ASSERT_EQ(s.GetNbComponent(), 2);
   const ScatteringComponentList& list = s.GetScatteringComponentList();
   ASSERT_EQ(list.GetNbComponent(), 2);
   // Row 1 is a dummy and has no component, so component 1 is row 2.
   EXPECT_EQ(s.GetComponentName(1), "O3");
   EXPECT_EQ(list(1).mpScattPow, mO);
   // A component's occupancy is the row's times the scatterer's: 0.5 * 0.8 = 0.4 for O3 and 1 *
   // 0.8 = 0.8 for C1.
   EXPECT_FLOAT_EQ(list(1).mOccupancy, 0.4f);
   EXPECT_FLOAT_EQ(list(0).mOccupancy, 0.8f);
   const Point o = FracToOrth(list(1).mX, list(1).mY, list(1).mZ);
   EXPECT_NEAR(o[0], s.GetAtomX(2), 1e-5);
   // A row that gains or loses its power renumbers the components.
   s.GetZAtomRegistry().GetObject(1).SetScatteringPower(mH);
   ASSERT_EQ(s.GetNbComponent(), 3);
   EXPECT_EQ(s.GetScatteringComponentList().GetNbComponent(), 3);
   EXPECT_EQ(s.GetComponentName(1), "X2");
   EXPECT_EQ(s.GetScatteringComponentList()(1).mpScattPow, mH);
   // Taking the power from row 0 moves the others down: X2 goes from component 1 to 0, and index 2
   // is past the end again.
   s.GetZAtomRegistry().GetObject(0).SetScatteringPower(nullptr);
   EXPECT_EQ(s.GetNbComponent(), 2);
   EXPECT_EQ(s.GetComponentName(0), "X2");
   // The crystal's own list has to follow the change as well; this scatterer is its only one.
   EXPECT_EQ(mCrystal.GetScatteringComponentList().GetNbComponent(), 2);
   EXPECT_EQ(ExceptionMessage([&] { s.GetComponentName(2); }),
             "ZScatterer::GetComponentName(): no component 2");
}

// The cached coordinates and components follow every input: a parameter, an orientation
// setter, the lattice.
TEST_F(ZScattererTest, CachesFollowEveryInputAndOnlyThem)
{
   ZScatterer& s = NewScatterer(0.5f, 0.5f, 0.5f);
   AddChain(s, 4, mC);
   mCrystal.GetScatteringComponentList();
   // This has to be a copy: a reference would compare the crystal's clock with itself below and
   // the check could not fail.
   const RefinableObjClock listClock = mCrystal.GetClockComponentList();
   const float x3 = s.GetAtomX(3);
   mCrystal.GetScatteringComponentList();
   // Nothing changed between the two requests, so the second must reuse the list and leave the
   // clock alone.
   EXPECT_FALSE(mCrystal.GetClockComponentList() > listClock);
   EXPECT_EQ(s.GetAtomX(3), x3);

   // The last dihedral angle moves row 3, while row 0, the pivot, stays at the scatterer's
   // position.
   s.GetPar("Dihed3-2-1-0")->ShiftBy(0.5f);
   EXPECT_NE(s.GetAtomX(3), x3);
   EXPECT_NEAR(s.GetAtomX(0), FracToOrth(0.5f, 0.5f, 0.5f)[0], 1e-5);

   // A longer cell edge moves every atom with the position, and the pivot stays on it.
   mCrystal.GetPar("a")->SetFixed(false);
   mCrystal.GetPar("a")->ShiftBy(1.f);
   const Point at = FracToOrth(0.5f, 0.5f, 0.5f);
   EXPECT_NEAR(s.GetAtomX(0), at[0], 1e-5);
   const ScatteringComponent& pivot = s.GetScatteringComponentList()(0);
   // The position is held in fractional coordinates, so the new cell edge changes the pivot's
   // orthonormal place but not its component.
   EXPECT_NEAR(pivot.mX, 0.5f, 1e-6);
   EXPECT_NEAR(pivot.mY, 0.5f, 1e-6);
}

TEST_F(ZScattererTest, CoincidentBondAndAngleAtomsAreReported)
{
   ZScatterer& s = NewScatterer();
   // A length of 0 puts C2 on top of C1. C3 refers to both, yet row 2 is placed by a rule of its
   // own that does not fail here. C4, the first row placed by the general rule, needs the
   // direction between them; the message names its bond and angle atoms.
   s.AddAtom("C1", mC, 0, 0, 0, 0, 0, 0, 1.f);
   s.AddAtom("C2", mC, 0, 0.f, 0, 0, 0, 0, 1.f);
   s.AddAtom("C3", mC, 0, 1.5f, 1, 2.f, 0, 0, 1.f);
   s.AddAtom("C4", mC, 0, 1.5f, 1, 2.f, 2, 1.f, 1.f);
   EXPECT_EQ(ExceptionMessage([&] { s.UpdateCoordinates(); }),
             "ZScatterer::UpdateCoordinates(): two atoms (C1 and C2) have the same coordinates "
             "(d<1e-5): aborting.");
}

// With the approximation on: one component at the position, four parameters, no new rows; the
// user's flags and limits survive switching it on and off.
TEST_F(ZScattererTest, GlobalPowerTogglesComponentsAndKeepsTheUsersSettings)
{
   ZScatterer& s = NewScatterer(0.1f, 0.2f, 0.3f);
   AddChain(s, 4, mC);
   s.GetPar("x")->SetFixed(true);
   s.GetPar("Phi")->SetFixed(true);
   // The limits are offsets from the current value: 1.54 gives 1.53 to 1.56, which the checks
   // below look for after the approximation has been on and off.
   s.GetPar("Length2-1")->SetLimitsAroundValue(-0.01f, 0.02f);
   s.GetPar("Dihed3-2-1-0")->SetFixed(true);

   s.SetUseGlobalScatteringPower(true);
   EXPECT_TRUE(s.GetUseGlobalScatteringPower());
   // The orientation and row parameters leave the list while the approximation is on, so their
   // flags and limits have to be kept somewhere else until it is switched off.
   EXPECT_EQ(ParNames(s), (std::vector<std::string>{"x", "y", "z", "Occupancy"}));
   EXPECT_TRUE(s.GetPar("x")->IsFixed());
   ASSERT_EQ(s.GetNbComponent(), 1);
   const ScatteringComponentList& list = mCrystal.GetScatteringComponentList();
   ASSERT_EQ(list.GetNbComponent(), 1);
   EXPECT_FLOAT_EQ(list(0).mX, 0.1f);
   EXPECT_FLOAT_EQ(list(0).mZ, 0.3f);
   ASSERT_NE(list(0).mpScattPow, nullptr);
   EXPECT_EQ(list(0).mpScattPow->GetName(), "Z_Global");
   EXPECT_EQ(s.GetComponentName(0), "Z");
   EXPECT_EQ(ExceptionMessage([&] { s.AddAtom("C9", mC, 0, 1.f, 0, 0, 0, 0, 1.f); }),
             "ZScatterer::AddAtom(() Cannot add an atom ! You are using the Global "
             "ScatteringPower approximation !!");

   // A copy keeps the approximation.
   std::unique_ptr<ZScatterer> copy(s.CreateCopy());
   EXPECT_EQ(ParNames(*copy), (std::vector<std::string>{"x", "y", "z", "Occupancy"}));
   EXPECT_EQ(copy->GetNbComponent(), 1);
   EXPECT_TRUE(copy->GetPar("x")->IsFixed());
   // Phi and Length2-1 were not in the copy's list a moment ago. Finding their settings now shows
   // that CreateCopy also took over what was set aside.
   copy->SetUseGlobalScatteringPower(false);
   EXPECT_TRUE(copy->GetPar("Phi")->IsFixed());
   EXPECT_FLOAT_EQ(copy->GetPar("Length2-1")->GetMax(), 1.56f);

   s.SetUseGlobalScatteringPower(false);
   EXPECT_EQ(s.GetNbPar(), 7 + 4 * 4);
   EXPECT_EQ(mCrystal.GetScatteringComponentList().GetNbComponent(), 4);
   EXPECT_TRUE(s.GetPar("x")->IsFixed());
   EXPECT_TRUE(s.GetPar("Phi")->IsFixed());
   EXPECT_TRUE(s.GetPar("Dihed3-2-1-0")->IsFixed());
   EXPECT_FALSE(s.GetPar("Chi")->IsFixed());
   EXPECT_FLOAT_EQ(s.GetPar("Length2-1")->GetMin(), 1.53f);
   EXPECT_FLOAT_EQ(s.GetPar("Length2-1")->GetMax(), 1.56f);
   // Untouched parameters are as they were too.
   EXPECT_FLOAT_EQ(s.GetPar("Length3-2")->GetMin(), 1.f);
   // Length3-2 still has the 1 to 5 range given by AddAtom. A plain rebuild through InitRefParList
   // would have left 0.9 to 1.1 times 1.54 instead.
   EXPECT_FLOAT_EQ(s.GetPar("Length3-2")->GetMax(), 5.f);
}

TEST_F(ZScattererTest, CopyKeepsRowsPivotAndParameterAttributes)
{
   ZScatterer& s = NewScatterer(0.1f, 0.2f, 0.3f);
   AddChain(s, 5, mC);
   // The dummy counts as a row but not as a component, hence 6 atoms and 5 components in the copy.
   s.AddAtom("X5", nullptr, 4, 1.f, 3, 2.f, 2, 0.5f, 1.f);
   s.SetPivotAtom(2);
   s.SetPsi(0.7f);
   s.GetPar("Angle4-3-2")->SetFixed(true);
   s.GetPar("Length4-3")->SetLimitsAroundValue(-0.1f, 0.1f);
   std::unique_ptr<ZScatterer> copy(s.CreateCopy());
   EXPECT_EQ(copy->GetName(), "Z");
   EXPECT_EQ(copy->GetNbAtom(), 6);
   EXPECT_EQ(copy->GetNbComponent(), 5);
   EXPECT_EQ(copy->GetPivotAtom(), 2);
   EXPECT_EQ(ParNames(*copy), ParNames(s));
   EXPECT_TRUE(copy->GetPar("Angle4-3-2")->IsFixed());
   EXPECT_FLOAT_EQ(copy->GetPar("Length4-3")->GetMax(), 1.64f);
   for (int i = 0; i < 6; ++i)
   {
      EXPECT_NEAR(copy->GetAtomX(i), s.GetAtomX(i), 1e-6);
      EXPECT_NEAR(copy->GetAtomZ(i), s.GetAtomZ(i), 1e-6);
   }
   // The copy drives its own values.
   copy->GetPar("Psi")->ShiftBy(0.3f);
   EXPECT_FLOAT_EQ(s.GetPsi(), 0.7f);
}

TEST_F(ZScattererTest, GeneGroupsJoinTranslationsAndOrientations)
{
   ZScatterer& s = NewScatterer();
   AddChain(s, 3, mC);
   CrystVector<unsigned int> groups(s.GetNbPar());
   groups = 0;
   // Starting at 5 instead of 0 shows that the numbering goes on from the caller's counter, which
   // is passed on from one object to the next.
   unsigned int next = 5;
   s.GetGeneGroup(s, groups, next);
   EXPECT_EQ(groups(0), 5u); // x, y, z
   EXPECT_EQ(groups(1), 5u);
   EXPECT_EQ(groups(2), 5u);
   EXPECT_EQ(groups(3), 6u); // Occupancy
   EXPECT_EQ(groups(4), 7u); // Phi, Chi, Psi
   EXPECT_EQ(groups(6), 7u);
   EXPECT_EQ(groups(7), 8u);
   // Groups 5, 6 and 7 go to the translation, the occupancy and the orientation. The 12 row
   // parameters get one group each, 8 to 19, which leaves 20 as the next free number.
   EXPECT_EQ(next, 8u + 3 * 4);
}

TEST_F(ZScattererTest, RowAccessorsCheckTheRow)
{
   ZScatterer& s = NewScatterer();
   AddChain(s, 2, mC);
   // With two rows, 2 is the first index past the end; -1 below covers the other side of the
   // range.
   EXPECT_EQ(ExceptionMessage([&] { s.GetBondLength(2); }),
             "ZScatterer::GetBondLength(): no row 2 in Z");
   EXPECT_EQ(ExceptionMessage([&] { s.GetAtomX(-1); }), "ZScatterer::GetAtomX(): no row -1 in Z");
   EXPECT_EQ(ExceptionMessage([&] { s.SetPivotAtom(2); }),
             "ZScatterer::SetPivotAtom(): no row 2 in Z");
}
