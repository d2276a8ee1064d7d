#ifndef VARNEX_CRYSTAL_GLOBALSCATTERINGPOWER_H
#define VARNEX_CRYSTAL_GLOBALSCATTERINGPOWER_H

#include <memory>

#include "crystal/ScatteringPower.h"

namespace Varnex
{

class ZScatterer;

// The scattering power that stands for a whole Z-matrix scatterer under the global scattering
// power approximation: the modulus of the scatterer's structure factor averaged over 729
// orientations (Chi, Phi and Psi each in steps of pi/8 from -pi/2 to pi/2, weighted by
// cos(Phi)). It works on a private copy of the scatterer, taken when the approximation was
// switched on, and computes without any crystal or data set of its own. Its occupancy-correction
// index belongs to it alone, so that no atom type counts as the same kind of atom.
class GlobalScatteringPower : virtual public ScatteringPower
{
public:
   explicit GlobalScatteringPower(const ZScatterer& scatterer);
   ~GlobalScatteringPower() override;

   // Takes a new copy of the scatterer (with the approximation off and its occupancy 1: the
   // scatterer's own occupancy is its component's).
   void Init(const ZScatterer& scatterer);
   // Per reflection: the averaged |F| of the copy's atoms, each with its occupancy, form factor,
   // resonant terms and temperature factor.
   CrystVector<float> GetScatteringFactor(const ScatteringDataView& data) const override;
   // The sum of the atoms' forward scattering factors (occupancies not applied).
   float GetForwardScatteringFactor(int radiationType) const override;
   // 1 for every reflection: the atoms' own factors are in the average.
   CrystVector<float> GetTemperatureFactor(const ScatteringDataView& data) const override;
   // 0: the atoms' own resonant terms are in the average.
   CrystMatrix<float> GetResonantScattReal(const ScatteringDataView& data) const override;
   CrystMatrix<float> GetResonantScattImag(const ScatteringDataView& data) const override;
   // 3 angstrom.
   float GetRadius() const override;
   // No parameters.
   void InitRefParList() override;

private:
   std::unique_ptr<ZScatterer> mpZScatterer;
};

} // namespace Varnex

#endif
