#include <gtest/gtest.h>

#include <cmath>

#include "crystal/Crystal.h"
#include "crystal/GlobalScatteringPower.h"
#include "crystal/ScatteringPowerAtom.h"
#include "crystal/ZScatterer.h"
#include "diffraction/DiffractionTestSupport.h"
#include "support/TestSupport.h"

using namespace Varnex;
using VarnexTest::TestScatteringData;

// The global power against its definition, computed with the data set's own structure factors:
// the fragment alone in a P1 crystal without occupancy correction, |F| averaged over Chi, Phi,
// Psi in steps of pi/8 with the weight cos(Phi); resonant terms included. With the
// approximation on, the data set's F of that crystal is the scatterer's occupancy times the
// average, with the phase of its position.
TEST(GlobalScatteringPowerStructFactor, EqualsTheAverageOfTheDataSetsStructureFactors)
{
   VarnexTest::CoutCapture quiet;
   const float pi = 3.1415927f;
   Crystal crystal(6.f, 7.f, 8.f, 1.5f, 1.7f, 1.8f, "P1");
   crystal.SetUseDynamicalOccupancyCorrection(0);
   ScatteringPowerAtom* fe = new ScatteringPowerAtom("Fe", "Fe", 0.8f);
   ScatteringPowerAtom* o = new ScatteringPowerAtom("O", "O", 1.2f);
   crystal.AddScatteringPower(fe);
   crystal.AddScatteringPower(o);
   ZScatterer* s = new ZScatterer("FeO2", crystal, 0.2f, 0.3f, 0.4f);
   crystal.AddScatterer(s);
   s->AddAtom("Fe", fe, 0, 0, 0, 0, 0, 0, 1.f);
   s->AddAtom("O1", o, 0, 1.8f, 0, 0, 0, 0, 1.f);
   s->AddAtom("O2", o, 0, 1.9f, 1, 1.7f, 0, 0, 0.5f);
   s->AddAtom("O3", o, 0, 2.0f, 1, 1.9f, 2, 2.2f, 1.f);

   TestScatteringData data;
   data.Radiation().SetWavelength(1.5406f);
   data.SetCrystal(crystal);
   CrystVector<float> h(6), k(6), l(6);
   const float hkl[6][3] = {{1, 0, 0}, {0, 1, 1}, {1, -1, 2}, {2, 1, -1}, {-3, 2, 1}, {4, 0, -3}};
   for (int i = 0; i < 6; ++i)
   {
      h(i) = hkl[i][0];
      k(i) = hkl[i][1];
      l(i) = hkl[i][2];
   }
   data.SetHKL(h, k, l);
   const long n = data.GetNbRefl();

   CrystVector<float> average(n);
   average = 0;
   float weightSum = 0;
   for (int i = -4; i <= 4; ++i)
      for (int j = -4; j <= 4; ++j)
         for (int m = -4; m <= 4; ++m)
         {
            s->SetChi(i * pi / 8);
            s->SetPhi(j * pi / 8);
            s->SetPsi(m * pi / 8);
            const CrystVector<float>& re = data.GetFhklCalcReal();
            const CrystVector<float>& im = data.GetFhklCalcImag();
            for (long r = 0; r < n; ++r)
               average(r) += std::hypot(re(r), im(r)) * std::cos(j * pi / 8);
            weightSum += std::cos(j * pi / 8);
         }
   average /= weightSum;

   s->SetOccupancy(0.6f);
   s->SetUseGlobalScatteringPower(true);
   const ScatteringPower& global = *s->GetScatteringComponentList()(0).mpScattPow;
   const CrystVector<float> factor = global.GetScatteringFactor(data);
   const CrystVector<float>& re = data.GetFhklCalcReal();
   const CrystVector<float>& im = data.GetFhklCalcImag();
   const CrystVector<float>& hs = data.GetH();
   const CrystVector<float>& ks = data.GetK();
   const CrystVector<float>& ls = data.GetL();
   for (long r = 0; r < n; ++r)
   {
      EXPECT_NEAR(factor(r), average(r), 2e-5f * average(r)) << r;
      const float phase = 2 * pi * (hs(r) * 0.2f + ks(r) * 0.3f + ls(r) * 0.4f);
      EXPECT_NEAR(re(r), 0.6f * factor(r) * std::cos(phase), 1e-4f * factor(r)) << r;
      EXPECT_NEAR(im(r), 0.6f * factor(r) * std::sin(phase), 1e-4f * factor(r)) << r;
   }
}
