#ifndef VARNEX_DIFFRACTION_RADIATION_H
#define VARNEX_DIFFRACTION_RADIATION_H

#include <string>

#include "core/CrystVector.h"
#include "core/RefinableObj.h"
#include "core/RefinableObjClock.h"

namespace Varnex
{

// The beam of one diffraction experiment: neutrons or X-rays, one wavelength or the two lines of
// an X-ray tube with their intensity ratio, and the linear polarisation rate of the beam. The
// wavelength is the refinable parameter "Wavelength"; its clock and the clock of the radiation
// type tell the reflection lists and structure factors when to recompute.
class Radiation : public RefinableObj
{
public:
   Radiation();
   // Copies the choices and values; the copy's clocks start afresh.
   Radiation(const Radiation& old);
   Radiation& operator=(const Radiation&) = delete;
   ~Radiation() override;

   const std::string& GetClassName() const override;
   // One line on standard output.
   void Print() const override;
   // The "Radiation" element (xml/RadiationXML.cpp). The writer leaves its last line open: the
   // element holding it ends the line.
   void XMLOutput(std::ostream& os, int indent) const override;
   void XMLInput(std::istream& is, const XMLCrystTag& tag) override;

   // 0 neutron, 1 X-ray.
   int GetRadiationType() const;
   // Choosing neutrons resets the polarisation rate (neutron beams are not polarised).
   void SetRadiationType(int type);
   const RefinableObjClock& GetClockRadiationType() const;
   // 0 monochromatic, 1 X-ray tube.
   int GetSpectrumType() const;

   // One value, Angstrom.
   const CrystVector<float>& GetWavelength() const { return mWavelength; }
   const RefinableObjClock& GetClockWavelength() const { return mClockWavelength; }
   // Sets the single wavelength (Angstrom); the options stay as they are. A wavelength that is
   // not positive raises VarnexException and changes nothing.
   void SetWavelength(float lambda);
   // An X-ray tube ("Cu": both K-alpha lines, weighted by the alpha2/alpha1 ratio) or one line
   // ("CuA1"), case-insensitive. A name the tube-line table does not hold raises
   // VarnexException and changes nothing.
   void SetWavelength(const std::string& name, float alpha2Alpha1Ratio = 0.5f);

   float GetXRayTubeDeltaLambda() const { return mXRayTubeDeltaLambda; }
   float GetXRayTubeAlpha2Alpha1Ratio() const { return mXRayTubeAlpha2Alpha1Ratio; }
   const std::string& GetXRayTubeName() const { return mXRayTubeName; }
   float GetLinearPolarRate() const { return mLinearPolarRate; }
   // The XML reader and the radiation's window write these directly.
   float& LinearPolarRate() { return mLinearPolarRate; }
   float& XRayTubeDeltaLambda() { return mXRayTubeDeltaLambda; }
   float& XRayTubeAlpha2Alpha1Ratio() { return mXRayTubeAlpha2Alpha1Ratio; }

private:
   void InitOptions();

   RefObjOpt mRadiationType;
   RefObjOpt mSpectrumType;
   CrystVector<float> mWavelength;
   std::string mXRayTubeName;
   float mXRayTubeDeltaLambda = 0.f;
   float mXRayTubeAlpha2Alpha1Ratio = 0.5f;
   RefinableObjClock mClockWavelength;
   float mLinearPolarRate = 0.f;
};

} // namespace Varnex

#endif
