/*
 * Gives every scattering power a slot in a fixed table, so that a small integer index finds the
 * live object, and supplies the Biso and colour handling shared by the derived classes. The
 * constructor claims a slot, the destructor frees it, and GetScatteringPower looks it up. The
 * pointer table and the used flags must change together.
 */
#include "crystal/ScatteringPower.h"

#include <array>
#include <iostream>

#include "core/RefParType.h"
#include "core/RefinablePar.h"
#include "core/VarnexException.h"
#include "crystal/AtomicData.h"

namespace Varnex
{

VARNEX_REGISTRY_STARTUP ObjRegistry<ScatteringPower>
    gAllScatteringPowers("Global ScatteringPower Registry");

namespace
{

// The live powers by global index.
std::array<ScatteringPower*, ScatteringPower::kMaxNbScatteringPower> gScatteringPowerTable{};
std::array<bool, ScatteringPower::kMaxNbScatteringPower> gScatteringPowerUsed{};

} // namespace

ScatteringPower::ScatteringPower()
{
   // The lowest free index is taken: with 0, 1 and 2 live and 1 deleted, the next power gets 1, so
   // an index kept past its power's life may name another one.
   int index = 0;
   while (index < kMaxNbScatteringPower && gScatteringPowerUsed[index])
      ++index;
   if (index == kMaxNbScatteringPower)
      throw VarnexException("ScatteringPower::ScatteringPower()       Reached maximum number of "
                            "ScatteringPower objects (1000!)");
   mGlobalIndex = index;
   gScatteringPowerTable[index] = this;
   gScatteringPowerUsed[index] = true;
   gAllScatteringPowers.Register(*this);
   ScatteringPower::Init();
}

ScatteringPower::~ScatteringPower()
{
   gScatteringPowerUsed[mGlobalIndex] = false;
   gScatteringPowerTable[mGlobalIndex] = nullptr;
   gAllScatteringPowers.Unregister(*this);
}

const std::string& ScatteringPower::GetClassName() const
{
   static const std::string className = "ScatteringPower";
   return className;
}

// Name, colour, position error and global index stay those of this object; the index must, because
// it is its slot in the table.
void ScatteringPower::CopyFrom(const ScatteringPower& other)
{
   mDynPopCorrIndex = other.mDynPopCorrIndex;
   mBiso = other.mBiso;
   mIsIsotropic = other.mIsIsotropic;
   mBeta = other.mBeta;
}

std::string ScatteringPower::GetSymbol() const
{
   return GetName();
}

void ScatteringPower::SetBiso(float newBiso)
{
   mClock.Tick();
   mBiso = newBiso;
}

void ScatteringPower::GetGeneGroup(const RefinableObj& obj, CrystVector<unsigned int>& groupIndex,
                                   unsigned int& firstGroup) const
{
   GetOneGeneGroup(obj, groupIndex, firstGroup);
}

void ScatteringPower::AddBisoPar()
{
   RefinablePar par("Biso", &mBiso, 0.1f, 5.f, gParTypeIsotropic, 0, true, true, true, false, 1.f,
                    1.f);
   par.SetDerivStep(1e-3f);
   par.SetMoveStep(0.5f);
   // A change of Biso through the parameter then ticks the same clock as SetBiso.
   par.AttachClock(mClock);
   AddPar(par);
}

void ScatteringPower::Init()
{
   mColourName = "White";
   mMaximumLikelihoodPositionError = 0.f;
}

void ScatteringPower::LookUpColourRGB()
{
   // The table ends with an empty name.
   for (const NamedColourRow* c = gNamedColourTable; c->name[0] != '\0'; ++c)
      if (mColourName == c->name)
      {
         SetColourRGB(c->red, c->green, c->blue);
         return;
      }
   std::cout << "Could not find colour:" << mColourName << " for ScatteringPower " << GetName()
             << std::endl;
   SetColourRGB(1.f, 1.f, 1.f);
}

void ScatteringPower::SetColourRGB(float r, float g, float b)
{
   mColourRGB[0] = r;
   mColourRGB[1] = g;
   mColourRGB[2] = b;
}

ScatteringPower& GetScatteringPower(int globalIndex)
{
   // The range is tested first, so the flags are never read outside the table. A failed lookup
   // prints the index and all 1000 flags before it throws.
   if (globalIndex >= 0 && globalIndex < ScatteringPower::kMaxNbScatteringPower &&
       gScatteringPowerUsed[globalIndex])
      return *gScatteringPowerTable[globalIndex];
   std::cout << globalIndex << std::endl;
   for (bool used : gScatteringPowerUsed)
      std::cout << used << std::endl;
   throw VarnexException("GetScatteringPower(i):this Scattering power does not exist !!");
}

} // namespace Varnex
