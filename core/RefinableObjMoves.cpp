/*
 * Moves free parameters at random, numbers gene groups, takes numeric derivatives and gathers
 * clocks and objects from a tree of sub-objects. RandomizeConfiguration rebuilds the
 * free-parameter index itself, while RandomMove relies on the one last built. RandomMove also
 * leaves its flag set, so ClearRandomMoveFlag has to run before an object can move again.
 */
#include "core/Random.h"
#include "core/RefinableObj.h"
#include "core/VarnexException.h"

namespace Varnex
{

void RefinableObj::RandomizeConfiguration()
{
   const WalkGuard guard(*this, Walk::RandomizeConfiguration);
   if (!guard.Entered())
      return;
   SeedRandomFromTimeOnce();
   UpdateFreeParIndex();
   for (long i = 0; i < mNbRefParNotFixed; ++i)
   {
      RefinablePar& par = GetFreePar(i);
      // Drawn for each free parameter, though one with neither limits nor a period keeps its
      // value. Limits win over a period: between 2 and 6, r = 0.25 gives 2 + 0.25 * 4 = 3.
      const float r = RandomUniform();
      if (par.IsLimited())
         par.ShiftTo(par.GetMin() + r * (par.GetMax() - par.GetMin()));
      else if (par.IsPeriodic())
         par.ShiftTo(r * par.GetPeriod());
   }
   for (long i = 0; i < mSubObjRegistry.GetNb(); ++i)
      mSubObjRegistry.GetObject(i).RandomizeConfiguration();
}

// The flag is set before the sub-objects move, so that an object reached again through a cycle
// of sub-objects does not move twice.
void RefinableObj::RandomMove(float mutationAmplitude, const RefParType* type)
{
   if (mRandomMoveIsDone)
      return;
   mRandomMoveIsDone = true;
   // A count of -1, left by a change to the parameter list, makes this loop run zero times.
   for (long i = 0; i < mNbRefParNotFixed; ++i)
   {
      RefinablePar& par = GetFreePar(i);
      if (!par.GetType()->IsKindOf(type))
         continue;
      // The shift is centred on zero: with a move step of 0.1, amplitude 1 and r = 0.75 it is 0.25
      // * 0.2 = 0.05.
      const float r = RandomUniform();
      const float step = 2 * par.GetMoveStep();
      par.ShiftBy((r - 0.5f) * step * mutationAmplitude);
   }
   for (long i = 0; i < mSubObjRegistry.GetNb(); ++i)
      mSubObjRegistry.GetObject(i).RandomMove(mutationAmplitude, type);
}

void RefinableObj::ClearRandomMoveFlag()
{
   const WalkGuard guard(*this, Walk::ClearRandomMoveFlag);
   if (!guard.Entered())
      return;
   mRandomMoveIsDone = false;
   for (long i = 0; i < mSubObjRegistry.GetNb(); ++i)
      mSubObjRegistry.GetObject(i).ClearRandomMoveFlag();
}

void RefinableObj::GetGeneGroup(const RefinableObj& obj, CrystVector<unsigned int>& groupIndex,
                                unsigned int& firstGroup) const
{
   // Matches by address, not by name. groupIndex needs an element for each parameter of obj;
   // unmatched elements are left alone.
   for (long i = 0; i < obj.GetNbPar(); ++i)
      for (long j = 0; j < GetNbPar(); ++j)
         if (&obj.GetPar(i) == &GetPar(j))
            groupIndex(i) = firstGroup++;
}

void RefinableObj::GetOneGeneGroup(const RefinableObj& obj, CrystVector<unsigned int>& groupIndex,
                                   unsigned int& firstGroup) const
{
   unsigned int group = 0;
   for (long i = 0; i < obj.GetNbPar(); ++i)
      for (long j = 0; j < GetNbPar(); ++j)
      {
         if (&obj.GetPar(i) != &GetPar(j))
            continue;
         // 0 means no group taken yet, so firstGroup must start at 1 or more. From 4, all matches
         // get 4 and firstGroup becomes 5; without a match no number is used.
         if (group == 0)
            group = firstGroup++;
         groupIndex(i) = group;
      }
}

unsigned int RefinableObj::GetNbLSQFunction() const
{
   return 0;
}

const CrystVector<float>& RefinableObj::GetLSQCalc(unsigned int) const
{
   throw VarnexException("Error: called RefinableObj::GetLSQCalc()");
}

const CrystVector<float>& RefinableObj::GetLSQObs(unsigned int) const
{
   throw VarnexException("Error: called RefinableObj::GetLSQObs()");
}

const CrystVector<float>& RefinableObj::GetLSQWeight(unsigned int) const
{
   throw VarnexException("Error: called RefinableObj::GetLSQWeight()");
}

// The step is read before each use: a relative step depends on the current value.
const CrystVector<float>& RefinableObj::GetLSQDeriv(unsigned int n, RefinablePar& par)
{
   par.ShiftBy(par.GetDerivStep());
   // Stored before the second shift because GetLSQCalc returns a reference that the next call may
   // refill. For p * p at p = 3 with a step of 0.5, the result is (12.25 - 6.25) / 1 = 6.
   mLSQDeriv = GetLSQCalc(n);
   par.ShiftBy(-2 * par.GetDerivStep());
   mLSQDeriv -= GetLSQCalc(n);
   par.ShiftBy(par.GetDerivStep());
   mLSQDeriv /= 2 * par.GetDerivStep();
   return mLSQDeriv;
}

void GetLatestListClock(const ObjRegistry<RefinableObj>& reg, RefinableObjClock& clock)
{
   if (reg.GetClockList() > clock)
      clock = reg.GetClockList();
   for (long i = 0; i < reg.GetNb(); ++i)
   {
      const RefinableObj& obj = reg.GetObject(i);
      const RefinableObj::WalkGuard guard(obj, RefinableObj::Walk::LatestListClock);
      if (guard.Entered())
         GetLatestListClock(obj.GetSubObjRegistry(), clock);
   }
}

void GetLatestParListClock(const ObjRegistry<RefinableObj>& reg, RefinableObjClock& clock)
{
   // The registry's own clock is not consulted, so a change of membership alone goes unseen here;
   // GetLatestListClock covers that.
   for (long i = 0; i < reg.GetNb(); ++i)
   {
      const RefinableObj& obj = reg.GetObject(i);
      const RefinableObj::WalkGuard guard(obj, RefinableObj::Walk::LatestParListClock);
      if (!guard.Entered())
         continue;
      if (obj.GetClockParList() > clock)
         clock = obj.GetClockParList();
      GetLatestParListClock(obj.GetSubObjRegistry(), clock);
   }
}

void RegisterRecursive(RefinableObj& obj, ObjRegistry<RefinableObj>& reg)
{
   const RefinableObj::WalkGuard guard(obj, RefinableObj::Walk::RegisterRecursive);
   if (!guard.Entered())
      return;
   reg.Register(obj);
   ObjRegistry<RefinableObj>& subObjects = obj.GetSubObjRegistry();
   for (long i = 0; i < subObjects.GetNb(); ++i)
      RegisterRecursive(subObjects.GetObject(i), reg);
}

} // namespace Varnex
