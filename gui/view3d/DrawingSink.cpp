#include "gui/view3d/DrawingSink.h"

namespace Varnex
{

std::string FontText(const std::string& text)
{
   std::string drawn = text;
   for (char& c : drawn)
   {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 32 || byte > 127)
         c = '?';
   }
   return drawn;
}

} // namespace Varnex
