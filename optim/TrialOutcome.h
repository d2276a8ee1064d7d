#ifndef VARNEX_OPTIM_TRIALOUTCOME_H
#define VARNEX_OPTIM_TRIALOUTCOME_H

namespace Varnex
{

// What became of one trial move. The values are those of the history file's "Accept" column.
enum class TrialOutcome
{
   Rejected = 0,
   Accepted = 1,
   NewBest = 2
};

} // namespace Varnex

#endif
