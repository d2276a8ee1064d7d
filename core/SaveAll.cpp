#include "core/SaveAll.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <locale>

namespace Varnex
{

namespace
{
bool WriteRootElementOnly(const std::string& fileName)
{
   return WriteFileSafely(
       fileName, [](std::ostream& os)
       { os << "<Varnex Date=\"" << UtcTimeText("%Y-%m-%dT%H:%M:%S%Z") << "\">\n</Varnex>\n"; });
}

SaveAllFunction gSaveAllHook = WriteRootElementOnly;
} // namespace

void SetSaveAllHook(SaveAllFunction hook)
{
   gSaveAllHook = hook ? hook : WriteRootElementOnly;
}

bool XMLCrystFileSaveAll(const std::string& fileName)
{
   return gSaveAllHook(fileName);
}

bool WriteFileSafely(const std::string& fileName, const std::function<void(std::ostream&)>& write)
{
   const std::string tmpName = fileName + ".tmp";
   {
      std::ofstream out(tmpName.c_str(), std::ios::out | std::ios::trunc);
      if (!out)
         return false;
      out.imbue(std::locale::classic());
      try
      {
         write(out);
      }
      catch (...)
      {
         out.close();
         std::remove(tmpName.c_str());
         throw;
      }
      // Closing writes what is still buffered: its failure (a full disk) counts too.
      out.close();
      if (!out)
      {
         std::remove(tmpName.c_str());
         return false;
      }
   }
   if (std::rename(tmpName.c_str(), fileName.c_str()) != 0)
   {
      std::remove(tmpName.c_str());
      return false;
   }
   return true;
}

std::string UtcTimeText(const char* format)
{
   const std::time_t now = std::time(nullptr);
   std::tm utc{};
   gmtime_r(&now, &utc);
   char buffer[100];
   const std::size_t n = std::strftime(buffer, sizeof(buffer), format, &utc);
   return std::string(buffer, n);
}

} // namespace Varnex
