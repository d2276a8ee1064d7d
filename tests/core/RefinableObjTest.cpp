/*
 * Exercises the object that holds refinable parameters, sub-objects, restraints, options and
 * clients. Most tests build a small graph of objects over local floats, call one operation on the
 * top object and check that it reached the rest. Others follow lifetimes: who deletes a parameter
 * or a window, and who is told when an object goes. Sub-objects are listed by reference and not
 * owned, so the order of declaration and deletion matters throughout. Probe and PointerHolder
 * record the virtual calls that such tests wait for.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/RefinableObj.h"
#include "support/CoutFormatGuard.h"
#include "support/FakeWindows.h"
#include "support/TestSupport.h"
#include "core/WindowFactories.h"

using namespace Varnex;
using VarnexTest::CoutCapture;
using VarnexTest::FakeWindow;

namespace
{
// Built during static initialisation, before main and before any test: it must find the
// program-wide registry already there (this file is linked before the library).
RefinableObj gBuiltAtStartUp;
// Initialised right after the object above, since globals of one file are set up in order of
// definition. The result is kept in a constant because no test is running yet to check it.
const bool gRegisteredAtStartUp = gAllRefinableObjs.Find(gBuiltAtStartUp) >= 0;

// By default the parameter is limited to 0..1, free, used and not periodic, with display scale 1.
// Tests that need a fixed, hidden or periodic one call the constructor directly.
RefinablePar Par(const std::string& name, float* v, const RefParType* type = gRootParType)
{
   return RefinablePar(name, v, 0, 1, type, 0, true, false, true, false, 1, 1);
}

// Records the calls the framework makes on its virtual operations.
class Probe : public RefinableObj
{
public:
   void Prepare() override
   {
      ++mNbPrepare;
      // Forwarding keeps the base behaviour, so the recorder changes nothing in what it observes.
      RefinableObj::Prepare();
   }
   void UnregisterClient(RefinableObj& obj) const override
   {
      mUnregisteredClients.push_back(&obj);
      RefinableObj::UnregisterClient(obj);
   }
   int mNbPrepare = 0;
   // Mutable because UnregisterClient is a const operation.
   mutable std::vector<const RefinableObj*> mUnregisteredClients;
};

// Installs a window factory for the length of a test. While it is null, WXCreate returns null. The
// callback lets a window that is destroyed first clear the pointer its object holds.
struct ObjectFactoryScope
{
   ObjectFactoryScope()
   {
      gWindowFactories.refinableObj = [](ModelWindow*, RefinableObj& obj) -> ModelWindow*
      { return new FakeWindow([&obj] { obj.WXDetach(); }); };
   }
   ~ObjectFactoryScope() { gWindowFactories.refinableObj = nullptr; }
};
} // namespace

TEST(RefinableObj, ProgramWideRegistriesExistBeforeStaticObjects)
{
   EXPECT_TRUE(gRegisteredAtStartUp);
   // Catches a registry that is constructed after the static object and so starts again empty: the
   // constant above would be true, but the entry would be lost by now.
   EXPECT_GE(gAllRefinableObjs.Find(gBuiltAtStartUp), 0) << "still there once main has started";
   EXPECT_EQ("Global RefinableObj registry", gAllRefinableObjs.GetName());
   EXPECT_EQ("Global Top RefinableObj registry", gTopRefinableObjs.GetName());
}

TEST(RefinableObj, NewObjectIsEmptyAndRegisteredUnlessInternal)
{
   // The count is relative because objects such as gBuiltAtStartUp are already registered.
   const long before = gAllRefinableObjs.GetNb();
   {
      RefinableObj obj;
      EXPECT_EQ(0, obj.GetNbPar());
      EXPECT_EQ(-1, obj.GetNbFreePar());
      EXPECT_FALSE(obj.IsBeingRefined());
      EXPECT_EQ("RefinableObj", obj.GetClassName());
      EXPECT_EQ("Registry for sub-objects", obj.GetSubObjRegistry().GetName());
      ASSERT_EQ(before + 1, gAllRefinableObjs.GetNb());
      // New objects go to the end: with 3 entries before, this one has index 3.
      EXPECT_EQ(&obj, &gAllRefinableObjs.GetObject(before));
      EXPECT_EQ("", gAllRefinableObjs.GetObject(before).GetName());

      obj.SetName("Cimetidine");
      EXPECT_EQ("Cimetidine", obj.GetName());
      // SetName also renames the registry of sub-objects, which had the plain title until then.
      EXPECT_EQ("Registry for sub-objects of Cimetidine", obj.GetSubObjRegistry().GetName());

      // The argument true marks the object as internal and keeps it out of the program-wide
      // registry.
      RefinableObj internal(true);
      EXPECT_EQ(-1, gAllRefinableObjs.Find(internal));
   }
   EXPECT_EQ(before, gAllRefinableObjs.GetNb()) << "destruction leaves the registry";
}

TEST(RefinableObj, AddedCopyDrivesTheSameFloatAndChangesInvalidateTheIndex)
{
   float x = 0.5f, y = 0.25f;
   RefinableObj obj;
   {
      RefinablePar temporary = Par("x", &x);
      // The local parameter dies at the closing brace, yet the object's one still writes x further
      // down, so this overload must store a parameter of its own.
      obj.AddPar(temporary);
   }
   obj.AddPar(Par("y", &y));
   obj.UpdateFreeParIndex();
   EXPECT_EQ(2, obj.GetNbFreePar());
   obj.GetPar(0).SetValue(0.75f);
   EXPECT_EQ(0.75f, x);

   RefinableObjClock before = obj.GetClockParList();
   // Fetched before the removal, since afterwards the object no longer gives access to it.
   RefinablePar* py = obj.GetPar("y");
   ASSERT_NE(nullptr, py);
   obj.RemovePar(py);
   EXPECT_EQ(1, obj.GetNbPar());
   EXPECT_TRUE(obj.GetClockParList() > before);
   // -1 means that the index is not valid; UpdateFreeParIndex has to run again before the count
   // can be used.
   EXPECT_EQ(-1, obj.GetNbFreePar()) << "removing invalidates the free-parameter index";
   py->SetValue(0.5f);
   EXPECT_EQ(0.5f, y) << "the removed parameter still exists";

   obj.UpdateFreeParIndex();
   before = obj.GetClockParList();
   // The pointer overload takes this very parameter and makes no copy, so it comes back under the
   // same address at index 1. From here the object owns it again and deletes it at the end.
   obj.AddPar(py);
   EXPECT_EQ(-1, obj.GetNbFreePar()) << "adding invalidates it too";
   EXPECT_TRUE(obj.GetClockParList() > before);
   EXPECT_EQ(py, &obj.GetPar(1));
}

TEST(RefinableObj, RemoveParOfAStrangerRaises)
{
   VarnexTest::TempDir dir;
   CoutCapture out;
   float x = 0, z = 0;
   RefinableObj obj;
   obj.SetName("obj");
   obj.AddPar(Par("x", &x));
   RefinablePar stranger = Par("z", &z);
   try
   {
      obj.RemovePar(&stranger);
      ADD_FAILURE() << "no exception";
   }
   catch (const VarnexException& e)
   {
      EXPECT_STREQ("RefinableObj::RemovePar():zis not in this object:obj", e.what());
   }
   EXPECT_EQ(1, obj.GetNbPar());
}

TEST(RefinableObj, LookupsReportMissingParameters)
{
   VarnexTest::CoutFormatGuard format;
   float x = 0.5f, other = 0;
   RefinableObj obj;
   obj.SetName("o");
   obj.AddPar(Par("x", &x));
   EXPECT_EQ(&obj.GetPar(0), obj.GetPar("x"));
   // A parameter can also be found by the address of the float it drives.
   EXPECT_EQ(&obj.GetPar(0), obj.GetPar(&x));
   EXPECT_EQ(0, obj.FindPar("x"));
   EXPECT_EQ(-1, obj.FindPar("nope"));
   {
      CoutCapture out;
      EXPECT_EQ(nullptr, obj.GetPar("nope"));
      // Finding the text at position 0 means the output starts with it; what follows the name of
      // the parameter is left open.
      EXPECT_EQ(0u, out.str().find("RefinableObj::GetPar(name):Cannot find parameter :nope\n"
                                   "Refinable Object:o, with 1 parameters\n#0#x: "))
          << out.str();
   }
   {
      CoutCapture out;
      EXPECT_EQ(nullptr, obj.GetPar(&other));
      // The address differs from run to run, so the comparison stops at its 0x prefix.
      EXPECT_EQ(0u, out.str().find("RefinableObj::GetPar(*f):Cannot find parameter :0x"))
          << out.str();
      EXPECT_NE(std::string::npos, out.str().find("Refinable Object:o, with 1 parameters\n"));
   }
}

TEST(RefinableObj, DuplicateParameterNamesAndAddressesAreReported)
{
   VarnexTest::TempDir dir;
   float x = 0;
   RefinableObj obj;
   obj.AddPar(Par("x", &x));
   obj.AddPar(Par("x", &x));
   {
      CoutCapture out;
      // A duplicate found by name raises, while the same duplicate found by address below only
      // prints a warning and returns an index.
      EXPECT_THROW(obj.FindPar("x"), VarnexException);
      EXPECT_EQ(0u, out.str().find("RefinableObj::FindPar(name) : found duplicate refinable "
                                   "variable name ! This *cannot* be !!x\n"))
          << out.str();
   }
   CoutCapture out;
   EXPECT_EQ(1, obj.FindPar(&x)) << "the highest index";
   EXPECT_EQ(0u, out.str().find("RefinableObj::FindPar(*f) : found duplicate refinable variable "
                                "name ! This *cannot* be !!0x"))
       << out.str();
}

TEST(RefinableObj, FixingAndStepsByTypeReachSubObjects)
{
   float x = 0.5f, biso = 0.5f, baniso = 0.5f, occ = 0.5f;
   // Sub-objects outlive the objects that list them.
   RefinableObj power, atom, crystal;
   crystal.AddPar(Par("x", &x, gParTypeTranslationX));
   atom.AddPar(Par("occ", &occ, gParTypeOccupancy));
   power.AddPar(Par("Biso", &biso, gParTypeIsotropic));
   power.AddPar(Par("B11", &baniso, gParTypeAnisotropic));
   // The chain is crystal, atom, power, so a call on crystal has to go down two levels to reach
   // Biso and B11.
   crystal.AddSubObject(atom);
   atom.AddSubObject(power);

   crystal.FixAll();
   EXPECT_TRUE(crystal.GetPar(0).IsFixed());
   EXPECT_TRUE(atom.GetPar(0).IsFixed());
   EXPECT_TRUE(power.GetPar(1).IsFixed());
   crystal.UnfixAll();
   EXPECT_FALSE(power.GetPar(0).IsFixed());

   // The choice follows the type tree: Isotropic is below Temperature and Anisotropic below
   // Isotropic, so both parameters of power match, while the translation and the occupancy do not.
   crystal.SetFixed(gParTypeTemperature, true);
   EXPECT_TRUE(power.GetPar(0).IsFixed());
   EXPECT_TRUE(power.GetPar(1).IsFixed());
   EXPECT_FALSE(crystal.GetPar(0).IsFixed());
   EXPECT_FALSE(atom.GetPar(0).IsFixed());
   crystal.SetFixed(gRootParType, false);
   EXPECT_FALSE(power.GetPar(1).IsFixed());

   // Translation along X and Occupancy both descend from Scatterer. Biso belongs to the Scattering
   // Power branch and keeps its step.
   crystal.SetMoveStep(gParTypeScatterer, 0.125f);
   EXPECT_EQ(0.125f, crystal.GetPar(0).GetMoveStep());
   EXPECT_EQ(0.125f, atom.GetPar(0).GetMoveStep());
   EXPECT_NE(0.125f, power.GetPar(0).GetMoveStep());

   const RefinableObjClock listClock = crystal.GetClockParList();
   // The offsets are added to the current value: 0.5 - 0.1 = 0.4 and 0.5 + 0.2 = 0.7. The
   // occupancy is no translation, so its minimum stays 0.
   crystal.SetLimitsAroundValue(gParTypeTranslation, -0.1f, 0.2f);
   EXPECT_FLOAT_EQ(0.4f, crystal.GetPar(0).GetMin());
   EXPECT_FLOAT_EQ(0.7f, crystal.GetPar(0).GetMax());
   // The list clock follows parameters being added or removed, not a change of their limits.
   EXPECT_FALSE(crystal.GetClockParList() > listClock);
   EXPECT_EQ(0, atom.GetPar(0).GetMin());
}

TEST(RefinableObj, LogLikelihoodSumsTheRestraints)
{
   struct Cost : Restraint
   {
      explicit Cost(float c) : mCost(c) {}
      float GetLogLikelihood() const override { return mCost; }
      float mCost;
   };
   RefinableObj obj;
   EXPECT_EQ(0, obj.GetLogLikelihood());
   // These costs have exact binary values, so the sum 3.75 can be compared without a tolerance.
   Cost a(1.5f), b(2.25f), absent(9);
   obj.AddRestraint(&a);
   obj.AddRestraint(&b);
   EXPECT_EQ(3.75f, obj.GetLogLikelihood());
   EXPECT_EQ(obj.GetLogLikelihood(), obj.GetRestraintCost());

   CoutCapture out;
   // Removing a restraint that was not added prints a message and raises nothing.
   obj.RemoveRestraint(&absent);
   EXPECT_EQ("RefinableObj::RemoveRestraint(..) Whoops... tried to remove a Restraint which does "
             "not exist...\n",
             out.str());
   obj.RemoveRestraint(&a);
   EXPECT_EQ(2.25f, obj.GetLogLikelihood());
}

TEST(RefinableObj, PrintListsTheUsedParameters)
{
   VarnexTest::CoutFormatGuard format;
   // The five cases differ in what their line shows. A fixed parameter prints Fixed and no limits,
   // although it has them. The limited one has display scale 2, so 0.5 prints as 1 and its limits
   // as 0 and 2. The free one is periodic, but that is printed only next to limits. The hidden one
   // is skipped, yet still counted in the header and in the numbering, which jumps from 2 to 4.
   float v[5] = {0.25f, 0.5f, 0.75f, 1.5f, 9};
   RefinableObj obj;
   obj.SetName("cell");
   obj.AddPar(RefinablePar("fixed", &v[0], 0, 1, gRootParType, 0, true, true, true, false, 1, 1));
   obj.AddPar(RefinablePar("limited", &v[1], 0, 1, gRootParType, 0, true, false, true, true, 2, 1));
   obj.AddPar(RefinablePar("free", &v[2], 0, 1, gRootParType, 0, false, false, true, true, 1, 1));
   obj.AddPar(
       RefinablePar("hidden", &v[3], 0, 1, gRootParType, 0, true, false, false, false, 1, 1));
   obj.AddPar(RefinablePar("last", &v[4], 0, 10, gRootParType, 0, true, false, true, false, 1, 1));
   CoutCapture out;
   obj.Print();
   // The fixed-point format set for the values stays on the stream for the later numbers.
   EXPECT_EQ("Refinable Object:cell, with 5 parameters\n"
             "#0#fixed:     0.250000000000  Fixed\n"
             "#1#limited:     1.000000000000  Limited (0.000000000000,2.000000000000),Periodic\n"
             "#2#free:     0.750000000000  \n"
             "#4#last:     9.000000000000  Limited (0.000000000000,10.000000000000)\n",
             out.str());
}

TEST(RefinableObj, ParametersAreLeftAliveWhenNotOwned)
{
   float x = 0;
   RefinablePar* par = new RefinablePar(Par("x", &x));
   {
      RefinableObj gatherer;
      // The test owns par, so the gatherer must not delete it in its destructor.
      gatherer.SetDeleteParamsOnDestroy(false);
      gatherer.AddPar(par);
      // Emptying the list also leaves the parameter alive, which is why it can be added a second
      // time.
      gatherer.ResetParList();
      gatherer.AddPar(par);
   }
   par->SetValue(0.5f);
   EXPECT_EQ(0.5f, x);
   delete par;
}

TEST(RefinableObj, GathererListsTheParametersOfOtherObjects)
{
   float x = 0, y = 0;
   RefinableObj a, gatherer;
   a.AddPar(Par("x", &x));
   a.AddPar(Par("y", &y));
   gatherer.SetDeleteParamsOnDestroy(false);
   // Adding a whole object lists its own parameters, not copies, as the equal addresses below
   // show. Since a deletes them, a gatherer that kept ownership would delete them twice.
   gatherer.AddPar(a);
   ASSERT_EQ(2, gatherer.GetNbPar());
   EXPECT_EQ(&a.GetPar(1), &gatherer.GetPar(1));
}

TEST(RefinableObj, OptimizationMarksObjectsAndTheirWindows)
{
   ObjectFactoryScope gui;
   Probe sub, top;
   top.AddSubObject(sub);
   auto* window = static_cast<FakeWindow*>(top.WXCreate(nullptr));
   ASSERT_NE(nullptr, window);
   EXPECT_EQ(window, top.WXGet());

   // Called on top alone; sub must be marked and prepared through the registry of sub-objects. The
   // exact number of Prepare calls is left open.
   top.BeginOptimization(true, false);
   EXPECT_TRUE(top.IsBeingRefined());
   EXPECT_TRUE(sub.IsBeingRefined());
   EXPECT_GE(top.mNbPrepare, 1);
   EXPECT_GE(sub.mNbPrepare, 1);
   EXPECT_FALSE(window->mEnabled);

   top.EndOptimization();
   EXPECT_FALSE(top.IsBeingRefined());
   EXPECT_FALSE(sub.IsBeingRefined());
   EXPECT_TRUE(window->mEnabled);
   // EndOptimization refreshes the window once, and UpdateDisplay then adds the second refresh.
   EXPECT_EQ(1, window->mNbSync);
   top.UpdateDisplay();
   EXPECT_EQ(2, window->mNbSync);
}

TEST(RefinableObj, WindowIsMadeOnlyWithAGuiAndDeletedWithTheObject)
{
   RefinableObj batch;
   EXPECT_EQ(nullptr, batch.WXCreate(nullptr));
   // Without a window this must simply return.
   batch.UpdateDisplay();

   ObjectFactoryScope gui;
   const int alive = FakeWindow::sNbAlive;
   {
      RefinableObj obj;
      obj.WXCreate(nullptr);
      EXPECT_EQ(alive + 1, FakeWindow::sNbAlive);
   }
   EXPECT_EQ(alive, FakeWindow::sNbAlive);

   RefinableObj obj;
   // The window goes first and its callback clears the pointer, otherwise the destructor of obj
   // would delete the same window again.
   delete obj.WXCreate(nullptr);
   EXPECT_EQ(nullptr, obj.WXGet()) << "a window destroyed first detaches itself";
}

TEST(RefinableObj, DestructionUnregistersItselfAsClientOfItsSubObjects)
{
   Probe sub;
   auto* owner = new RefinableObj;
   owner->AddSubObject(sub);
   // Listing sub as a sub-object and being its client are set up separately here; the destructor
   // of owner has to undo the second.
   sub.RegisterClient(*owner);
   // After the deletion only the address is compared, the object is not read.
   const RefinableObj* ownerAddress = owner;
   delete owner;
   EXPECT_EQ(std::vector<const RefinableObj*>{ownerAddress}, sub.mUnregisteredClients);
}

// A client that keeps a pointer of its own to the object it uses.
class PointerHolder : public RefinableObj
{
public:
   // Does not call the base version, so the loss of the sub-object checked below does not depend
   // on this override.
   void ForgetDestroyedObject(const RefinableObj& obj) override
   {
      mForgotten.push_back(&obj);
      if (&obj == mpUsed)
         mpUsed = nullptr;
   }
   const RefinableObj* mpUsed = nullptr;
   std::vector<const RefinableObj*> mForgotten;
};

TEST(RefinableObj, DestructionIsAnnouncedToEveryClientWhichLosesItAsSubObject)
{
   PointerHolder holder, bystander;
   auto* used = new RefinableObj;
   holder.AddSubObject(*used);
   used->RegisterClient(holder);
   // The bystander does not list the object, which shows that the announcement goes to clients and
   // not just to owners.
   used->RegisterClient(bystander);
   holder.mpUsed = used;
   const RefinableObj* usedAddress = used;
   delete used;
   EXPECT_EQ(nullptr, holder.mpUsed);
   EXPECT_EQ(0, holder.GetSubObjRegistry().GetNb());
   // Comparing with a vector of one element also checks that the announcement comes exactly once.
   EXPECT_EQ(std::vector<const RefinableObj*>{usedAddress}, holder.mForgotten);
   EXPECT_EQ(std::vector<const RefinableObj*>{usedAddress}, bystander.mForgotten);
}

TEST(RefinableObj, OptionsAreRegisteredOnce)
{
   static const std::string name = "Display Enantiomer";
   static const std::string choices[] = {"No", "Yes"};
   RefObjOpt opt;
   opt.Init(2, &name, choices);
   RefinableObj obj;
   obj.AddOption(&opt);
   // The same pointer is given twice on purpose; the second call must leave the list as it is.
   obj.AddOption(&opt);
   ASSERT_EQ(1, obj.GetNbOption());
   EXPECT_EQ(&opt, &obj.GetOption(0));
}

TEST(RefinableObj, WalksStopAtCyclesOfSubObjects)
{
   float x = 0.5f, y = 0.5f;
   Probe a, b;
   a.AddPar(Par("x", &x));
   b.AddPar(Par("y", &y));
   a.AddSubObject(b);
   // Closes the loop a, b, a. The walks below have to remember the objects they have visited, or
   // they would recurse without end.
   b.AddSubObject(a);

   a.FixAll();
   EXPECT_TRUE(b.GetPar(0).IsFixed());
   a.UnfixAll();
   a.SetFixed(gRootParType, false);
   a.SetMoveStep(gRootParType, 0.1f);
   a.SetLimitsAroundValue(gRootParType, -0.25f, 0.25f);
   // 0.5 - 0.25 = 0.25, set on b through a call on a.
   EXPECT_FLOAT_EQ(0.25f, b.GetPar(0).GetMin());

   a.BeginOptimization(false, false);
   EXPECT_TRUE(b.IsBeingRefined());
   a.EndOptimization();
   EXPECT_FALSE(b.IsBeingRefined());
   a.Prepare();

   a.RandomizeConfiguration();
   // The count is 1 and not -1, so the index of b has been built although b itself was not called.
   EXPECT_EQ(1, b.GetNbFreePar());
   a.ClearRandomMoveFlag();
   a.RandomMove(1, gRootParType);

   RefinableObjClock clock;
   GetLatestListClock(a.GetSubObjRegistry(), clock);
   // The clock collected over the loop must be at least as recent as the registry it started from.
   EXPECT_FALSE(a.GetSubObjRegistry().GetClockList() > clock);
   GetLatestParListClock(a.GetSubObjRegistry(), clock);

   ObjRegistry<RefinableObj> all;
   RegisterRecursive(a, all);
   // The walk comes back to a through b, but a is registered only once.
   EXPECT_EQ(2, all.GetNb());
   // Opens the loop while both objects are alive; b, declared last, is destroyed first.
   a.RemoveSubObject(b);
}
