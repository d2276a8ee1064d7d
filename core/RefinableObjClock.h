#ifndef VARNEX_CORE_REFINABLEOBJCLOCK_H
#define VARNEX_CORE_REFINABLEOBJCLOCK_H

#include <cstdint>

namespace Varnex
{

// A change time: an ordering of events taken from one program-wide 64-bit counter, no wall time.
// A cached result keeps the clock of its last computation and is recomputed when an input's
// clock is newer; a reset clock (time 0) is older than every ticked one.
class RefinableObjClock
{
public:
   RefinableObjClock() = default;
   void Tick();
   void Reset() { mTime = 0; }
   bool operator<(const RefinableObjClock& rhs) const { return mTime < rhs.mTime; }
   bool operator>(const RefinableObjClock& rhs) const { return mTime > rhs.mTime; }
   std::uint32_t GetLowWord() const { return static_cast<std::uint32_t>(mTime); }
   std::uint32_t GetHighWord() const { return static_cast<std::uint32_t>(mTime >> 32); }

private:
   std::uint64_t mTime = 0;
};

// Sets the program-wide counter; only tests use it (to reach the low-word wrap).
void SetClockCounterForTests(std::uint64_t value);

} // namespace Varnex

#endif
