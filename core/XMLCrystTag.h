#ifndef VARNEX_CORE_XMLCRYSTTAG_H
#define VARNEX_CORE_XMLCRYSTTAG_H

#include <functional>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace Varnex
{

// One tag of the program's XML files: its name, whether it is an end tag ("</Name>") or an empty
// element ("<Name .../>"), and its attributes in the order they were added or read. Names may
// repeat; nothing looks an attribute up inside the tag.
//
// A writer builds the opening tag, writes it, then sets the end flag on the same object and
// writes it again as the end tag.
class XMLCrystTag
{
public:
   XMLCrystTag() = default;
   // Reads the next tag of the stream, as operator>> does.
   explicit XMLCrystTag(std::istream& is);
   explicit XMLCrystTag(const std::string& name, bool isEndTag = false, bool isEmptyTag = false);

   const std::string& GetName() const { return mName; }
   unsigned int GetNbAttribute() const { return static_cast<unsigned int>(mAttributes.size()); }
   // i must be below GetNbAttribute().
   const std::string& GetAttributeName(unsigned int i) const { return mAttributes.at(i).first; }
   const std::string& GetAttributeValue(unsigned int i) const { return mAttributes.at(i).second; }
   void AddAttribute(const std::string& name, const std::string& value);

   void SetIsEndTag(bool isEndTag) { mIsEndTag = isEndTag; }
   bool IsEndTag() const { return mIsEndTag; }
   bool IsEmptyTag() const { return mIsEmptyTag; }

   friend std::istream& operator>>(std::istream& is, XMLCrystTag& tag);

private:
   std::string mName;
   bool mIsEndTag = false;
   bool mIsEmptyTag = false;
   std::vector<std::pair<std::string, std::string>> mAttributes;
};

// Writes the tag with no indentation and no line end: "</Name>" for an end tag (attributes and
// empty flag are not written), else "<Name a=\"v\" ...>" or "<Name a=\"v\" .../>". Attribute
// values are escaped, so any text reads back unchanged.
std::ostream& operator<<(std::ostream& os, const XMLCrystTag& tag);

// Reads the next tag into `tag`, which first loses its name, flags and attributes. Text before
// the tag is skipped, and so are comments, processing instructions and declarations. Any white
// space separates the name and the attributes; values may be quoted with " or ' (or, leniently,
// not at all) and have their entities decoded.
//
// At the end of the input, and on a stream that has already failed, it returns with an empty
// tag and the stream failed: that is how readers see the input end. When the input ends inside a
// tag, it says so on standard output and returns the same way. A tag that a "<" interrupts
// before its ">" is reported and returned as read so far; the "<" starts the next tag.
std::istream& operator>>(std::istream& is, XMLCrystTag& tag);

// Two blanks per indentation level.
void XMLWriteIndent(std::ostream& os, int indent);

// The value with the fewest significant digits (six at least) whose text readsBack accepts, in
// the classic locale: a saved number then reloads exactly.
std::string XMLShortestNumberText(double value,
                                  const std::function<bool(const std::string&)>& readsBack);

// The fewest significant digits (at most nine) that read back as the same float.
std::string XMLFloatText(float value);

// The text with & < > " ' written as entities, for attribute values and text content.
std::string XMLEscape(const std::string& text);

// Decodes the five entities and decimal or hexadecimal character references (as UTF-8); any
// other "&" is kept as it stands, so text written without escaping reads back unchanged.
std::string XMLDecode(const std::string& text);

} // namespace Varnex

#endif
