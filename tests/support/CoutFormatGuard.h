#ifndef VARNEX_TESTS_COUTFORMATGUARD_H
#define VARNEX_TESTS_COUTFORMATGUARD_H

#include <ios>
#include <iostream>

namespace VarnexTest
{

// Restores std::cout's format flags and precision, which the model's listings leave changed.
class CoutFormatGuard
{
public:
   CoutFormatGuard() : mFlags(std::cout.flags()), mPrecision(std::cout.precision()) {}
   ~CoutFormatGuard()
   {
      std::cout.flags(mFlags);
      std::cout.precision(mPrecision);
   }

private:
   std::ios::fmtflags mFlags;
   std::streamsize mPrecision;
};

} // namespace VarnexTest

#endif
