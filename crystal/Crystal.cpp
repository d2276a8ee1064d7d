/*
 * Manages what a crystal owns and keeps its merged component list current. Adding or removing a
 * scatterer ticks a clock; the next request for components compares that clock and each
 * scatterer's own with the list's, copies the components in again if one is newer, then sets the
 * occupancy corrections. Scatterers hold pointers to powers owned here, so a power can go only
 * once no scatterer uses it, and scatterers are deleted before powers. The remaining code sets up
 * the cell, the options, the optimisation steps and the gene groups.
 */
#include "crystal/Crystal.h"

#include <cmath>

#include "core/Angles.h"
#include "core/RefParType.h"
#include "core/VarnexException.h"

namespace Varnex
{

VARNEX_REGISTRY_STARTUP ObjRegistry<Crystal> gAllCrystals("List of all Crystals");

Crystal::Crystal()
    : mScattererRegistry("List of Crystal Scatterers"),
      mScatteringPowerRegistry("List of Crystal ScatteringPowers")
{
   // Virtual calls made in a constructor run Crystal's own versions of InitOptions() and Init(),
   // even when the object being built is of a derived class.
   InitOptions();
   Init(10, 11, 12, kHalfPiF + 0.1f, kHalfPiF + 0.2f, kHalfPiF + 0.3f, "P1", "");
   InitCrystal();
}

Crystal::Crystal(float a, float b, float c, const std::string& spaceGroupSymbol)
    : mScattererRegistry("List of Crystal Scatterers"),
      mScatteringPowerRegistry("List of Crystal ScatteringPowers")
{
   Init(a, b, c, kHalfPiF, kHalfPiF, kHalfPiF, spaceGroupSymbol, "");
   InitOptions();
   InitCrystal();
}

Crystal::Crystal(float a, float b, float c, float alpha, float beta, float gamma,
                 const std::string& spaceGroupSymbol)
    : mScattererRegistry("List of Crystal Scatterers"),
      mScatteringPowerRegistry("List of Crystal ScatteringPowers")
{
   Init(a, b, c, alpha, beta, gamma, spaceGroupSymbol, "");
   InitOptions();
   InitCrystal();
}

// Runs last in each constructor, so the crystal enters the global registries with its cell and
// options already set. The destructor takes it out of both.
void Crystal::InitCrystal()
{
   gAllCrystals.Register(*this);
   gTopRefinableObjs.Register(*this);
}

Crystal::~Crystal()
{
   // The links in both directions are cut while the scatterers still exist; DeleteAll() then
   // destroys them.
   for (long i = 0; i < mScattererRegistry.GetNb(); ++i)
   {
      RemoveSubObject(mScattererRegistry.GetObject(i));
      mScattererRegistry.GetObject(i).UnregisterClient(*this);
   }
   mScattererRegistry.DeleteAll();
   for (long i = 0; i < mScatteringPowerRegistry.GetNb(); ++i)
   {
      RemoveSubObject(mScatteringPowerRegistry.GetObject(i));
      mScatteringPowerRegistry.GetObject(i).UnregisterClient(*this);
   }
   mScatteringPowerRegistry.DeleteAll();
   gAllCrystals.Unregister(*this);
   gTopRefinableObjs.Unregister(*this);
}

const std::string& Crystal::GetClassName() const
{
   static const std::string className = "Crystal";
   return className;
}

void Crystal::AddScatterer(Scatterer* scatterer)
{
   mScattererRegistry.Register(*scatterer);
   scatterer->RegisterClient(*this);
   AddSubObject(*scatterer);
   scatterer->SetCrystal(*this);
   mClockScattererList.Tick();
}

// The pointer must not be used after a successful call, since the object is deleted.
void Crystal::RemoveScatterer(Scatterer* scatterer)
{
   if (mScattererRegistry.Find(*scatterer) < 0)
      return;
   mScattererRegistry.Unregister(*scatterer);
   scatterer->UnregisterClient(*this);
   RemoveSubObject(*scatterer);
   delete scatterer;
   mClockScattererList.Tick();
}

void Crystal::AddScatteringPower(ScatteringPower* power)
{
   mScatteringPowerRegistry.Register(*power);
   power->RegisterClient(*this);
   AddSubObject(*power);
   // The kinds of atom the anti-bump entries can refer to have changed.
   mClockAntiBumpParam.Tick();
}

void Crystal::RemoveScatteringPower(ScatteringPower* power)
{
   if (mScatteringPowerRegistry.Find(*power) < 0)
      return;
   // The whole search comes before the first change, so the exception leaves the crystal as it
   // was. Each scatterer is asked for its own list, which avoids computing corrections just to
   // compare pointers.
   for (long i = 0; i < mScattererRegistry.GetNb(); ++i)
   {
      const Scatterer& scatt = mScattererRegistry.GetObject(i);
      const ScatteringComponentList& comps = scatt.GetScatteringComponentList();
      for (long j = 0; j < comps.GetNbComponent(); ++j)
         if (comps(j).mpScattPow == power)
            throw VarnexException("Crystal::RemoveScatteringPower(): the scattering power " +
                                  power->GetName() + " is still used by " + scatt.GetName() +
                                  ": it cannot be removed");
   }
   // The entries hold plain pointers to the powers, so they must go before the power is deleted.
   std::erase_if(mvAntiBumpDistance, [power](const AntiBumpEntry& e)
                 { return e.mpPower1 == power || e.mpPower2 == power; });
   mClockAntiBumpParam.Tick();
   mScatteringPowerRegistry.Unregister(*power);
   power->UnregisterClient(*this);
   RemoveSubObject(*power);
   delete power;
}

ScatteringPower& Crystal::GetScatteringPower(const std::string& name)
{
   return mScatteringPowerRegistry.GetObject(name);
}

const ScatteringPower& Crystal::GetScatteringPower(const std::string& name) const
{
   return mScatteringPowerRegistry.GetObject(name);
}

void Crystal::UpdateComponentList() const
{
   // A clock compares greater when it ticked later. The loop stops at the first scatterer changed
   // since the last build.
   bool rebuild = mClockScattererList > mClockScattCompList;
   for (long i = 0; !rebuild && i < mScattererRegistry.GetNb(); ++i)
      rebuild = mScattererRegistry.GetObject(i).GetClockScatterer() > mClockScattCompList;
   if (!rebuild)
      return;
   mScattCompList.Reset();
   // Registry order fixes the indices: scatterers with 3 and 1 components fill 0 to 2 and 3.
   for (long i = 0; i < mScattererRegistry.GetNb(); ++i)
      mScattCompList += mScattererRegistry.GetObject(i).GetScatteringComponentList();
   mClockScattCompList.Tick();
   // The fresh copies have not had their corrections set to 1 here, so the reset must run again if
   // the option is off.
   mDynPopCorrIsReset = false;
}

const ScatteringComponentList& Crystal::GetScatteringComponentList() const
{
   // The list must be current before corrections are written into it. With the option on,
   // identical atoms closer than 1 A share occupancy, and below 0.1 A they count fully.
   UpdateComponentList();
   if (mUseDynPopCorr.GetChoice() == 1)
      CalcDynamicalOccupancyCorrection(1.0f, 0.1f);
   else if (!mDynPopCorrIsReset)
      ResetDynamicalOccupancyCorrection();
   return mScattCompList;
}

void Crystal::Init(float a, float b, float c, float alpha, float beta, float gamma,
                   const std::string& spaceGroupSymbol, const std::string& name)
{
   UnitCell::Init(a, b, c, alpha, beta, gamma, spaceGroupSymbol, name);
   // Corrections depend on distances in angstrom, which a new cell changes even when no fractional
   // position has moved.
   mClockScattCompList.Reset();
   mClockDynPopCorr.Reset();
}

void Crystal::InitOptions()
{
   static const std::string useDynPopCorrName = "Use Dynamical Occupancy Correction";
   static const std::string displayEnantiomerName = "Display Enantiomer";
   // The order matters: choice 1 is "Yes", the value GetScatteringComponentList() tests for.
   static const std::string noYes[2] = {"No", "Yes"};
   mUseDynPopCorr.Init(2, &useDynPopCorrName, noYes);
   mUseDynPopCorr.SetChoice(1);
   AddOption(&mUseDynPopCorr);
   mDisplayEnantiomer.Init(2, &displayEnantiomerName, noYes);
   mDisplayEnantiomer.SetChoice(0);
   AddOption(&mDisplayEnantiomer);
}

void Crystal::BeginOptimization(bool allowApproximations, bool enableRestraints)
{
   const float a = LatticePar(0), b = LatticePar(1), c = LatticePar(2);
   for (long i = 0; i < mScattererRegistry.GetNb(); ++i)
   {
      Scatterer& scatt = mScattererRegistry.GetObject(i);
      // Positions are fractions of an edge, so an edge of 10 A gives a step of 0.01. Steps set
      // earlier for these types are replaced.
      scatt.SetMoveStep(gParTypeTranslationX, 0.1f / a);
      scatt.SetMoveStep(gParTypeTranslationY, 0.1f / b);
      scatt.SetMoveStep(gParTypeTranslationZ, 0.1f / c);
   }
   UnitCell::BeginOptimization(allowApproximations, enableRestraints);
}

void Crystal::GetGeneGroup(const RefinableObj& obj, CrystVector<unsigned int>& groupIndex,
                           unsigned int& firstGroup) const
{
   // 0 means no group taken yet, so firstGroup must be at least 1 on entry. Parameters are matched
   // by address, and a number is used up only on the first match: with firstGroup at 5, three
   // matches all get 5 and firstGroup ends at 6.
   unsigned int latticeGroup = 0;
   for (long i = 0; i < obj.GetNbPar(); ++i)
      for (long j = 0; j < GetNbPar(); ++j)
         if (&obj.GetPar(i) == &GetPar(j))
         {
            if (latticeGroup == 0)
               latticeGroup = firstGroup++;
            groupIndex(i) = latticeGroup;
         }
}

void Crystal::SetUseDynamicalOccupancyCorrection(int use)
{
   mUseDynPopCorr.SetChoice(use);
   // Without this, corrections computed before the switch could still pass for current, as no
   // scatterer has changed.
   mClockDynPopCorr.Reset();
}

} // namespace Varnex
