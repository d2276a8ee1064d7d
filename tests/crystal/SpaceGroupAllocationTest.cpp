// GetSymmetricPositions runs for every component at every distance-table rebuild: it may
// allocate its result and nothing else. Counted through a replaced global operator new, which
// the sanitizer build keeps for itself.
#include <gtest/gtest.h>

#include "crystal/SpaceGroup.h"
#include "support/TestSupport.h"

#if defined(__SANITIZE_ADDRESS__)
#define VARNEX_COUNT_ALLOCATIONS 0
#else
#define VARNEX_COUNT_ALLOCATIONS 1
#endif

#if VARNEX_COUNT_ALLOCATIONS
#include "support/AllocationCounter.h"
#else
namespace VarnexTest
{
inline long NbAllocation()
{
   return 0;
}
} // namespace VarnexTest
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
         const long before = VarnexTest::NbAllocation();
         const CrystMatrix<float> positions =
             g.GetSymmetricPositions(0.087f, 0.197f, 0.298f, false, false, noIdentical);
         EXPECT_EQ(VarnexTest::NbAllocation() - before, 1) << "noIdentical " << noIdentical;
         EXPECT_EQ(positions.GetNbRow(), g.GetNbSymmetricPositions());
         const long beforeCount = VarnexTest::NbAllocation();
         EXPECT_GT(g.GetNbSymmetricPositions(true, true), 0);
         EXPECT_EQ(VarnexTest::NbAllocation() - beforeCount, 0);
      }
   }
}

} // namespace
