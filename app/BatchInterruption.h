#ifndef TARKEL_APP_BATCHINTERRUPTION_H
#define TARKEL_APP_BATCHINTERRUPTION_H

namespace Varnex
{

// While alive, SIGINT and SIGTERM ask every optimisation run to stop at its next trial, so that
// the batch saves what it found; a second signal ends the process at once with kExitNotSaved,
// after removing the temporary file of a save in progress (the previous output stays whole).
class BatchInterruption
{
public:
   BatchInterruption();
   ~BatchInterruption();
   BatchInterruption(const BatchInterruption&) = delete;
   BatchInterruption& operator=(const BatchInterruption&) = delete;

   // The first signal received, 0 when none.
   static int GetSignal();
};

} // namespace Varnex

#endif
