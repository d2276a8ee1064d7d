#ifndef VARNEX_GUI_OBJECTS_FIELDWIDTHS_H
#define VARNEX_GUI_OBJECTS_FIELDWIDTHS_H

namespace Varnex
{

// Value boxes wide enough for a value written with six decimals ("0.187900", "12.345678") in
// the toolkit's usual font; a narrower box shows only its first digits.
constexpr int kValueBoxWidth = 80;
constexpr int kCostBoxWidth = 100;
// A space-group symbol such as "P 63/m m c".
constexpr int kSymbolBoxWidth = 100;

} // namespace Varnex

#endif
