#ifndef VARNEX_CORE_FORMAT_H
#define VARNEX_CORE_FORMAT_H

#include <ostream>
#include <string>
#include <vector>

#include "core/CrystVector.h"

namespace Varnex
{

// A float right-aligned in a field of the given width, fixed-point with the given decimals and
// the point always shown, then one blank. The stream keeps these settings afterwards.
class FormatFloat
{
public:
   FormatFloat(float value, int width = 10, int precision = 4)
       : mValue(value), mWidth(width), mPrecision(precision)
   {
   }
   friend std::ostream& operator<<(std::ostream& os, const FormatFloat& f);

private:
   float mValue;
   int mWidth;
   int mPrecision;
};

// A text padded with blanks or cut to exactly the width.
class FormatString
{
public:
   FormatString(const std::string& text, unsigned int width);
   friend std::ostream& operator<<(std::ostream& os, const FormatString& f);

private:
   std::string mString;
   unsigned int mWidth;
};

// Five float vectors printed side by side, one line per element of the first.
template <class T> class FormatVertVector
{
public:
   FormatVertVector(const CrystVector<T>& c1, const CrystVector<T>& c2, const CrystVector<T>& c3,
                    const CrystVector<T>& c4, const CrystVector<T>& c5, int width = 10,
                    int precision = 4);
   template <class U>
   friend std::ostream& operator<<(std::ostream& os, const FormatVertVector<U>& f);

private:
   std::vector<const CrystVector<T>*> mColumns;
   int mWidth;
   int mPrecision;
};

// Reflection listings: H, K, L as integers in width - precision characters, then float columns.
template <class T> class FormatVertVectorHKLFloats
{
public:
   FormatVertVectorHKLFloats(const CrystVector<T>& h, const CrystVector<T>& k,
                             const CrystVector<T>& l, const CrystVector<T>& c1,
                             const CrystVector<T>& c2, const CrystVector<T>& c3, int width = 10,
                             int precision = 4);
   FormatVertVectorHKLFloats(const CrystVector<T>& h, const CrystVector<T>& k,
                             const CrystVector<T>& l, const CrystVector<T>& c1,
                             const CrystVector<T>& c2, const CrystVector<T>& c3,
                             const CrystVector<T>& c4, const CrystVector<T>& c5, int width = 10,
                             int precision = 4);
   FormatVertVectorHKLFloats(const CrystVector<T>& h, const CrystVector<T>& k,
                             const CrystVector<T>& l, const CrystVector<T>& c1,
                             const CrystVector<T>& c2, const CrystVector<T>& c3,
                             const CrystVector<T>& c4, const CrystVector<T>& c5,
                             const CrystVector<T>& c6, int width = 10, int precision = 4);
   FormatVertVectorHKLFloats(const CrystVector<T>& h, const CrystVector<T>& k,
                             const CrystVector<T>& l, const CrystVector<T>& c1,
                             const CrystVector<T>& c2, const CrystVector<T>& c3,
                             const CrystVector<T>& c4, const CrystVector<T>& c5,
                             const CrystVector<T>& c6, const CrystVector<T>& c7,
                             const CrystVector<T>& c8, const CrystVector<T>& c9, int width = 10,
                             int precision = 4);
   // Columns built by the caller, H, K and L first.
   FormatVertVectorHKLFloats(const std::vector<const CrystVector<T>*>& columns, int width = 10,
                             int precision = 4);
   template <class U>
   friend std::ostream& operator<<(std::ostream& os, const FormatVertVectorHKLFloats<U>& f);

private:
   std::vector<const CrystVector<T>*> mColumns;
   int mWidth;
   int mPrecision;
};

} // namespace Varnex

#endif
