/*
 * Holds the lowest-cost configuration offered so far in one parameter set, created on first use; a
 * tie changes nothing.
 */
#include "optim/RestartBest.h"

#include "core/RefinableObj.h"

namespace Varnex
{

void RestartBest::Keep(unsigned long bestSet, float bestCost)
{
   if (mHasBest && !(bestCost < mCost))
      return;
   if (!mHasBest)
      mSet = mParList.CreateParamSet("");
   mParList.RestoreParamSet(bestSet);
   mParList.SaveParamSet(mSet);
   mCost = bestCost;
   mHasBest = true;
}

} // namespace Varnex
