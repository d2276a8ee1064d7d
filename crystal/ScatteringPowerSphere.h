#ifndef VARNEX_CRYSTAL_SCATTERINGPOWERSPHERE_H
#define VARNEX_CRYSTAL_SCATTERINGPOWERSPHERE_H

#include <iosfwd>
#include <string>

#include "crystal/ScatteringPower.h"

namespace Varnex
{

class XMLCrystTag;

// A uniform spherical shell of scattering matter of radius R (a fullerene seen as one
// scattering centre): f(s) = sin(2 pi R s) / (2 pi R s), 1 at s = 0, for every radiation, with
// no resonant terms. Its temperature factor uses the power's one Biso.
class ScatteringPowerSphere : public ScatteringPower
{
public:
   // A "C60" shell of radius 3.56 Angstrom and Biso 1.
   ScatteringPowerSphere();
   ~ScatteringPowerSphere() override = default;

   const std::string& GetClassName() const override;
   // Builds the parameters the first time only; later calls reset the values.
   void Init(const std::string& name, float radius, float bIso = 1.0f);

   CrystVector<float> GetScatteringFactor(const ScatteringDataView& data) const override;
   float GetForwardScatteringFactor(int radiationType) const override;
   CrystVector<float> GetTemperatureFactor(const ScatteringDataView& data) const override;
   CrystMatrix<float> GetResonantScattReal(const ScatteringDataView& data) const override;
   CrystMatrix<float> GetResonantScattImag(const ScatteringDataView& data) const override;
   float GetRadius() const override { return mRadius; }
   void InitRefParList() override;
   void Print() const override {}
   // The element "ScatteringPowerSphere": name, the "Radius" and "Biso" parameters, the colour
   // (xml/ScatteringPowerSphereXML.cpp).
   void XMLOutput(std::ostream& os, int indent) const override;
   // Radius, Biso and colour go back to their defaults, then take what the element holds.
   void XMLInput(std::istream& is, const XMLCrystTag& tag) override;

private:
   float mRadius = 3.56f; // Angstrom
};

} // namespace Varnex

#endif
