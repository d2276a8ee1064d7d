#include <gtest/gtest.h>

#include <iostream>

namespace
{
// The model's listings leave std::cout in fixed notation (as its formatters are meant to); every
// test starts from the stream's default state, so a test's outcome never depends on the order.
class CoutStateReset : public testing::EmptyTestEventListener
{
   void OnTestStart(const testing::TestInfo&) override
   {
      std::cout.flags(std::ios::fmtflags(std::ios::skipws | std::ios::dec));
      std::cout.precision(6);
      std::cout.fill(' ');
   }
};

const bool gRegistered = []
{
   testing::UnitTest::GetInstance()->listeners().Append(new CoutStateReset);
   return true;
}();
} // namespace
