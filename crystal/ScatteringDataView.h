#ifndef VARNEX_CRYSTAL_SCATTERINGDATAVIEW_H
#define VARNEX_CRYSTAL_SCATTERINGDATAVIEW_H

#include "core/CrystVector.h"

namespace Varnex
{

// Radiation type codes of a data set.
inline constexpr int kRadiationNeutron = 0;
inline constexpr int kRadiationXRay = 1;
inline constexpr int kRadiationElectron = 2;

// What a scattering power reads from a diffraction data set: per reflection sin(theta)/lambda
// and the Miller indices, and the radiation. The data sets implement it.
class ScatteringDataView
{
public:
   virtual ~ScatteringDataView() = default;
   virtual const CrystVector<float>& GetSinThetaOverLambda() const = 0; // 1/Angstrom
   virtual const CrystVector<float>& GetH() const = 0;
   virtual const CrystVector<float>& GetK() const = 0;
   virtual const CrystVector<float>& GetL() const = 0;
   virtual int GetRadiationType() const = 0;
   // Angstrom; the first element is the wavelength of the data.
   virtual CrystVector<float> GetWavelength() const = 0;
};

} // namespace Varnex

#endif
