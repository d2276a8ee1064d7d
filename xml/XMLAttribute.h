#ifndef VARNEX_XML_XMLATTRIBUTE_H
#define VARNEX_XML_XMLATTRIBUTE_H

#include <string>

#include "core/XMLCrystTag.h"

namespace Varnex
{

// The value of the tag's first attribute of that name; false, with value unchanged, when the
// tag has none.
bool XMLFindAttribute(const XMLCrystTag& tag, const std::string& name, std::string& value);

// The "Name" of a "Par" child, empty when it has none.
std::string XMLParName(const XMLCrystTag& tag);

// A child tag that opens an element of that name (not its end tag).
bool XMLIsOpening(const XMLCrystTag& tag, const char* name);

} // namespace Varnex

#endif
