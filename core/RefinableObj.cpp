/*
 * Keeps the lists that tie a model object together (parameters, restraints, options, sub-objects,
 * clients) and carries bulk operations down through the sub-objects. Such a walk handles the
 * object itself first, then calls the same method on its sub-objects, and a WalkGuard ends the
 * recursion where a cycle returns to an object still being walked. Changes to the parameter list
 * tick mRefParListClock and drop the free-parameter index. Destruction undoes the links in order:
 * outside holders and clients forget the object before its parameters are deleted.
 */
#include "core/RefinableObj.h"

#include <algorithm>
#include <iostream>

#include "core/Format.h"
#include "core/VarnexException.h"
#include "core/WindowFactories.h"

namespace Varnex
{

// Constant-initialised to null, so an object destroyed while no hook is set just skips the call.
RefinableObjDestroyedHook gRefinableObjDestroyedHook = nullptr;

// Built before any ordinary static object, in this order.
VARNEX_REGISTRY_STARTUP ObjRegistry<RefinableObj> gAllRefinableObjs("Global RefinableObj registry");
VARNEX_REGISTRY_STARTUP ObjRegistry<RefinableObj>
    gTopRefinableObjs("Global Top RefinableObj registry");

// One bit per walk: Prepare has the value 5, so its bit is 1u << 5 = 32, and a Prepare started
// inside BeginOptimization (bit 64) is not blocked. mEntered uses mBit and must read the mask
// before the body sets the bit.
RefinableObj::WalkGuard::WalkGuard(const RefinableObj& obj, Walk walk)
    : mObj(obj), mBit(1u << static_cast<unsigned int>(walk)),
      mEntered((obj.mActiveWalks & mBit) == 0)
{
   mObj.mActiveWalks |= mBit;
}

RefinableObj::WalkGuard::~WalkGuard()
{
   // Only the guard that set the bit clears it; a nested one would otherwise unmark an object
   // whose outer walk still runs. The bit goes when the visit ends, so an object shared by two
   // parents is visited twice: this stops cycles, not repeats.
   if (mEntered)
      mObj.mActiveWalks &= ~mBit;
}

RefinableObj::RefinableObj() : RefinableObj(false) {}

RefinableObj::RefinableObj(bool internalUseOnly)
    : mSubObjRegistry("Registry for sub-objects"), mClientObjRegistry("Registry for Clients")
{
   if (!internalUseOnly)
      gAllRefinableObjs.Register(*this);
}

// The subclass parts are already gone here, so virtual calls on this object reach the base
// versions; that is why the hook and the clients get no more than an address to compare.
RefinableObj::~RefinableObj()
{
   if (gRefinableObjDestroyedHook != nullptr)
      gRefinableObjDestroyedHook(*this);
   // No client may keep the object as a sub-object or by a pointer of its own. A copy of the
   // list, since a client may leave it.
   std::vector<RefinableObj*> clients;
   for (long i = 0; i < mClientObjRegistry.GetNb(); ++i)
      clients.push_back(&mClientObjRegistry.GetObject(i));
   for (RefinableObj* client : clients)
   {
      client->mSubObjRegistry.Unregister(*this);
      client->ForgetDestroyedObject(*this);
   }
   if (mDeleteRefParInDestructor)
      for (RefinablePar* par : mvpRefPar)
         delete par;
   gAllRefinableObjs.Unregister(*this);
   // Without this, the destructor of a sub-object that lists this object as a client would later
   // call into a destroyed object.
   for (long i = 0; i < mSubObjRegistry.GetNb(); ++i)
      mSubObjRegistry.GetObject(i).UnregisterClient(*this);
   WXDestroy();
}

const std::string& RefinableObj::GetClassName() const
{
   static const std::string className = "RefinableObj";
   return className;
}

const std::string& RefinableObj::GetName() const
{
   return mName;
}

void RefinableObj::SetName(const std::string& name)
{
   mName = name;
   mSubObjRegistry.SetName("Registry for sub-objects of " + mName);
}

void RefinableObj::Print() const
{
   std::cout << "Refinable Object:" << mName << ", with " << GetNbPar() << " parameters"
             << std::endl;
   for (long i = 0; i < GetNbPar(); ++i)
   {
      const RefinablePar& par = GetPar(i);
      // The heading counts unused parameters, but they are not listed and the others keep their
      // numbers: with parameter 1 of 3 unused, the lines start with #0# and #2#.
      if (!par.IsUsed())
         continue;
      std::cout << "#" << i << "#" << par.GetName() << ": "
                << FormatFloat(par.GetDisplayValue(), 18, 12) << " ";
      if (par.IsFixed())
         std::cout << "Fixed";
      else if (par.IsLimited())
      {
         std::cout << "Limited (" << par.GetDisplayMin() << "," << par.GetDisplayMax() << ")";
         if (par.IsPeriodic())
            std::cout << ",Periodic";
      }
      std::cout << std::endl;
   }
}

void RefinableObj::RegisterClient(RefinableObj& obj) const
{
   mClientObjRegistry.Register(obj);
}

void RefinableObj::UnregisterClient(RefinableObj& obj) const
{
   mClientObjRegistry.Unregister(obj);
}

void RefinableObj::ForgetDestroyedObject(const RefinableObj&) {}

void RefinableObj::BeginOptimization(bool allowApproximations, bool)
{
   const WalkGuard guard(*this, Walk::BeginOptimization);
   if (!guard.Entered())
      return;
   mIsbeingRefined = true;
   Prepare();
   for (long i = 0; i < mSubObjRegistry.GetNb(); ++i)
      mSubObjRegistry.GetObject(i).BeginOptimization(allowApproximations, false);
   if (mpWXWindow != nullptr)
      mpWXWindow->RequestEnable(false);
}

void RefinableObj::EndOptimization()
{
   const WalkGuard guard(*this, Walk::EndOptimization);
   if (!guard.Entered())
      return;
   // Cleared before the refresh, so window code that asks IsBeingRefined during it gets false.
   mIsbeingRefined = false;
   UpdateDisplay();
   for (long i = 0; i < mSubObjRegistry.GetNb(); ++i)
      mSubObjRegistry.GetObject(i).EndOptimization();
   if (mpWXWindow != nullptr)
      mpWXWindow->RequestEnable(true);
}

float RefinableObj::GetLogLikelihood() const
{
   float sum = 0;
   for (const Restraint* restraint : mvpRestraint)
      sum += restraint->GetLogLikelihood();
   return sum;
}

// The qualified call bypasses overrides, so a subclass that adds terms of its own to
// GetLogLikelihood still gets the restraint sum alone here.
float RefinableObj::GetRestraintCost() const
{
   return RefinableObj::GetLogLikelihood();
}

void RefinableObj::XMLOutput(std::ostream&, int) const {}

void RefinableObj::XMLInput(std::istream&, const XMLCrystTag&) {}

void RefinableObj::UpdateDisplay() const
{
   if (mpWXWindow != nullptr)
      mpWXWindow->SyncFromModel();
}

void RefinableObj::OnNewBestConfig() {}

void RefinableObj::Prepare()
{
   // Called before every trial's cost: a leaf has nothing to walk.
   if (mSubObjRegistry.GetNb() == 0)
      return;
   const WalkGuard guard(*this, Walk::Prepare);
   if (!guard.Entered())
      return;
   for (long i = 0; i < mSubObjRegistry.GetNb(); ++i)
      mSubObjRegistry.GetObject(i).Prepare();
}

ModelWindow* RefinableObj::WXCreate(ModelWindow* parent)
{
   if (gWindowFactories.refinableObj == nullptr)
      return nullptr;
   mpWXWindow = gWindowFactories.refinableObj(parent, *this);
   return mpWXWindow;
}

void RefinableObj::WXDestroy()
{
   ModelWindow* window = mpWXWindow;
   // Cleared before the delete, so that nothing run by the window's destructor can reach the dying
   // window through this object.
   mpWXWindow = nullptr;
   delete window;
}

RefinablePar* RefinableObj::GetPar(const std::string& name)
{
   // as_const selects the const overload; without it this method would call itself forever.
   return const_cast<RefinablePar*>(std::as_const(*this).GetPar(name));
}

const RefinablePar* RefinableObj::GetPar(const std::string& name) const
{
   const long i = FindPar(name);
   if (i >= 0)
      return mvpRefPar[i];
   std::cout << "RefinableObj::GetPar(name):Cannot find parameter :" << name << std::endl;
   Print();
   return nullptr;
}

RefinablePar* RefinableObj::GetPar(const float* value)
{
   return const_cast<RefinablePar*>(std::as_const(*this).GetPar(value));
}

const RefinablePar* RefinableObj::GetPar(const float* value) const
{
   const long i = FindPar(value);
   if (i >= 0)
      return mvpRefPar[i];
   std::cout << "RefinableObj::GetPar(*f):Cannot find parameter :" << value << std::endl;
   Print();
   return nullptr;
}

long RefinableObj::FindPar(const std::string& name) const
{
   long found = -1;
   // The scan goes on after a match so that a second one is noticed: with the names a, b, a it
   // finds index 2, then throws at index 0.
   for (long i = GetNbPar() - 1; i >= 0; --i)
   {
      if (mvpRefPar[i]->GetName() != name)
         continue;
      if (found >= 0)
      {
         const std::string message =
             "found duplicate refinable variable name ! This *cannot* be !!" + name;
         std::cout << "RefinableObj::FindPar(name) : " << message << std::endl;
         throw VarnexException("RefinableObj::FindPar(name) : " + message);
      }
      found = i;
   }
   return found;
}

long RefinableObj::FindPar(const float* value) const
{
   long found = -1;
   // Scanning from the end keeps the highest index. If parameters 1 and 4 drive the same float, 4
   // is found first, 1 prints the message and ends the loop, and 4 is returned without an
   // exception.
   for (long i = GetNbPar() - 1; i >= 0; --i)
   {
      if (mvpRefPar[i]->GetPointer() != value)
         continue;
      if (found >= 0)
      {
         std::cout << "RefinableObj::FindPar(*f) : "
                   << "found duplicate refinable variable name ! This *cannot* be !!" << value
                   << std::endl;
         break;
      }
      found = i;
   }
   return found;
}

void RefinableObj::AddPar(const RefinablePar& par)
{
   AddPar(new RefinablePar(par));
}

void RefinableObj::AddPar(RefinablePar* par)
{
   mvpRefPar.push_back(par);
   mRefParListClock.Tick();
   InvalidateFreeParIndex();
}

void RefinableObj::AddPar(RefinableObj& obj)
{
   // Both lists then hold the same pointers, so at most one of the two objects may have its delete
   // flag set, and the parameters must not be used here once their owner has deleted them.
   for (long i = 0; i < obj.GetNbPar(); ++i)
      AddPar(&obj.GetPar(i));
}

void RefinableObj::RemovePar(RefinablePar* par)
{
   const auto pos = std::find(mvpRefPar.begin(), mvpRefPar.end(), par);
   // par must point to a live parameter even when it is not in the list, because the message reads
   // its name.
   if (pos == mvpRefPar.end())
      throw VarnexException("RefinableObj::RemovePar():" + par->GetName() +
                            "is not in this object:" + mName);
   mvpRefPar.erase(pos);
   mRefParListClock.Tick();
   InvalidateFreeParIndex();
}

void RefinableObj::ResetParList()
{
   // The parameters are deleted while the list still names them; with the flag clear they are just
   // dropped. The saved sets hold values for the old list, so they are erased as well.
   if (mDeleteRefParInDestructor)
      for (RefinablePar* par : mvpRefPar)
         delete par;
   mvpRefPar.clear();
   InvalidateFreeParIndex();
   EraseAllParamSets();
   mRefParListClock.Tick();
}

// Leaves the free-parameter index as it was: GetFreePar goes on using the old one until
// UpdateFreeParIndex runs. The same holds for UnfixAll and SetFixed.
void RefinableObj::FixAll()
{
   const WalkGuard guard(*this, Walk::FixAll);
   if (!guard.Entered())
      return;
   for (RefinablePar* par : mvpRefPar)
      par->SetFixed(true);
   for (long i = 0; i < mSubObjRegistry.GetNb(); ++i)
      mSubObjRegistry.GetObject(i).FixAll();
}

void RefinableObj::UnfixAll()
{
   const WalkGuard guard(*this, Walk::UnfixAll);
   if (!guard.Entered())
      return;
   for (RefinablePar* par : mvpRefPar)
      par->SetFixed(false);
   for (long i = 0; i < mSubObjRegistry.GetNb(); ++i)
      mSubObjRegistry.GetObject(i).UnfixAll();
}

void RefinableObj::SetFixed(const RefParType* type, bool isFixed)
{
   const WalkGuard guard(*this, Walk::SetFixed);
   if (!guard.Entered())
      return;
   // The kind test selects parameters, not branches: the sub-objects are visited even when nothing
   // here matches.
   for (RefinablePar* par : mvpRefPar)
      if (par->GetType()->IsKindOf(type))
         par->SetFixed(isFixed);
   for (long i = 0; i < mSubObjRegistry.GetNb(); ++i)
      mSubObjRegistry.GetObject(i).SetFixed(type, isFixed);
}

void RefinableObj::SetLimitsAroundValue(const RefParType* type, float a, float b)
{
   const WalkGuard guard(*this, Walk::SetLimitsAroundValue);
   if (!guard.Entered())
      return;
   for (RefinablePar* par : mvpRefPar)
      if (par->GetType()->IsKindOf(type))
         par->SetLimitsAroundValue(a, b);
   for (long i = 0; i < mSubObjRegistry.GetNb(); ++i)
      mSubObjRegistry.GetObject(i).SetLimitsAroundValue(type, a, b);
}

void RefinableObj::SetMoveStep(const RefParType* type, float step)
{
   const WalkGuard guard(*this, Walk::SetMoveStep);
   if (!guard.Entered())
      return;
   for (RefinablePar* par : mvpRefPar)
      if (par->GetType()->IsKindOf(type))
         par->SetMoveStep(step);
   for (long i = 0; i < mSubObjRegistry.GetNb(); ++i)
      mSubObjRegistry.GetObject(i).SetMoveStep(type, step);
}

void RefinableObj::AddOption(RefObjOpt* option)
{
   mOptionRegistry.Register(*option);
}

void RefinableObj::AddSubObject(RefinableObj& obj)
{
   mSubObjRegistry.Register(obj);
}

void RefinableObj::RemoveSubObject(RefinableObj& obj)
{
   mSubObjRegistry.Unregister(obj);
}

void RefinableObj::RemoveRestraint(Restraint* restraint)
{
   const auto pos = std::find(mvpRestraint.begin(), mvpRestraint.end(), restraint);
   if (pos == mvpRestraint.end())
   {
      std::cout << "RefinableObj::RemoveRestraint(..)"
                << " Whoops... tried to remove a Restraint which does not exist..." << std::endl;
      return;
   }
   // Takes out the first match alone, so a restraint added twice needs two calls. The restraint
   // itself is not deleted.
   mvpRestraint.erase(pos);
}

} // namespace Varnex
