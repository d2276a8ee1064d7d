// libFuzzer target for the environment loader: any input must load without a hang, a crash or
// a leak, and whatever it created must save again and be deleted cleanly.
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>

#include "core/SaveAll.h"
#include "crystal/Crystal.h"
#include "diffraction/DiffractionDataSingleCrystal.h"
#include "diffraction/PowderPattern.h"
#include "optim/OptimizationObj.h"
#include "xml/EnvironmentFile.h"

using namespace Varnex;

namespace
{
// The readers report odd input on standard output; the fuzzer does not need to see it.
class NullBuffer : public std::streambuf
{
protected:
   int overflow(int c) override { return c; }
};

// The emergency save of an exception writes the environment to nowhere instead of a file.
SaveResult SaveToNowhere(const std::string&)
{
   static NullBuffer null;
   std::ostream os(&null);
   XMLCrystStreamSaveAll(os);
   return SaveResult();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
   static NullBuffer null;
   std::cout.rdbuf(&null);
   SetSaveAllHook(SaveToNowhere);
   return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
   std::istringstream is(std::string(reinterpret_cast<const char*>(data), size));
   XMLCrystStreamLoadAll(is);
   SaveToNowhere("");
   DeleteEnvironment();
   return 0;
}
