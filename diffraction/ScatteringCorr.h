#ifndef VARNEX_DIFFRACTION_SCATTERINGCORR_H
#define VARNEX_DIFFRACTION_SCATTERINGCORR_H

#include <string>

#include "core/CrystVector.h"
#include "core/RefinableObjClock.h"

namespace Varnex
{

class ScatteringData;

// A factor per reflection that a data set multiplies into its calculated intensities. Each
// correction belongs to one data set, reads its theta values and keeps its result under a clock,
// recomputed only when theta (or its own inputs) changed. Every reflection is corrected, also
// those beyond the data set's sin(theta)/lambda limit.
class ScatteringCorr
{
public:
   explicit ScatteringCorr(const ScatteringData& data);
   ScatteringCorr(const ScatteringCorr&) = delete;
   ScatteringCorr& operator=(const ScatteringCorr&) = delete;
   virtual ~ScatteringCorr();
   // The base returns the class name.
   virtual const std::string& GetName() const;
   virtual const std::string& GetClassName() const = 0;
   // Brings the correction up to date and returns it.
   const CrystVector<float>& GetCorr() const;
   const RefinableObjClock& GetClockCorr() const { return mClockCorrCalc; }

protected:
   virtual void CalcCorr() const = 0;
   // The factors recompute when the data set's theta clock is not earlier than this one.
   bool ThetaChanged() const;
   // For a correction that depends on theta alone: every factor recomputed as factor(theta)
   // when theta changed.
   void CalcFromTheta(float (*factor)(float theta)) const;

   const ScatteringData* mpData;
   mutable CrystVector<float> mCorr;
   mutable RefinableObjClock mClockCorrCalc;
};

// 1 / sin(2 theta).
class LorentzCorr : public ScatteringCorr
{
public:
   explicit LorentzCorr(const ScatteringData& data) : ScatteringCorr(data) {}
   const std::string& GetClassName() const override;

protected:
   void CalcCorr() const override;
};

// (1 + A cos^2(2 theta)) / (1 + A), A = (1 - r) / (1 + r), r the linear polarisation rate of the
// data set's radiation. A change of r alone recomputes only when A moves by 1e-4 relative.
class PolarizationCorr : public ScatteringCorr
{
public:
   explicit PolarizationCorr(const ScatteringData& data) : ScatteringCorr(data) {}
   const std::string& GetClassName() const override;

protected:
   void CalcCorr() const override;

private:
   mutable float mPolarAfactor = 1.f;
};

// 1 / sin(theta).
class PowderSlitApertureCorr : public ScatteringCorr
{
public:
   explicit PowderSlitApertureCorr(const ScatteringData& data) : ScatteringCorr(data) {}
   const std::string& GetClassName() const override;

protected:
   void CalcCorr() const override;
};

} // namespace Varnex

#endif
