#include "diffraction/HklFileReader.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Varnex
{

namespace
{
const char* const kColumnNames[] = {"h", "k", "l", "Iobs", "sigma"};

bool IsIndex(float value)
{
   return value == std::trunc(value) && std::fabs(value) <= 1e6f;
}

bool IsFreeFormatRecord(std::string_view line, int nbColumn)
{
   int nbNumber = 0;
   std::size_t pos = 0;
   for (;;)
   {
      pos = line.find_first_not_of(" \t", pos);
      if (pos == std::string_view::npos)
         return nbNumber == nbColumn;
      const std::size_t end = std::min(line.find_first_of(" \t", pos), line.size());
      float value = 0;
      if (!ParseFloat(line.substr(pos, end - pos), value))
         return false;
      ++nbNumber;
      pos = end;
   }
}

// A line as SHELX writes it (HKLF 4: h, k, l in 3I4, then Iobs and sigma in 2F8.2, then what
// SHELX adds, such as a batch number), read by its columns, where neighbouring numbers may touch
// ("   1 -10-11"). Taken only when the line is not one plain record of blank-separated numbers,
// which reads the same either way.
bool ReadShelxLine(std::string_view line, int nbColumn, float* values)
{
   if (IsFreeFormatRecord(line, nbColumn))
      return false;
   const std::size_t width[] = {4, 4, 4, 8, 8};
   std::size_t start = 0;
   for (int c = 0; c < nbColumn; ++c)
   {
      // A short last field is padded with blanks, as Fortran reads a short record.
      if (line.size() <= start)
         return false;
      const std::string_view field = line.substr(start, width[c]);
      if (field.find_first_not_of(" ") == std::string_view::npos)
         return false;
      if (!ParseFixedField(field, values[c]) || (c < 3 && !IsIndex(values[c])))
         return false;
      start += width[c];
   }
   return true;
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
   std::vector<long> h, k, l;
   std::vector<float> iobs, sigma;
   for (long n = 0; n < nbRefl; ++n)
   {
      float values[5];
      std::string_view line;
      if (mReader.PeekFreshLine(line) && ReadShelxLine(line, nbColumn, values))
         mReader.SkipRestOfLine();
      else
         ReadFreeRecord(n, nbRefl, nbColumn, values);
      // SHELX ends its reflection list with 0 0 0; the undiffracted beam is no reflection.
      if (values[0] == 0 && values[1] == 0 && values[2] == 0)
      {
         if (n == 0)
            mReader.Fail("the list ends (0 0 0) before its first reflection");
         break;
      }
      h.push_back(static_cast<long>(values[0]));
      k.push_back(static_cast<long>(values[1]));
      l.push_back(static_cast<long>(values[2]));
      iobs.push_back(values[3]);
      if (withSigma)
         sigma.push_back(values[4]);
   }
   return HklObservations{ToVector(h), ToVector(k), ToVector(l), ToVector(iobs), ToVector(sigma)};
}

void HklFileReader::ReadFreeRecord(long n, long nbRefl, int nbColumn, float* values)
{
   for (int c = 0; c < nbColumn; ++c)
   {
      std::string_view word;
      if (!mReader.NextToken(word))
         mReader.Fail("the file ends after " + std::to_string(n) + " of the " +
                      std::to_string(nbRefl) + " reflections to import");
      if (!ParseFloat(word, values[c]))
         mReader.Fail(std::string(kColumnNames[c]) + " " + NumberFault(word));
      if (c < 3 && !IsIndex(values[c]))
         mReader.Fail(std::string(kColumnNames[c]) + " \"" + std::string(word) +
                      "\" is not a whole number");
   }
}

} // namespace Varnex
