#pragma once

// Whether the upper halves of the vector registers are left dirty: a vector kernel that returns
// without clearing them makes the caller's scalar SSE code stall on every instruction.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>

namespace Varnex::Testing
{
// XGETBV with ECX = 1 reads which state components are in use (CPUID leaf 0xD, subleaf 1,
// EAX bit 2 tells whether the processor can say).
inline bool CanReadUpperState()
{
   unsigned a = 0, b = 0, c = 0, d = 0;
   return __get_cpuid_count(0xD, 1, &a, &b, &c, &d) != 0 && (a & 4u) != 0;
}

// Bit 2 of the in-use mask: the upper halves of the YMM registers are not all zero.
inline bool UpperStateDirty()
{
   unsigned lo = 0, hi = 0;
   __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1));
   return (lo & 4u) != 0;
}
} // namespace Varnex::Testing
#else
namespace Varnex::Testing
{
inline bool CanReadUpperState()
{
   return false;
}
inline bool UpperStateDirty()
{
   return false;
}
} // namespace Varnex::Testing
#endif
