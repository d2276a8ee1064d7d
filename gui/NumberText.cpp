/*
 * Converts numbers to display text and typed text back to numbers. Typed text goes through
 * NumberStart and std::from_chars; ReadTyped sorts the result into a TypedNumber, and ReadField
 * reduces that to an optional, empty after a reported refusal. FormatNumber differs from the field
 * formatters in using snprintf, whose decimal sign follows the C locale.
 */
#include "gui/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "core/InformUser.h"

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
   // In "+-5" the plus stays, so that from_chars finds no number there instead of reading -5.
   if (*p == '+' && p[1] != '-')
      ++p;
   return p;
}

bool OnlyBlanks(const char* p)
{
   while (*p == ' ' || *p == '\t')
      ++p;
   return *p == '\0';
}

template <class T> TypedNumber ReadTyped(const std::string& text)
{
   const char* first = NumberStart(text);
   const char* last = text.c_str() + text.size();
   double value = 0;
   const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
   TypedNumber read;
   // Nothing was consumed: the defaults stand, NoNumber with value 0, and that 0 is what ReadField
   // returns.
   if (ptr == first)
      return read;
   read.whole = OnlyBlanks(ptr);
   // from_chars gives no value out of the double's range: an underflow reads as 0.
   if (ec == std::errc::result_out_of_range)
      value = std::isinf(std::strtod(first, nullptr)) ? HUGE_VAL : 0.0;
   // The cast rounds to the model's type before the check, so "0.1" read as a float comes back as
   // about 0.100000001, the value the model will hold.
   const T asModel = static_cast<T>(value);
   if (!std::isfinite(asModel))
   {
      read.status = TypedNumber::Status::NotFinite;
      return read;
   }
   read.status = TypedNumber::Status::Number;
   read.value = asModel;
   return read;
}

template <class T> std::optional<T> ReadField(const std::string& text)
{
   const TypedNumber read = ReadTyped<T>(text);
   if (read.status == TypedNumber::Status::NotFinite)
   {
      gInformUserHook("Refused \"" + text + "\": not a finite number; the value is unchanged");
      return std::nullopt;
   }
   return static_cast<T>(read.value);
}
} // namespace

std::string FormatFieldValue(double value)
{
   // Room for every finite float: sign, 39 digits, point and six decimals make 47 characters.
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

std::string FormatNumber(const char* format, double value)
{
   char text[64];
   std::snprintf(text, sizeof text, format, value);
   return text;
}

TypedNumber ReadTypedFloat(const std::string& text)
{
   return ReadTyped<float>(text);
}

TypedNumber ReadTypedDouble(const std::string& text)
{
   return ReadTyped<double>(text);
}

std::optional<float> ReadFieldFloat(const std::string& text)
{
   return ReadField<float>(text);
}

std::optional<double> ReadFieldDouble(const std::string& text)
{
   return ReadField<double>(text);
}

long ParseLeadingLong(const std::string& text)
{
   const char* first = NumberStart(text);
   const char* last = text.c_str() + text.size();
   long value = 0;
   const auto [ptr, ec] = std::from_chars(first, last, value, 10);
   // On overflow from_chars leaves value untouched, so the sign character picks the limit. Parsing
   // stops at the first non-digit: "1e3" gives 1 here, but 1000 in ReadField.
   if (ec == std::errc::result_out_of_range)
      return *first == '-' ? std::numeric_limits<long>::min() : std::numeric_limits<long>::max();
   if (ec != std::errc())
      return 0;
   return value;
}

} // namespace Varnex
