/*
 * Turns a character stream into tags and tags back into text, together with the escaping and
 * number formatting that both directions need. Extraction goes through the stream one character at
 * a time and peeks at delimiters, so each is still there for the step that handles it; attribute
 * values are gathered raw and decoded once complete. Insertion assembles the whole tag, values
 * escaped, and writes it in one piece. Input that ends inside markup is reported through
 * XMLReportReadProblem and leaves the stream failed, which is how callers learn that they got no
 * tag.
 */
#include "core/XMLCrystTag.h"

#include <cstdlib>
#include <istream>
#include <locale>
#include <ostream>
#include <sstream>
#include <string_view>

#include "core/XMLReadLog.h"

namespace Varnex
{

namespace
{
constexpr int kEndOfInput = std::char_traits<char>::eof();

// A fixed set of characters, independent of the locale. It takes an int so that the end-of-input
// value from peek() can be tested too; that value is not a space, which ends the loops built on
// this test.
bool IsSpace(int c)
{
   return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Characters that end a tag name or an attribute name.
bool EndsName(int c)
{
   // "=" is left out because it ends an attribute name but not a tag name; the attribute loop
   // tests for it separately.
   return c == kEndOfInput || IsSpace(c) || c == '>' || c == '/' || c == '<';
}

// Consumes white space; returns the next character without consuming it.
int SkipSpace(std::istream& is)
{
   int c;
   while (IsSpace(c = is.peek()))
      is.get();
   return c;
}

// The first byte carries the length mark and the top bits, each later byte six more bits: 0xE9
// becomes 0xC3 0xA9. The code must not exceed 0x10FFFF, which ParseCharacterReference ensures.
void AppendUtf8(std::string& out, unsigned long code)
{
   if (code < 0x80)
      out += static_cast<char>(code);
   else if (code < 0x800)
   {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
   }
   else if (code < 0x10000)
   {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
   }
   else
   {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
   }
}

// "#65" or "#x41" (the text between "&" and ";"): the code point, or false when it is not a
// valid character reference.
bool ParseCharacterReference(std::string_view ref, unsigned long& code)
{
   // Two characters are required so that ref[0] still exists once "#" is removed. "#x" passes here
   // and is refused by the empty test after the "x" is dropped.
   if (ref.size() < 2 || ref[0] != '#')
      return false;
   ref.remove_prefix(1);
   const bool hex = ref[0] == 'x' || ref[0] == 'X';
   if (hex)
      ref.remove_prefix(1);
   if (ref.empty())
      return false;
   code = 0;
   for (char ch : ref)
   {
      int digit;
      if (ch >= '0' && ch <= '9')
         digit = ch - '0';
      else if (hex && ch >= 'a' && ch <= 'f')
         digit = ch - 'a' + 10;
      else if (hex && ch >= 'A' && ch <= 'F')
         digit = ch - 'A' + 10;
      else
         return false;
      code = code * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
      // Testing after each digit keeps code small before the next multiplication, so a long run of
      // digits cannot overflow.
      if (code > 0x10FFFF)
         return false;
   }
   // Surrogates (0xD800 to 0xDFFF) are not characters and have no UTF-8 form.
   return code != 0 && (code < 0xD800 || code > 0xDFFF);
}

// Reads the quoted or bare value that follows "="; a bare value followed by ">" keeps a
// trailing "/" as the empty-element mark. Returns false at the end of the input.
bool ReadAttributeValue(std::istream& is, std::string& raw, bool& emptyTag)
{
   int c = SkipSpace(is);
   if (c == kEndOfInput)
      return false;
   if (c == '"' || c == '\'')
   {
      // Only the quote character that opened the value closes it, so "it's" in double quotes keeps
      // its apostrophe, and "<" or ">" between quotes is plain text.
      const int quote = is.get();
      while ((c = is.get()) != kEndOfInput && c != quote)
         raw += static_cast<char>(c);
      return c != kEndOfInput;
   }
   // Not XML, but read leniently: a bare value ends at white space or the end of the tag.
   while ((c = is.peek()) != kEndOfInput && !IsSpace(c) && c != '>' && c != '<')
      raw += static_cast<char>(is.get());
   // For <A b=c/> raw holds "c/" here, and the slash moves from the value to the flag. In <A
   // b=x/y> the slash is not last and stays in the value.
   if (c == '>' && !raw.empty() && raw.back() == '/')
   {
      raw.pop_back();
      emptyTag = true;
   }
   return true;
}

// The message has to be built before the tag is reset: callers pass tag.mName as the name, and the
// assignment clears it.
std::istream& InputEndsInsideTag(std::istream& is, XMLCrystTag& tag, const std::string& name)
{
   XMLReportReadProblem("XMLCrystTag: the input ends inside the tag \"" + name + "\"");
   tag = XMLCrystTag();
   // peek() sets only eofbit at the end of the input, and a stream with eofbit alone still tests
   // true. failbit is what stops a caller's loop.
   is.setstate(std::ios::failbit);
   return is;
}

// Skips "<!-- ... -->", "<!...>" or "<?...?>", whose "<" has been read. False at the end of
// the input.
bool SkipMarkup(std::istream& is)
{
   const int kind = is.get();
   int c;
   if (kind == '!' && is.peek() == '-')
   {
      is.get();
      if (is.peek() == '-')
      {
         is.get();
         // Length of the run of dashes just before the current character. A ">" closes the comment
         // only after two or more, so "a->b" inside it does not, while "--->" does.
         int dashes = 0;
         while ((c = is.get()) != kEndOfInput)
         {
            if (c == '>' && dashes >= 2)
               return true;
            dashes = c == '-' ? dashes + 1 : 0;
         }
         return false;
      }
   }
   // Also reached by "<!-" without a second dash, which is then skipped like a declaration, up to
   // the first ">".
   while ((c = is.get()) != kEndOfInput && c != '>')
   {
   }
   return c != kEndOfInput;
}
} // namespace

XMLCrystTag::XMLCrystTag(std::istream& is)
{
   is >> *this;
}

XMLCrystTag::XMLCrystTag(const std::string& name, bool isEndTag, bool isEmptyTag)
    : mName(name), mIsEndTag(isEndTag), mIsEmptyTag(isEmptyTag)
{
}

void XMLCrystTag::AddAttribute(const std::string& name, const std::string& value)
{
   mAttributes.emplace_back(name, value);
}

std::ostream& operator<<(std::ostream& os, const XMLCrystTag& tag)
{
   // Sent with write() instead of formatted output, so a width or fill set on the stream does not
   // pad the tag.
   std::string text;
   if (tag.IsEndTag())
      text = "</" + tag.GetName() + ">";
   else
   {
      text = "<" + tag.GetName();
      for (unsigned int i = 0; i < tag.GetNbAttribute(); ++i)
         text += " " + tag.GetAttributeName(i) + "=\"" + XMLEscape(tag.GetAttributeValue(i)) + "\"";
      text += tag.IsEmptyTag() ? "/>" : ">";
   }
   return os.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::istream& operator>>(std::istream& is, XMLCrystTag& tag)
{
   tag = XMLCrystTag();
   int c;
   for (;;)
   {
      while ((c = is.get()) != kEndOfInput && c != '<')
      {
      }
      // get() has already set failbit along with eofbit, so the ordinary end of the input needs
      // neither a report nor setstate.
      if (c == kEndOfInput)
         return is;
      // Repeated "<" and blanks before the name are dropped: "<< Cell>" reads as the tag "Cell".
      while ((c = is.peek()) == '<' || IsSpace(c))
         is.get();
      if (c != '!' && c != '?')
         break;
      if (!SkipMarkup(is))
      {
         XMLReportReadProblem("XMLCrystTag: the input ends inside a comment or declaration");
         is.setstate(std::ios::failbit);
         return is;
      }
   }
   if (c == '/')
   {
      tag.mIsEndTag = true;
      while ((c = is.peek()) == '/' || IsSpace(c))
         is.get();
   }
   while (!EndsName(c = is.peek()))
      tag.mName += static_cast<char>(is.get());

   for (;;)
   {
      c = SkipSpace(is);
      if (c == kEndOfInput)
         return InputEndsInsideTag(is, tag, tag.mName);
      if (c == '>')
      {
         is.get();
         return is;
      }
      if (c == '/')
      {
         // The loop goes on instead of expecting ">" at once, since white space may stand between
         // the two.
         is.get();
         tag.mIsEmptyTag = true;
         continue;
      }
      if (c == '<')
      {
         XMLReportReadProblem("XMLCrystTag: the tag \"" + tag.mName +
                              "\" is not closed before the next '<'");
         return is;
      }
      // Each pass makes progress: c is no delimiter here, so either the name takes at least one
      // character or the "=" below is consumed.
      std::string name;
      while (!EndsName(c = is.peek()) && c != '=')
         name += static_cast<char>(is.get());
      std::string raw;
      // Blanks may surround the "=". An attribute without one is kept with an empty value: <A b
      // c="1"> gives b="" and c="1".
      if (SkipSpace(is) == '=')
      {
         is.get();
         if (!ReadAttributeValue(is, raw, tag.mIsEmptyTag))
            return InputEndsInsideTag(is, tag, tag.mName);
      }
      tag.AddAttribute(name, XMLDecode(raw));
   }
}

std::string XMLShortestNumberText(double value,
                                  const std::function<bool(const std::string&)>& readsBack)
{
   std::string text;
   // Seventeen digits are enough to restore any double. The last text is returned even when
   // readsBack refuses it, as with a NaN, which compares equal to nothing.
   for (int precision = 6; precision <= 17; ++precision)
   {
      std::ostringstream os;
      // A new stream takes the global locale, which may use a decimal comma or group digits.
      os.imbue(std::locale::classic());
      os.precision(precision);
      os << value;
      text = os.str();
      if (readsBack(text))
         break;
   }
   return text;
}

std::string XMLFloatText(float value)
{
   // The comparison is made as float, so 0.1f is accepted as "0.1" at six digits although its
   // double value is 0.10000000149...
   return XMLShortestNumberText(value, [value](const std::string& text)
                                { return std::strtof(text.c_str(), nullptr) == value; });
}

void XMLWriteIndent(std::ostream& os, int indent)
{
   for (int i = 0; i < indent; ++i)
      os.write("  ", 2);
}

std::string XMLEscape(const std::string& text)
{
   // Each source character is handled once, so the "&" of an entity just added is not escaped
   // again.
   std::string out;
   out.reserve(text.size());
   for (char ch : text)
   {
      switch (ch)
      {
      case '&':
         out += "&amp;";
         break;
      case '<':
         out += "&lt;";
         break;
      case '>':
         out += "&gt;";
         break;
      case '"':
         out += "&quot;";
         break;
      case '\'':
         out += "&apos;";
         break;
      default:
         out += ch;
      }
   }
   return out;
}

std::string XMLDecode(const std::string& text)
{
   std::size_t amp = text.find('&');
   if (amp == std::string::npos)
      return text;
   // The longest reference worth looking for: "&#x0010FFFF;" with a few leading zeros.
   constexpr std::size_t kMaxReference = 16;
   std::string out(text, 0, amp);
   const std::string_view all(text);
   while (amp != std::string::npos)
   {
      // Counted from amp, where the "&" itself stands, so a semicolon found is at 1 or later and
      // semicolon - 1 below cannot wrap around. In "a&lt;b" amp is 1, semicolon 3, ref "lt" and
      // next 5.
      const std::size_t semicolon = all.substr(amp, kMaxReference).find(';');
      bool decoded = false;
      std::size_t next = amp + 1;
      if (semicolon != std::string_view::npos)
      {
         const std::string_view ref = all.substr(amp + 1, semicolon - 1);
         unsigned long code = 0;
         decoded = true;
         if (ref == "amp")
            out += '&';
         else if (ref == "lt")
            out += '<';
         else if (ref == "gt")
            out += '>';
         else if (ref == "quot")
            out += '"';
         else if (ref == "apos")
            out += '\'';
         else if (ParseCharacterReference(ref, code))
            AppendUtf8(out, code);
         else
            decoded = false;
         if (decoded)
            next = amp + semicolon + 1;
      }
      if (!decoded)
         out += '&';
      // The search continues in the source text, not in out, so "&amp;lt;" gives "&lt;" and is not
      // decoded a second time.
      amp = text.find('&', next);
      out.append(text, next, amp == std::string::npos ? std::string::npos : amp - next);
   }
   return out;
}

} // namespace Varnex
