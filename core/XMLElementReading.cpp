/*
 * Walks the content of one element whose opening tag is already read: child tags, text and lists
 * of numbers. XMLReadChildTag decides where the element ends; XMLSkipElement loops on it, and
 * XMLReadNumbers finishes with XMLSkipElement, so the stream is left behind the end tag. Numbers
 * are parsed from text already taken out of the stream, and a refused one is reported without
 * touching the stream's state.
 */
#include "core/XMLElementReading.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <limits>
#include <string_view>
#include <type_traits>

#include "core/XMLReadLog.h"

namespace Varnex
{

namespace
{
constexpr std::string_view kSpace = " \t\n\r\f\v";

bool IsOwnEndTag(const XMLCrystTag& element, const XMLCrystTag& tag)
{
   return tag.IsEndTag() && tag.GetName() == element.GetName();
}

template <class T> bool ParseNumber(std::string_view text, T& value)
{
   const std::size_t first = text.find_first_not_of(kSpace);
   if (first == std::string_view::npos)
      return false;
   text = text.substr(first, text.find_last_not_of(kSpace) - first + 1);
   // The stream extraction the files were first read with accepts a leading "+"; keep that.
   if (text.size() > 1 && text[0] == '+' && text[1] != '-')
      text.remove_prefix(1);
   T parsed{};
   const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
   // from_chars stops at the first character it cannot use: for "12abc" it succeeds with end at
   // "a", and only the pointer test refuses the token.
   if (error != std::errc() || end != text.data() + text.size())
      return false;
   // The model holds floats: a value beyond their range would be saved as "inf" and then
   // refused when read back.
   if constexpr (std::is_floating_point_v<T>)
      if (!std::isfinite(parsed) || std::fabs(parsed) > std::numeric_limits<float>::max())
         return false;
   value = parsed;
   return true;
}

// Why a token is refused: a number too large for the model, or no number at all.
std::string RefusalText(std::string_view token)
{
   double parsed = 0;
   const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), parsed);
   // "1e999" already overflows the double and gives result_out_of_range; "1e60" parses but exceeds
   // the float limit. Both count as too large.
   const bool tooLarge =
       error == std::errc::result_out_of_range ||
       (error == std::errc() && std::fabs(parsed) > std::numeric_limits<float>::max());
   if (end == token.data() + token.size() && tooLarge)
      return "is beyond the range of a float";
   return "is not a number";
}
} // namespace

bool XMLReadChildTag(std::istream& is, const XMLCrystTag& element, XMLCrystTag& child)
{
   if (element.IsEmptyTag() || element.IsEndTag())
   {
      // The child is cleared so that a caller reusing one tag object does not see the previous
      // child after false.
      child = XMLCrystTag();
      return false;
   }
   is >> child;
   if (!is)
   {
      XMLReportIncompleteElement(element.GetName());
      return false;
   }
   // Done for each tag read, known to the caller or not; the log itself ignores end tags.
   if (XMLReadLog* log = XMLReadLog::Current())
      log->NoteOpeningTag(child);
   // Names are compared, not depth. An end tag with another name comes back as an ordinary child,
   // with true.
   return !IsOwnEndTag(element, child);
}

void XMLSkipElement(std::istream& is, const XMLCrystTag& element)
{
   XMLCrystTag tag;
   while (XMLReadChildTag(is, element, tag))
   {
   }
}

std::string XMLReadText(std::istream& is)
{
   std::string raw;
   // Straight from the buffer: reflection and point lists can be long.
   const std::istream::sentry ok(is, true);
   // The sentry is told not to skip white space, so leading blanks belong to the text. On a stream
   // that is not good nothing is read.
   if (!ok)
      return raw;
   std::streambuf& buffer = *is.rdbuf();
   for (int c = buffer.sgetc(); c != '<'; c = buffer.snextc())
   {
      if (c == std::char_traits<char>::eof())
      {
         // Reading the buffer directly does not update the stream's state, so the end is recorded
         // by hand. Without failbit the text still counts as read; the next tag extraction fails
         // and reports the incomplete element.
         is.setstate(std::ios::eofbit);
         break;
      }
      raw += static_cast<char>(c);
   }
   return XMLDecode(raw);
}

template <class T> std::vector<T> XMLReadNumbers(std::istream& is, const XMLCrystTag& element)
{
   std::vector<T> numbers;
   if (element.IsEmptyTag() || element.IsEndTag())
      return numbers;
   const std::string text = XMLReadText(is);
   const std::string_view all(text);
   std::size_t begin = all.find_first_not_of(kSpace);
   while (begin != std::string_view::npos)
   {
      const std::size_t end = all.find_first_of(kSpace, begin);
      // For the last token end may be npos: substr then stops at the end of the text, and the
      // search below returns npos, which ends the loop.
      const std::string_view token = all.substr(begin, end - begin);
      T value{};
      if (!ParseNumber(token, value))
      {
         XMLReportReadProblem("XML: \"" + std::string(token) + "\" in \"" + element.GetName() +
                              "\" " + RefusalText(token) + "; the rest of its text is ignored");
         break;
      }
      numbers.push_back(value);
      begin = all.find_first_not_of(kSpace, end);
   }
   // Also runs after a refused number, so the parent continues from the same place either way.
   XMLSkipElement(is, element);
   return numbers;
}

template <class T> bool XMLParseNumber(const std::string& text, T& value)
{
   return ParseNumber(std::string_view(text), value);
}

void XMLReportIncompleteElement(const std::string& elementName)
{
   XMLReportReadProblem("XML: the input ends or fails before the end tag of \"" + elementName +
                        "\"; the element keeps what was read");
}

// The template bodies are visible only here, so a new number type needs its own line below or its
// callers will not link.
template std::vector<float> XMLReadNumbers<float>(std::istream&, const XMLCrystTag&);
template std::vector<double> XMLReadNumbers<double>(std::istream&, const XMLCrystTag&);
template std::vector<int> XMLReadNumbers<int>(std::istream&, const XMLCrystTag&);
template std::vector<long> XMLReadNumbers<long>(std::istream&, const XMLCrystTag&);
template bool XMLParseNumber<float>(const std::string&, float&);
template bool XMLParseNumber<double>(const std::string&, double&);
template bool XMLParseNumber<int>(const std::string&, int&);
template bool XMLParseNumber<long>(const std::string&, long&);
template bool XMLParseNumber<unsigned int>(const std::string&, unsigned int&);

} // namespace Varnex
