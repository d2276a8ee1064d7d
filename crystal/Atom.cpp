/*
 * Implements a scatterer made of one atom, presented both as refinable parameters and as a
 * component list with a single entry. The constructors that take values and CopyFrom go through
 * Init, which switches the registration with the scattering power and sets up the parameters.
 * These are built on the addresses of the atom's own members, so a copy makes its own and then
 * takes over only their attributes. Without a scattering power the atom is a dummy, with zero
 * occupancy and no occupancy parameter.
 */
#include "crystal/Atom.h"

#include <iostream>

#include "core/Format.h"
#include "core/RefParType.h"
#include "crystal/ScatteringPower.h"

namespace Varnex
{

Atom::Atom() : mScattCompList(1)
{
   InitRefParList();
}

Atom::Atom(float x, float y, float z, const std::string& name, const ScatteringPower* power)
    : mScattCompList(1)
{
   Init(x, y, z, name, power, 1.f);
}

// The RefinableObj base starts empty because the old atom's parameters refer to the old atom's
// members. Init creates this atom's own, so the attributes can be copied only after it.
Atom::Atom(const Atom& old) : RefinableObj(), Scatterer(old), mScattCompList(1)
{
   Init(old.GetX(), old.GetY(), old.GetZ(), old.GetName(), old.mpScattPowAtom, old.GetOccupancy());
   CopyParameterAttributes(old);
}

Atom::~Atom()
{
   // The power holds this atom as a client, so it must outlive the atom or be replaced through
   // Init first.
   if (mpScattPowAtom != nullptr)
      mpScattPowAtom->UnregisterClient(*this);
}

Atom* Atom::CreateCopy() const
{
   return new Atom(*this);
}

void Atom::CopyFrom(const Atom& old)
{
   // Brings the list back to exactly one entry, which Init then fills.
   mScattCompList.Reset();
   mScattCompList.AddComponent();
   Init(old.GetX(), old.GetY(), old.GetZ(), old.GetName(), old.mpScattPowAtom, old.GetOccupancy());
   CopyParameterAttributes(old);
}

void Atom::CopyParameterAttributes(const Atom& old)
{
   for (int i = 0; i < 3; ++i)
   {
      // Parameters are looked up by the address of the value they control, each in its own object;
      // a coordinate without a parameter on either side is skipped.
      RefinablePar* par = GetPar(&mXYZ(i));
      const RefinablePar* oldPar = old.GetPar(old.mXYZ.GetData() + i);
      if (par != nullptr && oldPar != nullptr)
         par->CopyAttributes(*oldPar);
   }
   // Only an atom with a scattering power has an occupancy parameter, so both sides are tested
   // before the pointers are used.
   if (!IsDummy() && !old.IsDummy())
      GetPar(&mOccupancy)->CopyAttributes(*old.GetPar(&old.mOccupancy));
}

void Atom::Init(float x, float y, float z, const std::string& name, const ScatteringPower* power,
                float popu)
{
   SetName(name);
   // Must come before the assignment below, which overwrites the only pointer to the previous
   // power.
   if (mpScattPowAtom != nullptr && mpScattPowAtom != power)
      mpScattPowAtom->UnregisterClient(*this);
   mpScattPowAtom = power;
   mScattCompList(0).mpScattPow = power;
   mXYZ(0) = x;
   mXYZ(1) = y;
   mXYZ(2) = z;
   if (power != nullptr)
   {
      power->RegisterClient(*this);
      mOccupancy = popu;
      InitRefParList();
      mClockScatterer.Tick();
   }
   else
   {
      mOccupancy = 0;
      // A dummy keeps the parameters it has, but it must have exactly x, y and z: a copy of a
      // dummy has none yet, and an atom that loses its power must lose its occupancy parameter.
      if (GetNbPar() != 3)
         InitRefParList();
   }
}

const std::string& Atom::GetClassName() const
{
   static const std::string className = "Atom";
   return className;
}

const ScatteringComponentList& Atom::GetScatteringComponentList() const
{
   // Coordinates and occupancy can change through the parameters' pointers, so the entry is
   // refreshed at each call, and the clock ticks even if nothing moved. The power is not refreshed
   // here: Init sets it.
   ScatteringComponent& comp = mScattCompList(0);
   comp.mX = mXYZ(0);
   comp.mY = mXYZ(1);
   comp.mZ = mXYZ(2);
   comp.mOccupancy = mOccupancy;
   mClockScattCompList.Tick();
   return mScattCompList;
}

std::string Atom::GetComponentName(int) const
{
   return GetName();
}

void Atom::Print() const
{
   std::cout << "Atom (" << FormatString(IsDummy() ? "" : mpScattPowAtom->GetSymbol(), 4)
             << ") :" << FormatString(GetName(), 16) << " at : " << FormatFloat(GetX(), 10, 4)
             << FormatFloat(GetY(), 10, 4) << FormatFloat(GetZ(), 10, 4);
   if (IsDummy())
      std::cout << " DUMMY! ";
   else
      std::cout << ", Biso=" << FormatFloat(mpScattPowAtom->GetBiso(), 10, 4)
                << ", Popu=" << FormatFloat(mOccupancy, 10, 4);
   std::cout << std::endl;
}

void Atom::InitRefParList()
{
   mClockScatterer.Tick();
   ResetParList();
   const char* names[3] = {"x", "y", "z"};
   const RefParType* types[3] = {gParTypeTranslationX, gParTypeTranslationY, gParTypeTranslationZ};
   for (int i = 0; i < 3; ++i)
   {
      RefinablePar par(names[i], &mXYZ(i), 0., 1., types[i], 0, false, false, true, true, 1., 1.);
      par.AttachClock(mClockScatterer);
      AddPar(par);
   }
   if (!IsDummy())
   {
      RefinablePar par(GetName() + "occup", &mOccupancy, 0.01, 1.0, gParTypeOccupancy, 0, true,
                       true, true, false, 1., 1.);
      par.AttachClock(mClockScatterer);
      par.SetMoveStep(0.2);
      AddPar(par);
   }
}

// Parameters are matched by identity, not by name. The translations share one group and any other
// parameter gets its own: with firstGroup at 5, x, y and z get 5, the occupancy 6, and firstGroup
// ends at 7. It must start above 0, since 0 means that no translation group has been taken yet.
void Atom::GetGeneGroup(const RefinableObj& obj, CrystVector<unsigned int>& groupIndex,
                        unsigned int& firstGroup) const
{
   unsigned int translationGroup = 0;
   for (long i = 0; i < obj.GetNbPar(); ++i)
      for (long j = 0; j < GetNbPar(); ++j)
         if (&obj.GetPar(i) == &GetPar(j))
         {
            if (GetPar(j).GetType()->IsKindOf(gParTypeTranslation))
            {
               if (translationGroup == 0)
                  translationGroup = firstGroup++;
               groupIndex(i) = translationGroup;
            }
            else
               groupIndex(i) = firstGroup++;
         }
}

float Atom::GetRadius() const
{
   return IsDummy() ? 0.5f : mpScattPowAtom->GetRadius();
}

} // namespace Varnex
