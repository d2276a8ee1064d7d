#ifndef VARNEX_OPTIM_RESTARTBEST_H
#define VARNEX_OPTIM_RESTARTBEST_H

namespace Varnex
{

class RefinableObj;

// The best configuration of the starts before a run's last random restart, in a parameter set
// of its own, so that a restart never loses it.
class RestartBest
{
public:
   explicit RestartBest(RefinableObj& parList) : mParList(parList) {}
   // Before a restart: takes the configuration of bestSet when its cost beats the one held.
   // The objects are left in that configuration.
   void Keep(unsigned long bestSet, float bestCost);
   // Whether the held configuration is better than bestCost.
   bool Beats(float bestCost) const { return mHasBest && mCost < bestCost; }
   unsigned long GetSet() const { return mSet; }

private:
   RefinableObj& mParList;
   bool mHasBest = false;
   float mCost = 0;
   unsigned long mSet = 0;
};

} // namespace Varnex

#endif
