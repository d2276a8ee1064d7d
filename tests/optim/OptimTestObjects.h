#ifndef VARNEX_TESTS_OPTIMTESTOBJECTS_H
#define VARNEX_TESTS_OPTIMTESTOBJECTS_H

#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/ConfigurationRefused.h"
#include "core/RefinableObj.h"
#include "core/VarnexException.h"
#include "core/WindowFactories.h"
#include "optim/MonteCarloObj.h"
#include "optim/OptimizationWindow.h"
#include "support/CoutFormatGuard.h"
#include "support/TestSupport.h"

namespace VarnexTest
{

// A funnel with fine ripples: many local minima, one global minimum 0 at (0.73, 0.21, 0.6). x and
// y are limited to [0, 1], phi is periodic with period 1. Along each of them the local minima lie
// about 0.12 apart, the nearest costing 0.143 or more, the barriers 0.3 to 0.4 high.
class ToyLandscape : public Varnex::RefinableObj
{
public:
   static constexpr float TARGET_X = 0.73f, TARGET_Y = 0.21f, TARGET_PHI = 0.6f;

   explicit ToyLandscape(const std::string& name, float x = 0.1f, float y = 0.9f, float phi = 0.1f)
       : mX(x), mY(y), mPhi(phi)
   {
      SetName(name);
      AddPar(Varnex::RefinablePar("x", &mX, 0, 1, Varnex::gParTypeTranslationX, 0, true, false,
                                  true, false, 1, 1));
      AddPar(Varnex::RefinablePar("y", &mY, 0, 1, Varnex::gParTypeTranslationY, 0, true, false,
                                  true, false, 1, 1));
      AddPar(Varnex::RefinablePar("phi", &mPhi, 0, 1, Varnex::gParTypeOrientation, 0, false, false,
                                  true, true, 1, 1));
   }
   const std::string& GetClassName() const override
   {
      static const std::string name = "ToyLandscape";
      return name;
   }
   float GetLogLikelihood() const override
   {
      ++mNbCostCall;
      const auto ripples = [](double d) { return 0.2 * (1 - std::cos(2 * M_PI * 8 * d)); };
      const double dx = mX - TARGET_X, dy = mY - TARGET_Y, dphi = mPhi - TARGET_PHI;
      const double cost = 10 * dx * dx + ripples(dx) + 10 * dy * dy + ripples(dy) +
                          10 / (2 * M_PI * M_PI) * (1 - std::cos(2 * M_PI * dphi)) + ripples(dphi);
      return static_cast<float>(cost);
   }
   float mX, mY, mPhi;
   // Read by a test's other thread while a run goes on.
   mutable std::atomic<long> mNbCostCall{0};
};

// One limited parameter x in [0, 1] and a cost chosen by the test (flat by default); counts its
// random moves (one per trial), and can raise an exception at a chosen cost evaluation.
class ScriptedObj : public Varnex::RefinableObj
{
public:
   explicit ScriptedObj(const std::string& name, float x = 0.5f) : mX(x)
   {
      SetName(name);
      AddPar(Varnex::RefinablePar("x", &mX, 0, 1, Varnex::gParTypeTranslationX, 0, true, false,
                                  true, false, 1, 1));
      GetPar(0).AttachClock(mClock);
   }
   const std::string& GetClassName() const override
   {
      static const std::string name = "ScriptedObj";
      return name;
   }
   float GetLogLikelihood() const override
   {
      ++mNbCostCall;
      if (mX > mRefuseAbove)
         ++mNbCostRefused;
      if (mNbCostCall == mThrowAtCall)
         throw Varnex::VarnexException("ScriptedObj: cost failed");
      return mCost ? mCost(mX) : mFlatCost;
   }
   // Counts the moves actually made: the base does nothing for an object that already moved in
   // this trial, and otherwise ticks the parameter's clock (even with a zero amplitude).
   void RandomMove(float amplitude, const Varnex::RefParType* type) override
   {
      const Varnex::RefinableObjClock before = mClock;
      RefinableObj::RandomMove(amplitude, type);
      if (mClock > before)
         ++mNbMove;
   }
   void BeginOptimization(bool allowApproximations, bool enableRestraints) override
   {
      ++mNbBegin;
      RefinableObj::BeginOptimization(allowApproximations, enableRestraints);
   }
   void EndOptimization() override
   {
      ++mNbEnd;
      RefinableObj::EndOptimization();
   }
   void OnNewBestConfig() override { ++mNbNewBest; }
   // Cannot be costed while x lies above mRefuseAbove, as a cell too large for its reflections.
   void Prepare() override
   {
      ++mNbPrepare;
      if (!(mX > mRefuseAbove))
         return;
      ++mNbRefusal;
      throw Varnex::ConfigurationRefused("ScriptedObj: x=" + std::to_string(mX) +
                                         " cannot be costed");
   }

   float mX;
   float mRefuseAbove = 2;
   long mNbPrepare = 0, mNbRefusal = 0;
   // Costs asked of a configuration that Prepare refuses.
   mutable long mNbCostRefused = 0;
   Varnex::RefinableObjClock mClock;
   float mFlatCost = 5;
   std::function<float(float)> mCost;
   mutable long mNbCostCall = 0;
   long mThrowAtCall = -1;
   long mNbMove = 0;
   int mNbBegin = 0, mNbEnd = 0;
   long mNbNewBest = 0;
};

// What a Monte-Carlo optimiser asks of its window.
class FakeMonteCarloWindow : public Varnex::MonteCarloWindow
{
public:
   void SyncFromModel() override { ++mNbSync; }
   void RequestEnable(bool) override {}
   void Detach() override { mDetached = true; }
   void AddOptimizedObjectLine(Varnex::RefinableObj& obj) override
   {
      mLines.push_back(obj.GetClassName() + ":" + obj.GetName());
   }
   void RefreshTrialCount(long nbTrialToGo) override
   {
      ++mNbRefresh;
      mTrialsToGo.push_back(nbTrialToGo);
   }

   int mNbSync = 0;
   int mNbRefresh = 0;
   std::vector<long> mTrialsToGo;
   bool mDetached = false;
   std::vector<std::string> mLines;
};

// How many times `what` stands in `text`.
inline int CountOf(const std::string& text, const std::string& what)
{
   int n = 0;
   for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1))
      ++n;
   return n;
}

// Runs the optimiser and returns what it printed; std::cout's format is restored afterwards.
inline std::string RunCaptured(Varnex::MonteCarloObj& opt, long& nbTrial, bool silent,
                               float finalCost)
{
   CoutFormatGuard guard;
   CoutCapture capture;
   opt.RunSearch(nbTrial, silent, finalCost);
   return capture.str();
}

// The optimiser-window factory of the tests: remembers the last window it made.
inline FakeMonteCarloWindow* gWindow = nullptr;
inline Varnex::MonteCarloWindow* MakeWindow(Varnex::ModelWindow*, Varnex::MonteCarloObj&)
{
   gWindow = new FakeMonteCarloWindow;
   return gWindow;
}

// Gives the optimiser a fake window (gWindow) made through the factory, as a program would.
inline void OpenFakeWindow(Varnex::MonteCarloObj& opt)
{
   Varnex::gWindowFactories.monteCarloObj = MakeWindow;
   opt.WXCreate(nullptr);
   Varnex::gWindowFactories.monteCarloObj = nullptr;
}

} // namespace VarnexTest

#endif
