#ifndef VARNEX_XML_XMLROWREADER_H
#define VARNEX_XML_XMLROWREADER_H

#include <iosfwd>
#include <string>
#include <vector>

#include "core/XMLCrystTag.h"

namespace Varnex
{

// The rows of a list element (reflections, points): its text is read as words, nbColumn to a
// row whatever the line breaks, then everything up to and including the element's end tag. A
// row that is cut short, or holds a word that is not a number of its column's type, is reported
// and ends the list: the rows before it are kept.
//
//    XMLRowReader rows(is, tag, 3);
//    while (rows.NextRow())
//       if (rows.Get(0, a) && rows.Get(1, b) && rows.Get(2, c)) ...
class XMLRowReader
{
public:
   XMLRowReader(std::istream& is, const XMLCrystTag& list, int nbColumn);

   // Moves to the next row; false at the end of the list or after a faulty row.
   bool NextRow();
   // The number in that column of the current row. False, reported, when the word is not one of
   // type T (float, double, int or long): no later row is given.
   template <class T> bool Get(int column, T& value);
   // The same for a flag written "0" or "1".
   bool GetFlag(int column, bool& value);

private:
   void ReportBadWord(int column);

   std::string mElementName;
   int mNbColumn;
   std::vector<std::string> mWords;
   std::size_t mNextRow = 0;
   std::size_t mRow = 0;
   bool mFaulty = false;
};

} // namespace Varnex

#endif
