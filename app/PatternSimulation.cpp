/*
 * Makes example files from a published structure: it loads the environment, gives its first powder
 * pattern simulated or imported observed data, saves it, then scatters the parameters and saves
 * again under the second name. The simulation sums the calculated components, scales the
 * crystalline part to the wanted peak and draws a Poisson count at each point. Noise and molecule
 * orientations take their numbers from the same generator, which is seeded once at the start.
 * Helpers report failure by exceptions, which the main function turns into exit code 2.
 */
#include "app/PatternSimulation.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/TarkelMain.h"
#include "core/Angles.h"
#include "core/Random.h"
#include "core/SaveAll.h"
#include "crystal/Crystal.h"
#include "diffraction/PowderPattern.h"
#include "molecule/Molecule.h"
#include "optim/OptimizationObj.h"
#include "xml/EnvironmentFile.h"

namespace Varnex
{

// Joins two draws as the digits of one number in base N = VARNEX_RAND_MAX + 1 and divides by N *
// N. The added half keeps the result off both ends: for N = 4 the lowest is 0.5 / 16 and the
// highest 15.5 / 16. Callers rely on this, as a product that reached 0 would spoil the Poisson
// draw.
double RandomOpenUniform()
{
   const double high = VarnexRand(), low = VarnexRand();
   return (high * (VARNEX_RAND_MAX + 1.0) + low + 0.5) /
          ((VARNEX_RAND_MAX + 1.0) * (VARNEX_RAND_MAX + 1.0));
}

// Multiplies uniform draws until the product falls to exp(-mean) or below; the count is the number
// of products above that limit. For a mean of 1 the limit is 0.368: draws 0.9, 0.5 and 0.7 give
// products 0.9, 0.45 and 0.315, so the count is 2. The time taken grows with the mean.
long RandomPoisson(double mean)
{
   long count = 0;
   while (mean > 0)
   {
      // exp(-200) is far above the smallest double, and a product of 30-bit draws stays exact
      // enough down to it.
      const double part = std::min(mean, 200.0);
      // A mean of 450 is taken as 200, 200 and 50. The last part equals what is left, so the mean
      // reaches exactly 0 and the loop ends.
      mean -= part;
      const double limit = std::exp(-part);
      for (double product = RandomOpenUniform(); product > limit; product *= RandomOpenUniform())
         ++count;
   }
   return count;
}

void SimulatePowderPattern(PowderPattern& pattern, float peakCounts)
{
   const long nbPoint = pattern.GetNbPoint();
   if (nbPoint == 0)
      throw std::invalid_argument("SimulatePowderPattern(): the pattern has no points");
   // Placeholder intensities of 1, to give the pattern observed data of the grid's length; the
   // simulated counts replace them at the end.
   if (pattern.GetPowderPatternObs().GetNbElement() != nbPoint)
   {
      CrystVector<float> ones(nbPoint);
      ones = 1.f;
      pattern.SetPowderPatternObs(ones);
   }
   pattern.Prepare();
   // Two sums, because only the scalable components are multiplied by the scale below.
   std::vector<double> fixed(nbPoint, 0.0), scaled(nbPoint, 0.0);
   for (int c = 0; c < pattern.GetNbPowderPatternComponent(); ++c)
   {
      const PowderPatternComponent& comp = pattern.GetPowderPatternComponent(c);
      const CrystVector<float>& calc = comp.GetPowderPatternCalc();
      std::vector<double>& sum = comp.IsScalable() ? scaled : fixed;
      for (long i = 0; i < nbPoint; ++i)
         sum[i] += calc(i);
   }
   const double highest = *std::max_element(scaled.begin(), scaled.end());
   // Without a scalable component the highest value is 0 and the scale would be a division by
   // zero. The negated test also refuses a NaN.
   if (!(highest > 0))
      throw std::invalid_argument(
          "SimulatePowderPattern(): the pattern has no diffraction to simulate");
   // With a highest point of 50 and peakCounts of 20000 the scale is 400; a point with 10 from the
   // phases and 30 from the background then has a mean of 4030. The background comes on top of the
   // peak.
   const double scale = peakCounts / highest;
   CrystVector<float> counts(nbPoint);
   for (long i = 0; i < nbPoint; ++i)
      counts(i) = static_cast<float>(RandomPoisson(fixed[i] + scale * scaled[i]));
   for (int c = 0; c < pattern.GetNbPowderPatternComponent(); ++c)
   {
      const PowderPatternComponent& comp = pattern.GetPowderPatternComponent(c);
      // Every scalable component gets the same factor, which keeps the ratio between the phases as
      // calculated.
      if (comp.IsScalable())
         pattern.GetPar("Scale_" + comp.GetName())->SetValue(static_cast<float>(scale));
   }
   pattern.SetPowderPatternObs(counts);
}

void RandomizeMoleculeOrientations(Crystal& crystal)
{
   for (long s = 0; s < crystal.GetNbScatterer(); ++s)
   {
      Molecule* molecule = dynamic_cast<Molecule*>(&crystal.GetScatterer(s));
      if (molecule == nullptr)
         continue;
      // Shoemake's uniform rotation from three uniform draws.
      const double u1 = RandomOpenUniform(), u2 = RandomOpenUniform(), u3 = RandomOpenUniform();
      // Since a * a + b * b = 1, the four values form a unit quaternion: u1 = 0.25 gives a = 0.866
      // and b = 0.5, and the squares add up to 0.75 + 0.25.
      const double a = std::sqrt(1 - u1), b = std::sqrt(u1);
      const double q[4] = {b * std::cos(2 * kPi * u3), a * std::sin(2 * kPi * u2),
                           a * std::cos(2 * kPi * u2), b * std::sin(2 * kPi * u3)};
      Quaternion& orientation = molecule->GetOrientation();
      // The addresses of the four components serve as keys to find their parameters.
      float* values[4] = {&orientation.Q0(), &orientation.Q1(), &orientation.Q2(),
                          &orientation.Q3()};
      // Through the parameters, so that the molecule's and the crystal's clocks follow.
      for (int i = 0; i < 4; ++i)
         molecule->GetPar(values[i])->SetValue(static_cast<float>(q[i]));
   }
}

namespace
{
void PrintSimulationUsage()
{
   std::cout << "usage: simulate_pattern [--seed N] [--peak COUNTS] [--points N] [--import FILE] "
                "published.xml example.xml"
             << std::endl
             << "   simulates the observed data of the first powder pattern of published.xml from"
             << std::endl
             << "   its components (the phases scaled to COUNTS at their highest point, default"
             << std::endl
             << "   20000, Poisson noise from seed N, default 1), saves it, and saves the same"
             << std::endl
             << "   environment with every optimised parameter scattered as example.xml;"
             << std::endl
             << "   with --import the observed data are measured ones, read from FILE (2theta,"
             << std::endl
             << "   intensity, sigma, no header) by the program's importer, not simulated"
             << std::endl;
}

// The whole text must be the number.
bool ReadNumber(const char* text, double& value)
{
   char* end = nullptr;
   value = std::strtod(text, &end);
   // An empty text leaves end at its start and is refused. "inf", "nan" and an overflowing "1e999"
   // fail the last test. The value is written even on refusal, so callers must check the result.
   return end != text && *end == '\0' && std::isfinite(value);
}

// Turns a failed save into an exception, so that the program ends with code 2 instead of going on
// to the next step.
void Save(const std::string& fileName)
{
   const SaveResult saved = XMLCrystFileSaveAll(fileName);
   if (!saved)
      throw std::runtime_error(SaveFailureText(fileName, saved));
}

// The numbers are all doubles so that one reader serves the three options. A points value of 0
// keeps the grid of the file.
struct SimulationOptions
{
   double seed = 1, peak = 20000, points = 0;
   std::vector<std::string> files; // published.xml, example.xml
   std::string measured;           // the --import file; empty to simulate
};

// False, for the usage text, when the words are not a valid call.
bool ReadSimulationOptions(int argc, const char* const* argv, SimulationOptions& options)
{
   for (int i = 1; i < argc; ++i)
   {
      const std::string arg = argv[i];
      if (arg == "--import")
      {
         if (i + 1 >= argc)
            return false;
         options.measured = argv[++i];
         continue;
      }
      double* value = arg == "--seed"     ? &options.seed
                      : arg == "--peak"   ? &options.peak
                      : arg == "--points" ? &options.points
                                          : nullptr;
      if (value != nullptr)
      {
         if (i + 1 >= argc || !ReadNumber(argv[i + 1], *value) || *value < 0)
            return false;
         ++i;
      }
      else if (!arg.empty() && arg[0] == '-')
         return false;
      else
         options.files.push_back(arg);
   }
   // Zero passes the test for negative numbers above, so a peak of 0 is refused here.
   return options.files.size() == 2 && options.peak > 0;
}

// Loads the file; its first powder pattern, or std::runtime_error.
PowderPattern& LoadFirstPattern(const std::string& fileName)
{
   const long firstPattern = gAllPowderPatterns.GetNb();
   const XMLLoadResult result = XMLCrystFileLoadAll(fileName);
   if (!result.IsOk())
      throw std::runtime_error("cannot load \"" + fileName + "\": " + result.GetMessage());
   if (gAllPowderPatterns.GetNb() <= firstPattern)
      throw std::runtime_error("\"" + fileName + "\" holds no powder pattern");
   return gAllPowderPatterns.GetObject(firstPattern);
}

// How well the published structure fits the pattern: its Rwp, and the first optimisation's
// cost when there is one.
void ReportPublishedFit(const PowderPattern& pattern, bool simulated)
{
   const float rwp = pattern.GetRw();
   // Index 0 is the loaded file's own optimisation, as this program loads a single environment.
   const bool hasCost = gAllOptimizationObjs.GetNb() > 0;
   const float cost = hasCost ? gAllOptimizationObjs.GetObject(0).OverallCost() : 0.f;
   std::cout << (simulated ? "Simulated " : "Imported ") << pattern.GetNbPoint()
             << " points; the published structure has Rwp " << rwp;
   if (hasCost)
      std::cout << " and cost " << cost;
   std::cout << std::endl;
}
} // namespace

int SimulatePatternMain(int argc, const char* const* argv)
{
   std::setlocale(LC_NUMERIC, "C");
   SimulationOptions options;
   if (!ReadSimulationOptions(argc, argv, options))
   {
      PrintSimulationUsage();
      return 1;
   }
   int code = 0;
   try
   {
      // Must precede the first draw, so that a seed repeats its noise. The orientations are drawn
      // later from the same sequence, so a different number of points changes them too.
      SeedRandom(static_cast<unsigned int>(options.seed));
      PowderPattern& pattern = LoadFirstPattern(options.files[0]);
      // The grid must be set before the simulation, which draws one count for each of its points.
      if (options.points > 0)
         pattern.SetPowderPatternPar(pattern.GetTThetaMin(), pattern.GetTThetaStep(),
                                     static_cast<unsigned int>(options.points));
      if (options.measured.empty())
         SimulatePowderPattern(pattern, static_cast<float>(options.peak));
      else
      {
         pattern.ImportPowderPattern2ThetaObsSigma(options.measured, 0);
         pattern.Prepare();
         // Measured intensities come on a scale of their own, so it is fitted here; the simulation
         // sets the scale factors itself.
         pattern.FitScaleFactorForRw();
      }
      ReportPublishedFit(pattern, options.measured.empty());
      // Overwrites the input file, and must come before the scattering, which changes the same
      // objects in memory. If the second save fails, this file has already been written.
      Save(options.files[0]);
      for (long i = 0; i < gAllOptimizationObjs.GetNb(); ++i)
         gAllOptimizationObjs.GetObject(i).RandomStart();
      // Comes after RandomStart(), so the orientation that remains is the uniform draw, whatever
      // that call did to it.
      for (long i = 0; i < gAllCrystals.GetNb(); ++i)
         RandomizeMoleculeOrientations(gAllCrystals.GetObject(i));
      Save(options.files[1]);
   }
   catch (const std::exception& e)
   {
      std::cout << "simulate_pattern: " << e.what() << std::endl;
      code = 2;
   }
   DeleteEnvironment();
   return code;
}

} // namespace Varnex
