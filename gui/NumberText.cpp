#include "gui/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace Varnex
{

namespace
{
// The text after leading blanks and one '+', which from_chars does not take.
const char* NumberStart(const std::string& text)
{
   const char* p = text.c_str();
   while (*p == ' ' || *p == '\t')
      ++p;
   if (*p == '+' && p[1] != '-')
      ++p;
   return p;
}
} // namespace

std::string FormatFieldValue(double value)
{
   char buffer[64];
   const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                        std::chars_format::fixed, 6);
   if (ec != std::errc())
      return "0.000000";
   return std::string(buffer, end);
}

std::string FormatFieldValue(long value)
{
   return std::to_string(value);
}

double ParseLeadingDouble(const std::string& text)
{
   const char* first = NumberStart(text);
   const char* last = text.c_str() + text.size();
   double value = 0;
   const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
   if (ec != std::errc() || !std::isfinite(value))
      return 0;
   return value;
}

long ParseLeadingLong(const std::string& text)
{
   const char* first = NumberStart(text);
   const char* last = text.c_str() + text.size();
   long value = 0;
   const auto [ptr, ec] = std::from_chars(first, last, value, 10);
   if (ec == std::errc::result_out_of_range)
      return *first == '-' ? std::numeric_limits<long>::min() : std::numeric_limits<long>::max();
   if (ec != std::errc())
      return 0;
   return value;
}

} // namespace Varnex
