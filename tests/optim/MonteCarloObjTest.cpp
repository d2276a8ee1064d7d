/*
 * Checks the optimiser outside a search: its defaults, its entry in the global registry, the
 * switch between algorithms, single moves and its link to a window. Each test builds its own
 * MonteCarloObj and reads the result through getters, through the call counters of ScriptedObj or
 * through the lines and sync count of a fake window. The registry and the window factory are
 * global, so tests compare registry counts relatively and put the factory back to null.
 */
#include <gtest/gtest.h>

#include "OptimTestObjects.h"
#include "optim/MonteCarloObj.h"
#include "optim/MonteCarloSchedules.h"
#include "core/WindowFactories.h"

using namespace Varnex;
using VarnexTest::FakeMonteCarloWindow;
using VarnexTest::ScriptedObj;

namespace
{
// Keeps the concrete type, since the factory returns a base pointer and the test needs mLines and
// mNbSync.
FakeMonteCarloWindow* gLastWindow = nullptr;
MonteCarloWindow* MakeFakeWindow(ModelWindow*, MonteCarloObj&)
{
   gLastWindow = new FakeMonteCarloWindow;
   return gLastWindow;
}
} // namespace

TEST(MonteCarloObjTest, NamedAndPrivateDefaults)
{
   MonteCarloObj named("named");
   EXPECT_EQ("MonteCarloObj", named.GetClassName());
   EXPECT_EQ(1, named.GetAlgorithmOption().GetChoice());
   EXPECT_EQ("Parallel Tempering", named.GetAlgorithmOption().GetChoiceName(1));
   EXPECT_EQ(ANNEALING_SMART, named.GetTemperatureScheduleOption().GetChoice());
   EXPECT_EQ(ANNEALING_EXPONENTIAL, named.GetAmplitudeScheduleOption().GetChoice());
   EXPECT_EQ(0, named.GetXMLAutoSaveOption().GetChoice());
   EXPECT_EQ(5, named.GetXMLAutoSaveOption().GetNbChoice());
   EXPECT_EQ("Every new best config (a lot ! Not Recommended !)",
             named.GetXMLAutoSaveOption().GetChoiceName(4));
   EXPECT_EQ(0, named.GetHistoryOption().GetChoice());
   EXPECT_EQ(4, named.GetHistoryOption().GetNbChoice());
   EXPECT_EQ("Save evolution of all parameters (for tests ONLY!!!)",
             named.GetHistoryOption().GetName());
   EXPECT_EQ("GlobalOptim_history.out", named.GetHistoryFileName());
   EXPECT_FLOAT_EQ(1.f, named.GetTemperatureMax());
   EXPECT_FLOAT_EQ(1e-6f, named.GetTemperatureMin());
   EXPECT_FLOAT_EQ(8.f, named.GetAmplitudeMax());
   EXPECT_FLOAT_EQ(0.125f, named.GetAmplitudeMin());
   // Before a run both costs read -1.
   EXPECT_EQ(-1.f, named.GetCurrentCost());
   EXPECT_EQ(-1.f, named.GetBestCost());
   // Find gives a negative index for an object that is not registered.
   EXPECT_GE(gAllOptimizationObjs.Find(named), 0);

   // The flag true makes a private optimiser: it stays out of the registry and starts with a
   // narrower temperature range, 0.03 to 0.003 instead of 1 to 1e-6. With false, as below, it is
   // registered like a named one.
   MonteCarloObj internal(true);
   EXPECT_FLOAT_EQ(0.03f, internal.GetTemperatureMax());
   EXPECT_FLOAT_EQ(0.003f, internal.GetTemperatureMin());
   EXPECT_FLOAT_EQ(16.f, internal.GetAmplitudeMax());
   EXPECT_FLOAT_EQ(0.125f, internal.GetAmplitudeMin());
   EXPECT_EQ(1, internal.GetAlgorithmOption().GetChoice());
   EXPECT_LT(gAllOptimizationObjs.Find(internal), 0);

   MonteCarloObj listed(false);
   EXPECT_GE(gAllOptimizationObjs.Find(listed), 0);
}

TEST(MonteCarloObjTest, DestroyedOptimizerLeavesTheRegistry)
{
   // Counted relative to the start, because the registry is shared by the whole process.
   const long before = gAllOptimizationObjs.GetNb();
   {
      MonteCarloObj opt("short-lived");
      EXPECT_EQ(before + 1, gAllOptimizationObjs.GetNb());
   }
   EXPECT_EQ(before, gAllOptimizationObjs.GetNb());
}

TEST(MonteCarloObjTest, UseAnnealingThenTemperingKeepsRestartValues)
{
   MonteCarloObj opt("use");
   // The last three arguments are the restart values: trials per try, cost to reach and trials
   // allowed since the best.
   opt.UseAnnealing(3, 0.1f, 0.001f, 3, 16.f, 0.25f, 1000, 10.f, 500);
   EXPECT_EQ(0, opt.GetAlgorithmOption().GetChoice());
   EXPECT_EQ(3, opt.GetTemperatureScheduleOption().GetChoice());
   EXPECT_FLOAT_EQ(0.1f, opt.GetTemperatureMax());
   EXPECT_FLOAT_EQ(0.25f, opt.GetAmplitudeMin());
   opt.UseTempering(2, 10000.f, 1.f, 1, 10.f, 0.1f);
   EXPECT_EQ(1, opt.GetAlgorithmOption().GetChoice());
   EXPECT_EQ(2, opt.GetTemperatureScheduleOption().GetChoice());
   EXPECT_EQ(1, opt.GetAmplitudeScheduleOption().GetChoice());
   EXPECT_FLOAT_EQ(10000.f, opt.GetTemperatureMax());
   EXPECT_FLOAT_EQ(0.1f, opt.GetAmplitudeMin());
   // UseTempering takes no restart values, so those given to UseAnnealing must still be there.
   EXPECT_EQ(1000, opt.GetNbTrialRetry());
   EXPECT_FLOAT_EQ(10.f, opt.GetMinCostRetry());
   EXPECT_EQ(500, opt.GetMaxNbTrialSinceBest());
}

TEST(MonteCarloObjTest, ProposeMoveMovesASharedSubObjectOnce)
{
   MonteCarloObj opt("move");
   ScriptedObj shared("shared"), a("a"), b("b"); // sub-objects outlive their parents
   a.AddSubObject(shared);
   b.AddSubObject(shared);
   opt.AddObject(a);
   opt.AddObject(b);
   opt.RebuildParameterList();
   opt.ProposeMove(gRootParType);
   opt.ProposeMove(gRootParType);
   // The shared object is reachable through both a and b, yet two proposals must move it twice,
   // not four times.
   EXPECT_EQ(2, shared.mNbMove);
   EXPECT_EQ(2, a.mNbMove);
}

TEST(MonteCarloObjTest, WindowFromTheFactoryShowsTheOptimizedObjects)
{
   MonteCarloObj opt("window");
   EXPECT_EQ(nullptr, opt.WXCreate(nullptr)); // batch mode: no factory, no window
   gWindowFactories.monteCarloObj = MakeFakeWindow;
   MonteCarloWindow* window = opt.WXCreate(nullptr);
   // Reset before the assertions, since a failing ASSERT leaves the test at once and would keep
   // the factory set for later tests.
   gWindowFactories.monteCarloObj = nullptr;
   ASSERT_EQ(gLastWindow, window);
   EXPECT_EQ(window, opt.WXGet());
   ScriptedObj a("a");
   opt.AddObject(a);
   // Adding the same object again must not add a second line to the window.
   opt.AddObject(a);
   ASSERT_EQ(1u, gLastWindow->mLines.size());
   EXPECT_EQ("ScriptedObj:a", gLastWindow->mLines[0]);
   opt.UpdateDisplay();
   EXPECT_EQ(1, gLastWindow->mNbSync);
   opt.WXDestroy();
   EXPECT_EQ(nullptr, opt.WXGet());
}
