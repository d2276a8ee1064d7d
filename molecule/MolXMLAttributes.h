#ifndef VARNEX_MOLECULE_MOLXMLATTRIBUTES_H
#define VARNEX_MOLECULE_MOLXMLATTRIBUTES_H

#include <string>

namespace Varnex
{

// The number in a fresh stream's default notation (six significant digits, C locale), as the
// molecule's elements write their attributes.
std::string MolXMLNumberText(double value);

// Parses an attribute value of one of the molecule's elements; when it is not a number, says so
// on standard output (naming the element, its owner and the attribute) and returns false with
// `value` unchanged.
bool MolXMLParseFloat(const std::string& element, const std::string& owner,
                      const std::string& attribute, const std::string& text, float& value);

} // namespace Varnex

#endif
