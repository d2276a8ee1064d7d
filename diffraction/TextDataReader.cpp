/*
 * Reads text data files as whitespace-separated tokens or whole lines, and turns tokens into
 * bounded numbers. The current line sits in mLine with mPos marking how far it has been consumed;
 * SkipToToken loads further lines as needed, and the token readers go through it. ReadLine shares
 * that state, so both styles can be mixed on one file. Failures end in FailAtLine, which adds the
 * context, file name and line number.
 */
#include "diffraction/TextDataReader.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "core/VarnexException.h"

namespace Varnex
{

namespace
{
bool IsBlank(char c)
{
   return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string_view Trimmed(std::string_view text)
{
   while (!text.empty() && IsBlank(text.front()))
      text.remove_prefix(1);
   while (!text.empty() && IsBlank(text.back()))
      text.remove_suffix(1);
   return text;
}
} // namespace

bool ParseFloat(std::string_view text, float& value)
{
   // from_chars takes no leading '+', which files written by Fortran programs may carry.
   if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
      text.remove_prefix(1);
   if (text.empty())
      return false;
   float parsed = 0;
   const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
   // from_chars also reads "inf" and "nan", which the finite test refuses; the end test refuses
   // trailing characters, as in "1.5x". value is written only after these tests, so a refused
   // token leaves it unchanged.
   if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(parsed) ||
       std::fabs(parsed) > kMaxDataMagnitude)
      return false;
   value = parsed;
   return true;
}

std::string NumberFault(std::string_view text)
{
   const std::string quoted = "\"" + std::string(text) + "\"";
   // strtod reads what from_chars calls out of range: a finite number past the bound.
   char* end = nullptr;
   const std::string copy(text);
   const double parsed = std::strtod(copy.c_str(), &end);
   // For "1e50" from_chars reports a float out of range while strtod gives a finite number, so the
   // message speaks of size; for "abc" strtod consumes nothing and the other message is used.
   if (!copy.empty() && end == copy.c_str() + copy.size() && std::isfinite(parsed) &&
       std::fabs(parsed) > kMaxDataMagnitude)
      return quoted + " is too large: the agreement figures square it (at most 1e18)";
   return quoted + " is not a number";
}

bool ParseFixedField(std::string_view field, float& value)
{
   field = Trimmed(field);
   if (field.empty())
   {
      value = 0;
      return true;
   }
   return ParseFloat(field, value);
}

TextDataReader::TextDataReader(const std::string& fileName, std::string context,
                               const std::string& openErrorMessage)
    : mStream(fileName), mFileName(fileName), mContext(std::move(context))
{
   if (!mStream)
      throw VarnexException(openErrorMessage + fileName, InputRefused{});
}

bool TextDataReader::ReadLine(std::string& line)
{
   if (!std::getline(mStream, line))
   {
      line.clear();
      mLine.clear();
      mPos = 0;
      return false;
   }
   ++mLineNumber;
   if (!line.empty() && line.back() == '\r')
      line.pop_back();
   mLine = line;
   // The line counts as consumed, so a token read after it starts on the next line instead of
   // rereading this one.
   mPos = mLine.size();
   return true;
}

void TextDataReader::SkipLine(const std::string& what)
{
   std::string line;
   if (!ReadLine(line))
      Fail("the file ends before " + what);
}

void TextDataReader::SkipRestOfLine()
{
   mPos = mLine.size();
}

bool TextDataReader::SkipToToken()
{
   for (;;)
   {
      while (mPos < mLine.size() && IsBlank(mLine[mPos]))
         ++mPos;
      if (mPos < mLine.size())
         return true;
      if (!std::getline(mStream, mLine))
      {
         mLine.clear();
         mPos = 0;
         return false;
      }
      // Blank lines are counted too, so the number is that of the line holding the token found.
      ++mLineNumber;
      mPos = 0;
   }
}

bool TextDataReader::PeekFreshLine(std::string_view& line)
{
   if (!SkipToToken())
      return false;
   // Text before the position means a token of this line was already taken. In " 12 5" the
   // position first stops at 1 with only a blank before it; once 12 is read, it stops at 5 with
   // "12" before it, and the answer is false.
   if (!Trimmed(std::string_view(mLine).substr(0, mPos)).empty())
      return false;
   line = std::string_view(mLine);
   if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
   return true;
}

bool TextDataReader::NextToken(std::string_view& token)
{
   if (!SkipToToken())
      return false;
   const std::size_t start = mPos;
   while (mPos < mLine.size() && !IsBlank(mLine[mPos]))
      ++mPos;
   // The view points into mLine and holds only until another line is loaded. No line is fetched
   // after the token, so a failure raised about it names its own line.
   token = std::string_view(mLine).substr(start, mPos - start);
   return true;
}

bool TextDataReader::TryNextFloat(float& value)
{
   std::string_view token;
   if (!NextToken(token))
      return false;
   if (!ParseFloat(token, value))
      Fail(NumberFault(token));
   return true;
}

float TextDataReader::NextFloat(const std::string& what)
{
   std::string_view token;
   if (!NextToken(token))
      Fail("the file ends before " + what);
   float value = 0;
   if (!ParseFloat(token, value))
      Fail(NumberFault(token) + " (" + what + ")");
   return value;
}

long TextDataReader::NextCount(const std::string& what, long maxCount)
{
   std::string_view token;
   if (!NextToken(token))
      Fail("the file ends before " + what);
   long value = 0;
   const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
   // A minus sign parses, hence the test for negatives; "12.5" stops at the point and is refused,
   // as is a number too large for a long.
   if (error != std::errc() || end != token.data() + token.size() || value < 0)
      Fail("\"" + std::string(token) + "\" is not a count (" + what + ")");
   if (value > maxCount)
      Fail(what + " " + std::to_string(value) + " is more than " + std::to_string(maxCount));
   return value;
}

void TextDataReader::SkipPastWord(const std::string& word)
{
   std::string_view token;
   // Whole tokens are compared, case included, so the word inside a longer token does not match.
   while (NextToken(token))
      if (token == word)
         return;
   Fail("the file ends without the word \"" + word + "\"");
}

void TextDataReader::Fail(const std::string& what) const
{
   FailAtLine(mLineNumber, what);
}

void TextDataReader::FailAtLine(long lineNumber, const std::string& what) const
{
   throw VarnexException(
       mContext + " : " + mFileName + ", line " + std::to_string(lineNumber) + ": " + what,
       InputRefused{});
}

} // namespace Varnex
