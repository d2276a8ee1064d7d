#include "diffraction/HklFileReader.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "core/VarnexException.h"

namespace Varnex
{

namespace
{
// The whole word as a number, in the C locale whatever the program's; a leading "+" is allowed.
bool ParseNumber(const std::string& word, double& value)
{
   const char* first = word.data();
   const char* last = word.data() + word.size();
   if (last - first > 1 && first[0] == '+' && first[1] != '-')
      ++first;
   const auto [end, error] = std::from_chars(first, last, value);
   return error == std::errc() && end == last;
}

template <class T> CrystVector<T> ToVector(const std::vector<T>& values)
{
   CrystVector<T> v(static_cast<long>(values.size()));
   for (std::size_t i = 0; i < values.size(); ++i)
      v(static_cast<long>(i)) = values[i];
   return v;
}
} // namespace

HklFileReader::HklFileReader(const std::string& fileName, const std::string& caller)
    : mFileName(fileName), mCaller(caller), mStream(fileName)
{
   if (!mStream.is_open())
      throw VarnexException(caller + " : Error opening file for input:" + fileName);
}

void HklFileReader::SkipLines(long nbLine)
{
   for (long i = 0; i < nbLine; ++i)
   {
      if (!std::getline(mStream, mLine))
         Fail("the file ends inside its " + std::to_string(nbLine) + " header lines");
      ++mLineNumber;
   }
   mLine.clear();
   mPos = 0;
}

bool HklFileReader::NextWord(std::string& word)
{
   static const char* const blanks = " \t\r\f\v";
   for (;;)
   {
      const std::size_t begin = mLine.find_first_not_of(blanks, mPos);
      if (begin != std::string::npos)
      {
         std::size_t end = mLine.find_first_of(blanks, begin);
         if (end == std::string::npos)
            end = mLine.size();
         word = mLine.substr(begin, end - begin);
         mPos = end;
         return true;
      }
      if (!std::getline(mStream, mLine))
      {
         if (mStream.bad())
            Fail("the file could not be read");
         return false;
      }
      ++mLineNumber;
      mPos = 0;
   }
}

HklObservations HklFileReader::Read(long nbRefl, bool withSigma)
{
   if (nbRefl < 1)
      Fail("the number of reflections to import must be at least 1, not " + std::to_string(nbRefl));
   const int nbColumn = withSigma ? 5 : 4;
   static const char* const columnNames[] = {"h", "k", "l", "Iobs", "sigma"};
   std::vector<long> h, k, l;
   std::vector<float> iobs, sigma;
   std::string word;
   for (long n = 0; n < nbRefl; ++n)
   {
      double values[5];
      for (int c = 0; c < nbColumn; ++c)
      {
         if (!NextWord(word))
            Fail("the file ends after " + std::to_string(n) + " of the " + std::to_string(nbRefl) +
                 " reflections to import");
         double& value = values[c];
         if (!ParseNumber(word, value) || !std::isfinite(value))
            Fail(std::string(columnNames[c]) + " \"" + word + "\" is not a number");
         if (c < 3 && (value != std::trunc(value) || std::fabs(value) > 1e9))
            Fail(std::string(columnNames[c]) + " \"" + word + "\" is not a whole number");
         if (c >= 3 && !std::isfinite(static_cast<float>(value)))
            Fail(std::string(columnNames[c]) + " \"" + word + "\" is out of range");
      }
      if (values[0] == 0 && values[1] == 0 && values[2] == 0)
         Fail("the reflection 0 0 0 is refused: it is the undiffracted beam");
      h.push_back(static_cast<long>(values[0]));
      k.push_back(static_cast<long>(values[1]));
      l.push_back(static_cast<long>(values[2]));
      iobs.push_back(static_cast<float>(values[3]));
      if (withSigma)
         sigma.push_back(static_cast<float>(values[4]));
   }
   return HklObservations{ToVector(h), ToVector(k), ToVector(l), ToVector(iobs), ToVector(sigma)};
}

void HklFileReader::Fail(const std::string& what) const
{
   throw VarnexException(mCaller + " : " + mFileName + ", line " + std::to_string(mLineNumber) +
                         ": " + what);
}

} // namespace Varnex
