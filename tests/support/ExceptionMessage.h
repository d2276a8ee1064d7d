#ifndef VARNEX_TESTS_EXCEPTIONMESSAGE_H
#define VARNEX_TESTS_EXCEPTIONMESSAGE_H

#include <functional>
#include <string>

#include "core/VarnexException.h"
#include "support/TestSupport.h"

namespace VarnexTest
{

// The message of the VarnexException that f raises, "(no exception)" when none; its report and
// emergency save are kept out of the way.
inline std::string ExceptionMessage(const std::function<void()>& f)
{
   TempDir emergencySaves;
   CoutCapture quiet;
   try
   {
      f();
   }
   catch (const Varnex::VarnexException& e)
   {
      return e.what();
   }
   return "(no exception)";
}

} // namespace VarnexTest

#endif
