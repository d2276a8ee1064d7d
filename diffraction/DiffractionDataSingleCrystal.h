#ifndef VARNEX_DIFFRACTION_DIFFRACTIONDATASINGLECRYSTAL_H
#define VARNEX_DIFFRACTION_DIFFRACTIONDATASINGLECRYSTAL_H

#include <string>

#include "core/CrystVector.h"
#include "core/ObjRegistry.h"
#include "core/RefObjOpt.h"
#include "core/RefinableObjClock.h"
#include "diffraction/Radiation.h"
#include "diffraction/ScatteringData.h"

namespace Varnex
{

class Crystal;

// Observed single-crystal reflections (h, k, l with intensities, sigmas and weights) and the
// intensities calculated for them from a crystal, with the beam of the experiment. It scales the
// calculated intensities to the observed ones and gives the optimiser its cost, the weighted
// chi-square; an option sums the intensities of reflections at the same sin(theta)/lambda
// (metrically equivalent reflections of a twinned crystal) before comparing.
class DiffractionDataSingleCrystal : public ScatteringData
{
public:
   // For the XML loader: no crystal yet.
   DiffractionDataSingleCrystal();
   explicit DiffractionDataSingleCrystal(Crystal& crystal);
   DiffractionDataSingleCrystal(const DiffractionDataSingleCrystal& old);
   ~DiffractionDataSingleCrystal() override;
   DiffractionDataSingleCrystal* CreateCopy() const override;
   const std::string& GetClassName() const override;

   const Radiation& GetRadiation() const override { return mRadiation; }
   Radiation& GetRadiation() { return mRadiation; }
   virtual void SetRadiationType(int type);
   void SetWavelength(float lambda);
   void SetWavelength(const std::string& name, float alpha2Alpha1Ratio = 0.5f);

   // Replaces the reflections and their observations; the weights are all 0 until the caller
   // sets them, and the list is not sorted. The vectors must have one value per reflection, and
   // (0, 0, 0) is refused.
   void SetHklIobs(const CrystVector<long>& h, const CrystVector<long>& k,
                   const CrystVector<long>& l, const CrystVector<float>& iobs,
                   const CrystVector<float>& sigma);
   const CrystVector<float>& GetIobs() const { return mIobs; }
   const CrystVector<float>& GetSigma() const { return mSigma; }
   const CrystVector<float>& GetWeight() const { return mWeight; }
   // One weight per reflection.
   void SetWeight(const CrystVector<float>& weight);
   bool HasObservedData() const { return mHasObservedData; }

   // Read nbRefl reflections from a file, sort them and replace the data set's reflections
   // (see HklFileReader for the format and the refusals). "h k l Iobs" gets sigma = sqrt(Iobs)
   // and weights 1/Iobs; "h k l Iobs sigma" gets weights 1/sigma^2, both floored. The third
   // argument of ImportHklIobs is not used: those files have no header.
   void ImportHklIobs(const std::string& fileName, long nbRefl, int skipLines = 0);
   void ImportHklIobsSigma(const std::string& fileName, long nbRefl, int skipLines = 0);

   // The scale times |F|^2, computed when the structure factors, the scale or the twin groups
   // changed.
   void CalcIcalc() const;
   const CrystVector<float>& GetIcalc() const;
   float GetScaleFactor() const { return mScaleFactor; }

   // Costs over the used reflections, or over the twin groups; 0 without observed data.
   virtual float GetRw() const;
   virtual float GetR() const;
   // The weighted chi-square of the current structure, at the scale that minimises it: the scale
   // is refitted whenever the structure factors or the weights changed since it was last set.
   virtual float GetChi2() const;
   // Each multiplies the scale by the factor that fits the current calculated intensities best,
   // weighted or not; nothing without observed data or when all calculated intensities are 0.
   virtual void FitScaleFactorForRw();
   virtual void FitScaleFactorForR();
   virtual float GetBestRFactor();
   virtual void SetSigmaToSqrtIobs();
   // Weight 1/sigma^2, or 0 for a sigma below minRelatSigma times the largest (or not positive).
   virtual void SetWeightToInvSigma2(float minRelatSigma);
   virtual void PrintObsData() const;
   virtual void PrintObsCalcData() const;
   // A file that cannot be written raises VarnexException.
   void SaveHKLIobsIcalc(const std::string& fileName) const;
   // Always raises VarnexException: not available for single-crystal data.
   virtual void SetUseOnlyLowAngleData(bool useOnlyLowAngle);

   // The "DiffractionDataSingleCrystal" element (xml/DiffractionDataSingleCrystalXML.cpp). A
   // data set without a crystal is written without one, and keeps no reflection when read.
   void XMLOutput(std::ostream& os, int indent) const override;
   void XMLInput(std::istream& is, const XMLCrystTag& tag) override;

   // Refuses a data set without reflections: its cost would be 0 whatever the structure.
   void BeginOptimization(bool allowApproximations = false, bool enableRestraints = false) override;
   float GetLogLikelihood() const override;
   unsigned int GetNbLSQFunction() const override;
   const CrystVector<float>& GetLSQCalc(unsigned int n) const override;
   const CrystVector<float>& GetLSQObs(unsigned int n) const override;
   const CrystVector<float>& GetLSQWeight(unsigned int n) const override;

   // A new list without observations: those held belonged to the former list.
   void SetHKL(const CrystVector<float>& h, const CrystVector<float>& k,
               const CrystVector<float>& l) override;
   // Observed intensities, sigmas and weights follow their reflections; a list without them
   // (a generated one) gets Iobs = 100, sigma = 1 and weight = 1, and no observed data.
   CrystVector<long> SortReflections(float maxTheta) override;
   virtual void InitRefParList();

   RefObjOpt& GetTwinningOption() { return mTwinningOption; }
   const RefObjOpt& GetTwinningOption() const { return mTwinningOption; }
   // Per group of metrically equivalent reflections, the index one past its last reflection.
   const CrystVector<long>& GetTwinGroupEnd() const { return mTwinGroupEnd; }

private:
   void InitOptions();
   void RegisterGlobally();
   // The rows of "HKLIobsSigmaWeightList", whose opening tag was just read.
   void XMLInputReflections(std::istream& is, const XMLCrystTag& list);
   // Checks the vectors (one value each per reflection, no 0 0 0), then replaces the
   // reflections and their observations; nothing changes when they are refused.
   void ReplaceObservations(const CrystVector<long>& h, const CrystVector<long>& k,
                            const CrystVector<long>& l, const CrystVector<float>& iobs,
                            const CrystVector<float>& sigma, const CrystVector<float>& weight);
   void PrepareTwinningCalc() const;
   bool UsesTwinning() const { return mTwinningOption.GetChoice() == 1; }
   // The intensities the costs compare: per reflection, or per twin group.
   const CrystVector<float>& CostCalc() const;
   const CrystVector<float>& CostObs() const;
   const CrystVector<float>& CostWeight() const;
   long CostNb() const;
   void FitScaleFactor(bool weighted) const;

   bool mHasObservedData = false;
   CrystVector<float> mIobs;
   CrystVector<float> mSigma;
   CrystVector<float> mWeight;
   mutable CrystVector<float> mIcalc;
   mutable float mScaleFactor = 1.f;
   mutable float mChi2 = 0.f;
   mutable RefinableObjClock mClockIcalc;
   mutable RefinableObjClock mClockScaleFactor;
   mutable RefinableObjClock mClockChi2;
   // Ticked when the observed intensities, the sigmas or the weights change.
   RefinableObjClock mClockWeight;
   RefObjOpt mTwinningOption;
   mutable CrystVector<float> mTwinIobs;
   mutable CrystVector<float> mTwinIcalc;
   mutable CrystVector<float> mTwinWeight;
   mutable CrystVector<long> mTwinGroupEnd;
   mutable RefinableObjClock mClockTwinning;
   Radiation mRadiation;
};

// Every single-crystal data set, from its construction to its destruction.
extern ObjRegistry<DiffractionDataSingleCrystal> gAllDiffractionDataSingleCrystals;

} // namespace Varnex

#endif
