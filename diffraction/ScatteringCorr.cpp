#include "diffraction/ScatteringCorr.h"

#include <cmath>

#include "diffraction/Radiation.h"
#include "diffraction/ScatteringData.h"

namespace Varnex
{

ScatteringCorr::ScatteringCorr(const ScatteringData& data) : mpData(&data) {}

ScatteringCorr::~ScatteringCorr() = default;

const CrystVector<float>& ScatteringCorr::GetCorr() const
{
   CalcCorr();
   return mCorr;
}

const std::string& ScatteringCorr::GetName() const
{
   return GetClassName();
}

bool ScatteringCorr::ThetaChanged() const
{
   return !(mpData->GetClockTheta() < mClockCorrCalc);
}

void ScatteringCorr::CalcFromTheta(float (*factor)(float theta)) const
{
   const CrystVector<float>& theta = mpData->GetTheta();
   if (!ThetaChanged())
      return;
   const long nb = mpData->GetNbRefl();
   mCorr.Resize(nb);
   for (long i = 0; i < nb; ++i)
      mCorr(i) = factor(theta(i));
   mClockCorrCalc.Tick();
}

const std::string& LorentzCorr::GetClassName() const
{
   static const std::string name = "LorentzCorr";
   return name;
}

void LorentzCorr::CalcCorr() const
{
   // The Lorentz factor of a reflection swept through at constant speed, 1 / sin(2 theta)
   // (International Tables for Crystallography, Vol. C, ch. 6.2); a powder pattern adds the
   // 1 / sin(theta) of its slit aperture (PowderSlitApertureCorr).
   CalcFromTheta([](float theta) { return 1.f / std::sin(2 * theta); });
}

const std::string& PolarizationCorr::GetClassName() const
{
   static const std::string name = "PolarizationCorr";
   return name;
}

void PolarizationCorr::CalcCorr() const
{
   const CrystVector<float>& theta = mpData->GetTheta();
   const float rate = mpData->GetRadiation().GetLinearPolarRate();
   // Polarisation of a beam with linear polarisation rate r: (1 + A cos^2(2 theta)) / (1 + A),
   // A = (1 - r) / (1 + r); A = 1 (r = 0) is the unpolarised beam, (1 + cos^2(2 theta)) / 2.
   // Behind a monochromator crystal of Bragg angle theta_m, A = cos^2(2 theta_m) (Azaroff 1955,
   // Acta Cryst. 8, 701; International Tables for Crystallography, Vol. C, ch. 6.2).
   const float factor = (1 - rate) / (1 + rate);
   // An unchanged A is always "no change", also A = 0 (a fully polarised beam), where the
   // relative test alone would recompute at every call.
   const float change = std::fabs(mPolarAfactor - factor);
   if (!ThetaChanged() && (change == 0 || change < mPolarAfactor * 0.0001f))
      return;
   mPolarAfactor = factor;
   const long nb = mpData->GetNbRefl();
   mCorr.Resize(nb);
   for (long i = 0; i < nb; ++i)
   {
      const float c = std::cos(2 * theta(i));
      mCorr(i) = (1 + factor * c * c) / (1 + factor);
   }
   mClockCorrCalc.Tick();
}

const std::string& PowderSlitApertureCorr::GetClassName() const
{
   static const std::string name = "PowderSlitApertureCorr";
   return name;
}

void PowderSlitApertureCorr::CalcCorr() const
{
   // The powder part of the Lorentz factor: the share cos(theta) of the crystallites in
   // reflecting position times the share 1 / sin(2 theta) of each Debye-Scherrer ring that a
   // slit of fixed length takes in, cos(theta) / sin(2 theta) = 1 / (2 sin(theta)), kept
   // without the 1/2. With LorentzCorr's
   // 1 / sin(2 theta) it makes 1 / (sin^2(theta) cos(theta)) (International Tables for
   // Crystallography, Vol. C, ch. 6.2).
   CalcFromTheta([](float theta) { return 1.f / std::sin(theta); });
}

} // namespace Varnex
