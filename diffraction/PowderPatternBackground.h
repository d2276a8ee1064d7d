#ifndef VARNEX_DIFFRACTION_POWDERPATTERNBACKGROUND_H
#define VARNEX_DIFFRACTION_POWDERPATTERNBACKGROUND_H

#include <string>

#include "core/CrystVector.h"
#include "core/RefinableObjClock.h"
#include "diffraction/PowderPatternComponent.h"

namespace Varnex
{

// The background of a powder pattern: a curve through user points (2theta, intensity), the
// intensities being refinable parameters (fixed until the user frees them). Between the points
// the curve is a straight line ("Linear") or a natural cubic spline ("Spline"); beyond the first
// and last point it goes on straight. It is computed on the uncorrected 2theta of the grid and
// is not scaled.
class PowderPatternBackground : public PowderPatternComponent
{
public:
   PowderPatternBackground();
   ~PowderPatternBackground() override;

   const std::string& GetClassName() const override;
   void SetParentPowderPattern(PowderPattern& pattern) override;
   const CrystVector<float>& GetPowderPatternCalc() const override;
   const CrystVector<float>& GetPowderPatternCalcVariance() const override;
   bool HasPowderPatternCalcVariance() const override { return false; }
   void CalcPowderPattern() const override;
   // The sum of the background over each integration interval of the parent.
   void CalcPowderPatternIntegrated() const override;
   void SetMaxSinThetaOvLambda(float max) override { mMaxSinThetaOvLambda = max; }
   void Prepare() override {}

   // Pairs "2theta(degrees) intensity" separated by white space, to the end of the file or the
   // first pair that does not read. An unreadable file raises VarnexException and changes
   // nothing.
   void ImportUserBackground(const std::string& fileName);
   // The points (2theta in radians, ascending, and intensities), which get fresh parameters,
   // all fixed. Vectors of different lengths raise VarnexException and change nothing.
   void SetInterpPoints(const CrystVector<float>& ttheta, const CrystVector<float>& intensity);
   const CrystVector<float>& GetInterpPoint2Theta() const { return mBackgroundInterpPoint2Theta; }
   const CrystVector<float>& GetInterpPointIntensity() const
   {
      return mBackgroundInterpPointIntensity;
   }
   // 0 "Linear", 1 "Spline".
   int GetInterpolationModel() const { return mInterpolationModel; }
   void SetInterpolationModel(int model);

   // The "PowderPatternBackground" element (xml/PowderPatternBackgroundXML.cpp).
   void XMLOutput(std::ostream& os, int indent) const override;
   void XMLInput(std::istream& is, const XMLCrystTag& tag) override;

private:
   void InitRefParList();
   void CalcLinear(double t0, double step, long nbPoint) const;
   void CalcSpline(double t0, double step, long nbPoint) const;

   int mInterpolationModel = 0;
   int mBackgroundNbPoint = 0;
   CrystVector<float> mBackgroundInterpPoint2Theta;
   CrystVector<float> mBackgroundInterpPointIntensity;
   RefinableObjClock mClockBackgroundPoint;
   float mMaxSinThetaOvLambda = 10.f;
};

} // namespace Varnex

#endif
