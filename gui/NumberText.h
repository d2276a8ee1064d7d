#ifndef VARNEX_GUI_NUMBERTEXT_H
#define VARNEX_GUI_NUMBERTEXT_H

#include <optional>
#include <string>

namespace Varnex
{

// The one place where the windows turn numbers into text and typed text into numbers.

// What the value fields show: six decimals ("%f") or the integer, with a full stop whatever
// the locale.
std::string FormatFieldValue(double value);
std::string FormatFieldValue(long value);
// Any other figure a window shows, in a printf format taking one double ("%5.3f", "%g").
std::string FormatNumber(const char* format, double value);

// The number a typed text begins with (after blanks), read as the type the model stores.
struct TypedNumber
{
   enum class Status
   {
      Number,
      NoNumber,  // the text does not begin with a number
      NotFinite, // infinite, NaN, or beyond the model's type ("1e39" for a float)
   };
   Status status = Status::NoNumber;
   double value = 0; // exact in the model's type when the status is Number
   bool whole = false; // nothing but blanks follows the number
};
// The check is made on the model's own type: 1e39 is a finite double but an infinite float.
TypedNumber ReadTypedFloat(const std::string& text);
TypedNumber ReadTypedDouble(const std::string& text);

// What the value fields read: the number at the beginning of the text, so "12abc" reads 12,
// "1e3" 1000, and a text with no number at its beginning reads 0. A value that is not finite
// as the model's type is refused (nothing): it must never reach the model. The refusal is
// reported in the status bar.
std::optional<float> ReadFieldFloat(const std::string& text);
std::optional<double> ReadFieldDouble(const std::string& text);
// Out-of-range integers are clamped, as strtol does.
long ParseLeadingLong(const std::string& text);

} // namespace Varnex

#endif
