/*
 * Models an atom or ion as a scatterer of X-rays or neutrons. Init turns a symbol into table data:
 * five Gaussians and a constant for X-rays, a complex scattering length for neutrons, a radius and
 * a colour. The scattering factor getters evaluate those data, with CheckRadiation refusing a
 * radiation for which the symbol has none. The default constructor builds the refinable parameters
 * on the members themselves, so a later Init changes values without rebuilding them.
 */
#include "crystal/ScatteringPowerAtom.h"

#include <cmath>
#include <iostream>

#include "core/Format.h"
#include "core/RefParType.h"
#include "core/VarnexException.h"
#include "crystal/AtomicData.h"

namespace Varnex
{

VARNEX_REGISTRY_STARTUP ObjRegistry<ScatteringPowerAtom>
    gAllScatteringPowerAtoms("Global ScatteringPowerAtom Registry");

namespace
{

// Photon energy (eV) times wavelength (Angstrom).
constexpr double kEnergyWavelengthProduct = 12398.4;

// LookUpColourRGB later searches the colour table for this name. An element without a case, such
// as 11, is White.
const char* ColourNameOfAtomicNumber(int z)
{
   switch (z)
   {
   case 6:
      return "Gray50";
   case 7:
      return "DarkGreen";
   case 8:
      return "Red";
   case 16:
      return "Yellow";
   case 17:
      return "SeaGreen";
   case 24:
      return "Gray20";
   case 25:
      return "MediumWood";
   case 26:
      return "Orange";
   case 27:
      return "Pink";
   case 28:
      return "Green";
   case 29:
      return "Copper";
   case 30:
      return "Gray80";
   case 34:
      return "Flesh";
   case 47:
      return "Silver";
   case 53:
      return "OrangeRed";
   case 60:
      return "CornflowerBlue";
   case 68:
      return "SkyBlue";
   case 73:
      return "Blue";
   case 77:
      return "ForestGreen";
   case 79:
      return "Gold";
   case 80:
      return "VioletRed";
   default:
      return "White";
   }
}

CrystMatrix<float> OneByOne(float value)
{
   CrystMatrix<float> m(1, 1);
   m(0) = value;
   return m;
}

} // namespace

ScatteringPowerAtom::ScatteringPowerAtom() : mScattAi(5), mScattBi(5)
{
   mScattAi = 0.f;
   mScattBi = 0.f;
   gAllScatteringPowerAtoms.Register(*this);
   InitRefParList();
}

ScatteringPowerAtom::ScatteringPowerAtom(const std::string& name, const std::string& symbol,
                                         float bIso)
    : ScatteringPowerAtom()
{
   // The delegated constructor has finished by now, so if Init throws, the destructor still runs
   // and takes the object out of the registries.
   Init(name, symbol, bIso);
}

ScatteringPowerAtom::~ScatteringPowerAtom()
{
   gAllScatteringPowerAtoms.Unregister(*this);
}

const std::string& ScatteringPowerAtom::GetClassName() const
{
   static const std::string className = "ScatteringPowerAtom";
   return className;
}

void ScatteringPowerAtom::Init(const std::string& name, const std::string& symbol, float bIso)
{
   // Every lookup first, so that an unknown symbol changes nothing.
   const char* label = symbol.c_str();
   const ElementRow* element = FindElement(label, false);
   const IonRadiusRow* radius = FindIonRadius(label, false);
   if (element == nullptr || radius == nullptr)
      throw VarnexException("ScatteringPowerAtom::Init(): unknown element or ion symbol \"" +
                            symbol + "\" for " + name);
   // These two may be absent: the flags below record it, and CheckRadiation raises the error only
   // when that radiation is used.
   const FormFactor5GRow* formFactor = FindFormFactor5G(label, false);
   const NeutronScatteringLengthRow* neutron = FindNeutronScatteringLength(label, false);

   // Also returns the model error to 0, so a second Init discards a refined value.
   ScatteringPower::Init();
   SetName(name);
   mSymbol = symbol;
   mBiso = bIso;
   mIsIsotropic = true;

   mClock.Tick();
   mHasXRayData = formFactor != nullptr;
   for (int i = 0; i < 5; ++i)
   {
      mScattAi(i) = mHasXRayData ? formFactor->a[i] : 0.f;
      mScattBi(i) = mHasXRayData ? formFactor->b[i] : 0.f;
   }
   mScattC = mHasXRayData ? formFactor->c : 0.f;

   mClock.Tick();
   mHasNeutronData = neutron != nullptr;
   mNeutronScattLengthReal = mHasNeutronData ? neutron->bReal : 0.f;
   mNeutronScattLengthImag = mHasNeutronData ? neutron->bImag : 0.f;

   mAtomicNumber = element->Z;
   mRadius = radius->radius;
   // Ions of one element share this index, since it is the atomic number: Fe2+ and Fe3+ both get
   // 26.
   mDynPopCorrIndex = mAtomicNumber;
   mColourName = ColourNameOfAtomicNumber(mAtomicNumber);
   LookUpColourRGB();
}

// Init stores zeros where a table has no row; without this check they would pass for real
// scattering factors.
void ScatteringPowerAtom::CheckRadiation(int radiationType, const char* where) const
{
   switch (radiationType)
   {
   case kRadiationNeutron:
      if (!mHasNeutronData)
         throw VarnexException(std::string("ScatteringPowerAtom::") + where + ": no neutron " +
                               "scattering length for the symbol \"" + mSymbol + "\" of " +
                               GetName());
      return;
   case kRadiationXRay:
      if (!mHasXRayData)
         throw VarnexException(std::string("ScatteringPowerAtom::") + where + ": no X-ray " +
                               "form factor for the symbol \"" + mSymbol + "\" of " + GetName());
      return;
   case kRadiationElectron:
      throw VarnexException(std::string("ScatteringPowerAtom::") + where +
                            ": Scattering factors not implemented for electrons yet !!!:");
   default:
      throw VarnexException(std::string("ScatteringPowerAtom::") + where +
                            ": unknown radiation type " + std::to_string(radiationType));
   }
}

CrystVector<float> ScatteringPowerAtom::GetScatteringFactor(const ScatteringDataView& data) const
{
   CheckRadiation(data.GetRadiationType(), "GetScatteringFactor(data)");
   const CrystVector<float>& stol = data.GetSinThetaOverLambda();
   const long nb = stol.GetNbElement();
   CrystVector<float> sf(nb);
   if (data.GetRadiationType() == kRadiationNeutron)
   {
      // A nucleus is practically a point to neutrons, so the same length holds for each
      // reflection.
      sf = mNeutronScattLengthReal;
      return sf;
   }
   // f(s) = c + sum of a exp(-b s^2). One Gaussian with a = 2 and b = 10 adds 2 exp(-2.5) = 0.16
   // at s = 0.5.
   sf = mScattC;
   for (int g = 0; g < 5; ++g)
   {
      const float a = mScattAi(g);
      const float b = mScattBi(g);
      for (long i = 0; i < nb; ++i)
         sf(i) += a * std::exp(-b * stol(i) * stol(i));
   }
   return sf;
}

float ScatteringPowerAtom::GetForwardScatteringFactor(int radiationType) const
{
   CheckRadiation(radiationType, "GetForwardScatteringFactor(data)");
   if (radiationType == kRadiationNeutron)
      return mNeutronScattLengthReal;
   // The value of the X-ray sum at s = 0, where each exponential is 1.
   return mScattAi.GetSum() + mScattC;
}

CrystVector<float> ScatteringPowerAtom::GetTemperatureFactor(const ScatteringDataView& data) const
{
   const CrystVector<float>& stol = data.GetSinThetaOverLambda();
   const long nb = stol.GetNbElement();
   CrystVector<float> tf(nb);
   if (mIsIsotropic)
   {
      // With Biso = 1 and s = 0.5 the factor is exp(-0.25) = 0.78.
      for (long i = 0; i < nb; ++i)
         tf(i) = std::exp(-mBiso * stol(i) * stol(i));
      return tf;
   }
   const CrystVector<float>& h = data.GetH();
   const CrystVector<float>& k = data.GetK();
   const CrystVector<float>& l = data.GetL();
   const CrystVector<float>& b = mBeta;
   // The symmetric tensor holds each off-diagonal term twice, hence the factors 2. mBeta must have
   // its six elements here; Init sets the isotropic flag, and CopyFrom can clear it.
   for (long i = 0; i < nb; ++i)
      tf(i) = std::exp(-(b(0) * h(i) * h(i) + b(1) * k(i) * k(i) + b(2) * l(i) * l(i) +
                         2 * b(3) * h(i) * k(i) + 2 * b(4) * h(i) * l(i) + 2 * b(5) * k(i) * l(i)));
   return tf;
}

void ScatteringPowerAtom::ComputeResonantTerms(const ScatteringDataView& data, float& fprime,
                                               float& fsecond) const
{
   // Set first, so that electrons and unknown codes give zeros instead of an error and the
   // callers' uninitialised variables are always written.
   fprime = 0.f;
   fsecond = 0.f;
   switch (data.GetRadiationType())
   {
   case kRadiationNeutron:
      CheckRadiation(kRadiationNeutron, "GetResonantScatt(data)");
      // The imaginary scattering length plays the part of f''. f' stays 0 because the real length
      // is already the scattering factor and would count twice.
      fsecond = mNeutronScattLengthImag;
      return;
   case kRadiationXRay:
   {
      // A wavelength of 2 angstrom gives 6199.2 eV; the wavelength must not be 0.
      const double energy = kEnergyWavelengthProduct / data.GetWavelength()(0);
      GetResonantTerms(mSymbol.c_str(), energy, fprime, fsecond);
      // One value below -9000 drops both, so f' and f'' are used together or not at all.
      if (fprime < -9000.f || fsecond < -9000.f)
      {
         fprime = 0.f;
         fsecond = 0.f;
      }
      return;
   }
   default:
      return;
   }
}

CrystMatrix<float> ScatteringPowerAtom::GetResonantScattReal(const ScatteringDataView& data) const
{
   float fprime, fsecond;
   ComputeResonantTerms(data, fprime, fsecond);
   return OneByOne(fprime);
}

CrystMatrix<float> ScatteringPowerAtom::GetResonantScattImag(const ScatteringDataView& data) const
{
   float fprime, fsecond;
   ComputeResonantTerms(data, fprime, fsecond);
   return OneByOne(fsecond);
}

void ScatteringPowerAtom::Print() const
{
   std::cout << "ScatteringPowerAtom (" << GetName() << "," << FormatString(mSymbol, 4)
             << ") :" << FormatFloat(mBiso, 10, 4) << std::endl;
}

void ScatteringPowerAtom::InitRefParList()
{
   // Emptied first, so that a second call does not add each parameter again.
   ResetParList();
   AddBisoPar();
   {
      RefinablePar par("ML Error", &mMaximumLikelihoodPositionError, 0.f, 1.f,
                       gParTypeScatteringPower, 0, true, true, true, false, 1.f, 1.f);
      par.SetDerivStep(1e-4f);
      par.SetMoveStep(1e-3f);
      // A separate clock lets a change of the position error be told from a change of Biso or of
      // the atom data.
      par.AttachClock(mClockMaximumLikelihood);
      AddPar(par);
   }
}

} // namespace Varnex
