#ifndef VARNEX_DIFFRACTION_POWDERPATTERN_H
#define VARNEX_DIFFRACTION_POWDERPATTERN_H

#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/CrystVector.h"
#include "core/ObjRegistry.h"
#include "core/RefObjOpt.h"
#include "core/RefinableObj.h"
#include "core/RefinableObjClock.h"
#include "diffraction/PowderPatternComponent.h"
#include "diffraction/PowderPatternFileFormats.h"
#include "diffraction/Radiation.h"

namespace Varnex
{

// One measured or simulated powder diagram: observed intensities on an even 2theta grid, the
// radiation that produced them, and the components (background, crystalline phases) whose sum,
// scalable ones multiplied by a fitted scale factor each, is the calculated pattern. The costs
// compare the two point by point or, with "Use Integrated Profiles" at its default, summed over
// intervals around the reflections. Angles are radians; the arrays are 32-bit floats.
//
// What the costs and calculations compute is cache behind change clocks, so they are const (the
// optimiser asks a const object for its log-likelihood); the scale factors are refitted by every
// chi-square and live in that cache too.
class PowderPattern : public RefinableObj
{
public:
   // A pattern holds at most this many components (one scale factor each).
   static constexpr int kMaxNbComponent = 20;

   PowderPattern();
   ~PowderPattern() override;

   const std::string& GetClassName() const override;

   // Adopts the component: the pattern owns and deletes it from then on. A component beyond
   // kMaxNbComponent raises VarnexException and stays the caller's.
   void AddPowderPatternComponent(PowderPatternComponent& component);
   int GetNbPowderPatternComponent() const;
   // Not range-checked: i must be below GetNbPowderPatternComponent().
   PowderPatternComponent& GetPowderPatternComponent(int i);
   const PowderPatternComponent& GetPowderPatternComponent(int i) const;
   ObjRegistry<PowderPatternComponent>& GetPowderPatternComponentRegistry()
   {
      return mPowderPatternComponentRegistry;
   }
   // The scale factor of component i (1 for one that is not scalable).
   float GetScaleFactor(int i) const { return mScaleFactor(i); }

   // The grid: point i lies at tthetaMin + i * tthetaStep. Resizes nothing.
   void SetPowderPatternPar(float tthetaMin, float tthetaStep, unsigned int nbPoint);
   unsigned int GetNbPoint() const { return mNbPoint; }
   float GetTThetaMin() const { return m2ThetaMin; }
   float GetTThetaStep() const { return m2ThetaStep; }
   // One step beyond the last point.
   float GetTThetaMax() const;
   const RefinableObjClock& GetClockPowderPatternPar() const { return mClockPowderPatternPar; }

   const Radiation& GetRadiation() const { return mRadiation; }
   Radiation& GetRadiation() { return mRadiation; }
   void SetRadiationType(int type);
   void SetWavelength(float lambda);
   void SetWavelength(const std::string& name, float alpha2Alpha1Ratio = 0.5f);
   float GetWavelength() const;

   // Zero shift, sample displacement and transparency move where calculated peaks (and the
   // excluded regions) fall; the grid and the background keep the uncorrected 2theta.
   float Get2ThetaCorr(float ttheta) const;
   // The point at or just below the corrected 2theta: negative below the first point.
   long Get2ThetaCorrPixel(float ttheta) const;
   const RefinableObjClock& GetClock2ThetaCorr() const { return mClock2ThetaCorr; }

   // Observed intensities, one per point of the grid; the wrong count raises VarnexException
   // and changes nothing. Sets sigma = sqrt(|obs|) and the weights 1/sigma^2.
   void SetPowderPatternObs(const CrystVector<float>& obs);
   void SetSigmaToSqrtIobs();
   // w = 1/sigma^2, sigma floored at minRelativeSigma times the largest sigma. The floor also
   // holds for the weights the calculation derives from sigma and the model variances.
   void SetWeightToInvSigma2(float minRelativeSigma);
   const CrystVector<float>& GetPowderPatternObs() const { return mPowderPatternObs; }
   const CrystVector<float>& GetPowderPatternObsSigma() const { return mPowderPatternObsSigma; }
   const CrystVector<float>& GetPowderPatternWeight() const { return mPowderPatternWeight; }
   const CrystVector<float>& GetPowderPatternVariance() const { return mPowderPatternVariance; }
   // True once observed intensities for the current grid are set.
   bool HasObservedData() const;

   // A 2theta range (radians) left out of every cost; regions are kept sorted by start.
   void AddExcludedRegion(float min2Theta, float max2Theta);
   const CrystVector<float>& GetExcludedRegionMin2Theta() const { return mExcludedRegionMin2Theta; }
   const CrystVector<float>& GetExcludedRegionMax2Theta() const { return mExcludedRegionMax2Theta; }
   // The points region i excludes, first to last inclusive, in corrected pixels (both cost
   // modes use these); not clipped to the grid.
   std::pair<long, long> GetExcludedRegionPixels(long i) const;

   const CrystVector<float>& GetPowderPatternCalc() const;
   // The sum of the components, the background sum, the variances and the weights.
   void CalcPowderPattern() const;
   // The sum of the components that are not scalable; empty when there is none.
   const CrystVector<float>& GetPowderPatternBackgroundCalc() const
   {
      return mPowderPatternBackgroundCalc;
   }
   // The leading points below the sin(theta)/lambda limit: only they are summed and scored.
   void CalcNbPointUsed() const;
   unsigned int GetNbPointUsed() const { return mNbPointUsed; }
   void SetMaxSinThetaOvLambda(float max) { mMaxSinThetaOvLambda = max; }
   float GetMaxSinThetaOvLambda() const { return mMaxSinThetaOvLambda; }
   // The stored value itself, for the field that edits it.
   float& MaxSinThetaOvLambda() { return mMaxSinThetaOvLambda; }
   // Passes the sin(theta)/lambda limit to the components and prepares them.
   void Prepare() override;

   // The integration intervals: sorted, disjoint runs of used points around the reflections of
   // the components, none of them excluded, with the observed intensity and variance summed
   // over each. Rebuilt when a component's limits, the used points, the excluded regions, the
   // 2theta corrections or the observed data changed.
   void PrepareIntegrationIntervals() const;
   // First and last point of each interval, after PrepareIntegrationIntervals.
   const CrystVector<long>& GetIntegrationIntervalMin() const;
   const CrystVector<long>& GetIntegrationIntervalMax() const;
   // Not prepared first.
   const RefinableObjClock& GetClockIntegrationIntervals() const
   {
      return mClockIntegrationIntervals;
   }
   // The calculated pattern per interval (the components summed, scalable ones scaled), the
   // background per interval, the variance (observed plus the components' model variances)
   // and the weights 1/variance.
   void CalcPowderPatternIntegrated() const;
   const CrystVector<float>& GetPowderPatternIntegratedCalc() const;
   // As last prepared or computed.
   const CrystVector<float>& GetIntegratedObs() const { return mIntegratedObs; }
   const CrystVector<float>& GetIntegratedWeight() const { return mIntegratedWeight; }
   const CrystVector<float>& GetPowderPatternIntegratedVariance() const
   {
      return mPowderPatternIntegratedVariance;
   }

   // Costs. R and Rw are always full profile; chi-square follows "Use Integrated Profiles" and
   // refits the scale factors first.
   float GetR() const;
   float GetRw() const;
   float GetChi2() const;
   // chi-square - 1/2 sum(ln w).
   float GetLogLikelihood() const override;
   // Least-squares fits of the scale factors of all scalable components at once. A singular
   // system keeps the previous scales and says so.
   void FitScaleFactorForR() const;
   void FitScaleFactorForRw() const;
   void FitScaleFactorForIntegratedRw() const;

   // Prepares, fits the scales with the cost's mode, then begins the sub-objects.
   void BeginOptimization(bool allowApproximations, bool enableRestraints) override;
   // The scale factors move together as one gene, every other parameter as another.
   void GetGeneGroup(const RefinableObj& obj, CrystVector<unsigned int>& groupIndex,
                     unsigned int& firstGroup) const override;
   unsigned int GetNbLSQFunction() const override;
   const CrystVector<float>& GetLSQCalc(unsigned int n) const override;
   const CrystVector<float>& GetLSQObs(unsigned int n) const override;
   const CrystVector<float>& GetLSQWeight(unsigned int n) const override;

   // One line per point: 2theta (degrees), observed, sigma, calculated (as last computed) and
   // weight; a value the pattern does not hold is left blank.
   void PrintObsCalc(std::ostream& os) const;

   // Observed patterns from files, one format each (see PowderPatternFileFormats.h). Each
   // reads and checks the whole file first: a file that cannot be opened, or is short,
   // malformed or truncated, raises VarnexException naming the file (and the line) and leaves
   // the pattern as it was. Otherwise the file's grid, intensities and sigmas (sqrt(|I|) where
   // it gives none) replace the pattern's, with the weights 1/sigma^2; components, scale
   // factors, excluded regions and 2theta corrections stay.
   void ImportPowderPatternFullprof(const std::string& fileName);
   void ImportPowderPatternFullprof4(const std::string& fileName);
   void ImportPowderPatternPSI_DMC(const std::string& fileName);
   void ImportPowderPatternILL_D1AD2B(const std::string& fileName);
   void ImportPowderPatternXdd(const std::string& fileName);
   void ImportPowderPatternSietronicsCPI(const std::string& fileName);
   void ImportPowderPatternMultiDetectorLLBG42(const std::string& fileName);
   void ImportPowderPattern2ThetaObsSigma(const std::string& fileName, int nbSkip);
   void ImportPowderPattern2ThetaObs(const std::string& fileName, int nbSkip);

   // The "PowderPattern" element with its components (xml/PowderPatternXML.cpp).
   void XMLOutput(std::ostream& os, int indent) const override;
   void XMLInput(std::istream& is, const XMLCrystTag& tag) override;

private:
   // A run of consecutive points that enter the full-profile sums.
   struct PointRange
   {
      long begin;
      long end;
   };

   void InitOptions();
   void InitRefParList();
   // Readers of the pattern's element: a "PowderPatternComponent" reference, which attaches one
   // of the components read in the element and not attached yet, and "IobsSigmaWeightList".
   void XMLInputComponentReference(
       const XMLCrystTag& reference,
       std::vector<std::unique_ptr<PowderPatternComponent>>& pendingComponents);
   void XMLInputObservations(std::istream& is, const XMLCrystTag& list);
   bool UsesIntegratedProfiles() const { return mOptProfileIntegration.GetChoice() == 0; }
   // The used points minus the excluded regions, as ranges.
   const std::vector<PointRange>& GetFullProfileRanges() const;
   void CalcPowderPatternVariance() const;
   // Fills mScalableComponentIndex with the registry indices of the scalable components; their
   // number.
   long IndexScalableComponents() const;
   // Solves for the scales of the components in mScalableComponentIndex from the normal
   // equations in mFitScaleFactorM and mFitScaleFactorB; false (and the scales unchanged) when
   // the system is singular.
   bool SolveScaleFactors() const;
   void FitScaleFactorFullProfile(bool weighted) const;
   float GetChi2Integrated() const;
   // The integrated fit on the values of the last integrated calculation.
   void FitScaleFactorIntegrated() const;
   // The components' integrated values summed with the current scales, and the background.
   void SumPowderPatternIntegrated() const;
   void CalcPowderPatternIntegratedVariance() const;
   // Replaces the grid and the observed data by a file's, read and checked in full.
   void SetPowderPatternFromFile(PowderPatternFileData data);
   // A point the instrument did not measure: no sigma and weight 0, which it keeps.
   bool IsUnmeasured(long i) const
   {
      return mPowderPatternObsSigma(i) == 0.f && mPowderPatternWeight(i) == 0.f;
   }

   mutable CrystVector<float> mPowderPatternCalc;
   mutable CrystVector<float> mPowderPatternIntegratedCalc;
   mutable CrystVector<float> mPowderPatternBackgroundCalc;
   mutable CrystVector<float> mPowderPatternBackgroundIntegratedCalc;
   CrystVector<float> mPowderPatternObs;
   CrystVector<float> mPowderPatternObsSigma;
   mutable CrystVector<float> mPowderPatternWeight;
   mutable CrystVector<float> mPowderPatternVariance;
   mutable CrystVector<float> mPowderPatternIntegratedVariance;
   float m2ThetaMin = 0.f;
   float m2ThetaStep = 0.f;
   unsigned int mNbPoint = 0;
   Radiation mRadiation;
   RefinableObjClock mClockPowderPatternPar;
   mutable RefinableObjClock mClockPowderPatternCalc;
   mutable RefinableObjClock mClockPowderPatternIntegratedCalc;
   RefinableObjClock mClock2ThetaCorr;
   mutable RefinableObjClock mClockScaleFactor;
   CrystVector<float> mExcludedRegionMin2Theta;
   CrystVector<float> mExcludedRegionMax2Theta;
   float m2ThetaZero = 0.f;
   float m2ThetaDisplacement = 0.f;
   float m2ThetaTransparency = 0.f;
   ObjRegistry<PowderPatternComponent> mPowderPatternComponentRegistry;
   // Refinable parameters drive these entries, so the vector is never reallocated.
   mutable CrystVector<float> mScaleFactor;
   mutable CrystVector<int> mScalableComponentIndex;
   // Double: normal matrices of patterns near 1e-3 with weights near 1e-4 underflow a float
   // pivot test.
   mutable std::vector<double> mFitScaleFactorM;
   mutable std::vector<double> mFitScaleFactorB;
   mutable std::vector<double> mFitScaleFactorX;
   RefObjOpt mOptProfileIntegration;
   mutable CrystVector<long> mIntegrationPatternMin;
   mutable CrystVector<long> mIntegrationPatternMax;
   mutable CrystVector<float> mIntegratedObs;
   mutable CrystVector<float> mIntegratedWeight;
   mutable CrystVector<float> mIntegratedVarianceObs;
   mutable RefinableObjClock mClockIntegrationIntervals;
   mutable float mChi2 = 0.f;
   mutable float mChi2LikeNorm = 0.f;
   mutable RefinableObjClock mClockChi2;
   float mMaxSinThetaOvLambda = 10.f;
   mutable unsigned int mNbPointUsed = 0;
   mutable unsigned int mNbIntegrationUsed = 0;
   mutable RefinableObjClock mClockNbPointUsed;

   // The sigma floor of the last SetWeightToInvSigma2, and the clock of sigma and the floor.
   float mMinSigma = 0.f;
   RefinableObjClock mClockPowderPatternSigma;
   // The variance and weights of the used points, recomputed only when an input changed.
   mutable RefinableObjClock mClockPowderPatternVariance;
   mutable bool mVarianceHasModelVariance = false;
   RefinableObjClock mClockExcludedRegion;
   mutable std::vector<PointRange> mFullProfileRanges;
   mutable RefinableObjClock mClockFullProfileRanges;
   // -1/2 sum(ln w) over the full-profile ranges: it changes only with the weights.
   mutable double mFullProfileLikeNorm = 0.;
   mutable RefinableObjClock mClockFullProfileLikeNorm;
   // Said once when a scale fit turns singular, not at every trial.
   mutable bool mScaleFitSingular = false;
   // The integrated variance and weights, recomputed only when an input changed, and
   // -1/2 sum(ln w) over the intervals, which changes only with them.
   mutable RefinableObjClock mClockPowderPatternIntegratedVariance;
   mutable double mIntegratedLikeNorm = 0.;
   // Work area of the integrated fit: the observed values less the background.
   mutable std::vector<float> mIntegratedObsNet;
   // What each component gave in the last integrated calculation (its values, and its variance
   // when it declares one), read by the sum, the variance and the fit.
   struct ComponentIntegrated
   {
      const CrystVector<float>* values = nullptr;
      const CrystVector<float>* variance = nullptr;
      const RefinableObjClock* varianceClock = nullptr;
   };
   mutable std::vector<ComponentIntegrated> mComponentIntegrated;
   // Set during an integrated calculation, once the intervals were prepared.
   mutable bool mIntegrationIntervalsChecked = false;
};

} // namespace Varnex

#endif
