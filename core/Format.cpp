/*
 * Writes numbers, texts and columns of vectors to a stream in fixed-width fields. The column
 * classes gather pointers to the caller's vectors, and nothing is read from them until the object
 * is streamed; each element is then passed through FormatFloat, except the leading three columns
 * of a reflection listing, which are printed as integers. The first column sets the number of
 * lines, so the others must be at least as long.
 */
#include "core/Format.h"

#include <iomanip>

namespace Varnex
{

// With width 10 and precision 4, 3.14159 comes out as four blanks, 3.1416 and the closing blank,
// 11 characters in all. A longer number is not cut and pushes the rest of the line to the right.
std::ostream& operator<<(std::ostream& os, const FormatFloat& f)
{
   os.setf(std::ios::right, std::ios::adjustfield);
   os.setf(std::ios::fixed, std::ios::floatfield);
   os.precision(f.mPrecision);
   os.setf(std::ios::showpoint);
   // A stream forgets its width after one formatted output, so it is set for each value, unlike
   // the other settings.
   os.width(f.mWidth);
   os << f.mValue << " ";
   return os;
}

// Cutting comes first, then padding: for width 5, abcdefg is stored as abcde, and ab gains three
// blanks.
FormatString::FormatString(const std::string& text, unsigned int width)
    : mString(text.substr(0, width)), mWidth(width)
{
   mString.resize(width, ' ');
}

std::ostream& operator<<(std::ostream& os, const FormatString& f)
{
   return os << f.mString;
}

// Only addresses are kept, so the vectors must live until the object has been printed. Temporaries
// will do only if the printing happens in the same statement.
template <class T>
FormatVertVector<T>::FormatVertVector(const CrystVector<T>& c1, const CrystVector<T>& c2,
                                      const CrystVector<T>& c3, const CrystVector<T>& c4,
                                      const CrystVector<T>& c5, int width, int precision)
    : mColumns{&c1, &c2, &c3, &c4, &c5}, mWidth(width), mPrecision(precision)
{
}

template <class T> std::ostream& operator<<(std::ostream& os, const FormatVertVector<T>& f)
{
   const long n = f.mColumns[0]->GetNbElement();
   for (long i = 0; i < n; ++i)
   {
      for (const CrystVector<T>* column : f.mColumns)
         os << FormatFloat((*column)(i), f.mWidth, f.mPrecision);
      os << std::endl;
   }
   return os;
}

// The order matters here: h, k and l must fill the first three places, since printing tells them
// from the float columns by position alone.
template <class T>
FormatVertVectorHKLFloats<T>::FormatVertVectorHKLFloats(
    const CrystVector<T>& h, const CrystVector<T>& k, const CrystVector<T>& l,
    const CrystVector<T>& c1, const CrystVector<T>& c2, const CrystVector<T>& c3, int width,
    int precision)
    : mColumns{&h, &k, &l, &c1, &c2, &c3}, mWidth(width), mPrecision(precision)
{
}

template <class T>
FormatVertVectorHKLFloats<T>::FormatVertVectorHKLFloats(
    const CrystVector<T>& h, const CrystVector<T>& k, const CrystVector<T>& l,
    const CrystVector<T>& c1, const CrystVector<T>& c2, const CrystVector<T>& c3,
    const CrystVector<T>& c4, const CrystVector<T>& c5, int width, int precision)
    : mColumns{&h, &k, &l, &c1, &c2, &c3, &c4, &c5}, mWidth(width), mPrecision(precision)
{
}

template <class T>
FormatVertVectorHKLFloats<T>::FormatVertVectorHKLFloats(
    const CrystVector<T>& h, const CrystVector<T>& k, const CrystVector<T>& l,
    const CrystVector<T>& c1, const CrystVector<T>& c2, const CrystVector<T>& c3,
    const CrystVector<T>& c4, const CrystVector<T>& c5, const CrystVector<T>& c6, int width,
    int precision)
    : mColumns{&h, &k, &l, &c1, &c2, &c3, &c4, &c5, &c6}, mWidth(width), mPrecision(precision)
{
}

template <class T>
FormatVertVectorHKLFloats<T>::FormatVertVectorHKLFloats(
    const CrystVector<T>& h, const CrystVector<T>& k, const CrystVector<T>& l,
    const CrystVector<T>& c1, const CrystVector<T>& c2, const CrystVector<T>& c3,
    const CrystVector<T>& c4, const CrystVector<T>& c5, const CrystVector<T>& c6,
    const CrystVector<T>& c7, const CrystVector<T>& c8, const CrystVector<T>& c9, int width,
    int precision)
    : mColumns{&h, &k, &l, &c1, &c2, &c3, &c4, &c5, &c6, &c7, &c8, &c9}, mWidth(width),
      mPrecision(precision)
{
}

// Copies the list of pointers, not the vectors, so the caller may discard the list but must keep
// the vectors.
template <class T>
FormatVertVectorHKLFloats<T>::FormatVertVectorHKLFloats(
    const std::vector<const CrystVector<T>*>& columns, int width, int precision)
    : mColumns(columns), mWidth(width), mPrecision(precision)
{
}

template <class T> std::ostream& operator<<(std::ostream& os, const FormatVertVectorHKLFloats<T>& f)
{
   // A list built by the caller may be empty, and the line count below reads its first entry.
   if (f.mColumns.empty())
      return os;
   const long n = f.mColumns[0]->GetNbElement();
   for (long i = 0; i < n; ++i)
   {
      for (std::size_t c = 0; c < f.mColumns.size(); ++c)
      {
         if (c < 3)
         {
            // Set here because the first index is printed before FormatFloat has touched the
            // stream.
            os.setf(std::ios::right, std::ios::adjustfield);
            // With the default 10 and 4 an index gets 6 characters and a blank, against 11 for a
            // float column.
            os.width(f.mWidth - f.mPrecision);
            // The cast drops any fraction, so these columns should hold whole numbers.
            os << static_cast<int>((*f.mColumns[c])(i)) << " ";
         }
         else
            os << FormatFloat((*f.mColumns[c])(i), f.mWidth, f.mPrecision);
      }
      os << std::endl;
   }
   return os;
}

// Only the float forms are built here, so these classes can be used with float vectors alone.
template class FormatVertVector<float>;
template std::ostream& operator<<(std::ostream&, const FormatVertVector<float>&);
template class FormatVertVectorHKLFloats<float>;
template std::ostream& operator<<(std::ostream&, const FormatVertVectorHKLFloats<float>&);

} // namespace Varnex
