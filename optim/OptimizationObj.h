#ifndef VARNEX_OPTIM_OPTIMIZATIONOBJ_H
#define VARNEX_OPTIM_OPTIMIZATIONOBJ_H

#include <atomic>
#include <iosfwd>
#include <map>
#include <string>

#include "core/ObjRegistry.h"
#include "core/RefObjOpt.h"
#include "core/RefinableObj.h"
#include "optim/OptimizationWindow.h"

namespace Varnex
{

class OptimizationObj;
class XMLCrystTag;

// Every optimiser that a user or a file created (private optimisers stay out).
extern ObjRegistry<OptimizationObj> gAllOptimizationObjs;

// The latest log-likelihood an object gave while one world was current.
struct LogLikelihoodStats
{
   float mLastLogLikelihood = 0;
};

// The factor of an object's log-likelihood in the overall cost.
struct DynamicObjWeight
{
   float mWeight = 1.f;
};

// The base of the global optimisers: the objects one optimisation moves, all their parameters
// gathered into one list, the overall cost, the run flags shared with the window, the best cost
// and the option governing periodic saves. Objects are added and never removed, except that an
// object that is destroyed leaves every optimiser holding it.
class OptimizationObj
{
public:
   explicit OptimizationObj(const std::string& name);
   OptimizationObj(const OptimizationObj&) = delete;
   OptimizationObj& operator=(const OptimizationObj&) = delete;
   virtual ~OptimizationObj();

   // A random starting configuration of the optimised parameters: limited ones anywhere between
   // their limits, periodic ones shifted by a random fraction of their period. A configuration
   // that cannot be costed (ConfigurationRefused: a cell whose reflection list cannot be made)
   // is drawn again, up to kMaxNbRandomDraw draws in all; then ConfigurationRefused says why.
   virtual void RandomStart();
   static constexpr int kMaxNbRandomDraw = 50;
   virtual void RunSearch(long& nbTrial, bool silent, float finalCost) = 0;
   // Report hook of the runs; empty here.
   virtual void DisplayReport();
   virtual void XMLOutput(std::ostream& os, int indent) const = 0;
   virtual void XMLInput(std::istream& is, const XMLCrystTag& tag) = 0;
   virtual const std::string& GetClassName() const;
   // The XML element on standard output.
   virtual void Print() const;
   virtual void InitOptions();
   // The optimiser's window, then the windows of the optimised objects.
   virtual void UpdateDisplay();
   virtual OptimizationWindow* WXCreate(ModelWindow* parent) = 0;
   virtual OptimizationWindow* WXGet() const = 0;
   virtual void WXDestroy() = 0;
   virtual void WXDetach() = 0;

   // Adds the object with all its sub-objects; an object already there changes nothing.
   void AddObject(RefinableObj& obj);
   const std::string& GetName() const { return mName; }
   // The registries keep the name given at construction.
   void SetName(const std::string& name) { mName = name; }
   // Only while a run is in progress; the run clears it when it ends.
   void RequestStop();
   // Ends every run in progress at its next trial, and every later run at its first: for a
   // signal that ends the program. Safe to call from a signal handler.
   static void RequestStopOfAllRuns() noexcept;
   static bool IsStopOfAllRunsRequested() { return sStopAllRuns; }
   // The stop flag as the run loops read it, once per trial.
   bool IsStopRequested() const { return mStopRequested || sStopAllRuns; }
   bool IsOptimizing() const { return mIsOptimizing; }
   // The sum of weight x log-likelihood over the objects and all their sub-objects, prepared
   // first (RefinableObj::Prepare of each object added). A configuration that cannot be costed
   // raises ConfigurationRefused.
   float OverallCost();
   // RefinableObj::Prepare of each object added, which passes it to its sub-objects.
   void PrepareObjects();
   void NotifyNewBest();
   void RebuildObjectTree();
   void RebuildParameterList();
   // Fixes or frees every parameter of that type (or a type below it) in all optimised objects.
   void SetTypeFixed(const RefParType* type, bool fixed);

   // The objects added, and those with all their sub-objects, each once.
   const ObjRegistry<RefinableObj>& GetObjRegistry() const { return mRefinedObjList; }
   const ObjRegistry<RefinableObj>& GetRecursiveObjRegistry() const
   {
      return mRecursiveRefinedObjList;
   }
   // The gathered parameter list, which holds the run's saved parameter sets.
   RefinableObj& GetParList() { return mRefParList; }
   float GetBestCost() const { return mBestCost; }
   long GetTrialCounter() const { return mTrialCounter; }
   RefObjOpt& GetXMLAutoSaveOption() { return mXMLAutoSave; }
   const RefObjOpt& GetXMLAutoSaveOption() const { return mXMLAutoSave; }
   const std::map<unsigned long, std::map<const RefinableObj*, LogLikelihoodStats>>&
   GetLogLikelihoodStats() const
   {
      return mLogLikelihoodStats;
   }
   const std::map<const RefinableObj*, DynamicObjWeight>& GetObjWeights() const
   {
      return mDynamicObjWeight;
   }

protected:
   // Takes an object that is being destroyed out of the registries, the statistics and the
   // weights, and drops the gathered parameters (some of them were the object's).
   void ForgetObject(const RefinableObj& obj);

   RefinableObj mRefParList;
   std::string mName;
   // Read by the window's thread during a run.
   std::atomic<long> mTrialCounter{0};
   std::atomic<float> mBestCost{-1.f};
   long mBestParSetIndex = -1;
   unsigned long mCurrentWorld = 0;
   std::map<unsigned long, std::map<const RefinableObj*, LogLikelihoodStats>> mLogLikelihoodStats;
   std::map<const RefinableObj*, DynamicObjWeight> mDynamicObjWeight;
   // Shared with the window's thread.
   std::atomic<bool> mIsOptimizing{false};
   std::atomic<bool> mStopRequested{false};
   ObjRegistry<RefinableObj> mRefinedObjList;
   ObjRegistry<RefinableObj> mRecursiveRefinedObjList;
   RefObjOpt mXMLAutoSave;

private:
   // One draw of RandomStart.
   void DrawRandomConfiguration();

   static std::atomic<bool> sStopAllRuns;
   static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
   friend void ForgetDestroyedObjectInOptimizers(const RefinableObj& obj);
};

} // namespace Varnex

#endif
