#include "core/RefinableObjClock.h"

#include <atomic>

namespace Varnex
{

namespace
{
// Atomic so that the worker thread and the main thread never hand out the same time.
std::atomic<std::uint64_t> gClockCounter{0};
} // namespace

void RefinableObjClock::Tick()
{
   mTime = gClockCounter.fetch_add(1, std::memory_order_relaxed) + 1;
}

void SetClockCounterForTests(std::uint64_t value)
{
   gClockCounter.store(value, std::memory_order_relaxed);
}

} // namespace Varnex
