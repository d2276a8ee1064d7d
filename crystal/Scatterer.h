#ifndef VARNEX_CRYSTAL_SCATTERER_H
#define VARNEX_CRYSTAL_SCATTERER_H

#include <string>

#include "core/CrystVector.h"
#include "core/ObjRegistry.h"
#include "core/RefinableObj.h"
#include "core/RefinableObjClock.h"
#include "crystal/ScatteringComponent.h"

namespace Varnex
{

class Crystal;

// The base of everything a crystal holds that scatters (atom, Z-matrix scatterer, molecule): a
// fractional position, an occupancy, a display colour and the crystal it belongs to. It hands its
// scattering points to the crystal as a component list. The derived class builds the parameters
// that drive the position and attaches the scatterer clock to them.
class Scatterer : virtual public RefinableObj
{
public:
   Scatterer();
   // Position, occupancy, colour, crystal and name of the other scatterer; not its parameters
   // (the derived class rebuilds them).
   Scatterer(const Scatterer& old);
   Scatterer& operator=(const Scatterer&) = delete;
   ~Scatterer() override;

   virtual Scatterer* CreateCopy() const = 0;
   const std::string& GetClassName() const override;
   virtual int GetNbComponent() const = 0;
   // Brought up to date from the scatterer's current parameters.
   virtual const ScatteringComponentList& GetScatteringComponentList() const = 0;
   virtual std::string GetComponentName(int i) const = 0;

   float GetX() const { return mXYZ(0); }
   float GetY() const { return mXYZ(1); }
   float GetZ() const { return mXYZ(2); }
   float GetOccupancy() const { return mOccupancy; }
   // The floats that the position and occupancy parameters drive: those parameters are found
   // by them (GetPar).
   const float* GetXYZData() const { return mXYZ.GetData(); }
   const float* GetOccupancyData() const { return &mOccupancy; }
   // Through the parameter that drives the coordinate: a fixed coordinate keeps its value, a
   // periodic one is wrapped.
   virtual void SetX(float x);
   virtual void SetY(float y);
   virtual void SetZ(float z);
   // Stored as given (no limit) and ticks the scatterer clock.
   virtual void SetOccupancy(float occupancy);

   virtual const std::string& GetColourName() const { return mColourName; }
   virtual const float* GetColourRGB() const { return mColourRGB; }
   virtual void InitRefParList() = 0;
   // Sets the RGB from the colour name; white, after a message, when the name is unknown.
   virtual void LookUpColourRGB();

   // Ticked by every change of the position, occupancy, parameters or structure.
   const RefinableObjClock& GetClockScatterer() const { return mClockScatterer; }
   RefinableObjClock& GetClockScatterer() { return mClockScatterer; }
   void SetCrystal(Crystal& crystal) { mpCryst = &crystal; }
   const Crystal& GetCrystal() const { return *mpCryst; }
   Crystal& GetCrystal() { return *mpCryst; }
   bool HasCrystal() const { return mpCryst != nullptr; }

protected:
   // Sets the coordinate through its parameter.
   void SetCoordinate(int i, float value);

   CrystVector<float> mXYZ;
   float mOccupancy = 1.f;
   std::string mColourName = "White";
   float mColourRGB[3] = {1.f, 1.f, 1.f};
   RefinableObjClock mClockScatterer;
   // Ticked by the derived class each time it brings its component list up to date.
   mutable RefinableObjClock mClockScattCompList;
   Crystal* mpCryst = nullptr;
};

// Every scatterer, from its construction to its destruction.
extern ObjRegistry<Scatterer> gAllScatterers;

} // namespace Varnex

#endif
