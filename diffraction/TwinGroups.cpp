/*
 * Cuts a sorted list into runs in a single pass, collecting the ends in a vector because their
 * number is known only afterwards.
 */
#include "diffraction/TwinGroups.h"

#include <vector>

namespace Varnex
{

CrystVector<long> GroupMetricallyEquivalentReflections(const CrystVector<float>& sinThetaOverLambda,
                                                       long nbUsed)
{
   std::vector<long> ends;
   if (nbUsed > 0)
   {
      float limit = sinThetaOverLambda(0) + 0.0001f;
      for (long i = 1; i < nbUsed; ++i)
         if (sinThetaOverLambda(i) > limit)
         {
            // Index i opens the next group and so ends the previous one: s of 0.1, 0.10008,
            // 0.10015 gives ends 2 and 3.
            ends.push_back(i);
            limit = sinThetaOverLambda(i) + 0.0001f;
         }
      ends.push_back(nbUsed);
   }
   CrystVector<long> groupEnd(static_cast<long>(ends.size()));
   for (std::size_t g = 0; g < ends.size(); ++g)
      groupEnd(static_cast<long>(g)) = ends[g];
   return groupEnd;
}

} // namespace Varnex
