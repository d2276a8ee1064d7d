#ifndef VARNEX_DIFFRACTION_POWDERPATTERNDIFFRACTION_H
#define VARNEX_DIFFRACTION_POWDERPATTERNDIFFRACTION_H

#include <string>
#include <vector>

#include "core/CrystVector.h"
#include "core/RefObjOpt.h"
#include "core/RefinableObjClock.h"
#include "diffraction/IntegrationIntervals.h"
#include "diffraction/PowderPatternComponent.h"
#include "diffraction/ScatteringCorr.h"
#include "diffraction/ScatteringData.h"
#include "diffraction/TextureMarchDollase.h"

namespace Varnex
{

// The crystalline phase of a powder pattern: the reflections of a crystal up to the pattern's
// largest angle, their intensities (|F|^2 x multiplicity x Lorentz, polarisation and slit
// corrections, and the March-Dollase texture once it has a phase), each spread by a Gaussian,
// Lorentzian or pseudo-Voigt peak whose width follows FWHM^2 = U theta^2 + V theta + W, and added
// into the phase's pattern. The pattern multiplies it by a fitted scale factor. A model error of
// the structure factors becomes a variance of each point, which enters the pattern's weights.
//
// The peaks are tabulated once per change of widths, positions or grid: reflections closer than
// 1e-4 rad in theta form one group placed at its first reflection; each placement (two, at the
// alpha1 and alpha2 lines, with an X-ray tube) gets a row of values on the grid points around
// it, evaluated at the points' distances from its own corrected 2theta. A trial that changes
// only the intensities then costs one multiply-add per point of each row.
class PowderPatternDiffraction : public ScatteringData, public PowderPatternComponent
{
public:
   PowderPatternDiffraction();
   // The profile type, width factor and profile parameters; fresh corrections, no parent.
   PowderPatternDiffraction(const PowderPatternDiffraction& old);
   PowderPatternDiffraction& operator=(const PowderPatternDiffraction&) = delete;
   ~PowderPatternDiffraction() override;

   PowderPatternDiffraction* CreateCopy() const override;
   const std::string& GetClassName() const override;
   void SetParentPowderPattern(PowderPattern& pattern) override;
   // The parent pattern's radiation; a phase not yet in a pattern raises VarnexException.
   const Radiation& GetRadiation() const override;

   const CrystVector<float>& GetPowderPatternCalc() const override;
   // As last computed.
   const CrystVector<float>& GetPowderPatternCalcVariance() const override;
   bool HasPowderPatternCalcVariance() const override { return true; }
   void CalcPowderPattern() const override;
   void SetMaxSinThetaOvLambda(float max) override;
   // Generates the reflections again when the crystal's symmetry or lattice, the wavelength or
   // the pattern's grid changed since the last list. A list that would pass a cap raises
   // ConfigurationRefused and leaves the previous list, one without a reflection raises it
   // with the list empty; an optimisation rejects the trial.
   void Prepare() override;
   // The list up to the pattern's largest angle, now (a refusal raises VarnexException).
   void GenHKLForPattern();

   // The intensity of each reflection (the used ones; others hold stale values) and its
   // variance (empty without model error).
   const CrystVector<float>& GetIhklCalc() const;
   const CrystVector<float>& GetIhklCalcVariance() const;
   const CrystVector<float>& GetIntensityCorr() const;
   // The preferred orientation of the crystallites (a sub-object, with its own parameters).
   TextureMarchDollase& GetTextureMarchDollase() { return mCorrTextureMarchDollase; }
   const TextureMarchDollase& GetTextureMarchDollase() const { return mCorrTextureMarchDollase; }
   int GetProfileHalfWidth() const;

   // For the integrated costs: the first and last point of each reflection's range, 2 FWHM
   // on each side of its corrected position, whatever the profile type.
   void GetIntegrationLimits(const CrystVector<long>*& min,
                             const CrystVector<long>*& max) const override;
   // The share of each group's placed rows (the lines weighted by their part of the intensity)
   // in each of the pattern's intervals, rebuilt when the profiles or the intervals changed.
   void PrepareIntegratedProfile() const;
   // The phase per interval: the sum over groups of their intensity times their shares, and
   // the same for the variance.
   void CalcPowderPatternIntegrated() const override;

   // The "PowderPatternCrystal" element (xml/PowderPatternDiffractionXML.cpp). A phase without
   // a crystal is written without one.
   void XMLOutput(std::ostream& os, int indent) const override;
   void XMLInput(std::istream& is, const XMLCrystTag& tag) override;

private:
   void InitOptions();
   // Half the pattern's largest 2theta.
   float ReflectionListMaxTheta() const;
   void CalcIntensityCorr() const;
   void CalcIhkl() const;
   void CalcPowderReflProfile() const;
   bool ProfilesAreUpToDate() const;
   // The width law: FWHM^2 = U theta^2 + V theta + W (theta itself, not tan theta), at least
   // 1e-10.
   float Fwhm(float theta) const;
   // intervalValue[l] = the sum over the used reflections of interval l of value x share.
   void SumReflectionShares(const float* value, float* intervalValue) const;
   // One row: the profile at the grid offsets from a peak delta above the row's middle point.
   void CalcProfileRow(float* row, double delta, float fwhm, float eta) const;

   mutable RefinableObjClock mClockProfilePar;
   mutable RefinableObjClock mClockIntensityCorr;
   mutable RefinableObjClock mClockProfileCalc;
   mutable RefinableObjClock mClockIhklCalc;
   RefObjOpt mOptProfileType;
   float mProfileWidthFactor = 5.f;
   float mU = 0.f;
   float mV = 0.f;
   float mW = 3e-5f;
   float mEta0 = 0.5f;
   float mEta1 = 0.f;
   mutable CrystVector<float> mIntensityCorr;
   // Whether the texture took part in mIntensityCorr.
   mutable bool mIntensityCorrTextured = false;
   LorentzCorr mCorrLorentz;
   PolarizationCorr mCorrPolar;
   PowderSlitApertureCorr mCorrSlitAperture;
   TextureMarchDollase mCorrTextureMarchDollase;
   mutable CrystVector<float> mIhklCalc;
   mutable CrystVector<float> mIhklCalcVariance;
   // One row per placement: group g, line l at row g * mNbLine + l, its 2 * half + 1 values
   // after 0 to 3 zeros so that the row starts on a multiple of 4 points, zeros after them.
   mutable CrystMatrix<float> mReflProfile;
   mutable int mProfileHalfWidth = 0;

   // The groups: reflections mGroupStart[g] ... mGroupStart[g + 1] - 1.
   mutable std::vector<long> mGroupStart;
   // Lines of the spectrum (1 monochromatic, 2 X-ray tube) and the share of each.
   mutable int mNbLine = 1;
   mutable float mLineFactor[2] = {1.f, 0.f};
   // The grid point of the first column of each row (a multiple of 4, may lie outside the grid).
   mutable std::vector<long> mPlacementFirstPoint;
   // The settings the rows were made with: the radiation's window and XML reader write the tube
   // values without a clock, and the fast mode of an optimisation halves the rows.
   mutable int mProfileSpectrum = -1;
   mutable float mProfileDeltaLambda = 0.f;
   mutable float mProfileAlpha2Alpha1Ratio = 0.f;
   mutable bool mProfileFastCalc = false;

   mutable CrystVector<long> mIntegrationMin;
   mutable CrystVector<long> mIntegrationMax;
   // When the limits were last computed from the profiles (the component's limits clock says
   // when they last changed).
   mutable RefinableObjClock mClockIntegrationLimitsCalc;
   // The shares of the reflections in interval l: reflections mIntegratedBandFirst[l] on,
   // one share each (the share of the row of its group; 0 for one whose rows miss the
   // interval), stored at mIntegratedProfileFactor[mIntegratedBandStart[l]] ... up to
   // [mIntegratedBandStart[l + 1] - 1]. Reflections are sorted by position, so those reaching
   // an interval follow each other: each interval's value is a short dot product.
   mutable std::vector<long> mIntegratedBandFirst;
   mutable std::vector<long> mIntegratedBandStart;
   mutable std::vector<float> mIntegratedProfileFactor;
   mutable RefinableObjClock mClockIntegratedProfileFactor;
   // The width of the ranges is said once.
   mutable bool mIntegrationWidthReported = false;
};

} // namespace Varnex

#endif
