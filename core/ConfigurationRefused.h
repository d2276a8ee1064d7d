#ifndef VARNEX_CORE_CONFIGURATIONREFUSED_H
#define VARNEX_CORE_CONFIGURATIONREFUSED_H

#include <stdexcept>
#include <string>

namespace Varnex
{

// An object cannot be costed in its present configuration, though nothing is wrong with the
// program or the user's data: a cell whose reflection list would not fit in memory, proposed by
// an optimisation or drawn by a random start. The optimiser rejects such a trial and a random
// start draws again; the text names the object and what was too large. Unlike VarnexException
// it saves nothing: the configuration is one step away from a sound one.
class ConfigurationRefused : public std::runtime_error
{
public:
   explicit ConfigurationRefused(const std::string& reason) : std::runtime_error(reason) {}
};

} // namespace Varnex

#endif
