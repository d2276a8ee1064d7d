#ifndef VARNEX_CRYSTAL_SCATTERINGPOWERATOM_H
#define VARNEX_CRYSTAL_SCATTERINGPOWERATOM_H

#include <iosfwd>
#include <string>

#include "crystal/ScatteringPower.h"

namespace Varnex
{

// The scattering power of one element or ion, given by its symbol ("Fe", "Fe3+", "O2-", "D",
// "Cval"), with all its data from the atomic tables: five-Gaussian X-ray form factor, neutron
// scattering length, atomic number, radius and anomalous terms. Each table keys on its own
// length of the symbol, so "Fe3+" takes the Fe3+ form factor and radius but iron's neutron
// length, atomic number and anomalous terms.
class ScatteringPowerAtom : virtual public ScatteringPower
{
public:
   // Empty symbol and no data until Init.
   ScatteringPowerAtom();
   ScatteringPowerAtom(const std::string& name, const std::string& symbol, float bIso = 1.0f);
   ~ScatteringPowerAtom() override;

   const std::string& GetClassName() const override;
   // Reloads everything from a new symbol. A symbol no element table knows raises
   // VarnexException and leaves the power as it was.
   void Init(const std::string& name, const std::string& symbol, float bIso = 1.0f);

   // The X-ray and neutron factors raise VarnexException for a radiation the element has no
   // data for (no form factor for "Es", no neutron length for "Pu") and for electrons.
   CrystVector<float> GetScatteringFactor(const ScatteringDataView& data) const override;
   float GetForwardScatteringFactor(int radiationType) const override;
   CrystVector<float> GetTemperatureFactor(const ScatteringDataView& data) const override;
   // X-rays: Henke f', f'' at the data's first wavelength, 0 where not tabulated. Neutrons: 0
   // and b''. Electrons: 0.
   CrystMatrix<float> GetResonantScattReal(const ScatteringDataView& data) const override;
   CrystMatrix<float> GetResonantScattImag(const ScatteringDataView& data) const override;
   std::string GetSymbol() const override { return mSymbol; }
   float GetRadius() const override { return mRadius; }
   void Print() const override;
   void InitRefParList() override;
   // The element "ScatteringPowerAtom": name, symbol, the "Biso" and "ML Error" parameters and
   // the colour (xml/ScatteringPowerAtomXML.cpp).
   void XMLOutput(std::ostream& os, int indent) const override;
   // Re-initialised from the element's symbol, then its parameters and colour applied; a symbol
   // the tables do not know raises VarnexException.
   void XMLInput(std::istream& is, const XMLCrystTag& tag) override;

   int GetAtomicNumber() const { return mAtomicNumber; }
   const CrystVector<float>& GetFormFactorA() const { return mScattAi; }
   const CrystVector<float>& GetFormFactorB() const { return mScattBi; }
   float GetFormFactorC() const { return mScattC; }
   float GetNeutronScattLengthReal() const { return mNeutronScattLengthReal; }
   float GetNeutronScattLengthImag() const { return mNeutronScattLengthImag; }

private:
   // f' and f'' at the data's wavelength and radiation.
   void ComputeResonantTerms(const ScatteringDataView& data, float& fprime, float& fsecond) const;
   // Raises when the element has no data for the radiation, or the radiation is electrons.
   void CheckRadiation(int radiationType, const char* where) const;

   std::string mSymbol;
   int mAtomicNumber = 0;
   CrystVector<float> mScattAi;
   CrystVector<float> mScattBi;
   float mScattC = 0.f;
   float mNeutronScattLengthReal = 0.f; // fm
   float mNeutronScattLengthImag = 0.f; // fm
   float mRadius = 0.f;                 // Angstrom
   bool mHasXRayData = false;
   bool mHasNeutronData = false;
};

extern ObjRegistry<ScatteringPowerAtom> gAllScatteringPowerAtoms;

} // namespace Varnex

#endif
