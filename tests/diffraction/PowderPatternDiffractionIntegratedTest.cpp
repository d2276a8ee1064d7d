/*
 * Checks the quick, interval-based values of a diffraction phase against its full profile. The
 * fixture simulates a pattern, feeds it back scaled as observed data, and leaves the scoring
 * option at its default; chi-square then sets up the intervals around the reflections. One helper
 * adds up the full profile over each interval and compares it with the integrated value. The tests
 * cover the size of the error, the limits of the intervals, and which parameter changes move the
 * intervals.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/Angles.h"
#include "crystal/Atom.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"
#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternBackground.h"
#include "diffraction/PowderPatternDiffraction.h"
#include "support/TestSupport.h"

using namespace Varnex;

namespace
{
// A P21/c crystal of three atoms in a pattern of 1500 points from 10 degrees, with a flat
// background and the phase (FWHM about 0.2 degrees).
struct Simulation
{
   explicit Simulation(bool tube)
       : crystal(std::make_unique<Crystal>(6.1f, 7.3f, 8.9f, 90 * kDegToRadF, 98 * kDegToRadF,
                                           90 * kDegToRadF, "P 21/c"))
   {
      auto* s = new ScatteringPowerAtom("S", "S", 0.8f);
      auto* o = new ScatteringPowerAtom("O", "O", 1.2f);
      crystal->AddScatteringPower(s);
      crystal->AddScatteringPower(o);
      crystal->AddScatterer(new Atom(0.11f, 0.23f, 0.07f, "S1", s));
      crystal->AddScatterer(new Atom(0.32f, 0.41f, 0.18f, "O1", o));
      crystal->AddScatterer(new Atom(0.73f, 0.12f, 0.36f, "O2", o));
      if (tube)
         pattern.SetWavelength("Cu", 0.5f);
      else
         pattern.SetWavelength(1.54056f);
      pattern.SetPowderPatternPar(10 * kDegToRadF, 0.03f * kDegToRadF, 1500);
      // Added before the phase, which makes the background component 0 and the phase component 1;
      // the helper below reads scale factor 1.
      auto* background = new PowderPatternBackground;
      pattern.AddPowderPatternComponent(*background);
      // Two equal points at 10 and 55 degrees span the whole grid, which ends at 10 + 1499 * 0.03
      // = 54.97 degrees.
      CrystVector<float> bx(2), by(2);
      bx(0) = 10 * kDegToRadF;
      bx(1) = 55 * kDegToRadF;
      by = 30.f;
      background->SetInterpPoints(bx, by);
      phase = new PowderPatternDiffraction;
      phase->SetCrystal(*crystal);
      pattern.AddPowderPatternComponent(*phase);
      // With U and V at zero the FWHM is the square root of W: 3.46e-3 rad, or 0.198 degrees.
      phase->GetPar("W")->SetValue(1.2e-5f);
      CrystVector<float> obs(1500);
      // Flat placeholder data, there only until the pattern has been calculated once; the
      // calculated curve then replaces it.
      obs = 1.f;
      VarnexTest::CoutCapture quiet;
      pattern.SetPowderPatternObs(obs);
      pattern.Prepare();
      obs = pattern.GetPowderPatternCalc();
      // Brings the highest point to 10000; dividing by the maximum needs a pattern that is not
      // zero.
      obs *= 1e4f / obs.GetMax();
      pattern.SetPowderPatternObs(obs);
   }
   // Declared before pattern so that it is destroyed after it: the phase inside the pattern refers
   // to this crystal.
   std::unique_ptr<Crystal> crystal;
   PowderPattern pattern;
   PowderPatternDiffraction* phase;
};

// The largest difference, relative to the largest value, between the phase's (and the
// pattern's) integrated values and its full-profile pattern summed over each interval.
float IntegratedAgainstSummedProfile(const Simulation& sim)
{
   const PowderPattern& pattern = sim.pattern;
   const CrystVector<float>& pointsPhase = sim.phase->GetPowderPatternCalc();
   const CrystVector<float>& pointsPattern = pattern.GetPowderPatternCalc();
   const CrystVector<float>& integratedPhase = sim.phase->GetPowderPatternIntegratedCalc().first;
   const CrystVector<float>& integratedPattern = pattern.GetPowderPatternIntegratedCalc();
   const CrystVector<long>& min = pattern.GetIntegrationIntervalMin();
   const CrystVector<long>& max = pattern.GetIntegrationIntervalMax();
   EXPECT_EQ(min.GetNbElement(), integratedPhase.GetNbElement());
   EXPECT_EQ(min.GetNbElement(), integratedPattern.GetNbElement());
   double worst = 0, largest = 0;
   // Both ends of an interval belong to it, so the sum runs up to and including max(k). Callers
   // ask for chi-square first, which brings the intervals up to date.
   for (long k = 0; k < min.GetNbElement(); ++k)
   {
      double phase = 0, all = 0;
      for (long p = min(k); p <= max(k); ++p)
         phase += pointsPhase(p), all += pointsPattern(p);
      // The error is divided by the largest interval sum and not by each one's own, so a nearly
      // empty interval cannot dominate the result.
      largest = std::max(largest, all);

      // The phase's values are unscaled; multiplying both sides by its scale factor puts their
      // difference in the same units as the whole pattern's.
      worst = std::max({worst,
                        std::fabs(phase * pattern.GetScaleFactor(1) -
                                  integratedPhase(k) * pattern.GetScaleFactor(1)),
                        std::fabs(all - integratedPattern(k))});
   }
   return static_cast<float>(worst / largest);
}
} // namespace

TEST(PowderPatternDiffractionIntegrated, IntervalValuesAreTheProfilesSummedOverEachInterval)
{
   // Monochromatic and X-ray tube (the two lines placed apart, 2/3 and 1/3), with a zero shift
   // and an excluded region that splits intervals.
   for (bool tube : {false, true})
   {
      SCOPED_TRACE(tube ? "tube" : "monochromatic");
      Simulation sim(tube);
      sim.pattern.GetPar("2Theta0")->SetValue(0.05f * kDegToRadF);
      sim.pattern.AddExcludedRegion(30 * kDegToRadF, 31 * kDegToRadF);
      VarnexTest::CoutCapture quiet;
      sim.pattern.GetChi2();
      // Guards against a comparison that passes because there are hardly any intervals to compare.
      EXPECT_GT(sim.pattern.GetIntegrationIntervalMin().GetNbElement(), 20);
      EXPECT_LT(IntegratedAgainstSummedProfile(sim), 2e-6f);
      // No excluded point in an interval.
      const auto [first, last] = sim.pattern.GetExcludedRegionPixels(0);
      const CrystVector<long>& min = sim.pattern.GetIntegrationIntervalMin();
      const CrystVector<long>& max = sim.pattern.GetIntegrationIntervalMax();
      // Each interval has to end before the region's first pixel or start after its last one.
      for (long k = 0; k < min.GetNbElement(); ++k)
         EXPECT_TRUE(max(k) < first || min(k) > last) << min(k) << " " << max(k);
   }
}

TEST(PowderPatternDiffractionIntegrated, LimitsTwoWidthsAroundTheCorrectedPositionSaidOnce)
{
   Simulation sim(false);
   sim.pattern.GetPar("2Theta0")->SetValue(0.05f * kDegToRadF);
   std::string said;
   // The call below points these at vectors kept by the phase, so nothing is copied and nothing is
   // to be freed here.
   const CrystVector<long>* min = nullptr;
   const CrystVector<long>* max = nullptr;
   {
      VarnexTest::CoutCapture capture;
      sim.phase->GetIntegrationLimits(min, max);
      said = capture.str();
   }
   EXPECT_NE(std::string::npos, said.find(" Integrated R/Rw-factors up to +/- 2*FWHM\n"));
   // Two widths are 6.9e-3 rad, about 0.4 degrees or 13 grid steps on either side of the peak.
   const float h = std::sqrt(1.2e-5f);
   ASSERT_EQ(sim.phase->GetNbRefl(), min->GetNbElement());
   for (long i = 0; i < sim.phase->GetNbRefl(); ++i)
   {
      // The limits are pixels of the corrected position, so the zero shift set above has to be in
      // the expected value too; Get2ThetaCorrPixel applies it.
      const float tth = 2 * sim.phase->GetTheta()(i);
      EXPECT_EQ(sim.pattern.Get2ThetaCorrPixel(tth - 2 * h), (*min)(i));
      EXPECT_EQ(sim.pattern.Get2ThetaCorrPixel(tth + 2 * h), (*max)(i));
   }
   // New widths give new limits, not a new line.
   VarnexTest::CoutCapture capture;
   sim.phase->GetPar("W")->SetValue(2e-5f);
   sim.phase->GetIntegrationLimits(min, max);
   EXPECT_EQ(sim.pattern.Get2ThetaCorrPixel(2 * sim.phase->GetTheta()(0) + 2 * std::sqrt(2e-5f)),
             (*max)(0));
   sim.pattern.GetChi2();
   EXPECT_EQ("", capture.str());
}

TEST(PowderPatternDiffractionIntegrated, IntervalsFollowPositionsAndWidthsOnly)
{
   Simulation sim(false);
   VarnexTest::CoutCapture quiet;
   sim.pattern.GetChi2();
   // A copy, not a reference: the later comparisons need the clock as it stood at this moment.
   RefinableObjClock intervals = sim.pattern.GetClockIntegrationIntervals();
   // A trial that moves an atom, or a change of the profile's shape, keeps the intervals.
   sim.crystal->GetScatterer(0).SetX(0.12f);
   sim.pattern.GetChi2();
   // Eta0 changes the shape of the peaks but not their width, so the limits of two widths stay
   // where they are.
   sim.phase->GetPar("Eta0")->SetValue(0.3f);
   const float chi2 = sim.pattern.GetChi2();
   EXPECT_FALSE(sim.pattern.GetClockIntegrationIntervals() > intervals);
   EXPECT_LT(IntegratedAgainstSummedProfile(sim), 2e-6f);
   // The helper has just had the full profile calculated; chi-square must come out the same
   // afterwards.
   EXPECT_EQ(chi2, sim.pattern.GetChi2());
   // A zero shift moves them.
   sim.pattern.GetPar("2Theta0")->SetValue(0.1f * kDegToRadF);
   sim.pattern.GetChi2();
   EXPECT_TRUE(sim.pattern.GetClockIntegrationIntervals() > intervals);
   EXPECT_LT(IntegratedAgainstSummedProfile(sim), 2e-6f);
}
