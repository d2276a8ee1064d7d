#include "core/InformUser.h"

#include <iostream>

namespace Varnex
{

InformUserFunction gInformUserHook = DefaultInformUser;

void DefaultInformUser(const std::string& text)
{
   std::cout << text << std::endl;
}

} // namespace Varnex
