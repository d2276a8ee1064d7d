/*
 * Holds the position, occupancy and colour common to everything that scatters in a crystal, and
 * keeps each object in a global registry from constructor to destructor. Coordinates are changed
 * through the refinable parameter that drives them, whereas the occupancy is written directly.
 */
#include "crystal/Scatterer.h"

#include <iostream>

#include "crystal/AtomicData.h"

namespace Varnex
{

VARNEX_REGISTRY_STARTUP ObjRegistry<Scatterer> gAllScatterers("Global Scatterer Registry");

Scatterer::Scatterer() : mXYZ(3)
{
   mXYZ = 0;
   LookUpColourRGB();
   gAllScatterers.Register(*this);
}

Scatterer::Scatterer(const Scatterer& old)
    : RefinableObj(), mXYZ(old.mXYZ), mOccupancy(old.mOccupancy), mColourName(old.mColourName),
      mpCryst(old.mpCryst)
{
   // The name comes first because the colour lookup prints it when the colour is unknown.
   SetName(old.GetName());
   LookUpColourRGB();
   gAllScatterers.Register(*this);
}

Scatterer::~Scatterer()
{
   gAllScatterers.Unregister(*this);
}

const std::string& Scatterer::GetClassName() const
{
   static const std::string className = "Scatterer";
   return className;
}

void Scatterer::SetX(float x)
{
   SetCoordinate(0, x);
}

void Scatterer::SetY(float y)
{
   SetCoordinate(1, y);
}

void Scatterer::SetZ(float z)
{
   SetCoordinate(2, z);
}

// The parameter is found by the address of the coordinate; while none has been built for it, the
// call changes nothing.
void Scatterer::SetCoordinate(int i, float value)
{
   RefinablePar* par = GetPar(&mXYZ(i));
   if (par != nullptr)
      par->ShiftTo(value);
}

void Scatterer::SetOccupancy(float occupancy)
{
   mClockScatterer.Tick();
   mOccupancy = occupancy;
}

void Scatterer::LookUpColourRGB()
{
   for (const NamedColourRow* c = gNamedColourTable; c->name[0] != '\0'; ++c)
      if (mColourName == c->name)
      {
         mColourRGB[0] = c->red;
         mColourRGB[1] = c->green;
         mColourRGB[2] = c->blue;
         return;
      }
   std::cout << "Could not find colour:" << mColourName << " for scaterrer " << GetName()
             << std::endl;
   mColourRGB[0] = mColourRGB[1] = mColourRGB[2] = 1.f;
}

} // namespace Varnex
