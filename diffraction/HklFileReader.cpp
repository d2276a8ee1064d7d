#include "diffraction/HklFileReader.h"

#include <cmath>
#include <vector>

namespace Varnex
{

namespace
{
template <class T> CrystVector<T> ToVector(const std::vector<T>& values)
{
   CrystVector<T> v(static_cast<long>(values.size()));
   for (std::size_t i = 0; i < values.size(); ++i)
      v(static_cast<long>(i)) = values[i];
   return v;
}
} // namespace

HklFileReader::HklFileReader(const std::string& fileName, const std::string& caller)
    : mReader(fileName, caller, caller + " : Error opening file for input:")
{
}

void HklFileReader::SkipLines(long nbLine)
{
   for (long i = 0; i < nbLine; ++i)
      mReader.SkipLine("the end of its " + std::to_string(nbLine) + " header lines");
   mReader.SkipRestOfLine();
}

HklObservations HklFileReader::Read(long nbRefl, bool withSigma)
{
   if (nbRefl < 1)
      mReader.Fail("the number of reflections to import must be at least 1, not " +
                   std::to_string(nbRefl));
   const int nbColumn = withSigma ? 5 : 4;
   static const char* const columnNames[] = {"h", "k", "l", "Iobs", "sigma"};
   std::vector<long> h, k, l;
   std::vector<float> iobs, sigma;
   for (long n = 0; n < nbRefl; ++n)
   {
      float values[5];
      for (int c = 0; c < nbColumn; ++c)
      {
         std::string_view word;
         if (!mReader.NextToken(word))
            mReader.Fail("the file ends after " + std::to_string(n) + " of the " +
                         std::to_string(nbRefl) + " reflections to import");
         float& value = values[c];
         if (!ParseFloat(word, value))
            mReader.Fail(std::string(columnNames[c]) + " \"" + std::string(word) +
                         "\" is not a number");
         if (c < 3 && (value != std::trunc(value) || std::fabs(value) > 1e6f))
            mReader.Fail(std::string(columnNames[c]) + " \"" + std::string(word) +
                         "\" is not a whole number");
      }
      if (values[0] == 0 && values[1] == 0 && values[2] == 0)
         mReader.Fail("the reflection 0 0 0 is refused: it is the undiffracted beam");
      h.push_back(static_cast<long>(values[0]));
      k.push_back(static_cast<long>(values[1]));
      l.push_back(static_cast<long>(values[2]));
      iobs.push_back(values[3]);
      if (withSigma)
         sigma.push_back(values[4]);
   }
   return HklObservations{ToVector(h), ToVector(k), ToVector(l), ToVector(iobs), ToVector(sigma)};
}

} // namespace Varnex
