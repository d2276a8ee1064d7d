#ifndef VARNEX_TESTS_SIMULATEDPOWDERFIXTURE_H
#define VARNEX_TESTS_SIMULATEDPOWDERFIXTURE_H

#include "core/Angles.h"
#include "crystal/Atom.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"
#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternBackground.h"
#include "diffraction/PowderPatternDiffraction.h"
#include "support/TestSupport.h"

namespace VarnexTest
{

// A P21/c crystal of one copper and one oxygen atom, and the powder pattern simulated from it:
// 1251 points from 10 degrees by 0.04, wavelength 1.54056 A, a flat background of 20 counts and
// the crystal's phase (FWHM 0.15 degrees) scaled to about 1e4 counts at most; the observed
// pattern is the calculated one.
struct SimulatedPowderFixture
{
   static constexpr unsigned int NB_POINT = 1251;
   static constexpr float TRUTH[2][3] = {{0.12f, 0.17f, 0.09f}, {0.31f, 0.05f, 0.22f}};

   SimulatedPowderFixture()
       : crystal(7.5f, 9.1f, 11.3f, 90 * Varnex::kDegToRadF, 105 * Varnex::kDegToRadF,
                 90 * Varnex::kDegToRadF, "P 21/c")
   {
      auto* copper = new Varnex::ScatteringPowerAtom("Cu", "Cu", 0.6f);
      auto* oxygen = new Varnex::ScatteringPowerAtom("O", "O", 1.2f);
      crystal.AddScatteringPower(copper);
      crystal.AddScatteringPower(oxygen);
      crystal.AddScatterer(new Varnex::Atom(TRUTH[0][0], TRUTH[0][1], TRUTH[0][2], "Cu1", copper));
      crystal.AddScatterer(new Varnex::Atom(TRUTH[1][0], TRUTH[1][1], TRUTH[1][2], "O1", oxygen));
      pattern.SetPowderPatternPar(10 * Varnex::kDegToRadF, 0.04f * Varnex::kDegToRadF, NB_POINT);
      phase = AddComponents(pattern, crystal);
      Varnex::CrystVector<float> obs(NB_POINT);
      obs = 1.f;
      CoutCapture quiet;
      pattern.SetPowderPatternObs(obs);
      pattern.Prepare();
      pattern.GetPar("Scale_" + phase->GetName())
          ->SetValue(1e4f / pattern.GetPowderPatternCalc().GetMax());
      obs = pattern.GetPowderPatternCalc();
      pattern.SetPowderPatternObs(obs);
   }

   // The wavelength, background and phase of this pattern, for a pattern read from a file.
   static Varnex::PowderPatternDiffraction* AddComponents(Varnex::PowderPattern& pattern,
                                                          Varnex::Crystal& crystal)
   {
      pattern.SetWavelength(1.54056f);
      auto* background = new Varnex::PowderPatternBackground;
      pattern.AddPowderPatternComponent(*background);
      Varnex::CrystVector<float> bx(2), by(2);
      bx(0) = 10 * Varnex::kDegToRadF;
      bx(1) = 60 * Varnex::kDegToRadF;
      by = 20.f;
      background->SetInterpPoints(bx, by);
      auto* diffraction = new Varnex::PowderPatternDiffraction;
      diffraction->SetCrystal(crystal);
      pattern.AddPowderPatternComponent(*diffraction);
      diffraction->GetPar("W")->SetValue(7e-6f); // FWHM 0.15 degrees
      return diffraction;
   }

   Varnex::Crystal crystal;
   Varnex::PowderPattern pattern;
   Varnex::PowderPatternDiffraction* phase = nullptr;
};

} // namespace VarnexTest

#endif
