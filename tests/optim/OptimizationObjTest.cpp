/*
 * Checks how an optimiser collects what it works on: objects go in through AddObject, and
 * RebuildParameterList gathers the parameters of these objects and their sub-objects. The tests
 * build small trees, mostly of objects with a constant cost, and read back the registries,
 * parameters, statistics and weights after objects are added twice, shared, fixed or destroyed.
 * Random starts and a stop request made between runs are covered too.
 */
#include <memory>

#include <gtest/gtest.h>

#include "OptimTestObjects.h"
#include "core/Random.h"
#include "optim/MonteCarloObj.h"
#include "optim/MonteCarloSchedules.h"
#include "support/TestSupport.h"

using namespace Varnex;
using VarnexTest::ScriptedObj;
using VarnexTest::ToyLandscape;

TEST(OptimizationObjTest, EmptyOptimizerCostsNothingAndRandomStartIsHarmless)
{
   MonteCarloObj opt("empty");
   EXPECT_EQ(0.f, opt.OverallCost());
   opt.RandomStart();
   EXPECT_EQ(0, opt.GetParList().GetNbPar());
}

TEST(OptimizationObjTest, ObjectsAndSharedSubObjectsAreListedOnce)
{
   MonteCarloObj opt("tree");
   ScriptedObj shared("shared"), a("a"), b("b"); // sub-objects outlive their parents
   shared.mFlatCost = 2;
   a.mFlatCost = 1;
   b.mFlatCost = 0; // contributes nothing and gets no statistics entry
   a.AddSubObject(shared);
   b.AddSubObject(shared);
   opt.AddObject(a);
   opt.AddObject(a);
   opt.AddObject(b);
   ASSERT_EQ(2, opt.GetObjRegistry().GetNb());
   ASSERT_EQ(3, opt.GetRecursiveObjRegistry().GetNb());
   // Depth first: a is followed by its own sub-object, and b adds only itself because shared is
   // already listed.
   EXPECT_EQ(&a, &opt.GetRecursiveObjRegistry().GetObject(0));
   EXPECT_EQ(&shared, &opt.GetRecursiveObjRegistry().GetObject(1));
   EXPECT_EQ(&b, &opt.GetRecursiveObjRegistry().GetObject(2));

   // 1 + 2 + 0: shared counts once. Counted under each parent it would bring the sum to 5.
   EXPECT_FLOAT_EQ(3.f, opt.OverallCost());
   const auto& stats = opt.GetLogLikelihoodStats().at(0);
   EXPECT_EQ(2u, stats.size());
   EXPECT_EQ(0u, stats.count(&b));
   EXPECT_FLOAT_EQ(2.f, stats.at(&shared).mLastLogLikelihood);
   EXPECT_EQ(3u, opt.GetObjWeights().size());
   EXPECT_FLOAT_EQ(1.f, opt.GetObjWeights().at(&b).mWeight);

   opt.RebuildParameterList();
   EXPECT_EQ(3, opt.GetParList().GetNbPar());
   EXPECT_EQ(3, opt.GetParList().GetNbFreePar());
}

TEST(OptimizationObjTest, RebuildFollowsNewSubObjectsAndFixedParameters)
{
   MonteCarloObj opt("rebuild");
   ScriptedObj late("late"), a("a");
   opt.AddObject(a);
   opt.RebuildParameterList();
   EXPECT_EQ(1, opt.GetParList().GetNbPar());
   a.AddSubObject(late);
   opt.RebuildParameterList();
   EXPECT_EQ(2, opt.GetRecursiveObjRegistry().GetNb());
   EXPECT_EQ(2, opt.GetParList().GetNbFreePar());
   // Fixing ticks no clock, yet the next rebuild leaves the parameter out of the free ones.
   late.GetPar(0).SetFixed(true);
   opt.RebuildParameterList();
   EXPECT_EQ(2, opt.GetParList().GetNbPar());
   EXPECT_EQ(1, opt.GetParList().GetNbFreePar());
   // x was declared with gParTypeTranslationX, so the call on the wider type has to reach it, and
   // in a sub-object as well.
   opt.SetTypeFixed(gParTypeTranslation, false);
   EXPECT_FALSE(late.GetPar(0).IsFixed());
}

TEST(OptimizationObjTest, RandomStartShiftsPeriodicAndDrawsLimited)
{
   MonteCarloObj opt("random");
   ToyLandscape toy("toy", 0.5f, 0.5f, 0.9f);
   opt.AddObject(toy);
   SeedRandom(7);
   // The declarators are evaluated from left to right, so u1 to u3 are the draws in parameter
   // order, and seeding with 7 again replays them for RandomStart. With limits 0 and 1 a draw is
   // itself the new x or y.
   const float u1 = RandomUniform(), u2 = RandomUniform(), u3 = RandomUniform();
   SeedRandom(7);
   opt.RandomStart();
   EXPECT_FLOAT_EQ(u1, toy.mX);
   EXPECT_FLOAT_EQ(u2, toy.mY);
   // Shifted from 0.9 by a fraction of the period, then wrapped once.
   float phi = 0.9f + u3;
   // The sum stays below 2, so one subtraction is enough: a draw of 0.3 gives 1.2, wrapped to 0.2.
   if (phi > 1)
      phi -= 1;
   EXPECT_FLOAT_EQ(phi, toy.mPhi);
}

TEST(OptimizationObjTest, RegistriesKeepTheirNameAfterRenaming)
{
   MonteCarloObj opt("first");
   opt.SetName("second");
   EXPECT_EQ("second", opt.GetName());
   EXPECT_EQ("OptimizationObj: first RefinableObj registry", opt.GetObjRegistry().GetName());
   EXPECT_EQ("OptimizationObj: first recursive RefinableObj registry",
             opt.GetRecursiveObjRegistry().GetName());
}

TEST(OptimizationObjTest, RequestStopOutsideARunIsIgnored)
{
   MonteCarloObj opt("stop");
   ScriptedObj a("a");
   opt.AddObject(a);
   // Choice 1, parallel tempering, would round the 100 trials up to a cycle of 300 and spoil the
   // exact counts below.
   opt.GetAlgorithmOption().SetChoice(0);
   opt.RequestStop();
   long nbTrial = 100;
   opt.RunSearch(nbTrial, true, 0);
   EXPECT_EQ(0, nbTrial);
   EXPECT_EQ(100, a.mNbMove);
}

TEST(OptimizationObjTest, DestroyedObjectLeavesTheOptimizer)
{
   MonteCarloObj opt("destroy");
   ScriptedObj keep("keep");
   auto gone = std::make_unique<ScriptedObj>("gone");
   auto goneSub = std::make_unique<ScriptedObj>("goneSub");
   keep.AddSubObject(*goneSub);
   opt.AddObject(keep);
   opt.AddObject(*gone);
   // Tempering keeps statistics for several worlds, so the removal has to reach more than the
   // entry of world 0.
   opt.UseTempering(ANNEALING_SMART, 1, 1e-6f, ANNEALING_EXPONENTIAL, 8, 0.125f);
   long nbTrial = 300;
   opt.RunSearch(nbTrial, true, 0);
   ASSERT_EQ(3, opt.GetRecursiveObjRegistry().GetNb());

   keep.RemoveSubObject(*goneSub);
   // Nothing tells opt of the two deletions: its registries, statistics and weights must shrink
   // through the destruction itself.
   goneSub.reset();
   gone.reset();
   EXPECT_EQ(1, opt.GetObjRegistry().GetNb());
   EXPECT_EQ(1, opt.GetRecursiveObjRegistry().GetNb());
   for (const auto& world : opt.GetLogLikelihoodStats())
      EXPECT_EQ(1u, world.second.size());
   EXPECT_EQ(1u, opt.GetObjWeights().size());

   // Later runs, reports and saves see only the remaining object.
   nbTrial = 300;
   opt.RunSearch(nbTrial, true, 0);
   EXPECT_EQ(1, opt.GetParList().GetNbPar());
   EXPECT_EQ(&keep.GetPar(0), &opt.GetParList().GetPar(0));
   std::ostringstream xml;
   opt.XMLOutput(xml, 0);
   EXPECT_EQ(std::string::npos, xml.str().find("gone"));
}
