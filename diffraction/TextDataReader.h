#ifndef VARNEX_DIFFRACTION_TEXTDATAREADER_H
#define VARNEX_DIFFRACTION_TEXTDATAREADER_H

#include <fstream>
#include <string>
#include <string_view>

namespace Varnex
{

// The largest magnitude a data file may hold: the agreement figures square the observed values
// in single precision and add eight such squares in a float (PointLoops::Sum), so past
// sqrt(FLT_MAX / 8) = 6.5e18 they could be infinite or NaN; a margin is left for the calculated
// values and weights.
constexpr float kMaxDataMagnitude = 1e18f;

// Parses a whole token as a number: an optional sign, digits, a decimal point and an exponent,
// nothing else (no trailing characters, no infinities or NaNs, no magnitude above
// kMaxDataMagnitude). Independent of the locale.
bool ParseFloat(std::string_view text, float& value);
// Why ParseFloat refuses a token, for the file's message: "\"x\" is not a number", or that it
// is too large.
std::string NumberFault(std::string_view text);
// The trimmed text of a fixed-width field: blank gives 0, anything else must parse as a number.
bool ParseFixedField(std::string_view field, float& value);

// A data file read line by line, of any line length, keeping the line number so that every
// complaint names the file and the line. Numbers are read as whitespace-separated tokens across
// lines, or from whole lines for the fixed-column formats. Every failure raises
// VarnexException with "<context> : <file>, line <n>: <what went wrong>".
class TextDataReader
{
public:
   // Raises VarnexException with openErrorMessage followed by the file name when the file
   // cannot be opened.
   TextDataReader(const std::string& fileName, std::string context,
                  const std::string& openErrorMessage);

   // The next whole line (without its end, nor a carriage return before it); false at the end
   // of the file. Tokens of the previous line not yet read are dropped.
   bool ReadLine(std::string& line);
   // Reads and discards one line; the end of the file is an error (what is missing is named).
   void SkipLine(const std::string& what);
   // Drops what remains of the current line after the tokens read so far.
   void SkipRestOfLine();

   // The next whitespace-separated token, crossing line ends; false at the end of the file.
   bool NextToken(std::string_view& token);
   // Moves to the next token as NextToken does, without reading it; when it begins a line none
   // of whose tokens was read yet, gives that whole line (fixed columns count from its first
   // character) and returns true.
   bool PeekFreshLine(std::string_view& line);
   // The next token as a number; the end of the file or a token that is not a number is an
   // error naming what was expected.
   float NextFloat(const std::string& what);
   // The same, false at a clean end of the file.
   bool TryNextFloat(float& value);
   // A count written as a plain decimal integer, at most maxCount.
   long NextCount(const std::string& what, long maxCount);
   // Skips tokens until one equals word (the tokens after it are read next); the end of the
   // file without it is an error.
   void SkipPastWord(const std::string& word);

   [[noreturn]] void Fail(const std::string& what) const;
   // The same for an earlier line.
   [[noreturn]] void FailAtLine(long lineNumber, const std::string& what) const;
   long GetLineNumber() const { return mLineNumber; }

private:
   // Past the blanks, across line ends, to the next token; false at the end of the file.
   bool SkipToToken();

   std::ifstream mStream;
   std::string mFileName;
   std::string mContext;
   std::string mLine;
   std::size_t mPos = 0;
   long mLineNumber = 0;
};

} // namespace Varnex

#endif
