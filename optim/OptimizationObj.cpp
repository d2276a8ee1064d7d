#include "optim/OptimizationObj.h"

#include <algorithm>
#include <iostream>
#include <mutex>
#include <vector>

#include "core/ConfigurationRefused.h"
#include "core/InformUser.h"
#include "core/Random.h"
#include "core/StartupOrder.h"

namespace Varnex
{

VARNEX_REGISTRY_STARTUP ObjRegistry<OptimizationObj>
    gAllOptimizationObjs("List of all Optimization objects");

namespace
{
// Every optimiser alive, private ones included, so that a destroyed object can leave them all.
// Private optimisers are made on the run's thread (inside conformation moves), hence the lock.
// Built before and destroyed after every ordinary static object, as the registries are.
VARNEX_REGISTRY_STARTUP std::mutex gLiveOptimizersMutex;
VARNEX_REGISTRY_STARTUP std::vector<OptimizationObj*> gLiveOptimizers;

const std::string* XMLAutoSaveName()
{
   static const std::string name = "Save Best Config Regularly";
   return &name;
}

const std::string* XMLAutoSaveChoices()
{
   static const std::string choices[] = {"No", "Every day", "Every hour", "Every 10mn",
                                         "Every new best config (a lot ! Not Recommended !)"};
   return choices;
}
} // namespace

void ForgetDestroyedObjectInOptimizers(const RefinableObj& obj)
{
   const std::lock_guard<std::mutex> lock(gLiveOptimizersMutex);
   for (OptimizationObj* optimizer : gLiveOptimizers)
      optimizer->ForgetObject(obj);
}

OptimizationObj::OptimizationObj(const std::string& name)
    : mName(name), mRefinedObjList("OptimizationObj: " + name + " RefinableObj registry"),
      mRecursiveRefinedObjList("OptimizationObj: " + name + " recursive RefinableObj registry")
{
   // The gathered list only points to parameters owned by the optimised objects.
   mRefParList.SetDeleteParamsOnDestroy(false);
   gRefinableObjDestroyedHook = ForgetDestroyedObjectInOptimizers;
   const std::lock_guard<std::mutex> lock(gLiveOptimizersMutex);
   gLiveOptimizers.push_back(this);
}

OptimizationObj::~OptimizationObj()
{
   gAllOptimizationObjs.Unregister(*this);
   const std::lock_guard<std::mutex> lock(gLiveOptimizersMutex);
   gLiveOptimizers.erase(std::remove(gLiveOptimizers.begin(), gLiveOptimizers.end(), this),
                         gLiveOptimizers.end());
}

void OptimizationObj::ForgetObject(const RefinableObj& obj)
{
   // The gathered list itself is destroyed with its optimiser, which has already left the list
   // of live optimisers by then.
   if (mRecursiveRefinedObjList.Find(obj) < 0 && mRefinedObjList.Find(obj) < 0)
      return;
   // Reset first: the registries then change after the gathered list, which makes the next
   // RebuildParameterList gather the remaining parameters again.
   mRefParList.ResetParList();
   RefinableObj& object = const_cast<RefinableObj&>(obj);
   mRefinedObjList.Unregister(object);
   mRecursiveRefinedObjList.Unregister(object);
   for (auto& worldStats : mLogLikelihoodStats)
      worldStats.second.erase(&obj);
   mDynamicObjWeight.erase(&obj);
}

void OptimizationObj::RandomStart()
{
   RebuildParameterList();
   for (int draw = 1;; ++draw)
   {
      DrawRandomConfiguration();
      try
      {
         PrepareObjects();
         return;
      }
      catch (const ConfigurationRefused& refusal)
      {
         if (draw == kMaxNbRandomDraw)
            throw ConfigurationRefused(
                "Random start of " + mName + ": none of " + std::to_string(kMaxNbRandomDraw) +
                " random configurations can be costed; the last one: " + refusal.what() +
                ". Narrow the limits of the free lattice parameters.");
         if (draw == 1)
            gInformUserHook("Random start of " + mName + ": " + refusal.what() +
                            "; drawing again (at most " + std::to_string(kMaxNbRandomDraw) +
                            " draws)");
      }
   }
}

void OptimizationObj::DrawRandomConfiguration()
{
   for (long i = 0; i < mRefParList.GetNbFreePar(); ++i)
   {
      RefinablePar& par = mRefParList.GetFreePar(i);
      const float u = RandomUniform();
      if (par.IsLimited())
         par.ShiftTo(par.GetMin() + u * (par.GetMax() - par.GetMin()));
      else if (par.IsPeriodic())
         par.ShiftBy(u * par.GetPeriod());
   }
}

void OptimizationObj::PrepareObjects()
{
   for (long i = 0; i < mRefinedObjList.GetNb(); ++i)
      mRefinedObjList.GetObject(i).Prepare();
}

void OptimizationObj::DisplayReport() {}

const std::string& OptimizationObj::GetClassName() const
{
   static const std::string className = "OptimizationObj";
   return className;
}

void OptimizationObj::Print() const
{
   XMLOutput(std::cout, 0);
}

void OptimizationObj::InitOptions()
{
   mXMLAutoSave.Init(5, XMLAutoSaveName(), XMLAutoSaveChoices());
}

void OptimizationObj::UpdateDisplay()
{
   if (OptimizationWindow* window = WXGet())
      window->SyncFromModel();
   for (long i = 0; i < mRefinedObjList.GetNb(); ++i)
      mRefinedObjList.GetObject(i).UpdateDisplay();
}

void OptimizationObj::AddObject(RefinableObj& obj)
{
   RebuildObjectTree();
   const bool isNew = mRefinedObjList.Find(obj) < 0;
   mRefinedObjList.Register(obj);
   RegisterRecursive(obj, mRecursiveRefinedObjList);
   // An object added again already has its line.
   OptimizationWindow* window = WXGet();
   if (isNew && window != nullptr)
      window->AddOptimizedObjectLine(obj);
}

void OptimizationObj::RequestStop()
{
   if (mIsOptimizing)
      mStopRequested = true;
}

std::atomic<bool> OptimizationObj::sStopAllRuns{false};

void OptimizationObj::RequestStopOfAllRuns() noexcept
{
   sStopAllRuns = true;
}

float OptimizationObj::OverallCost()
{
   // The cost of the configuration as it stands: a cell that moved brings other reflections
   // into range, so the objects prepare again (clock comparisons only when nothing moved).
   PrepareObjects();
   float cost = 0;
   for (long i = 0; i < mRecursiveRefinedObjList.GetNb(); ++i)
   {
      const RefinableObj& obj = mRecursiveRefinedObjList.GetObject(i);
      const float llk = obj.GetLogLikelihood();
      if (llk != 0)
         mLogLikelihoodStats[mCurrentWorld][&obj].mLastLogLikelihood = llk;
      const float weight = mDynamicObjWeight.try_emplace(&obj).first->second.mWeight;
      cost += weight * llk;
   }
   return cost;
}

void OptimizationObj::NotifyNewBest()
{
   for (long i = 0; i < mRecursiveRefinedObjList.GetNb(); ++i)
      mRecursiveRefinedObjList.GetObject(i).OnNewBestConfig();
}

void OptimizationObj::RebuildObjectTree()
{
   RefinableObjClock latest;
   GetLatestListClock(mRefinedObjList, latest);
   if (!(latest > mRecursiveRefinedObjList.GetClockList()))
      return;
   mRecursiveRefinedObjList.UnregisterAll();
   for (long i = 0; i < mRefinedObjList.GetNb(); ++i)
      RegisterRecursive(mRefinedObjList.GetObject(i), mRecursiveRefinedObjList);
}

void OptimizationObj::RebuildParameterList()
{
   RebuildObjectTree();
   RefinableObjClock latest;
   GetLatestParListClock(mRecursiveRefinedObjList, latest);
   if (latest > mRefParList.GetClockParList() ||
       mRecursiveRefinedObjList.GetClockList() > mRefParList.GetClockParList())
   {
      mRefParList.ResetParList();
      for (long i = 0; i < mRecursiveRefinedObjList.GetNb(); ++i)
         mRefParList.AddPar(mRecursiveRefinedObjList.GetObject(i));
   }
   // Parameters fixed or freed since the last call change no clock: index them every time.
   mRefParList.UpdateFreeParIndex();
   for (long i = 0; i < mRecursiveRefinedObjList.GetNb(); ++i)
      mRecursiveRefinedObjList.GetObject(i).UpdateFreeParIndex();
}

void OptimizationObj::SetTypeFixed(const RefParType* type, bool fixed)
{
   RebuildObjectTree();
   for (long i = 0; i < mRecursiveRefinedObjList.GetNb(); ++i)
      mRecursiveRefinedObjList.GetObject(i).SetFixed(type, fixed);
}

} // namespace Varnex
