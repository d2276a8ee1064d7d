/*
 * Measures how far the scatterer's atoms have drifted from a recorded configuration and anneals
 * its own parameters to reduce that drift. RecordConfiguration has to run before a search: without
 * recorded positions the cost sums no atoms and stays 0.
 */
#include "crystal/ZMoveMinimizer.h"

#include <algorithm>

#include "crystal/ZScatterer.h"
#include "optim/MonteCarloSchedules.h"

namespace Varnex
{

ZMoveMinimizer::ZMoveMinimizer(ZScatterer& scatterer)
    : RefinableObj(true), mScatterer(scatterer), mOptimObj(true)
{
   mOptimObj.UseAnnealing(ANNEALING_EXPONENTIAL, 0.1f, 0.001f, ANNEALING_EXPONENTIAL, 16.f, 0.25f,
                          0, 0.f, 0);
   // The search works on this object itself: it varies the parameters held here and reads
   // GetLogLikelihood as cost.
   mOptimObj.AddObject(*this);
}

ZMoveMinimizer::~ZMoveMinimizer() = default;

// With weights 1 and 3 and displacements of 2 and 0 angstrom, the result is (1 * 4 + 3 * 0) / 4 =
// 1.
float ZMoveMinimizer::GetLogLikelihood() const
{
   const CrystVector<float>& x = mScatterer.GetXCoord();
   const CrystVector<float>& y = mScatterer.GetYCoord();
   const CrystVector<float>& z = mScatterer.GetZCoord();
   // Stops at the shortest array, since the weights can be set with another size.
   const long nb =
       std::min({mXCoord0.GetNbElement(), mAtomWeight.GetNbElement(), x.GetNbElement()});
   float sum = 0, weightSum = 0;
   for (long i = 0; i < nb; ++i)
   {
      const float dx = x(i) - mXCoord0(i), dy = y(i) - mYCoord0(i), dz = z(i) - mZCoord0(i);
      sum += mAtomWeight(i) * (dx * dx + dy * dy + dz * dz);
      weightSum += mAtomWeight(i);
   }
   return weightSum > 0 ? sum / weightSum : 0.f;
}

void ZMoveMinimizer::RecordConfiguration()
{
   mXCoord0 = mScatterer.GetXCoord();
   mYCoord0 = mScatterer.GetYCoord();
   mZCoord0 = mScatterer.GetZCoord();
   if (mAtomWeight.GetNbElement() != mScatterer.GetNbAtom())
   {
      mAtomWeight.Resize(mScatterer.GetNbAtom());
      mAtomWeight = 1;
   }
}

void ZMoveMinimizer::SetZAtomWeight(const CrystVector<float>& weight)
{
   mAtomWeight = weight;
}

void ZMoveMinimizer::MinimizeConfiguration(long nbTrial)
{
   // The empty test comes first, so GetMax has an element to look at.
   if (mAtomWeight.GetNbElement() == 0 || mAtomWeight.GetMax() < 0.001f)
      return;
   mOptimObj.RunSearch(nbTrial, true, 0.f);
}

} // namespace Varnex
