// GetSymmetricPositions runs for every component at every distance-table rebuild: it may
// allocate its result and nothing else. Counted through a replaced global operator new, which
// the sanitizer build keeps for itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "crystal/SpaceGroup.h"
#include "support/TestSupport.h"

#if defined(__SANITIZE_ADDRESS__)
#define VARNEX_COUNT_ALLOCATIONS 0
#else
#define VARNEX_COUNT_ALLOCATIONS 1
#endif

namespace
{
thread_local long gNbAllocation = 0;
} // namespace

#if VARNEX_COUNT_ALLOCATIONS
// The replacements pair malloc with free; GCC cannot see that through inlined new-expressions.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size)
{
   ++gNbAllocation;
   if (void* p = std::malloc(size ? size : 1))
      return p;
   throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
   std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
   std::free(p);
}
#pragma GCC diagnostic pop
#endif

namespace
{

using namespace Varnex;

TEST(SpaceGroupAllocation, SymmetricPositionsAllocateOnlyTheirResult)
{
   if (!VARNEX_COUNT_ALLOCATIONS)
      GTEST_SKIP() << "the sanitizer owns operator new";
   for (const char* symbol : {"P1", "P21/c", "Fm-3m", "Fd-3m", "R-3c:H"})
   {
      SCOPED_TRACE(symbol);
      VarnexTest::CoutCapture quiet;
      SpaceGroup g;
      g.ChangeSymbol(symbol);
      for (bool noIdentical : {false, true})
      {
         const long before = gNbAllocation;
         const CrystMatrix<float> positions =
             g.GetSymmetricPositions(0.087f, 0.197f, 0.298f, false, false, noIdentical);
         EXPECT_EQ(gNbAllocation - before, 1) << "noIdentical " << noIdentical;
         EXPECT_EQ(positions.GetNbRow(), g.GetNbSymmetricPositions());
         const long beforeCount = gNbAllocation;
         EXPECT_GT(g.GetNbSymmetricPositions(true, true), 0);
         EXPECT_EQ(gNbAllocation - beforeCount, 0);
      }
   }
}

} // namespace
