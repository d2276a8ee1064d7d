/*
 * Checks the diffraction phase of a powder pattern from its reflection list to the profile drawn
 * on the grid. The first test reads stored reference patterns, rebuilds crystal, radiation,
 * corrections and profile from them, and compares reflections and points. The others use a
 * one-atom cell whose few reflections can be placed at a chosen fraction of a grid step, and
 * compare the curve with a plain model computed here in double precision. In both set-ups the
 * pattern is prepared after the grid and the phase are set, and reflection data are read after
 * that.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/Angles.h"
#include "core/VarnexException.h"
#include "crystal/Atom.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"
#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternDiffraction.h"
#include "diffraction/PowderProfiles.h"
#include "support/FixtureLines.h"
#include "support/TestSupport.h"

using namespace Varnex;

namespace
{
// A simulated pattern of tests/data/diffraction/powder_<name>.txt, written by
// tools/make_powder_fixture.py from cctbx structure factors.
struct ReferencePattern
{
   // Three edges followed by three angles in degrees; MakeCrystal converts the angles to radians.
   float cell[6];
   std::string spaceGroup;
   struct Atom
   {
      std::string label, element;
      float x, y, z, biso;
   };
   std::vector<Atom> atoms;
   float wavelength = 0;
   // Empty when the reference is monochromatic; wavelength is used then, and tube with tubeRatio
   // otherwise.
   std::string tube;
   float tubeRatio = 0;
   float polarRate = 0;
   float min = 0, step = 0;
   unsigned int nbPoint = 0;
   std::string profileType;
   float u = 0, v = 0, w = 0, eta0 = 0, eta1 = 0;
   float zero = 0, displacement = 0, transparency = 0;
   // Number of grid points drawn on either side of a peak.
   int halfWidth = 0;
   struct Reflection
   {
      int multiplicity;
      double d, fsq, intensity;
   };
   // Keyed by (h, k, l), so the comparison does not depend on the order of the reflections in the
   // file.
   std::map<std::tuple<int, int, int>, Reflection> reflections;
   std::vector<double> calc;
};

// Each line starts with a keyword that decides how the rest is read. Two keywords, reflections and
// points, give a count and are followed by a table, which is read here straight from the stream.
ReferencePattern ReadReference(const std::string& name)
{
   VarnexTest::FixtureLines lines("diffraction/powder_" + name + ".txt");
   // The same stream that lines reads from: rows taken here are gone when Next() is called again.
   std::istream& in = lines.Stream();
   ReferencePattern ref;
   std::string line;
   while (lines.Next())
   {
      const std::string& key = lines.Key();
      std::istringstream& words = lines.Words();
      if (key == "cell")
         for (float& x : ref.cell)
            words >> x;
      else if (key == "spacegroup")
         ref.spaceGroup = lines.Rest();
      else if (key == "atom")
      {
         ReferencePattern::Atom a;
         words >> a.label >> a.element >> a.x >> a.y >> a.z >> a.biso;
         ref.atoms.push_back(a);
      }
      else if (key == "wavelength")
         words >> ref.wavelength;
      else if (key == "tube")
         words >> ref.tube >> ref.tubeRatio;
      else if (key == "polar_rate")
         words >> ref.polarRate;
      else if (key == "grid")
         words >> ref.min >> ref.step >> ref.nbPoint;
      else if (key == "profile")
         words >> ref.profileType >> ref.u >> ref.v >> ref.w >> ref.eta0 >> ref.eta1;
      else if (key == "corrections")
         words >> ref.zero >> ref.displacement >> ref.transparency;
      else if (key == "half_width")
         words >> ref.halfWidth;
      else if (key == "reflections")
      {
         long n;
         words >> n;
         std::getline(in, line); // column titles
         // The count is tested before getline, so that the line following the table is not
         // swallowed.
         for (long i = 0; i < n && std::getline(in, line); ++i)
         {
            std::istringstream row(line);
            int h, k, l;
            ReferencePattern::Reflection r;
            row >> h >> k >> l >> r.multiplicity >> r.d >> r.fsq >> r.intensity;
            ref.reflections[{h, k, l}] = r;
         }
      }
      else if (key == "points")
      {
         long n;
         words >> n;
         ref.calc.resize(n);
         // Reads word by word, so the values may be spread over lines in any way.
         for (double& x : ref.calc)
            in >> x;
      }
   }
   return ref;
}

std::unique_ptr<Crystal> MakeCrystal(const ReferencePattern& ref)
{
   auto crystal = std::make_unique<Crystal>(ref.cell[0], ref.cell[1], ref.cell[2],
                                            ref.cell[3] * kDegToRadF, ref.cell[4] * kDegToRadF,
                                            ref.cell[5] * kDegToRadF, ref.spaceGroup);
   for (const ReferencePattern::Atom& a : ref.atoms)
   {
      // Each atom gets a scattering power of its own, named after its label, because atoms of one
      // element may differ in biso.
      auto* power = new ScatteringPowerAtom(a.label + "_" + a.element, a.element, a.biso);
      crystal->AddScatteringPower(power);
      crystal->AddScatterer(new Atom(a.x, a.y, a.z, a.label, power));
   }
   return crystal;
}

// The numbers are the choices of the phase's "Profile Type" option; any name other than the first
// two gives 2, the pseudo-Voigt.
int ProfileChoice(const std::string& name)
{
   return name == "Gaussian" ? 0 : name == "Lorentzian" ? 1 : 2;
}

// A pattern holding one phase of the crystal, set up as the reference says.
struct Simulation
{
   // The phase refers to the crystal and does not copy it, so the crystal must outlive this
   // object.
   Simulation(Crystal& crystal, const ReferencePattern& ref)
   {
      VarnexTest::CoutCapture quiet;
      pattern.SetPowderPatternPar(ref.min, ref.step, ref.nbPoint);
      if (ref.tube.empty())
         pattern.SetWavelength(ref.wavelength);
      else
         pattern.SetWavelength(ref.tube, ref.tubeRatio);
      pattern.GetRadiation().LinearPolarRate() = ref.polarRate;
      pattern.GetPar("2Theta0")->SetValue(ref.zero);
      pattern.GetPar("2ThetaDispl")->SetValue(ref.displacement);
      pattern.GetPar("2ThetaTransp")->SetValue(ref.transparency);
      phase = new PowderPatternDiffraction;
      phase->SetName("phase");
      phase->SetCrystal(crystal);
      pattern.AddPowderPatternComponent(*phase);
      phase->GetOption(0).SetChoice(ProfileChoice(ref.profileType));
      phase->GetPar("U")->SetValue(ref.u);
      phase->GetPar("V")->SetValue(ref.v);
      phase->GetPar("W")->SetValue(ref.w);
      phase->GetPar("Eta0")->SetValue(ref.eta0);
      phase->GetPar("Eta1")->SetValue(ref.eta1);
      // Comes last, so that the preparation sees the grid, wavelength, corrections and profile set
      // above.
      pattern.Prepare();
   }
   PowderPattern pattern;
   PowderPatternDiffraction* phase;
};
} // namespace

TEST(PowderPatternDiffraction, SimulatedPatternsAgreeWithAnIndependentComputation)
{
   for (const char* name : {"P21c_pseudo_voigt", "P21c_tube_lorentz"})
   {
      SCOPED_TRACE(name);
      const ReferencePattern ref = ReadReference(name);
      const std::unique_ptr<Crystal> crystal = MakeCrystal(ref);
      Simulation sim(*crystal, ref);
      PowderPatternDiffraction& phase = *sim.phase;

      // The reflections: indices, multiplicities, |F|^2 and corrected intensities.
      ASSERT_EQ(static_cast<long>(ref.reflections.size()), phase.GetNbRefl());
      const CrystVector<float>& fsq = phase.GetFhklCalcSq();
      const CrystVector<float>& intensity = phase.GetIhklCalc();
      // The counts are equal by now; each calculated (h, k, l) must also be found in the
      // reference, in whatever order.
      for (long i = 0; i < phase.GetNbRefl(); ++i)
      {
         const auto key =
             std::make_tuple(phase.GetIntH()(i), phase.GetIntK()(i), phase.GetIntL()(i));
         const auto found = ref.reflections.find(key);
         ASSERT_NE(ref.reflections.end(), found) << i;
         const ReferencePattern::Reflection& r = found->second;
         EXPECT_EQ(r.multiplicity, phase.GetMultiplicity()(i)) << i;
         // Bragg's law, sin(theta) = lambda / (2 d), gives the angle from the reference spacing.
         EXPECT_NEAR(std::asin(sim.pattern.GetWavelength() / (2 * r.d)), phase.GetTheta()(i), 1e-6)
             << i;
         // The relative part covers strong reflections; the small constant covers those close to
         // zero, where a relative tolerance alone would demand more than float can give.
         EXPECT_NEAR(r.fsq, fsq(i), 2e-5 * r.fsq + 1e-3) << i;
         EXPECT_NEAR(r.intensity, intensity(i), 2e-5 * r.intensity + 1e-2) << i;
      }

      // The pattern, point by point.
      EXPECT_EQ(ref.halfWidth, phase.GetProfileHalfWidth());
      const CrystVector<float>& calc = sim.pattern.GetPowderPatternCalc();
      ASSERT_EQ(static_cast<long>(ref.calc.size()), calc.GetNbElement());
      double worst = 0;
      long worstPoint = 0;
      for (long i = 0; i < calc.GetNbElement(); ++i)
      {
         // Measured against the value at the same point, so the low tails between peaks count as
         // much as the peaks. This needs a reference value above zero at each point.
         const double relative = std::fabs(calc(i) - ref.calc[i]) / ref.calc[i];
         if (relative > worst)
         {
            worst = relative;
            worstPoint = i;
         }
      }
      EXPECT_LT(worst, 1e-4) << "point " << worstPoint << ": " << calc(worstPoint) << " vs "
                             << ref.calc[worstPoint];
   }
}

namespace
{
// One atom at the origin of a P1 cell with right angles: the reflections (100), (010) and
// (001) lie where the cell edges put them.
struct SmallPhase
{
   // The default profile type 0 is the Gaussian, the only one that Expected can reproduce.
   SmallPhase(float a, float b, float c, float min, float step, unsigned int nbPoint,
              int profileType = 0)
       : crystal(a, b, c, "P1")
   {
      VarnexTest::CoutCapture quiet;
      auto* power = new ScatteringPowerAtom("Fe", "Fe", 0.5f);
      crystal.AddScatteringPower(power);
      crystal.AddScatterer(new Atom(0, 0, 0, "Fe1", power));
      // With edges of 5 A, sin(theta) = 1.5 / 10 = 0.15, so these reflections lie at 2theta =
      // 0.3011 rad. The grids used here start at 0.28 and, with 300 steps of 1e-4, end before the
      // next reflections.
      pattern.SetWavelength(1.5f);
      pattern.SetPowderPatternPar(min, step, nbPoint);
      phase = new PowderPatternDiffraction;
      phase->SetCrystal(crystal);
      pattern.AddPowderPatternComponent(*phase);
      phase->GetOption(0).SetChoice(profileType);
      pattern.Prepare();
   }
   // Moves the grid so that 2theta of reflection 0 lies 'above' steps above point 'point'.
   void PlaceFirstReflection(long point, float above)
   {
      const float step = pattern.GetTThetaStep();
      // Read before the grid changes. The grid then starts (point + above) steps below the peak:
      // for point 150 and 0.3 above it, 150.3 steps of 1e-4 below 0.3011, at about 0.2861.
      const float ttheta = 2 * phase->GetTheta()(0);
      VarnexTest::CoutCapture quiet;
      pattern.SetPowderPatternPar(ttheta - (static_cast<float>(point) + above) * step, step,
                                  pattern.GetNbPoint());
      pattern.Prepare();
   }
   // The pattern the phase's model gives with Gaussian peaks, placing the reflections in the
   // groups given (first index of each group).
   std::vector<double> Expected(const std::vector<long>& groupStarts) const
   {
      // Valid for one wavelength, no corrections to 2theta, a scale factor of 1, and U and V at
      // zero, so that the FWHM is the square root of W alone.
      const CrystVector<float>& theta = phase->GetTheta();
      const CrystVector<float>& intensity = phase->GetIhklCalc();
      const int half = phase->GetProfileHalfWidth();
      const float w = phase->GetPar("W")->GetValue();
      const double step = pattern.GetTThetaStep(), min = pattern.GetTThetaMin();
      std::vector<double> calc(pattern.GetNbPoint(), 0.);
      std::vector<long> starts = groupStarts;
      // The number of reflections closes the last group: starts {0, 1} with two reflections become
      // {0, 1, 2}, giving the groups [0, 1) and [1, 2).
      starts.push_back(phase->GetNbRefl());
      for (std::size_t g = 0; g + 1 < starts.size(); ++g)
      {
         double sum = 0;
         for (long i = starts[g]; i < starts[g + 1]; ++i)
            sum += intensity(i);
         // The whole group sits at the position of its first reflection, with the summed
         // intensity; the other members' own angles are not used.
         const double peak = 2. * theta(starts[g]);
         const long pixel = static_cast<long>(std::floor((peak - min) / step));
         // The row reaches the same number of points to both sides of the pixel below the peak and
         // is cut at the ends of the grid.
         for (long p = std::max(0L, pixel - half);
              p <= std::min<long>(pixel + half, pattern.GetNbPoint() - 1); ++p)
         {
            CrystVector<float> x(1);
            // The offset is formed in double and only then rounded, so that subtracting two nearby
            // angles does not lose the fraction of a step.
            x(0) = static_cast<float>(min + p * step - peak);
            calc[p] += sum * PowderProfileGauss(x, std::sqrt(w))(0);
         }
      }
      return calc;
   }
   // Declared before pattern, so it is destroyed after the phase that refers to it.
   Crystal crystal;
   PowderPattern pattern;
   PowderPatternDiffraction* phase;
};

// Relative to the highest reference value, not to each point's own, so rounding in the far tails
// does not count. The reference needs at least one value above zero.
double LargestRelativeDifference(const CrystVector<float>& calc, const std::vector<double>& ref)
{
   double largest = 0, top = 0;
   for (double x : ref)
      top = std::max(top, x);
   for (long i = 0; i < calc.GetNbElement(); ++i)
      largest = std::max(largest, std::fabs(calc(i) - ref[i]) / top);
   return largest;
}
} // namespace

TEST(PowderPatternDiffraction, ParametersOptionAndDefaults)
{
   PowderPatternDiffraction phase;
   EXPECT_EQ("PowderPatternDiffraction", phase.GetClassName());
   EXPECT_TRUE(phase.IsScalable());
   EXPECT_TRUE(phase.GetIgnoreImagScattFact());
   ASSERT_EQ(1, phase.GetNbOption());
   EXPECT_EQ("Profile Type", phase.GetOption(0).GetName());
   EXPECT_EQ(2, phase.GetOption(0).GetChoice());
   EXPECT_EQ("Pseudo-Voigt", phase.GetOption(0).GetChoiceName(2));
   const struct
   {
      const char* name;
      // The bound 3.0462e-4 times the display scale 3282.806 is 1, so the limits of U and V are
      // shown as -1 and 1.
      float value, min, max, scale, step;
   } pars[] = {{"U", 0, -3.0462e-4f, 3.0462e-4f, 3282.806f, 1e-7f},
               {"V", 0, -3.0462e-4f, 3.0462e-4f, 3282.806f, 1e-7f},
               {"W", 3e-5f, 0, 3.0462e-4f, 3282.806f, 1e-7f},
               {"Eta0", 0.5f, 0, 1, 1, 1e-4f},
               {"Eta1", 0, -1, 1, 1, 1e-4f}};
   for (const auto& p : pars)
   {
      const RefinablePar* par = phase.GetPar(p.name);
      ASSERT_NE(nullptr, par) << p.name;
      EXPECT_EQ(p.value, par->GetValue()) << p.name;
      EXPECT_FLOAT_EQ(p.min, par->GetMin()) << p.name;
      EXPECT_FLOAT_EQ(p.max, par->GetMax()) << p.name;
      EXPECT_FLOAT_EQ(p.scale, par->GetDisplayScale()) << p.name;
      EXPECT_FLOAT_EQ(p.step, par->GetDerivStep()) << p.name;
      EXPECT_TRUE(par->IsLimited() && par->IsFixed()) << p.name;
   }
   // CreateCopy hands its caller a new object, which the unique_ptr deletes.
   const std::unique_ptr<PowderPatternDiffraction> copy(phase.CreateCopy());
   EXPECT_EQ(2, copy->GetOption(0).GetChoice());
   EXPECT_EQ(3e-5f, copy->GetPar("W")->GetValue());
}

TEST(PowderPatternDiffraction, HalfWidthOfTheRowsAndTheFastMode)
{
   // W = 3e-5 rad^2: FWHM 0.314 degrees, 5 FWHM are 156 points of 0.01 degrees.
   SmallPhase s(5, 5, 5, 20 * kDegToRadF, 0.01f * kDegToRadF, 2000);
   // sqrt(3e-5) = 5.477e-3 rad = 0.3138 degrees; five times that is 156.9 steps, rounded down to
   // 156.
   EXPECT_EQ(156, s.phase->GetProfileHalfWidth());
   s.pattern.GetOption(0).SetChoice(1);
   {
      VarnexTest::CoutCapture quiet;
      s.pattern.BeginOptimization(true, false);
   }
   // While optimizing in fast mode the rows reach 2.5 FWHM: 78.4 steps, rounded down. Ending the
   // optimization restores the full width.
   EXPECT_EQ(78, s.phase->GetProfileHalfWidth());
   s.pattern.EndOptimization();
   EXPECT_EQ(156, s.phase->GetProfileHalfWidth());
   // A negative U theta^2 + V theta + W is floored at 1e-10: FWHM 1e-5 rad.
   s.phase->GetPar("W")->SetValue(0.f);
   s.phase->GetPar("V")->SetValue(-1e-4f);
   VarnexTest::CoutCapture quiet;
   s.pattern.SetPowderPatternPar(0.3f, 3e-6f, 100);
   // 5 * 1e-5 / 3e-6 = 16.7, rounded down. Without the floor the square root of a negative number
   // would be taken.
   EXPECT_EQ(16, s.phase->GetProfileHalfWidth());
}

TEST(PowderPatternDiffraction, PeakPlacedOnTheGridOffsetOfItsPosition)
{
   // A FWHM of 10 steps; the (100), (010), (001) group 0.3 step above point 150.
   SmallPhase s(5, 5, 5, 0.28f, 1e-4f, 300);
   s.phase->GetPar("W")->SetValue(1e-6f);
   s.PlaceFirstReflection(150, 0.3f);
   const CrystVector<float>& calc = s.pattern.GetPowderPatternCalc();
   // The peak at 150.3 is 0.3 steps from point 150, 0.7 from 151 and 1.3 from 149, which fixes the
   // order of the three values. A peak snapped to the grid would make 149 and 151 equal.
   EXPECT_GT(calc(150), calc(151));
   EXPECT_GT(calc(151), calc(149));
   // The cell is cubic, so the three reflections share one angle and form the single group that
   // starts at 0.
   EXPECT_LT(LargestRelativeDifference(calc, s.Expected({0})), 2e-5);
   // Unit area: the sum over the row times the step is the group's intensity.
   const CrystVector<float>& intensity = s.phase->GetIhklCalc();
   EXPECT_NEAR(intensity(0) + intensity(1) + intensity(2), calc.GetSum() * 1e-4,
               1e-5 * calc.GetSum() * 1e-4);
   // Exactly on a grid point the row is symmetric.
   s.PlaceFirstReflection(150, 0.f);
   const CrystVector<float>& onPoint = s.pattern.GetPowderPatternCalc();
   // (up to the float rounding of the grid, 1e-4 of a step)
   EXPECT_NEAR(onPoint(149), onPoint(151), 1e-4 * onPoint(150));
   EXPECT_NEAR(onPoint(140), onPoint(160), 1e-4 * onPoint(150));
}

TEST(PowderPatternDiffraction, ReflectionsWithinTheThetaWindowSharePlacement)
{
   // sin(theta) = lambda / 2d: near d = 5 A, dtheta/dd = -0.03034 rad/A.
   struct Case
   {
      double dTheta;
      std::vector<long> groups; // (100) then (010); (001) lies beyond the grid
   } cases[] = {{5e-5, {0}}, {2e-4, {0, 1}}};
   for (const Case& c : cases)
   {
      // A shorter b gives a larger angle: for 5e-5 rad b is 5 - 0.00165 = 4.99835 A. The (100)
      // reflection therefore stays first and (010) follows it.
      const float b = static_cast<float>(5 - c.dTheta / 0.030344);
      SmallPhase s(5, b, 4.7f, 0.28f, 2e-5f, 1500);
      // The FWHM is 3.16e-4 rad, about 16 steps. The reflections are 5 steps apart in 2theta in
      // the first case and 20 in the second, so a wrong grouping shows far above the tolerance.
      s.phase->GetPar("W")->SetValue(1e-7f);
      s.PlaceFirstReflection(1000, 0.4f);
      ASSERT_EQ(2, s.phase->GetNbRefl());
      EXPECT_NEAR(c.dTheta, s.phase->GetTheta()(1) - s.phase->GetTheta()(0), 2e-6);
      EXPECT_LT(LargestRelativeDifference(s.pattern.GetPowderPatternCalc(), s.Expected(c.groups)),
                2e-5)
          << c.dTheta;
   }
}

TEST(PowderPatternDiffraction, TubeLinesShareTheIntensity)
{
   // Cu K-alpha with alpha2/alpha1 = 0.5: the two peaks of the first group are 7.6 steps
   // apart, each 2 steps wide.
   SmallPhase s(5, 5, 5, 0.28f, 1e-4f, 300);
   VarnexTest::CoutCapture quiet;
   s.pattern.SetWavelength("Cu", 0.5f);
   // Needed before theta is read, so that the angle belongs to the new wavelength; the second
   // Prepare below follows the moved grid.
   s.pattern.Prepare();
   s.phase->GetPar("W")->SetValue(4e-8f);
   const float ttheta = 2 * s.phase->GetTheta()(0);
   s.pattern.SetPowderPatternPar(ttheta - 150.2f * 1e-4f, 1e-4f, 300);
   s.pattern.Prepare();
   const CrystVector<float>& calc = s.pattern.GetPowderPatternCalc();
   const CrystVector<float>& intensity = s.phase->GetIhklCalc();
   const double total = intensity(0) + intensity(1) + intensity(2);
   const float lambda = s.pattern.GetWavelength();
   // By Bragg's law the two lines are 2 * tan(theta) * dlambda / lambda apart in 2theta, which is
   // twice this shift.
   const float shift = 0.00383f * std::tan(ttheta / 2) / lambda;
   // Split halfway between the lines, 2theta + shift / 3 (alpha1 lies 2 shift / 3 below the
   // mean 2theta, alpha2 4 shift / 3 above).
   const long split = static_cast<long>(std::floor(150.2 + shift / 3 / 1e-4)) + 1;
   double alpha1 = 0, alpha2 = 0;
   // The peaks are narrow compared with their distance, so cutting the curve between them gives
   // the area of each line. With a ratio of 0.5 the shares are 1 / 1.5 and 0.5 / 1.5.
   for (long i = 0; i < calc.GetNbElement(); ++i)
      (i < split ? alpha1 : alpha2) += calc(i) * 1e-4;
   EXPECT_NEAR(2. / 3, alpha1 / total, 1e-4);
   EXPECT_NEAR(1. / 3, alpha2 / total, 1e-4);
}

TEST(PowderPatternDiffraction, CachesFollowTheGridAndModelErrorsGiveVariances)
{
   SmallPhase s(5, 5, 5, 0.28f, 1e-4f, 300);
   EXPECT_EQ(300, s.phase->GetPowderPatternCalc().GetNbElement());
   // Without a new Prepare, a new grid still gives a pattern of its own length.
   s.pattern.SetPowderPatternPar(0.28f, 2e-4f, 500);
   EXPECT_EQ(500, s.phase->GetPowderPatternCalc().GetNbElement());
   // Without a model error the variance is an empty vector, not one filled with zeros.
   EXPECT_EQ(0, s.phase->GetPowderPatternCalcVariance().GetNbElement());

   s.crystal.GetScatteringPower("Fe").GetPar("ML Error")->SetValue(0.1f);
   // As long as the new grid of 500 points, not the 300 the phase started with.
   CrystVector<float> obs(500);
   obs = 100.f;
   {
      VarnexTest::CoutCapture quiet;
      s.pattern.SetPowderPatternObs(obs);
   }
   s.pattern.CalcPowderPattern();
   const CrystVector<float>& variance = s.phase->GetPowderPatternCalcVariance();
   ASSERT_EQ(500, variance.GetNbElement());
   EXPECT_GT(variance.GetMax(), 0.f);
   EXPECT_GE(variance.GetMin(), 0.f);
   const long peak = s.pattern.Get2ThetaCorrPixel(2 * s.phase->GetTheta()(0));
   // The observed variance is sigma^2 = obs = 100, to which the phase adds its own. The phase's
   // part enters unchanged because its scale factor is still 1.
   EXPECT_FLOAT_EQ(100.f + variance(peak), s.pattern.GetPowderPatternVariance()(peak));
}

TEST(PowderPatternDiffraction, ProfileTypesThatDoNotExist)
{
   VarnexTest::TempDir dir;
   SmallPhase s(5, 5, 5, 0.28f, 1e-4f, 300);
   const struct
   {
      int choice;
      const char* message;
   } cases[] = {{3, "PROFILE_PSEUDO_VOIGT_FINGER_COX_JEPHCOAT Not implemented"},
                {4, "PEARSON_VII Not implemented yet"}};
   for (const auto& c : cases)
   {
      // Choosing such a type is accepted; the exception comes only when the pattern is calculated.
      s.phase->GetOption(0).SetChoice(c.choice);
      VarnexTest::CoutCapture quiet;
      try
      {
         s.pattern.CalcPowderPattern();
         FAIL() << c.choice;
      }
      catch (const VarnexException& e)
      {
         EXPECT_EQ(c.message, std::string(e.what()));
      }
   }
}

TEST(PowderPatternDiffraction, TextureCorrectsTheIntensitiesOnceItHasAPhase)
{
   SmallPhase s(5, 5, 5, 0.28f, 1e-4f, 300);
   // The texture has to be registered as a sub-object of the phase; Find gives a negative index
   // for an object that is not there.
   EXPECT_GE(s.phase->GetSubObjRegistry().Find(s.phase->GetTextureMarchDollase()), 0);
   // A copy, because the vector behind the reference is recalculated once the texture has a phase.
   const CrystVector<float> untextured = s.phase->GetIhklCalc();
   {
      VarnexTest::CoutCapture quiet;
      s.phase->GetTextureMarchDollase().AddPhase(1.f, 0.8f, 0, 0, 1);
   }
   const CrystVector<float>& textured = s.phase->GetIhklCalc();
   ASSERT_EQ(3, s.phase->GetNbRefl());
   for (long i = 0; i < 3; ++i)
   {
      // (r^2 cos^2 + sin^2 / r)^(-3/2): r^-3 along the axis, r^(3/2) across it.
      const bool alongAxis = s.phase->GetIntL()(i) != 0;
      // For r = 0.8 the factors are 1.953 along the axis and 0.716 across it.
      const double factor = alongAxis ? std::pow(0.8, -3) : std::pow(0.8, 1.5);
      EXPECT_NEAR(factor, textured(i) / untextured(i), 1e-5) << i;
   }
}
