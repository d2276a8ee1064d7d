/*
 * Sets up a powder diagram and keeps its inputs consistent: the 2theta grid, the observed
 * intensities with their sigmas and weights, the excluded regions, and the components with their
 * scale factors. The grid has to be set before the observations, whose count is checked against
 * it. Setting observations derives sigmas first and then weights, since the weights are computed
 * from the sigmas. Changes tick or reset clocks, by which the cached calculations know what is out
 * of date. Corrected 2theta values pass through one angle-to-pixel conversion, which the excluded
 * regions share.
 */
#include "diffraction/PowderPattern.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "core/Angles.h"
#include "core/InformUser.h"
#include "core/RefParType.h"
#include "core/VarnexException.h"

namespace Varnex
{

namespace
{
// The order of the choices matters: UsesIntegratedProfiles() tests for choice 0, so "Yes" must
// stay first.
const std::string kProfileIntegrationName = "Use Integrated Profiles";
const std::string kProfileIntegrationChoices[] = {"Yes (recommended)", "No"};

// The count becomes a float before 1 is subtracted, so 0 points cannot wrap around as unsigned.
// With 3001 points from 10 degrees in steps of 0.02, the reported end is 10 + 3000 * 0.02 = 70
// degrees.
std::string GridReport(const char* what, unsigned int nbPoint, float min, float step)
{
   char text[160];
   std::snprintf(text, sizeof(text),
                 "%s powder pattern: %d points, 2theta=%7.3f -> %7.3f, step=%6.3f", what,
                 static_cast<int>(nbPoint), min * kRadToDeg,
                 (min + (static_cast<float>(nbPoint) - 1) * step) * kRadToDeg, step * kRadToDeg);
   return text;
}
} // namespace

// The scale vector gets its full capacity here, because the scale parameters added later hold
// pointers into it.
PowderPattern::PowderPattern() : mScaleFactor(kMaxNbComponent)
{
   mScaleFactor = 1.f;
   GetSubObjRegistry().SetName("SubObjRegistry for a PowderPattern object");
   mPowderPatternComponentRegistry.SetName("Powder Pattern Components");
   AddSubObject(mRadiation);
   InitRefParList();
   gAllPowderPatterns.Register(*this);
   gTopRefinableObjs.Register(*this);
}

PowderPattern::~PowderPattern()
{
   for (long i = 0; i < mPowderPatternComponentRegistry.GetNb(); ++i)
   {
      PowderPatternComponent& component = mPowderPatternComponentRegistry.GetObject(i);
      // Undoes the RegisterClient and AddSubObject of AddPowderPatternComponent while the
      // component still exists; DeleteAll destroys it afterwards.
      component.UnregisterClient(*this);
      RemoveSubObject(component);
   }
   mPowderPatternComponentRegistry.DeleteAll();
   // A member: it dies before the base, which must not reach it any more.
   RemoveSubObject(mRadiation);
   gAllPowderPatterns.Unregister(*this);
   gTopRefinableObjs.Unregister(*this);
}

const std::string& PowderPattern::GetClassName() const
{
   static const std::string name = "PowderPattern";
   return name;
}

void PowderPattern::InitOptions()
{
   mOptProfileIntegration.Init(2, &kProfileIntegrationName, kProfileIntegrationChoices);
   AddOption(&mOptProfileIntegration);
}

void PowderPattern::InitRefParList()
{
   InitOptions();
   const std::pair<const char*, float*> corrections[] = {{"2Theta0", &m2ThetaZero},
                                                         {"2ThetaDispl", &m2ThetaDisplacement},
                                                         {"2ThetaTransp", &m2ThetaTransparency}};
   for (const auto& [name, value] : corrections)
   {
      // The parameter drives the member through its address. Limits are in radians: 0.05 is about
      // 2.9 degrees either way.
      RefinablePar par(name, value, -0.05f, 0.05f, gParTypeReflectionPosition, 0, true, true, true,
                       false, kRadToDegF, 1.f);
      par.SetDerivStep(1e-6f);
      // Ties a change of the parameter to the corrections' clock; without it, results that depend
      // on the corrected 2theta would be taken as current.
      par.AttachClock(mClock2ThetaCorr);
      AddPar(par);
   }
}

void PowderPattern::AddPowderPatternComponent(PowderPatternComponent& component)
{
   // Read before registration, n is both the new component's registry index and its entry in
   // mScaleFactor. The limit is tested before anything is modified, so a refused component has no
   // links to undo.
   const long n = mPowderPatternComponentRegistry.GetNb();
   if (n >= kMaxNbComponent)
      throw VarnexException("PowderPattern::AddPowderPatternComponent(): a powder pattern holds at "
                            "most 20 components; " +
                            component.GetName() + " was not added.");
   component.SetParentPowderPattern(*this);
   AddSubObject(component);
   component.RegisterClient(*this);
   mClockPowderPatternCalc.Reset();
   mPowderPatternComponentRegistry.Register(component);
   mScaleFactor(n) = 1.f;
   mClockScaleFactor.Tick();
   // Components that are not scalable get no parameter and keep the factor 1 set above.
   if (component.IsScalable())
   {
      RefinablePar par("Scale_" + component.GetName(), mScaleFactor.GetData() + n, 1e-10f, 1e10f,
                       gParTypeScaleFactor, 1, false, true, true, false, 1.f, 1.f);
      par.SetDerivStep(1e-4f);
      par.SetMoveStep(0.f);
      par.AttachClock(mClockScaleFactor);
      AddPar(par);
   }
   UpdateDisplay();
}

int PowderPattern::GetNbPowderPatternComponent() const
{
   return static_cast<int>(mPowderPatternComponentRegistry.GetNb());
}

PowderPatternComponent& PowderPattern::GetPowderPatternComponent(int i)
{
   return mPowderPatternComponentRegistry.GetObject(i);
}

const PowderPatternComponent& PowderPattern::GetPowderPatternComponent(int i) const
{
   return mPowderPatternComponentRegistry.GetObject(i);
}

// Observations already held are left alone; if their count differs from nbPoint, HasObservedData()
// turns false until new ones are set.
void PowderPattern::SetPowderPatternPar(float tthetaMin, float tthetaStep, unsigned int nbPoint)
{
   m2ThetaMin = tthetaMin;
   m2ThetaStep = tthetaStep;
   mNbPoint = nbPoint;
   mClockPowderPatternPar.Tick();
}

float PowderPattern::GetTThetaMax() const
{
   return m2ThetaMin + static_cast<float>(mNbPoint) * m2ThetaStep;
}

void PowderPattern::SetRadiationType(int type)
{
   mRadiation.SetRadiationType(type);
}

void PowderPattern::SetWavelength(float lambda)
{
   mRadiation.SetWavelength(lambda);
}

void PowderPattern::SetWavelength(const std::string& name, float alpha2Alpha1Ratio)
{
   mRadiation.SetWavelength(name, alpha2Alpha1Ratio);
}

float PowderPattern::GetWavelength() const
{
   return mRadiation.GetWavelength()(0);
}

// At 2theta = 60 degrees the displacement counts 1 / cos(30) = 1.155 times and the transparency
// sin(60) = 0.866 times. The displacement term grows without bound towards 180 degrees.
float PowderPattern::Get2ThetaCorr(float ttheta) const
{
   const double x = ttheta;
   return static_cast<float>(x + m2ThetaZero + m2ThetaDisplacement / std::cos(x / 2) +
                             m2ThetaTransparency * std::sin(x));
}

long PowderPattern::Get2ThetaCorrPixel(float ttheta) const
{
   if (m2ThetaStep == 0.f)
      return 0;
   const float corr = Get2ThetaCorr(ttheta);
   double x = (static_cast<double>(corr) - m2ThetaMin) / m2ThetaStep;
   // Converting a NaN or an out-of-range double to long is undefined, so NaN becomes 0 and huge or
   // infinite positions are capped at 1e15 with their sign.
   if (!(std::fabs(x) < 1e15))
      x = std::isnan(x) ? 0. : std::copysign(1e15, x);
   // A 2theta computed as the grid computes point i is point i, whatever its float rounding.
   const double nearest = std::nearbyint(x);
   if (m2ThetaMin + static_cast<float>(nearest) * m2ThetaStep == corr)
      return static_cast<long>(nearest);
   // Floor, not truncation: a position of -0.5 gives -1, whereas a plain cast would give 0 and
   // place it on the first point.
   return static_cast<long>(std::floor(x));
}

bool PowderPattern::HasObservedData() const
{
   // Without the test on mNbPoint, empty arrays would match an empty grid and count as data.
   return mNbPoint > 0 && mPowderPatternObs.GetNbElement() == static_cast<long>(mNbPoint) &&
          mPowderPatternObsSigma.GetNbElement() == static_cast<long>(mNbPoint);
}

void PowderPattern::SetPowderPatternObs(const CrystVector<float>& obs)
{
   if (obs.GetNbElement() != static_cast<long>(mNbPoint))
   {
      std::cout << obs.GetNbElement() << " " << mNbPoint << std::endl;
      throw VarnexException("PowderPattern::SetPowderPatternObs(vect): The supplied vector of "
                            "observed intensities does not have the expected number of points!");
   }
   mPowderPatternObs = obs;
   mPowderPatternObsSigma.Resize(obs.GetNbElement());
   mPowderPatternWeight.Resize(mNbPoint);
   SetSigmaToSqrtIobs();
   // The floor keeps weak points from dominating. If the strongest intensity is 10000, its sigma
   // is 100 and the floor 0.1, so a point with 0 counts gets weight 100 instead of an infinite
   // one.
   SetWeightToInvSigma2(0.001f);
   // The intervals hold sums of the observed intensities, so they must be rebuilt even if their
   // limits stay the same.
   mClockIntegrationIntervals.Reset();
   gInformUserHook(GridReport("Changed", mNbPoint, m2ThetaMin, m2ThetaStep));
}

void PowderPattern::SetSigmaToSqrtIobs()
{
   mPowderPatternObsSigma.Resize(mPowderPatternObs.GetNbElement());
   // The absolute value allows negative intensities, as after a background subtraction: -4 gets
   // sigma 2.
   for (long i = 0; i < mPowderPatternObs.GetNbElement(); ++i)
      mPowderPatternObsSigma(i) = std::sqrt(std::fabs(mPowderPatternObs(i)));
   mClockPowderPatternSigma.Tick();
}

void PowderPattern::SetWeightToInvSigma2(float minRelativeSigma)
{
   const long n = mPowderPatternObsSigma.GetNbElement();
   mMinSigma = minRelativeSigma * LargestAbsValue(mPowderPatternObsSigma);
   // Only ever grows the weights; entries beyond the sigmas, if there are any, keep their values.
   if (mPowderPatternWeight.GetNbElement() < n)
      mPowderPatternWeight.ResizeKeepContents(n);
   for (long i = 0; i < n; ++i)
   {
      const float sigma = std::max(mPowderPatternObsSigma(i), mMinSigma);
      // Only when every sigma is 0: such a point tells nothing.
      mPowderPatternWeight(i) = sigma > 0.f ? 1.f / (sigma * sigma) : 0.f;
   }
   // Ticks even though no sigma changed, because the floor in mMinSigma is also an input of the
   // variance-based weights.
   mClockPowderPatternSigma.Tick();
}

void PowderPattern::AddExcludedRegion(float min2Theta, float max2Theta)
{
   const long n = mExcludedRegionMin2Theta.GetNbElement();
   CrystVector<float> min(n + 1), max(n + 1);
   for (long i = 0; i < n; ++i)
   {
      min(i) = mExcludedRegionMin2Theta(i);
      max(i) = mExcludedRegionMax2Theta(i);
   }
   min(n) = min2Theta;
   max(n) = max2Theta;
   // One permutation, taken from the starts, reorders both arrays so that each end stays with its
   // start. Adding a start of 0.3 to 0.2 and 0.5 gives the order 0, 2, 1. Overlapping regions are
   // not merged.
   const CrystVector<long> order = GetSortedIndices(min);
   mExcludedRegionMin2Theta.Resize(n + 1);
   mExcludedRegionMax2Theta.Resize(n + 1);
   for (long i = 0; i <= n; ++i)
   {
      mExcludedRegionMin2Theta(i) = min(order(i));
      mExcludedRegionMax2Theta(i) = max(order(i));
   }
   mClockExcludedRegion.Tick();
}

std::pair<long, long> PowderPattern::GetExcludedRegionPixels(long i) const
{
   return {Get2ThetaCorrPixel(mExcludedRegionMin2Theta(i)),
           Get2ThetaCorrPixel(mExcludedRegionMax2Theta(i))};
}

void PowderPattern::Prepare()
{
   for (long i = 0; i < mPowderPatternComponentRegistry.GetNb(); ++i)
   {
      PowderPatternComponent& component = mPowderPatternComponentRegistry.GetObject(i);
      // The limit goes in before Prepare() so that the component prepares with the current value.
      component.SetMaxSinThetaOvLambda(mMaxSinThetaOvLambda);
      component.Prepare();
   }
}

} // namespace Varnex
