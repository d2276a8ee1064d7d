#ifndef VARNEX_CORE_REFINABLEOBJ_H
#define VARNEX_CORE_REFINABLEOBJ_H

#include <atomic>
#include <concepts>
#include <iosfwd>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/CrystVector.h"
#include "core/ModelWindow.h"
#include "core/ObjRegistry.h"
#include "core/RefObjOpt.h"
#include "core/RefinableObjClock.h"
#include "core/RefinablePar.h"
#include "core/Restraint.h"

namespace Varnex
{

class RefinableObj;
class XMLCrystTag;

// Called first thing by every refinable object's destructor, so that holders outside the object
// tree (the optimisers) can forget it; set by the optimiser module. Only the address may be used.
using RefinableObjDestroyedHook = void (*)(const RefinableObj& obj);
extern RefinableObjDestroyedHook gRefinableObjDestroyedHook;

// Every refinable object, and the top-level ones (crystals, data sets, powder patterns) that a
// user can add to an optimisation.
extern ObjRegistry<RefinableObj> gAllRefinableObjs;
extern ObjRegistry<RefinableObj> gTopRefinableObjs;

// The base of every model object with refinable parameters: it owns its parameters and lists
// its restraints, options, sub-objects (whose parameters join its optimisation) and clients (the
// objects that use it). Subclasses that combine several refinable bases derive from it virtually.
// Walks over sub-objects stop where they meet an object already being walked, so a cycle of
// sub-objects cannot recurse forever.
class RefinableObj
{
public:
   RefinableObj();
   // Internal objects (the Z-matrix move minimiser) stay out of gAllRefinableObjs.
   explicit RefinableObj(bool internalUseOnly);
   RefinableObj(const RefinableObj&) = delete;
   RefinableObj& operator=(const RefinableObj&) = delete;
   virtual ~RefinableObj();

   virtual const std::string& GetClassName() const;
   virtual const std::string& GetName() const;
   // Also renames the sub-object registry.
   virtual void SetName(const std::string& name);
   virtual void Print() const;
   virtual void RegisterClient(RefinableObj& obj) const;
   virtual void UnregisterClient(RefinableObj& obj) const;
   // Called on each client of an object that is being destroyed, once the object has left the
   // client's sub-objects: a client that keeps a pointer of its own to it drops it here. Only the
   // address may be used.
   virtual void ForgetDestroyedObject(const RefinableObj& obj);
   // The second flag is passed on by overrides and read by none.
   virtual void BeginOptimization(bool allowApproximations, bool enableRestraints);
   virtual void EndOptimization();
   virtual void RandomizeConfiguration();
   virtual void RandomMove(float mutationAmplitude, const RefParType* type);
   virtual float GetLogLikelihood() const;
   virtual unsigned int GetNbLSQFunction() const;
   virtual const CrystVector<float>& GetLSQCalc(unsigned int n) const;
   virtual const CrystVector<float>& GetLSQObs(unsigned int n) const;
   virtual const CrystVector<float>& GetLSQWeight(unsigned int n) const;
   // Central difference of GetLSQCalc(n); the result refers to the object's buffer.
   virtual const CrystVector<float>& GetLSQDeriv(unsigned int n, RefinablePar& par);
   virtual void XMLOutput(std::ostream& os, int indent) const;
   virtual void XMLInput(std::istream& is, const XMLCrystTag& tag);
   virtual void UpdateDisplay() const;
   // Gives every parameter of this object found in obj a group number of its own.
   virtual void GetGeneGroup(const RefinableObj& obj, CrystVector<unsigned int>& groupIndex,
                             unsigned int& firstGroup) const;
   virtual float GetRestraintCost() const;
   virtual void OnNewBestConfig();
   virtual void Prepare();
   virtual ModelWindow* WXCreate(ModelWindow* parent);

   // Parameters.
   long GetNbPar() const { return static_cast<long>(mvpRefPar.size()); }
   // Not range-checked: i must be below GetNbPar(). Any integer type, so that GetPar(0) is not
   // taken for a null float address.
   template <std::integral I> RefinablePar& GetPar(I i) { return *mvpRefPar[i]; }
   template <std::integral I> const RefinablePar& GetPar(I i) const { return *mvpRefPar[i]; }
   // Null, after a message and the object's listing, when there is none.
   RefinablePar* GetPar(const std::string& name);
   const RefinablePar* GetPar(const std::string& name) const;
   RefinablePar* GetPar(const float* value);
   const RefinablePar* GetPar(const float* value) const;
   // -1 when there is none; two parameters of that name raise VarnexException.
   long FindPar(const std::string& name) const;
   // The highest index driving that float, -1 when none.
   long FindPar(const float* value) const;
   // Appends a copy of the parameter (never its window field).
   void AddPar(const RefinablePar& par);
   // Appends the parameter itself, owned when the delete-parameters flag is set.
   void AddPar(RefinablePar* par);
   // Appends (without owning) every parameter of another object.
   void AddPar(RefinableObj& obj);
   // Takes the parameter out of the list without deleting it.
   void RemovePar(RefinablePar* par);
   void ResetParList();
   void SetDeleteParamsOnDestroy(bool deleteParams) { mDeleteRefParInDestructor = deleteParams; }
   const RefinableObjClock& GetClockParList() const { return mRefParListClock; }

   // Over this object's parameters, then those of every sub-object.
   void FixAll();
   void UnfixAll();
   void SetFixed(const RefParType* type, bool isFixed);
   void SetLimitsAroundValue(const RefParType* type, float a, float b);
   void SetMoveStep(const RefParType* type, float step);

   // Options (members of the object).
   void AddOption(RefObjOpt* option);
   long GetNbOption() const { return mOptionRegistry.GetNb(); }
   RefObjOpt& GetOption(long i) { return mOptionRegistry.GetObject(i); }
   const RefObjOpt& GetOption(long i) const { return mOptionRegistry.GetObject(i); }

   // Sub-objects: objects whose parameters belong to this object's optimisation. Not owned.
   void AddSubObject(RefinableObj& obj);
   void RemoveSubObject(RefinableObj& obj);
   ObjRegistry<RefinableObj>& GetSubObjRegistry() { return mSubObjRegistry; }
   const ObjRegistry<RefinableObj>& GetSubObjRegistry() const { return mSubObjRegistry; }

   // Restraints: never owned, no duplicate check.
   void AddRestraint(Restraint* restraint) { mvpRestraint.push_back(restraint); }
   void RemoveRestraint(Restraint* restraint);

   // Set by the run's worker in BeginOptimization and EndOptimization; any thread may read it.
   bool IsBeingRefined() const { return mIsbeingRefined; }

   // Free parameters: not fixed and in use, as last indexed. Adding, removing or resetting
   // parameters invalidates the index (count -1) until it is rebuilt.
   void UpdateFreeParIndex();
   long GetNbFreePar() const { return mNbRefParNotFixed; }
   RefinablePar& GetFreePar(long i) { return *mvpRefPar[mRefparNotFixedIndex(i)]; }

   // Saved parameter sets: snapshots of every parameter value, by id. An id that has no set
   // raises VarnexException.
   unsigned long CreateParamSet(const std::string& name = "");
   // Reuses the set's storage while the parameter count is unchanged.
   void SaveParamSet(unsigned long id);
   // Sets every free parameter that the set covers; fixed and unused ones keep their values.
   void RestoreParamSet(unsigned long id);
   const CrystVector<float>& GetParamSetValues(unsigned long id) const;
   void EraseAllParamSets();

   // Lets this object and all its sub-objects move again in the next trial.
   void ClearRandomMoveFlag();

   ModelWindow* WXGet() const { return mpWXWindow; }
   void WXDestroy();
   // Forgets the window without deleting it (the window calls this when it is destroyed first).
   void WXDetach() { mpWXWindow = nullptr; }

protected:
   // For overrides that make a move of their own instead of the base's (a crystal swapping two
   // scatterers): the object has moved in this trial.
   bool IsRandomMoveDone() const { return mRandomMoveIsDone; }
   void SetRandomMoveDone() { mRandomMoveIsDone = true; }
   // For GetGeneGroup overrides: every parameter of this object found in obj gets one and the
   // same new group number, so that they move together as one gene.
   void GetOneGeneGroup(const RefinableObj& obj, CrystVector<unsigned int>& groupIndex,
                        unsigned int& firstGroup) const;

private:
   using ParamSet = std::pair<CrystVector<float>, std::string>;
   const ParamSet& FindParamSet(unsigned long id) const;
   ParamSet& FindParamSet(unsigned long id);
   void InvalidateFreeParIndex() { mNbRefParNotFixed = -1; }

   // The walks over sub-objects that can meet a cycle; each marks the objects it is inside.
   enum class Walk : unsigned int
   {
      FixAll,
      UnfixAll,
      SetFixed,
      SetLimitsAroundValue,
      SetMoveStep,
      Prepare,
      BeginOptimization,
      EndOptimization,
      RandomizeConfiguration,
      ClearRandomMoveFlag,
      LatestListClock,
      LatestParListClock,
      RegisterRecursive
   };
   class WalkGuard
   {
   public:
      WalkGuard(const RefinableObj& obj, Walk walk);
      ~WalkGuard();
      WalkGuard(const WalkGuard&) = delete;
      WalkGuard& operator=(const WalkGuard&) = delete;
      // False when the object was already inside this walk: the caller must not go on.
      bool Entered() const { return mEntered; }

   private:
      const RefinableObj& mObj;
      unsigned int mBit;
      bool mEntered;
   };
   friend void GetLatestListClock(const ObjRegistry<RefinableObj>& reg, RefinableObjClock& clock);
   friend void GetLatestParListClock(const ObjRegistry<RefinableObj>& reg,
                                     RefinableObjClock& clock);
   friend void RegisterRecursive(RefinableObj& obj, ObjRegistry<RefinableObj>& reg);

   std::string mName;
   std::vector<RefinablePar*> mvpRefPar;
   std::vector<Restraint*> mvpRestraint;
   std::map<unsigned long, ParamSet> mvpSavedValuesSet;
   long mNbRefParNotFixed = -1;
   CrystVector<long> mRefparNotFixedIndex;
   std::atomic<bool> mIsbeingRefined{false};
   ObjRegistry<RefinableObj> mSubObjRegistry;
   mutable ObjRegistry<RefinableObj> mClientObjRegistry;
   ObjRegistry<RefObjOpt> mOptionRegistry;
   bool mDeleteRefParInDestructor = true;
   RefinableObjClock mRefParListClock;
   bool mRandomMoveIsDone = false;
   CrystVector<float> mLSQDeriv;
   ModelWindow* mpWXWindow = nullptr;
   mutable unsigned int mActiveWalks = 0;
};

// Raises the clock to the latest change of membership of the registry or of any sub-object
// registry below it.
void GetLatestListClock(const ObjRegistry<RefinableObj>& reg, RefinableObjClock& clock);
// Raises the clock to the latest change of any parameter list of the objects below the registry.
void GetLatestParListClock(const ObjRegistry<RefinableObj>& reg, RefinableObjClock& clock);
// Registers the object and, recursively, its sub-objects (those already there are kept once).
void RegisterRecursive(RefinableObj& obj, ObjRegistry<RefinableObj>& reg);

} // namespace Varnex

#endif
