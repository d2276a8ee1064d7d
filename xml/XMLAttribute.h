#ifndef VARNEX_XML_XMLATTRIBUTE_H
#define VARNEX_XML_XMLATTRIBUTE_H

#include <istream>
#include <ostream>
#include <string>

#include "core/XMLCrystTag.h"

namespace Varnex
{

class Crystal;
class RefObjOpt;
class RefinableObj;

// The value of the tag's first attribute of that name; false, with value unchanged, when the
// tag has none.
bool XMLFindAttribute(const XMLCrystTag& tag, const std::string& name, std::string& value);

// The "Name" of a "Par" child, empty when it has none.
std::string XMLParName(const XMLCrystTag& tag);

// A child tag that opens an element of that name (not its end tag).
bool XMLIsOpening(const XMLCrystTag& tag, const char* name);

// The object's option of that name. When it has none, says so on standard output and raises
// VarnexException, as a failed registry lookup does.
RefObjOpt& XMLFindOption(RefinableObj& obj, const std::string& name);

// The crystal a data set names in its "Crystal" attribute, the last registered of that name: a
// name that no crystal has raises VarnexException (a registry lookup). An empty name is a data
// set without a crystal: null.
Crystal* XMLFindCrystal(const std::string& name);

// The "MaxSinThetaOvLambda" element of a data set (the line left open, ended by the caller), and
// its reader: a value without a number is reported, naming the data set owner, and ignored.
void XMLOutputMaxSinThetaOvLambda(std::ostream& os, int indent, float value);
void XMLInputMaxSinThetaOvLambda(std::istream& is, const XMLCrystTag& element,
                                 const std::string& owner, float& value);

// An angle kept in radians, written in degrees with the fewest digits that XMLRadians reads back
// as the same float.
std::string XMLDegreesText(float radians);
float XMLRadians(double degrees);

} // namespace Varnex

#endif
