#ifndef VARNEX_CRYSTAL_SCHOENFLIESSYMBOLS_H
#define VARNEX_CRYSTAL_SCHOENFLIESSYMBOLS_H

namespace Varnex
{

// The Schoenflies symbol of a space-group number 1..230 ("C2h^5" for 14); "" for any other number.
const char* SchoenfliesSymbol(int number);

} // namespace Varnex

#endif
