#include "app/PatternSimulation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Random.h"
#include "core/VarnexException.h"
#include "crystal/Crystal.h"
#include "diffraction/PowderPattern.h"
#include "molecule/Molecule.h"

namespace Varnex
{

double RandomOpenUniform()
{
   const double high = VarnexRand(), low = VarnexRand();
   return (high * (VARNEX_RAND_MAX + 1.0) + low + 0.5) /
          ((VARNEX_RAND_MAX + 1.0) * (VARNEX_RAND_MAX + 1.0));
}

long RandomPoisson(double mean)
{
   long count = 0;
   while (mean > 0)
   {
      // exp(-200) is far above the smallest double, and a product of 30-bit draws stays exact
      // enough down to it.
      const double part = std::min(mean, 200.0);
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
      throw VarnexException("SimulatePowderPattern(): the pattern has no points");
   if (pattern.GetPowderPatternObs().GetNbElement() != nbPoint)
   {
      CrystVector<float> ones(nbPoint);
      ones = 1.f;
      pattern.SetPowderPatternObs(ones);
   }
   pattern.Prepare();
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
   if (!(highest > 0))
      throw VarnexException("SimulatePowderPattern(): the pattern has no diffraction to simulate");
   const double scale = peakCounts / highest;
   CrystVector<float> counts(nbPoint);
   for (long i = 0; i < nbPoint; ++i)
      counts(i) = static_cast<float>(RandomPoisson(fixed[i] + scale * scaled[i]));
   for (int c = 0; c < pattern.GetNbPowderPatternComponent(); ++c)
   {
      const PowderPatternComponent& comp = pattern.GetPowderPatternComponent(c);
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
      const double a = std::sqrt(1 - u1), b = std::sqrt(u1);
      const double q[4] = {b * std::cos(2 * M_PI * u3), a * std::sin(2 * M_PI * u2),
                           a * std::cos(2 * M_PI * u2), b * std::sin(2 * M_PI * u3)};
      Quaternion& orientation = molecule->GetOrientation();
      float* values[4] = {&orientation.Q0(), &orientation.Q1(), &orientation.Q2(),
                          &orientation.Q3()};
      // Through the parameters, so that the molecule's and the crystal's clocks follow.
      for (int i = 0; i < 4; ++i)
         molecule->GetPar(values[i])->SetValue(static_cast<float>(q[i]));
   }
}

} // namespace Varnex
