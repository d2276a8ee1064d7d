/*
 * Stands in for a whole Z-matrix scatterer with one scattering factor: the mean modulus of its
 * structure factor over many orientations. Init takes a private copy of the scatterer;
 * GetScatteringFactor collects the factors of each kind of atom once, then turns the copy step by
 * step and accumulates the weighted modulus. Temperature and resonant effects enter inside that
 * average, so their own getters return neutral values. The copy is shared working state: a call
 * turns it and puts its angles back at the end, so two calls on one object must not overlap.
 */
#include "crystal/GlobalScatteringPower.h"

#include <cmath>
#include <vector>

#include "core/Angles.h"
#include "core/StructFactorKernels.h"
#include "crystal/ScatteringComponent.h"
#include "crystal/ZScatterer.h"

namespace Varnex
{

namespace
{

// Above every atomic number: each global power is a kind of atom of its own.
constexpr int kGlobalPowerOccupancyIndexBase = 1000000;
// 8 pi^2, as the structure factors damp a model error.
constexpr double kEightPiSquare = 78.95683520871486;

// What one kind of atom of the copy contributes, per reflection, whatever the orientation.
struct PowerTerms
{
   const ScatteringPower* power;
   CrystVector<float> f0; // form factor plus f'
   float fSecond;
   CrystVector<float> damping; // temperature factor times model-error factor
   // The atoms of this kind in the current orientation.
   std::vector<float> x, y, z, occupancy;
};

// Lists each distinct non-null power once, in order of first appearance, with the factors that
// depend on the reflection but not on the orientation. Computing them here spares repeating the
// work for all 729 orientations.
std::vector<PowerTerms> TermsOfPowers(const ScatteringComponentList& list,
                                      const ScatteringDataView& data)
{
   std::vector<PowerTerms> terms;
   const CrystVector<float>& stol = data.GetSinThetaOverLambda();
   const bool noWavelength = data.GetWavelength()(0) == 0;
   for (long i = 0; i < list.GetNbComponent(); ++i)
   {
      const ScatteringPower* power = list(i).mpScattPow;
      bool known = false;
      for (const PowerTerms& t : terms)
         known = known || t.power == power;
      if (power == nullptr || known)
         continue;
      PowerTerms t{power, power->GetScatteringFactor(data),
                   0.f,   power->GetTemperatureFactor(data),
                   {},    {},
                   {},    {}};
      // A first wavelength of 0 leaves both resonant terms out; an atom's X-ray terms divide by
      // the wavelength to get the photon energy.
      if (!noWavelength)
      {
         t.f0 += power->GetResonantScattReal(data)(0);
         t.fSecond = power->GetResonantScattImag(data)(0);
      }
      const double e = power->GetMLError();
      // The model error damps by exp(-8 pi^2 e^2 s^2): with e = 0.1 and s = 0.5 the exponent is
      // about -0.197 and the factor 0.82.
      if (e != 0)
         for (long r = 0; r < stol.GetNbElement(); ++r)
            t.damping(r) *= static_cast<float>(
                std::exp(-kEightPiSquare * e * e * double(stol(r)) * double(stol(r))));
      terms.push_back(std::move(t));
   }
   return terms;
}

} // namespace

GlobalScatteringPower::GlobalScatteringPower(const ZScatterer& scatterer)
{
   Init(scatterer);
}

// Defined here, where ZScatterer is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete the copy.
GlobalScatteringPower::~GlobalScatteringPower() = default;

void GlobalScatteringPower::Init(const ZScatterer& scatterer)
{
   SetName(scatterer.GetName() + "_Global");
   mpZScatterer.reset();
   mpZScatterer = std::make_unique<ZScatterer>(scatterer);
   // The copy must list its own atoms, since they are what the average sums.
   mpZScatterer->SetUseGlobalScatteringPower(false);
   mpZScatterer->SetName(scatterer.GetName() + "_GlobalCopy");
   mpZScatterer->SetOccupancy(1.f);
   // Global index 12 gives 1000012, and no two live powers share a global index.
   mDynPopCorrIndex = kGlobalPowerOccupancyIndexBase + GetGlobalIndex();
   mClock.Tick();
}

CrystVector<float> GlobalScatteringPower::GetScatteringFactor(const ScatteringDataView& data) const
{
   ZScatterer& copy = *mpZScatterer;
   const CrystVector<float>& h = data.GetH();
   const CrystVector<float>& k = data.GetK();
   const CrystVector<float>& l = data.GetL();
   const long nbRefl = h.GetNbElement();
   std::vector<PowerTerms> terms = TermsOfPowers(copy.GetScatteringComponentList(), data);
   const float phi0 = copy.GetPhi(), chi0 = copy.GetChi(), psi0 = copy.GetPsi();

   CrystVector<float> sum(nbRefl), a(nbRefl), b(nbRefl), re(nbRefl), im(nbRefl);
   sum = 0;
   float weightSum = 0;
   for (int i = -4; i <= 4; ++i)
      for (int j = -4; j <= 4; ++j)
         for (int m = -4; m <= 4; ++m)
         {
            const float phi = j * kPiF / 8;
            copy.SetChi(i * kPiF / 8);
            copy.SetPhi(phi);
            copy.SetPsi(m * kPiF / 8);
            // Fetched again after the angles are set, because this call is what brings the atom
            // coordinates up to date.
            const ScatteringComponentList& list = copy.GetScatteringComponentList();
            for (PowerTerms& t : terms)
            {
               t.x.clear();
               t.y.clear();
               t.z.clear();
               t.occupancy.clear();
            }
            // |F| does not change with a translation: coordinates from the scatterer's
            // position keep the phases small.
            for (long c = 0; c < list.GetNbComponent(); ++c)
               for (PowerTerms& t : terms)
                  if (t.power == list(c).mpScattPow)
                  {
                     t.x.push_back(list(c).mX - copy.GetX());
                     t.y.push_back(list(c).mY - copy.GetY());
                     t.z.push_back(list(c).mZ - copy.GetZ());
                     t.occupancy.push_back(list(c).mOccupancy);
                  }
            bool first = true;
            for (const PowerTerms& t : terms)
            {
               SumGeomStructFactor(h.GetData(), k.GetData(), l.GetData(), nbRefl, t.x.data(),
                                   t.y.data(), t.z.data(), t.occupancy.data(),
                                   static_cast<long>(t.x.size()), PhaseAccuracy::Exact, a.GetData(),
                                   b.GetData());
               AddPowerContribution(a.GetData(), b.GetData(), t.f0.GetData(), t.damping.GetData(),
                                    nullptr, t.fSecond, nbRefl, first, re.GetData(), im.GetData());
               first = false;
            }
            // With no scattering atom, first is still true and nothing has written re and im, so
            // they are zeroed before being read.
            if (first)
            {
               re = 0;
               im = 0;
            }
            const float weight = std::cos(phi);
            for (long r = 0; r < nbRefl; ++r)
               sum(r) += std::sqrt(re(r) * re(r) + im(r) * im(r)) * weight;
            weightSum += weight;
         }
   copy.SetPhi(phi0);
   copy.SetChi(chi0);
   copy.SetPsi(psi0);
   // The weights add up to about 407.2 (81 times 5.027), not 729; dividing by their sum keeps a
   // lone atom's |F| of 10 at 10.
   sum /= weightSum;
   return sum;
}

// At zero scattering angle the phases vanish, so the amplitudes simply add and no orientation
// average is needed.
float GlobalScatteringPower::GetForwardScatteringFactor(int radiationType) const
{
   const ScatteringComponentList& list = mpZScatterer->GetScatteringComponentList();
   float sum = 0;
   for (long i = 0; i < list.GetNbComponent(); ++i)
      sum += list(i).mpScattPow->GetForwardScatteringFactor(radiationType);
   return sum;
}

CrystVector<float> GlobalScatteringPower::GetTemperatureFactor(const ScatteringDataView& data) const
{
   CrystVector<float> factor(data.GetH().GetNbElement());
   factor = 1;
   return factor;
}

CrystMatrix<float> GlobalScatteringPower::GetResonantScattReal(const ScatteringDataView&) const
{
   CrystMatrix<float> m(1, 1);
   m(0) = 0;
   return m;
}

CrystMatrix<float> GlobalScatteringPower::GetResonantScattImag(const ScatteringDataView&) const
{
   CrystMatrix<float> m(1, 1);
   m(0) = 0;
   return m;
}

float GlobalScatteringPower::GetRadius() const
{
   return 3.0f;
}

void GlobalScatteringPower::InitRefParList() {}

} // namespace Varnex
