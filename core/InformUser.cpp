/*
 * Sends user messages to standard output through a replaceable hook, and keeps a per-thread quiet
 * flag that nested scopes can raise and restore on exit.
 */
#include "core/InformUser.h"

#include <iostream>

namespace Varnex
{

InformUserFunction gInformUserHook = DefaultInformUser;

void DefaultInformUser(const std::string& text)
{
   std::cout << text << std::endl;
}

namespace
{
thread_local bool tQuietRun = false;
}

bool IsQuietRun()
{
   return tQuietRun;
}

QuietRunScope::QuietRunScope(bool quiet) : mOuter(tQuietRun)
{
   tQuietRun = tQuietRun || quiet;
}

QuietRunScope::~QuietRunScope()
{
   tQuietRun = mOuter;
}

} // namespace Varnex
