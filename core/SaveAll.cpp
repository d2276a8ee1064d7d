/*
 * Routes a save of the whole environment through a replaceable function pointer, which starts out
 * as a writer of an empty root element. The outcome travels back as a SaveResult, which the caller
 * can turn into a message with SaveFailureText.
 */
#include "core/SaveAll.h"

#include <ctime>
#include <ostream>

namespace Varnex
{

namespace
{
SaveResult WriteRootElementOnly(const std::string& fileName)
{
   return WriteFileSafely(
       fileName, [](std::ostream& os)
       { os << "<Varnex Date=\"" << UtcTimeText("%Y-%m-%dT%H:%M:%S%Z") << "\">\n</Varnex>\n"; });
}

SaveAllFunction gSaveAllHook = WriteRootElementOnly;
} // namespace

SaveResult SaveResult::Failure(const std::string& reason)
{
   SaveResult result;
   result.mOk = false;
   result.mReason = reason;
   return result;
}

void SetSaveAllHook(SaveAllFunction hook)
{
   // A null hook brings back the root-only writer, so the pointer can be called without a test.
   gSaveAllHook = hook ? hook : WriteRootElementOnly;
}

SaveResult XMLCrystFileSaveAll(const std::string& fileName)
{
   return gSaveAllHook(fileName);
}

std::string SaveFailureText(const std::string& fileName, const SaveResult& result)
{
   return "could not write \"" + fileName + "\": " + result.GetReason() +
          "; any earlier file of that name is kept";
}

std::string UtcTimeText(const char* format)
{
   const std::time_t now = std::time(nullptr);
   std::tm utc{};
   gmtime_r(&now, &utc);
   char buffer[100];
   // strftime returns 0 when the text and its terminator do not fit in 100 bytes, and the result
   // is then an empty string.
   const std::size_t n = std::strftime(buffer, sizeof(buffer), format, &utc);
   return std::string(buffer, n);
}

} // namespace Varnex
