#ifndef VARNEX_CORE_VARNEXEXCEPTION_H
#define VARNEX_CORE_VARNEXEXCEPTION_H

#include <exception>
#include <string>

namespace Varnex
{

// The one exception type of the model. Building it reports the failure on standard output and
// saves the whole environment, so the user's work survives even when nobody catches it.
class VarnexException : public std::exception
{
public:
   explicit VarnexException(const std::string& message);
   const char* what() const noexcept override { return mMessage.c_str(); }

private:
   std::string mMessage;
};

// The name the next emergency save would use: "Varnex" + UTC date + ".xml", with a counter
// appended when a file of that second already exists.
std::string EmergencySaveFileName();

} // namespace Varnex

#endif
