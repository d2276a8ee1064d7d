#ifndef VARNEX_CRYSTAL_ATOM_H
#define VARNEX_CRYSTAL_ATOM_H

#include <iosfwd>
#include <string>

#include "crystal/Scatterer.h"

namespace Varnex
{

class ScatteringPower;

// The simplest scatterer: one scattering point at a refinable fractional position, with a
// refinable occupancy and one scattering power (owned by the crystal). An atom without a power is
// a dummy: it moves like an atom but does not scatter and has no occupancy parameter.
class Atom : public Scatterer
{
public:
   // A dummy at the origin, occupancy 1, with only the x, y, z parameters.
   Atom();
   Atom(float x, float y, float z, const std::string& name, const ScatteringPower* power);
   // Position, name, power and occupancy of the other atom, and the attributes (limits, flags,
   // steps) of its parameters.
   Atom(const Atom& old);
   ~Atom() override;

   Atom* CreateCopy() const override;
   void CopyFrom(const Atom& old);
   // Rebuilds the parameters from scratch when there is a power; a dummy gets occupancy 0.
   void Init(float x, float y, float z, const std::string& name, const ScatteringPower* power,
             float popu = 1.f);
   const std::string& GetClassName() const override;
   int GetNbComponent() const override { return 1; }
   const ScatteringComponentList& GetScatteringComponentList() const override;
   std::string GetComponentName(int i) const override;
   void Print() const override;
   void InitRefParList() override;
   // The element "Atom": name, power name (none for a dummy), position and occupancy
   // (xml/AtomXML.cpp).
   void XMLOutput(std::ostream& os, int indent) const override;
   // Re-initialised at the origin with the power of that name in its crystal, then the
   // parameters applied; without "ScattPow" it reads back as a dummy. A power the crystal does
   // not hold raises VarnexException.
   void XMLInput(std::istream& is, const XMLCrystTag& tag) override;
   // x, y and z move together as one gene; the occupancy is a gene of its own.
   void GetGeneGroup(const RefinableObj& obj, CrystVector<unsigned int>& groupIndex,
                     unsigned int& firstGroup) const override;

   bool IsDummy() const { return mpScattPowAtom == nullptr; }
   const ScatteringPower* GetScatteringPower() const { return mpScattPowAtom; }
   // 0.5 for a dummy, else the power's radius; for drawing.
   float GetRadius() const;

private:
   // Copies the attributes of the other atom's parameters onto this atom's.
   void CopyParameterAttributes(const Atom& old);

   mutable ScatteringComponentList mScattCompList;
   const ScatteringPower* mpScattPowAtom = nullptr;
};

} // namespace Varnex

#endif
