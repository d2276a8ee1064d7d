/*
 * Splits the text of a list element into words once, in the constructor, then hands them out as
 * numbers row by row. NextRow sets mRow, the index of the current row's first word, and Get parses
 * a word relative to it, so a NextRow that returned true must come before Get. The first bad word
 * sets mFaulty, which stops both.
 */
#include "xml/XMLRowReader.h"

#include <sstream>

#include "core/XMLElementReading.h"
#include "core/XMLReadLog.h"

namespace Varnex
{

XMLRowReader::XMLRowReader(std::istream& is, const XMLCrystTag& list, int nbColumn)
    : mElementName(list.GetName()), mNbColumn(nbColumn)
{
   if (list.IsEmptyTag() || list.IsEndTag())
      return;
   std::istringstream words(XMLReadText(is));
   for (std::string word; words >> word;)
      mWords.push_back(word);
   XMLSkipElement(is, list);
   // With 3 columns and 8 words, 8 % 3 = 2 words are left over and the list is cut to 6, two full
   // rows. The column count is the divisor, so it must not be 0.
   const std::size_t incomplete = mWords.size() % mNbColumn;
   if (incomplete != 0)
   {
      XMLReportReadProblem("XML: the last row of \"" + mElementName + "\" holds " +
                           std::to_string(incomplete) + " of its " + std::to_string(mNbColumn) +
                           " values; it is ignored");
      mWords.resize(mWords.size() - incomplete);
   }
}

bool XMLRowReader::NextRow()
{
   if (mFaulty || mNextRow + mNbColumn > mWords.size())
      return false;
   mRow = mNextRow;
   mNextRow += mNbColumn;
   return true;
}

template <class T> bool XMLRowReader::Get(int column, T& value)
{
   // After a bad word the other columns of that row fail too, without a second report.
   if (mFaulty)
      return false;
   if (XMLParseNumber(mWords[mRow + column], value))
      return true;
   ReportBadWord(column);
   return false;
}

bool XMLRowReader::GetFlag(int column, bool& value)
{
   int flag = 0;
   if (!Get(column, flag))
      return false;
   if (flag != 0 && flag != 1)
   {
      ReportBadWord(column);
      return false;
   }
   value = flag == 1;
   return true;
}

void XMLRowReader::ReportBadWord(int column)
{
   mFaulty = true;
   // mRow counts words, not rows: with 3 columns, 6 is reported as row 6 / 3 + 1 = 3.
   XMLReportReadProblem("XML: \"" + mWords[mRow + column] + "\" in row " +
                        std::to_string(mRow / mNbColumn + 1) + " of \"" + mElementName +
                        "\" is not a valid value; that row and the rest of the list are ignored");
}

// The body of Get is in this source file, so callers elsewhere can link only to the types
// instantiated here.
template bool XMLRowReader::Get<float>(int, float&);
template bool XMLRowReader::Get<double>(int, double&);
template bool XMLRowReader::Get<int>(int, int&);
template bool XMLRowReader::Get<long>(int, long&);

} // namespace Varnex
