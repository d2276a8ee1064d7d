#ifndef VARNEX_CORE_XMLELEMENTREADING_H
#define VARNEX_CORE_XMLELEMENTREADING_H

#include <iosfwd>
#include <string>
#include <vector>

#include "core/XMLCrystTag.h"

namespace Varnex
{

// Helpers for element readers. A reader gets the stream and the opening tag its parent read; it
// loops over its children with XMLReadChildTag, hands the children it knows to their readers,
// reads value-only children with XMLReadNumbers, and ignores every other tag:
//
//    XMLCrystTag tag;
//    while (XMLReadChildTag(is, openingTag, tag))
//    {
//       if (tag.GetName() == "TempMaxMin") { const auto v = XMLReadNumbers<float>(is, tag); ... }
//       ...
//    }
//
// None of them uses the stream's own number extraction, so a bad number never leaves the stream
// failed for the rest of the file.

// Reads the next tag inside `element` into `child`. False at the element's own end tag, at once
// for an empty element, and when the input ends or fails first (reported as an incomplete
// element); an opening tag with the element's own name does not end it.
bool XMLReadChildTag(std::istream& is, const XMLCrystTag& element, XMLCrystTag& child);

// Reads tags up to and including the element's end tag; nothing for an empty element.
void XMLSkipElement(std::istream& is, const XMLCrystTag& element);

// The text from the current position up to the next "<" (left in the stream) or the end of the
// input, with entities decoded.
std::string XMLReadText(std::istream& is);

// The numbers of a value-only element whose opening tag was just read: its text content, read
// up to the first non-number (reported), then everything up to and including its end tag. An
// empty element gives no number and reads nothing. T: float, double, int or long.
template <class T> std::vector<T> XMLReadNumbers(std::istream& is, const XMLCrystTag& element);

// Parses a whole attribute value or text as one number (surrounding white space allowed).
// False, with `value` unchanged, when it is not one, or does not fit T. T: float, double, int,
// long or unsigned int.
template <class T> bool XMLParseNumber(const std::string& text, T& value);

// Says on standard output that the input ended or failed before the element's end tag.
void XMLReportIncompleteElement(const std::string& elementName);

} // namespace Varnex

#endif
