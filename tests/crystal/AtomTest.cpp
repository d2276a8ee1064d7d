/*
 * Tests an atom as a scatterer with refinable parameters. Position and occupancy are floats of the
 * atom which its parameters drive, so a move through a parameter must reach the component list,
 * and a copy must have floats of its own. The scattering power is pointed to and shared, not
 * copied, so the tests declare it before the atom that uses it. A null power makes a dummy, which
 * has no occupancy parameter.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/RefParType.h"
#include "crystal/Atom.h"
#include "crystal/ScatteringPowerAtom.h"
#include "support/CoutFormatGuard.h"
#include "support/TestSupport.h"

using namespace Varnex;

TEST(Atom, HasPositionAndOccupancyParameters)
{
   ScatteringPowerAtom oxygen("O", "O", 1.5f);
   Atom atom(0.1f, 0.2f, 0.3f, "O1", &oxygen);
   ASSERT_EQ(atom.GetNbPar(), 4);
   const char* names[] = {"x", "y", "z", "O1occup"};
   const RefParType* types[] = {gParTypeTranslationX, gParTypeTranslationY, gParTypeTranslationZ,
                                gParTypeOccupancy};
   for (int i = 0; i < 4; ++i)
   {
      const RefinablePar& par = atom.GetPar(i);
      EXPECT_EQ(par.GetName(), names[i]);
      EXPECT_EQ(par.GetType(), types[i]);
      EXPECT_TRUE(par.IsUsed());
      EXPECT_EQ(par.GetDisplayScale(), 1.f);
      // The first three parameters are coordinates: periodic, unlimited and free, with a step of
      // 0.01. The occupancy is the opposite on each count: not periodic, limited to the range 0.01
      // to 1, fixed at the start, with a step of 0.2.
      const bool isOccupancy = i == 3;
      EXPECT_EQ(par.IsPeriodic(), !isOccupancy);
      EXPECT_EQ(par.IsLimited(), isOccupancy);
      EXPECT_EQ(par.IsFixed(), isOccupancy);
      EXPECT_FLOAT_EQ(par.GetMoveStep(), isOccupancy ? 0.2f : 0.01f);
   }
   EXPECT_FLOAT_EQ(atom.GetPar(3).GetMin(), 0.01f);
   EXPECT_FLOAT_EQ(atom.GetPar(3).GetMax(), 1.f);

   const ScatteringComponent& c = atom.GetScatteringComponentList()(0);
   EXPECT_FLOAT_EQ(c.mX, 0.1f);
   EXPECT_FLOAT_EQ(c.mY, 0.2f);
   EXPECT_FLOAT_EQ(c.mZ, 0.3f);
   EXPECT_EQ(c.mOccupancy, 1.f);
   EXPECT_EQ(c.mpScattPow, &oxygen);
   EXPECT_EQ(c.mDynPopCorr, 0.f);
   EXPECT_EQ(atom.GetNbComponent(), 1);
   EXPECT_EQ(atom.GetComponentName(0), "O1");
   EXPECT_FALSE(atom.IsDummy());
   EXPECT_EQ(atom.GetRadius(), oxygen.GetRadius());
}

TEST(Atom, DummyHasNoPowerAndNoOccupancyParameter)
{
   Atom dummy(0.1f, 0.2f, 0.3f, "X1", nullptr);
   EXPECT_TRUE(dummy.IsDummy());
   EXPECT_EQ(dummy.GetOccupancy(), 0.f);
   EXPECT_EQ(dummy.GetNbPar(), 3);
   EXPECT_EQ(dummy.GetRadius(), 0.5f);
   EXPECT_EQ(dummy.GetScatteringComponentList()(0).mpScattPow, nullptr);

   const Atom defaultDummy;
   // The default constructor leaves the occupancy at 1, whereas passing a null power gives 0; both
   // end up with three parameters.
   EXPECT_EQ(defaultDummy.GetOccupancy(), 1.f);
   EXPECT_EQ(defaultDummy.GetNbPar(), 3);

   // A copy of a dummy can be moved like the original.
   std::unique_ptr<Atom> copy(dummy.CreateCopy());
   ASSERT_EQ(copy->GetNbPar(), 3);
   copy->SetX(0.6f);
   EXPECT_FLOAT_EQ(copy->GetX(), 0.6f);

   // An atom that loses its power loses its occupancy parameter.
   ScatteringPowerAtom carbon("C", "C");
   Atom atom(0.f, 0.f, 0.f, "C1", &carbon);
   atom.Init(0.f, 0.f, 0.f, "C1", nullptr);
   EXPECT_EQ(atom.GetNbPar(), 3);
}

TEST(Atom, MovedParameterShowsInTheNextComponentList)
{
   ScatteringPowerAtom oxygen("O", "O");
   Atom atom(0.1f, 0.2f, 0.3f, "O1", &oxygen);
   // Asked for once before the move, so that the list has been built with the old x; otherwise a
   // list that is not refreshed could still pass.
   atom.GetScatteringComponentList();
   const RefinableObjClock before = atom.GetClockScatterer();
   atom.GetPar("x")->ShiftBy(0.05f);
   EXPECT_TRUE(atom.GetClockScatterer() > before);
   EXPECT_FLOAT_EQ(atom.GetScatteringComponentList()(0).mX, 0.15f);
}

TEST(Atom, TranslationsShareOneGeneAndOccupancyHasItsOwn)
{
   ScatteringPowerAtom oxygen("O", "O");
   Atom atom(0.1f, 0.2f, 0.3f, "O1", &oxygen);
   RefinableObj holder;
   // The parameters belong to the atom. Without this the holder would delete them too when it is
   // destroyed.
   holder.SetDeleteParamsOnDestroy(false);
   holder.AddPar(atom);
   CrystVector<unsigned int> groups(4);
   groups = 0;
   // This is the first free group number, raised for each group handed out: the translations share
   // 1, the occupancy takes 2, and 3 is left for whoever comes next.
   unsigned int next = 1;
   atom.GetGeneGroup(holder, groups, next);
   EXPECT_EQ(groups(0), 1u);
   EXPECT_EQ(groups(1), 1u);
   EXPECT_EQ(groups(2), 1u);
   EXPECT_EQ(groups(3), 2u);
   EXPECT_EQ(next, 3u);
}

TEST(Atom, PrintWritesOneLine)
{
   VarnexTest::CoutFormatGuard format;
   ScatteringPowerAtom iron("Fe", "Fe3+", 0.8f);
   Atom atom(0.1f, 0.2f, 0.3f, "Fe1", &iron);
   Atom dummy(0.5f, 0.f, 0.f, "X1", nullptr);
   VarnexTest::CoutCapture out;
   atom.Print();
   dummy.Print();
   EXPECT_EQ(out.str(), "Atom (Fe3+) :Fe1              at :     0.1000     0.2000     0.3000 , "
                        "Biso=    0.8000 , Popu=    1.0000 \n"
                        "Atom (    ) :X1               at :     0.5000     0.0000     0.0000  "
                        "DUMMY! \n");
}

TEST(Atom, CopyKeepsPowerPositionAndParameterAttributes)
{
   ScatteringPowerAtom oxygen("O", "O");
   Atom atom(0.1f, 0.2f, 0.3f, "O1", &oxygen);
   // Both flags are set against their defaults, x free and the occupancy fixed, so a copy that
   // merely rebuilt its parameters would fail.
   atom.GetPar("x")->SetFixed(true);
   atom.GetPar("O1occup")->SetFixed(false);
   atom.SetOccupancy(0.5f);
   std::unique_ptr<Atom> copy(atom.CreateCopy());
   EXPECT_EQ(copy->GetName(), "O1");
   EXPECT_EQ(copy->GetScatteringPower(), &oxygen);
   EXPECT_FLOAT_EQ(copy->GetX(), 0.1f);
   EXPECT_FLOAT_EQ(copy->GetOccupancy(), 0.5f);
   EXPECT_TRUE(copy->GetPar("x")->IsFixed());
   EXPECT_FALSE(copy->GetPar("O1occup")->IsFixed());
   // The copy drives its own floats.
   copy->SetY(0.9f);
   EXPECT_FLOAT_EQ(atom.GetY(), 0.2f);
}
