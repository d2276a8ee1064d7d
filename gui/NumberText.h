#ifndef VARNEX_GUI_NUMBERTEXT_H
#define VARNEX_GUI_NUMBERTEXT_H

#include <string>

namespace Varnex
{

// What the value fields show: six decimals ("%f") or the integer, with a full stop whatever
// the locale.
std::string FormatFieldValue(double value);
std::string FormatFieldValue(long value);

// What the value fields read: the number at the beginning of the text (after blanks), so
// "12abc" reads 12, "1e3" 1000, and a text with no number at its beginning reads 0. A value
// that is not finite reads 0 too: it must never reach the model.
double ParseLeadingDouble(const std::string& text);
// Out-of-range integers are clamped, as strtol does.
long ParseLeadingLong(const std::string& text);

} // namespace Varnex

#endif
