/*
 * Computes the scattering of a hollow sphere from its radius and Biso, which Init sets together.
 * The scattering and temperature factors are separate vectors, one value per entry of the data's
 * sin(theta)/lambda, worked out afresh at each call from the current members.
 */
#include "crystal/ScatteringPowerSphere.h"

#include <cmath>
#include <iostream>
#include <numbers>

#include "core/RefParType.h"

namespace Varnex
{

ScatteringPowerSphere::ScatteringPowerSphere()
{
   std::cout << "Creating scattering power for fullerene" << std::endl;
   Init("C60", 3.56f, 1.0f);
}

const std::string& ScatteringPowerSphere::GetClassName() const
{
   static const std::string className = "ScatteringPowerSphere";
   return className;
}

void ScatteringPowerSphere::Init(const std::string& name, float radius, float bIso)
{
   SetName(name);
   // Ticked by hand, because the assignments below bypass the Radius parameter and the clock
   // attached to it.
   mClock.Tick();
   mRadius = radius;
   mBiso = bIso;
   SetColourRGB(0.2f, 0.2f, 0.2f);
   // An existing list can stay: its Radius parameter holds the address of mRadius and sees the
   // value just assigned.
   if (GetNbPar() == 0)
      InitRefParList();
}

CrystVector<float> ScatteringPowerSphere::GetScatteringFactor(const ScatteringDataView& data) const
{
   // A copy, since the steps below scale and overwrite it in place.
   CrystVector<float> sf = data.GetSinThetaOverLambda();
   sf *= 2 * std::numbers::pi_v<float> * mRadius;
   for (long i = 0; i < sf.GetNbElement(); ++i)
   {
      const float x = sf(i);
      // The limit of sin(x)/x at the origin of reciprocal space.
      sf(i) = x == 0.f ? 1.f : std::sin(x) / x;
   }
   return sf;
}

float ScatteringPowerSphere::GetForwardScatteringFactor(int) const
{
   return 1.f;
}

CrystVector<float> ScatteringPowerSphere::GetTemperatureFactor(const ScatteringDataView& data) const
{
   const CrystVector<float>& stol = data.GetSinThetaOverLambda();
   CrystVector<float> tf(stol.GetNbElement());
   // With Biso 1 and sin(theta)/lambda 0.5 the factor is exp(-0.25), about 0.78.
   for (long i = 0; i < stol.GetNbElement(); ++i)
      tf(i) = std::exp(-mBiso * stol(i) * stol(i));
   return tf;
}

CrystMatrix<float> ScatteringPowerSphere::GetResonantScattReal(const ScatteringDataView&) const
{
   CrystMatrix<float> m(1, 1);
   m(0) = 0.f;
   return m;
}

CrystMatrix<float> ScatteringPowerSphere::GetResonantScattImag(const ScatteringDataView&) const
{
   CrystMatrix<float> m(1, 1);
   m(0) = 0.f;
   return m;
}

void ScatteringPowerSphere::InitRefParList()
{
   ResetParList();
   {
      RefinablePar par("Radius", &mRadius, 3.f, 5.f, gParTypeScatteringPower, 1, true, true, true,
                       false, 1.f, 1.f);
      par.SetDerivStep(1e-3f);
      par.SetMoveStep(0.1f);
      par.AttachClock(mClock);
      AddPar(par);
   }
   AddBisoPar();
}

} // namespace Varnex
