#ifndef VARNEX_TESTS_ALLOCATIONCOUNTER_H
#define VARNEX_TESTS_ALLOCATIONCOUNTER_H

// Counts the heap allocations of a test or benchmark program through replaced global operators
// new and delete. The replacements may be defined only once in a program: include this header in
// exactly one of its source files.
#include <atomic>
#include <cstdlib>
#include <new>

namespace VarnexTest
{
inline std::atomic<long> gNbAllocation{0};

// The allocations made so far by the whole program, on any thread.
inline long NbAllocation()
{
   return gNbAllocation.load(std::memory_order_relaxed);
}

inline void* CountedAllocation(std::size_t size)
{
   gNbAllocation.fetch_add(1, std::memory_order_relaxed);
   if (void* p = std::malloc(size == 0 ? 1 : size))
      return p;
   throw std::bad_alloc();
}
} // namespace VarnexTest

// The replacements pair malloc with free; GCC cannot see that through inlined new-expressions.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size)
{
   return VarnexTest::CountedAllocation(size);
}
void* operator new[](std::size_t size)
{
   return VarnexTest::CountedAllocation(size);
}
void operator delete(void* p) noexcept
{
   std::free(p);
}
void operator delete[](void* p) noexcept
{
   std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
   std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
   std::free(p);
}
#pragma GCC diagnostic pop

#endif
