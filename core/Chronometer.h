#ifndef VARNEX_CORE_CHRONOMETER_H
#define VARNEX_CORE_CHRONOMETER_H

#include <chrono>

namespace Varnex
{

// Elapsed wall time of a run, from a monotonic clock (processor time would count every thread).
class Chronometer
{
public:
   Chronometer() : mStart(std::chrono::steady_clock::now()) {}
   void Start() { mStart = std::chrono::steady_clock::now(); }
   // Seconds since the last start.
   double GetElapsedSeconds() const
   {
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - mStart).count();
   }

private:
   std::chrono::steady_clock::time_point mStart;
};

} // namespace Varnex

#endif
