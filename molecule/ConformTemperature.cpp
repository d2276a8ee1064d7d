/*
 * Scales a Monte Carlo temperature by the ratio of moves to trials, in steps that can stack within
 * one call, and reports on the stream at each step.
 */
#include "molecule/ConformTemperature.h"

#include <ostream>

#include "molecule/Molecule.h"

namespace Varnex
{

float AdaptConformChangeTemp(float temperature, std::uint32_t nbMove, std::uint32_t nbTrial,
                             const Molecule& molecule, std::ostream& os)
{
   const double ratio = static_cast<double>(nbMove) / nbTrial;
   float t = temperature;
   const auto printLine = [&] { os << "mRandomConformChangeTemp=" << t << std::endl; };
   if (ratio < 0.2)
   {
      printLine();
      molecule.RestraintReport(os);
      t *= 2;
   }
   // Not an else: a ratio of 0.1 takes both raises, so a temperature of 1 becomes 2.6.
   if (ratio < 0.65)
   {
      printLine();
      molecule.RestraintReport(os);
      t = static_cast<float>(t * 1.3);
   }
   // Tested once before both cuts, so at a ratio of 0.95 one call can take 0.11 to about 0.042.
   if (t > 0.1)
   {
      if (ratio > 0.75)
      {
         molecule.RestraintReport(os);
         t = static_cast<float>(t * (1 / 1.3));
         printLine();
      }
      if (ratio > 0.9)
      {
         molecule.RestraintReport(os);
         t *= 0.5f;
         printLine();
      }
   }
   return t;
}

} // namespace Varnex
