#ifndef VARNEX_CORE_VARNEXEXCEPTION_H
#define VARNEX_CORE_VARNEXEXCEPTION_H

#include <exception>
#include <string>

namespace Varnex
{

// Marks a refusal of input raised before the input changed anything.
struct InputRefused
{
};

// The one exception type of the model. Building it reports the failure on standard output and
// saves the whole environment, so the user's work survives even when nobody catches it. A
// refusal of input that changed nothing yet, or a failure while NothingToLoseScope holds, makes
// no save: no work could be lost, and a file would only litter the working folder.
class VarnexException : public std::exception
{
public:
   explicit VarnexException(const std::string& message);
   VarnexException(const std::string& message, InputRefused);
   const char* what() const noexcept override { return mMessage.c_str(); }

private:
   std::string mMessage;
};

// While alive on this thread, the environment holds only what input files hold (the command
// line's loads, before any run or edit): a VarnexException raised meanwhile makes no save.
class NothingToLoseScope
{
public:
   NothingToLoseScope();
   ~NothingToLoseScope();
   NothingToLoseScope(const NothingToLoseScope&) = delete;
   NothingToLoseScope& operator=(const NothingToLoseScope&) = delete;
};

// The name the next emergency save would use: "Varnex" + UTC date + ".xml", with a counter
// appended when a file of that second already exists.
std::string EmergencySaveFileName();

} // namespace Varnex

#endif
