#ifndef VARNEX_GUI_OBJECTS_FIELDWIDTHS_H
#define VARNEX_GUI_OBJECTS_FIELDWIDTHS_H

namespace Varnex
{

// A space-group symbol such as "P 63/m m c" readable whole in the toolkit's usual font.
constexpr int kSymbolBoxWidth = 100;

} // namespace Varnex

#endif
