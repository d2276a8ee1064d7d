#ifndef VARNEX_OPTIM_MONTECARLORUNOUTPUT_H
#define VARNEX_OPTIM_MONTECARLORUNOUTPUT_H

#include <iosfwd>

namespace Varnex
{

// "Elapsed time : " + seconds with two decimals + " s." and the line end; the stream's precision
// is put back and its fixed-point flag cleared afterwards.
void WriteElapsedTime(std::ostream& os, double seconds);

} // namespace Varnex

#endif
