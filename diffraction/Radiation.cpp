/*
 * Holds the wavelength, radiation type and spectrum of a beam and offers them as options and one
 * refinable parameter. Both constructors size the wavelength to one element and then call
 * InitOptions, which registers that element's address and sets the default choices. Later changes
 * write the element in place and tick the wavelength clock, so that users of the beam can see
 * their results are out of date.
 */
#include "diffraction/Radiation.h"

#include <iostream>

#include "core/RefParType.h"
#include "core/VarnexException.h"
#include "crystal/AtomicData.h"

namespace Varnex
{

namespace
{
const std::string kRadiationTypeName = "Radiation";
// The position of a string is the integer that GetChoice returns and the code tests, so reordering
// the strings changes the meaning of every stored choice.
const std::string kRadiationTypeChoices[] = {"Neutron", "X-Ray"};
const std::string kSpectrumName = "Spectrum";
const std::string kSpectrumChoices[] = {"Monochromatic", "X-Ray Tube"};

float TubeLine(const std::string& name)
{
   const XRayTubeLineRow* row = FindXRayTubeLine(name.c_str());
   if (row == nullptr)
      throw VarnexException("Radiation::SetWavelength(name): unknown X-ray tube or line: " + name);
   return row->wavelength;
}
} // namespace

Radiation::Radiation() : mWavelength(1)
{
   mWavelength = 1.f;
   InitOptions();
}

// The base is built afresh instead of copied: InitOptions then registers this object's own
// wavelength and options, not those of the original.
Radiation::Radiation(const Radiation& old)
    : RefinableObj(), mWavelength(old.mWavelength), mXRayTubeName(old.mXRayTubeName),
      mXRayTubeDeltaLambda(old.mXRayTubeDeltaLambda),
      mXRayTubeAlpha2Alpha1Ratio(old.mXRayTubeAlpha2Alpha1Ratio),
      mLinearPolarRate(old.mLinearPolarRate)
{
   InitOptions();
   // After InitOptions, which would otherwise put the default choices back.
   mRadiationType.SetChoice(old.mRadiationType.GetChoice());
   mSpectrumType.SetChoice(old.mSpectrumType.GetChoice());
   mClockWavelength.Tick();
}

Radiation::~Radiation() = default;

void Radiation::InitOptions()
{
   mRadiationType.Init(2, &kRadiationTypeName, kRadiationTypeChoices);
   AddOption(&mRadiationType);
   mSpectrumType.Init(2, &kSpectrumName, kSpectrumChoices);
   AddOption(&mSpectrumType);
   // The parameter receives the address of the value, so mWavelength must already have its element
   // and is not resized afterwards.
   RefinablePar par("Wavelength", mWavelength.GetData(), 0.05f, 20.f, gParTypeWavelength, 0, true,
                    true, true, false, 1.f, 1.f);
   par.SetDerivStep(1e-4f);
   par.AttachClock(mClockWavelength);
   AddPar(par);
   mRadiationType.SetChoice(1);
   mSpectrumType.SetChoice(0);
}

const std::string& Radiation::GetClassName() const
{
   static const std::string name = "Radiation";
   return name;
}

int Radiation::GetRadiationType() const
{
   return mRadiationType.GetChoice();
}

void Radiation::SetRadiationType(int type)
{
   mRadiationType.SetChoice(type);
   if (type == 0)
      mLinearPolarRate = 0.f;
}

const RefinableObjClock& Radiation::GetClockRadiationType() const
{
   return mRadiationType.GetClock();
}

int Radiation::GetSpectrumType() const
{
   return mSpectrumType.GetChoice();
}

void Radiation::SetWavelength(float lambda)
{
   // Written as a negation so that NaN is refused too.
   if (!(lambda > 0))
      throw VarnexException("Radiation::SetWavelength(): the wavelength must be positive.");
   mWavelength(0) = lambda;
   mClockWavelength.Tick();
}

void Radiation::SetWavelength(const std::string& name, float alpha2Alpha1Ratio)
{
   // Looked up before anything changes, so an unknown name leaves the radiation as it was.
   const bool tube = name.size() < 3;
   // A name of one or two characters stands for a tube: "Cu" looks up "CuA1" and "CuA2", while
   // "CuA1" is looked up as it is.
   const float lambda1 = TubeLine(tube ? name + "A1" : name);
   const float lambda2 = tube ? TubeLine(name + "A2") : 0.f;
   mXRayTubeName = name;
   mRadiationType.SetChoice(1);
   mLinearPolarRate = 0.f;
   if (tube)
   {
      mSpectrumType.SetChoice(1);
      mXRayTubeAlpha2Alpha1Ratio = alpha2Alpha1Ratio;
      mXRayTubeDeltaLambda = lambda2 - lambda1;
      // The intensity-weighted mean (lambda1 + r lambda2) / (1 + r). With lines at 1.5406 and
      // 1.5444 and r = 0.5, the difference 0.0038 adds a third of itself and gives about 1.5419.
      mWavelength(0) =
          lambda1 + mXRayTubeDeltaLambda * alpha2Alpha1Ratio / (alpha2Alpha1Ratio + 1.f);
   }
   else
   {
      // The ratio and the line difference keep their earlier values here.
      mSpectrumType.SetChoice(0);
      mWavelength(0) = lambda1;
   }
   mClockWavelength.Tick();
}

void Radiation::Print() const
{
   std::cout << "Radiation:"
             << " ";
   std::cout << (GetRadiationType() == 0 ? "Neutron," : "X-Ray,");
   std::cout << "Wavelength="
             << " ";
   if (GetSpectrumType() == 0)
      std::cout << "monochromatic:"
                << " " << mWavelength(0) << std::endl;
   else
      std::cout << "tube:"
                << " " << mXRayTubeName << ", Alpha1/Alpha2= " << mXRayTubeAlpha2Alpha1Ratio
                << std::endl;
}

} // namespace Varnex
