/*
 * Keeps the observations in step with the reflection list and compares them with scaled calculated
 * intensities. New data, set or imported, pass through ReplaceObservations(), which checks them
 * before anything is replaced. Results are cached and stamped with clocks: CalcIcalc() renews the
 * intensities and, with twinning on, the group sums, and the cost functions read them afterwards
 * through the CostCalc() family. A method that changes intensities, sigmas or weights must tick
 * mClockWeight, or the twin groups, the scale and the chi-square would stay stale.
 */
#include "diffraction/DiffractionDataSingleCrystal.h"

#include <cmath>
#include <cstdio>
#include <iostream>

#include "core/InformUser.h"
#include "core/VarnexException.h"
#include "crystal/Crystal.h"
#include "diffraction/HklFileReader.h"
#include "diffraction/SingleCrystalFit.h"
#include "diffraction/TwinGroups.h"

namespace Varnex
{

VARNEX_REGISTRY_STARTUP ObjRegistry<DiffractionDataSingleCrystal>
    gAllDiffractionDataSingleCrystals("Global DiffractionDataSingleCrystal Registry");

namespace
{
const std::string kTwinningName = "Twinning correction";
const std::string kTwinningChoices[] = {"None", "Sum metrically equivalent reflections"};

std::string Formatted(const char* format, long n)
{
   char text[128];
   // The cast matches the %d in the formats; a text longer than the buffer is cut, not overrun.
   std::snprintf(text, sizeof(text), format, static_cast<int>(n));
   return text;
}
} // namespace

DiffractionDataSingleCrystal::DiffractionDataSingleCrystal()
{
   InitRefParList();
   InitOptions();
   RegisterGlobally();
}

DiffractionDataSingleCrystal::DiffractionDataSingleCrystal(Crystal& crystal)
{
   InitRefParList();
   SetCrystal(crystal);
   InitOptions();
   RegisterGlobally();
}

// RefinableObj is a virtual base, so this constructor initialises it itself, and does so empty
// rather than from old. The option therefore has to be set up again for this object, and its
// choice copied after InitOptions(), which resets it to 0. The clocks are not copied either, so
// the copy recalculates its cached results.
DiffractionDataSingleCrystal::DiffractionDataSingleCrystal(const DiffractionDataSingleCrystal& old)
    : RefinableObj(), ScatteringData(old), mHasObservedData(old.mHasObservedData), mIobs(old.mIobs),
      mSigma(old.mSigma), mWeight(old.mWeight), mIcalc(old.mIcalc), mScaleFactor(old.mScaleFactor),
      mRadiation(old.mRadiation)
{
   InitOptions();
   mTwinningOption.SetChoice(old.mTwinningOption.GetChoice());
   mClockWeight.Tick();
   RegisterGlobally();
}

DiffractionDataSingleCrystal::~DiffractionDataSingleCrystal()
{
   // Both registries refer to this object and would otherwise keep a reference to a destroyed one.
   gAllDiffractionDataSingleCrystals.Unregister(*this);
   gTopRefinableObjs.Unregister(*this);
}

DiffractionDataSingleCrystal* DiffractionDataSingleCrystal::CreateCopy() const
{
   return new DiffractionDataSingleCrystal(*this);
}

const std::string& DiffractionDataSingleCrystal::GetClassName() const
{
   static const std::string name = "DiffractionDataSingleCrystal";
   return name;
}

// Adds no parameter: the scale factor is fitted directly by FitScaleFactor() instead of being
// refined. A constructor calling this runs this version even for a derived class.
void DiffractionDataSingleCrystal::InitRefParList()
{
   std::cout << "DiffractionDataSingleCrystal::InitRefParList():no parameters !" << std::endl;
}

void DiffractionDataSingleCrystal::InitOptions()
{
   // Choice 1 is the one UsesTwinning() tests for, so the order of the names matters.
   mTwinningOption.Init(2, &kTwinningName, kTwinningChoices);
   AddOption(&mTwinningOption);
   mTwinningOption.SetChoice(0);
}

void DiffractionDataSingleCrystal::RegisterGlobally()
{
   gAllDiffractionDataSingleCrystals.Register(*this);
   gTopRefinableObjs.Register(*this);
}

void DiffractionDataSingleCrystal::SetRadiationType(int type)
{
   mRadiation.SetRadiationType(type);
}

void DiffractionDataSingleCrystal::SetWavelength(float lambda)
{
   mRadiation.SetWavelength(lambda);
}

void DiffractionDataSingleCrystal::SetWavelength(const std::string& name, float alpha2Alpha1Ratio)
{
   mRadiation.SetWavelength(name, alpha2Alpha1Ratio);
}

void DiffractionDataSingleCrystal::SetHklIobs(const CrystVector<long>& h,
                                              const CrystVector<long>& k,
                                              const CrystVector<long>& l,
                                              const CrystVector<float>& iobs,
                                              const CrystVector<float>& sigma)
{
   // Sized from h, so the length check in ReplaceObservations() compares the other vectors with h
   // alone.
   CrystVector<float> weight(h.GetNbElement());
   weight = 0.f;
   ReplaceObservations(h, k, l, iobs, sigma, weight);
   CalcSinThetaLambda();
   gInformUserHook(Formatted("Changed HKL list, with %d reflections", mNbRefl));
}

// The lengths and indices are all checked before the first change. The vectors given must not be
// this object's own members, because SetHKL() empties those before they are copied.
void DiffractionDataSingleCrystal::ReplaceObservations(const CrystVector<long>& h,
                                                       const CrystVector<long>& k,
                                                       const CrystVector<long>& l,
                                                       const CrystVector<float>& iobs,
                                                       const CrystVector<float>& sigma,
                                                       const CrystVector<float>& weight)
{
   const long n = h.GetNbElement();
   if (k.GetNbElement() != n || l.GetNbElement() != n || iobs.GetNbElement() != n ||
       sigma.GetNbElement() != n || weight.GetNbElement() != n)
      throw VarnexException("DiffractionDataSingleCrystal::SetHklIobs(): the indices, "
                            "intensities and sigmas must have one value per reflection");
   CrystVector<float> hf(n), kf(n), lf(n);
   for (long i = 0; i < n; ++i)
   {
      if (h(i) == 0 && k(i) == 0 && l(i) == 0)
         throw VarnexException("DiffractionDataSingleCrystal::SetHklIobs(): the reflection 0 0 0 "
                               "is refused: it is the undiffracted beam");
      hf(i) = static_cast<float>(h(i));
      kf(i) = static_cast<float>(k(i));
      lf(i) = static_cast<float>(l(i));
   }
   // Raises, changing nothing, when there is no crystal yet.
   SetHKL(hf, kf, lf);
   // Has to follow SetHKL(), which empties the observations and clears the flag.
   mIobs = iobs;
   mSigma = sigma;
   mWeight = weight;
   mMultiplicity.Resize(n);
   // Each row is an observation of its own, so none counts for several equivalents.
   mMultiplicity = 1;
   mHasObservedData = true;
   mClockWeight.Tick();
}

void DiffractionDataSingleCrystal::SetWeight(const CrystVector<float>& weight)
{
   if (weight.GetNbElement() != mNbRefl)
      throw VarnexException(
          "DiffractionDataSingleCrystal::SetWeight(): " + std::to_string(weight.GetNbElement()) +
          " weights given for " + std::to_string(mNbRefl) + " reflections");
   mWeight = weight;
   // Makes the next GetChi2() refit the scale and recompute the sum.
   mClockWeight.Tick();
}

void DiffractionDataSingleCrystal::ImportHklIobs(const std::string& fileName, long nbRefl, int)
{
   const std::string caller = "DiffractionDataSingleCrystal::ImportHklIobs()";
   std::cout << "inputing reflections from file : " << fileName << std::endl;
   HklFileReader reader(fileName, caller);
   std::cout << "Number of reflections to import : " << nbRefl << std::endl;
   const HklObservations obs = reader.Read(nbRefl, false);
   std::cout << "Finished reading data>" << std::endl;
   const long n = obs.mIobs.GetNbElement();
   // Caps the weights: with a largest intensity of 1000 the floor is 0.001, so no weight exceeds
   // about 1000. Zero and negative intensities get that cap too.
   const float floor = obs.mIobs.GetMax() * 1e-6f;
   // Written as a negation so that a NaN is refused as well; the current data are still untouched
   // here.
   if (!(floor > 0))
      throw VarnexException(caller + " : " + fileName +
                                ": no intensity is positive, so no weight can be given",
                            InputRefused{});
   CrystVector<float> sigma(n), weight(n);
   for (long i = 0; i < n; ++i)
   {
      // The absolute value: a negative intensity (background subtracted) still has a sigma.
      sigma(i) = std::sqrt(std::fabs(obs.mIobs(i)));
      // An intensity of 400 gets sigma 20 and weight 0.0025, which is also 1/sigma^2.
      weight(i) = obs.mIobs(i) >= floor ? 1 / obs.mIobs(i) : 1 / floor;
   }
   ReplaceObservations(obs.mH, obs.mK, obs.mL, obs.mIobs, sigma, weight);
   SortReflections(-1);
   gInformUserHook(Formatted("Imported HKLIobs, with %d reflections", mNbRefl));
   std::cout << "Finished storing data..." << std::endl;
}

void DiffractionDataSingleCrystal::ImportHklIobsSigma(const std::string& fileName, long nbRefl,
                                                      int skipLines)
{
   const std::string caller = "DiffractionDataSingleCrystal::ImportHklIobsSigma()";
   std::cout << "inputing reflections from file : " << fileName << std::endl;
   HklFileReader reader(fileName, caller);
   std::cout << "Number of reflections to import : " << nbRefl << std::endl;
   reader.SkipLines(skipLines);
   const HklObservations obs = reader.Read(nbRefl, true);
   std::cout << "Finished reading data>" << std::endl;
   const long n = obs.mIobs.GetNbElement();
   // With a largest sigma of 10 the floor is 0.01 and no weight exceeds about 10000. Only the
   // weight is floored: the sigma is stored as read.
   const float floor = obs.mSigma.GetMax() * 0.001f;
   if (!(floor > 0))
      throw VarnexException(caller + " : " + fileName +
                                ": no sigma is positive, so no weight can be given",
                            InputRefused{});
   CrystVector<float> weight(n);
   for (long i = 0; i < n; ++i)
   {
      const float s = obs.mSigma(i);
      weight(i) = s >= floor ? 1 / (s * s) : 1 / (floor * floor);
   }
   ReplaceObservations(obs.mH, obs.mK, obs.mL, obs.mIobs, obs.mSigma, weight);
   SortReflections(-1);
   gInformUserHook(Formatted("Imported HKLIobsSigma, with %d reflections", mNbRefl));
   std::cout << "Finished storing data..." << std::endl;
}

void DiffractionDataSingleCrystal::SetHKL(const CrystVector<float>& h, const CrystVector<float>& k,
                                          const CrystVector<float>& l)
{
   ScatteringData::SetHKL(h, k, l);
   mHasObservedData = false;
   // The empty vector also tells SortReflections() that there is nothing to carry along.
   mIobs.Resize(0);
   mSigma.Resize(0);
   mWeight.Resize(0);
   mClockWeight.Tick();
}

// Observations are carried when there is one per reflection. That includes the placeholder values
// of a generated list sorted a second time, for which mHasObservedData is left as it was.
CrystVector<long> DiffractionDataSingleCrystal::SortReflections(float maxTheta)
{
   const long nbBefore = mNbRefl;
   const bool carry = nbBefore > 0 && mIobs.GetNbElement() == nbBefore;
   // Checked before the sort, so that a refused list keeps its order.
   if (carry)
      for (long i = 0; i < nbBefore; ++i)
         if (mIntH(i) == 0 && mIntK(i) == 0 && mIntL(i) == 0)
            throw VarnexException("DiffractionDataSingleCrystal::SortReflections(): the "
                                  "reflection 0 0 0 is refused: it is the undiffracted beam");
   // order(j) is the former index of the reflection now at j, and the list may have become
   // shorter. With order 2, 0, the intensities 5, 7, 9 become 9, 5.
   const CrystVector<long> order = ScatteringData::SortReflections(maxTheta);
   if (carry)
   {
      // Copies are needed because the members are resized and overwritten while the old values are
      // still being read.
      const CrystVector<float> iobs = mIobs, sigma = mSigma, weight = mWeight;
      mIobs.Resize(mNbRefl);
      mSigma.Resize(mNbRefl);
      mWeight.Resize(mNbRefl);
      for (long j = 0; j < mNbRefl; ++j)
      {
         mIobs(j) = iobs(order(j));
         mSigma(j) = sigma(order(j));
         mWeight(j) = weight(order(j));
      }
      mMultiplicity.Resize(mNbRefl);
      mMultiplicity = 1;
   }
   else
   {
      // A calculated list (GenHKLFullSpace): there is nothing observed to compare with.
      mIobs.Resize(mNbRefl);
      mSigma.Resize(mNbRefl);
      mWeight.Resize(mNbRefl);
      mIobs = 100.f;
      mSigma = 1.f;
      mWeight = 1.f;
      mHasObservedData = false;
   }
   mClockWeight.Tick();
   return order;
}

// The cached intensities are kept only if they are newer than the structure factors, the scale,
// the twinning option and, with twinning, the groups. The structure factors and groups are brought
// up first, so that their clocks are current when compared.
void DiffractionDataSingleCrystal::CalcIcalc() const
{
   const CrystVector<float>& fhklSq = GetFhklCalcSq();
   const bool twinning = UsesTwinning();
   if (twinning)
      PrepareTwinningCalc();
   if (mClockIcalc > GetClockFhklCalcSq() && mClockIcalc > mClockScaleFactor &&
       mClockIcalc > mTwinningOption.GetClock() && (!twinning || mClockIcalc > mClockTwinning))
      return;
   const long nbUsed = GetNbReflBelowMaxSinThetaOvLambda();
   mIcalc.Resize(mNbRefl);
   // Reflections beyond the used range get 0 instead of being dropped, so the indices still match
   // mIobs.
   for (long i = 0; i < mNbRefl; ++i)
      mIcalc(i) = i < nbUsed ? fhklSq(i) * mScaleFactor : 0.f;
   if (twinning)
   {
      const long nbGroup = mTwinGroupEnd.GetNbElement();
      mTwinIcalc.Resize(nbGroup);
      long first = 0;
      // Groups are consecutive runs of reflections: group ends 2 and 5 sum reflections 0 to 1,
      // then 2 to 4.
      for (long g = 0; g < nbGroup; ++g)
      {
         float sum = 0;
         for (long i = first; i < mTwinGroupEnd(g); ++i)
            sum += mIcalc(i);
         mTwinIcalc(g) = sum;
         first = mTwinGroupEnd(g);
      }
   }
   mClockIcalc.Tick();
}

const CrystVector<float>& DiffractionDataSingleCrystal::GetIcalc() const
{
   CalcIcalc();
   return mIcalc;
}

// The groups follow the reflection list, the number of reflections used and the observations.
void DiffractionDataSingleCrystal::PrepareTwinningCalc() const
{
   const long nbUsed = GetNbReflBelowMaxSinThetaOvLambda();
   if (mClockTwinning > mClockHKL && mClockTwinning > GetClockNbReflBelowMaxSinThetaOvLambda() &&
       mClockTwinning > mClockWeight)
      return;
   // Only the used reflections are grouped, so the twin costs leave out the others.
   mTwinGroupEnd = GroupMetricallyEquivalentReflections(GetSinThetaOverLambda(), nbUsed);
   const long nbGroup = mTwinGroupEnd.GetNbElement();
   mTwinIobs.Resize(nbGroup);
   mTwinWeight.Resize(nbGroup);
   long first = 0;
   for (long g = 0; g < nbGroup; ++g)
   {
      float iobs = 0, variance = 0;
      for (long i = first; i < mTwinGroupEnd(g); ++i)
      {
         iobs += mIobs(i);
         // Variances add up and mWeight plays no part here: sigmas 3 and 4 give a variance of 25
         // and a weight of 0.04.
         variance += mSigma(i) * mSigma(i);
      }
      mTwinIobs(g) = iobs;
      // A group without uncertainty cannot be weighted: it is left out rather than given an
      // infinite weight.
      mTwinWeight(g) = variance > 0 ? 1 / variance : 0.f;
      first = mTwinGroupEnd(g);
   }
   mClockTwinning.Tick();
}

// Returns the cached vector without renewing it, so CalcIcalc() must have run first. The same
// holds for the other members of this family when twinning is on.
const CrystVector<float>& DiffractionDataSingleCrystal::CostCalc() const
{
   return UsesTwinning() ? mTwinIcalc : mIcalc;
}

const CrystVector<float>& DiffractionDataSingleCrystal::CostObs() const
{
   return UsesTwinning() ? mTwinIobs : mIobs;
}

const CrystVector<float>& DiffractionDataSingleCrystal::CostWeight() const
{
   return UsesTwinning() ? mTwinWeight : mWeight;
}

long DiffractionDataSingleCrystal::CostNb() const
{
   // Without twinning the vectors cover the full list, and this count keeps the unused reflections
   // at its end out of the costs.
   return UsesTwinning() ? mTwinGroupEnd.GetNbElement() : GetNbReflBelowMaxSinThetaOvLambda();
}

// Uses the scale as it stands; unlike GetChi2(), it does not refit it.
float DiffractionDataSingleCrystal::GetRw() const
{
   if (!mHasObservedData)
      return 0;
   CalcIcalc();
   return WeightedRFactor(CostCalc(), CostObs(), CostWeight(), CostNb());
}

float DiffractionDataSingleCrystal::GetR() const
{
   if (!mHasObservedData)
      return 0;
   CalcIcalc();
   return RFactor(CostCalc(), CostObs(), CostNb());
}

float DiffractionDataSingleCrystal::GetChi2() const
{
   if (!mHasObservedData)
   {
      mChi2 = 0;
      return mChi2;
   }
   CalcIcalc();
   // The cost of a configuration is its chi-square at the best scale, whatever configurations
   // were tried before.
   if (GetClockFhklCalcSq() > mClockScaleFactor || mClockWeight > mClockScaleFactor ||
       mTwinningOption.GetClock() > mClockScaleFactor ||
       (UsesTwinning() && mClockTwinning > mClockScaleFactor))
      FitScaleFactor(true);
   if (mClockChi2 > mClockIcalc && mClockChi2 > mClockWeight)
      return mChi2;
   mChi2 = WeightedChi2(CostCalc(), CostObs(), CostWeight(), CostNb());
   mClockChi2.Tick();
   return mChi2;
}

// The intensities compared already include the current scale, so the fitted factor multiplies it:
// a scale of 2 with a factor of 1.5 becomes 3. Without a factor, nothing is changed or ticked, and
// the next GetChi2() tries again.
void DiffractionDataSingleCrystal::FitScaleFactor(bool weighted) const
{
   if (!mHasObservedData)
      return;
   CalcIcalc();
   const std::optional<float> k =
       weighted ? ScaleFactorForRw(CostCalc(), CostObs(), CostWeight(), CostNb())
                : ScaleFactorForR(CostCalc(), CostObs(), CostNb());
   if (!k)
      return;
   mScaleFactor *= *k;
   mClockScaleFactor.Tick();
   // The cached values are rescaled in place, which saves a recalculation.
   mIcalc *= *k;
   if (UsesTwinning())
      mTwinIcalc *= *k;
   // Ticked after the scale clock: in the other order, CalcIcalc() would find the intensities
   // older than the scale and compute them again.
   mClockIcalc.Tick();
}

void DiffractionDataSingleCrystal::FitScaleFactorForRw()
{
   FitScaleFactor(true);
}

void DiffractionDataSingleCrystal::FitScaleFactorForR()
{
   FitScaleFactor(false);
}

// The fitted scale is kept, so this call also changes later results.
float DiffractionDataSingleCrystal::GetBestRFactor()
{
   FitScaleFactorForR();
   return GetR();
}

// Leaves the weights as they are; with twinning on, the group weights follow the new sigmas.
void DiffractionDataSingleCrystal::SetSigmaToSqrtIobs()
{
   mSigma.Resize(mIobs.GetNbElement());
   for (long i = 0; i < mIobs.GetNbElement(); ++i)
      mSigma(i) = std::sqrt(std::fabs(mIobs(i)));
   mClockWeight.Tick();
}

// A small sigma gets weight 0 here, whereas the import caps its weight. With a largest sigma of 10
// and minRelatSigma 0.001 the threshold is 0.01: sigma 0.5 gets weight 4, sigma 0.005 gets 0.
void DiffractionDataSingleCrystal::SetWeightToInvSigma2(float minRelatSigma)
{
   float largest = 0;
   for (long i = 0; i < mSigma.GetNbElement(); ++i)
      largest = std::fmax(largest, std::fabs(mSigma(i)));
   const float threshold = largest * minRelatSigma;
   mWeight.Resize(mSigma.GetNbElement());
   for (long i = 0; i < mSigma.GetNbElement(); ++i)
   {
      const float s = mSigma(i);
      // The second test prevents a division by zero when the threshold is 0.
      mWeight(i) = s >= threshold && s > 0 ? 1 / (s * s) : 0.f;
   }
   mClockWeight.Tick();
}

void DiffractionDataSingleCrystal::SetUseOnlyLowAngleData(bool)
{
   throw VarnexException("DiffractionDataSingleCrystal::SetUseOnlyLowAngleData() : not yet "
                         "implemented for DiffractionDataSingleCrystal.");
}

void DiffractionDataSingleCrystal::BeginOptimization(bool allowApproximations,
                                                     bool enableRestraints)
{
   // Tested before the base class call, so a refused data set has not started its optimisation.
   if (GetNbRefl() == 0)
      throw VarnexException("Single-crystal data \"" + GetName() +
                            "\" holds no reflections: an optimisation against it would have "
                            "nothing to fit");
   ScatteringData::BeginOptimization(allowApproximations, enableRestraints);
}

// May refit the scale although it is const, since the scale and the cached results are mutable.
float DiffractionDataSingleCrystal::GetLogLikelihood() const
{
   return GetChi2();
}

unsigned int DiffractionDataSingleCrystal::GetNbLSQFunction() const
{
   return 1;
}

// This and the two methods below give values per reflection whatever the twinning option, so an
// index means the same reflection in all three.
const CrystVector<float>& DiffractionDataSingleCrystal::GetLSQCalc(unsigned int) const
{
   return GetIcalc();
}

const CrystVector<float>& DiffractionDataSingleCrystal::GetLSQObs(unsigned int) const
{
   return mIobs;
}

const CrystVector<float>& DiffractionDataSingleCrystal::GetLSQWeight(unsigned int) const
{
   return mWeight;
}

} // namespace Varnex
