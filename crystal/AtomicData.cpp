#include "crystal/AtomicData.h"

#include <cctype>
#include <cmath>
#include <cstring>

namespace Varnex
{

namespace
{

// Key sizes in bytes, the terminating null included.
constexpr std::size_t kElementKeySize = 3;
constexpr std::size_t kFormFactorKeySize = 6;
constexpr std::size_t kRadiusKeySize = 5;
constexpr std::size_t kNeutronKeySize = 3;
constexpr std::size_t kResonantKeySize = 5;
constexpr std::size_t kMaxKeySize = 6;

bool IsBlank(char c)
{
   return std::isspace(static_cast<unsigned char>(c)) != 0;
}
bool IsDigit(char c)
{
   return std::isdigit(static_cast<unsigned char>(c)) != 0;
}
bool IsLetter(char c)
{
   return std::isalpha(static_cast<unsigned char>(c)) != 0;
}
char Upper(char c)
{
   return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

const ElementRow* ElementWithSymbol(const char* text, std::size_t length)
{
   for (const ElementRow* e = gElementTable; e->symbol != nullptr; ++e)
   {
      if (std::strlen(e->symbol) != length)
         continue;
      std::size_t i = 0;
      while (i < length && Upper(e->symbol[i]) == Upper(text[i]))
         ++i;
      if (i == length)
         return e;
   }
   return nullptr;
}

// The element a key or a row label belongs to: its first two letters when they are an element
// symbol, else its first letter when that is one. "PU" is plutonium, "CVAL" and "CX" carbon.
const ElementRow* ElementOf(const char* text)
{
   if (!IsLetter(text[0]))
      return nullptr;
   if (IsLetter(text[1]))
   {
      if (const ElementRow* e = ElementWithSymbol(text, 2))
         return e;
   }
   return ElementWithSymbol(text, 1);
}

// Walks the table for the key: an exact match wins at once; otherwise, in non-strict mode, the
// first row sharing the longest prefix, provided it is a row of the key's element. A one-letter
// prefix only selects a one-letter row ("CX" may land on "C", never on "Ca"); with
// digitEndsPrefix a prefix ending in a charge digit does not count.
template <class Row, class LabelOf>
const Row* MatchKey(const Row* table, const char* key, bool strict, bool digitEndsPrefix,
                    LabelOf labelOf)
{
   if (key[0] == '\0')
      return nullptr;
   const Row* best = nullptr;
   std::size_t bestCount = 0;
   for (const Row* row = table; labelOf(*row) != nullptr; ++row)
   {
      const char* rowLabel = labelOf(*row);
      std::size_t i = 0;
      while (key[i] != '\0' && rowLabel[i] != '\0' && Upper(rowLabel[i]) == key[i])
         ++i;
      if (key[i] == '\0' && rowLabel[i] == '\0')
         return row;
      if (strict)
         continue;
      if (i == 1 && IsLetter(rowLabel[1]))
         i = 0;
      if (i <= bestCount)
         continue;
      if (digitEndsPrefix && IsDigit(rowLabel[i - 1]))
         continue;
      const ElementRow* element = ElementOf(key);
      if (element == nullptr || ElementOf(rowLabel) != element)
         continue;
      best = row;
      bestCount = i;
   }
   return best;
}

template <class Row, class LabelOf>
const Row* FindRow(const Row* table, const char* label, bool strict, std::size_t keySize,
                   bool digitEndsPrefix, LabelOf labelOf)
{
   char key[kMaxKeySize];
   NormalizeAtomLabel(label, strict, key, keySize);
   return MatchKey(table, key, strict, digitEndsPrefix, labelOf);
}

// Rows whose coefficients are all zero stand for elements without data.
template <class Row> bool IsAbsentFormFactor(const Row& row)
{
   if (row.c != 0.f)
      return false;
   for (float v : row.a)
      if (v != 0.f)
         return false;
   for (float v : row.b)
      if (v != 0.f)
         return false;
   return true;
}

template <class Row> const Row* PresentFormFactor(const Row* row)
{
   return row != nullptr && IsAbsentFormFactor(*row) ? nullptr : row;
}

bool IsNotTabulated(float f1)
{
   return f1 < kResonantNotTabulated + 1.f;
}

} // namespace

void NormalizeAtomLabel(const char* label, bool strict, char* buffer, std::size_t size)
{
   if (size == 0)
      return;
   const std::size_t n = size - 1;
   const char* p = label != nullptr ? label : "";
   while (IsBlank(*p))
      ++p;
   std::size_t written = 0;
   char digit = '\0';
   while (written < n && *p != '\0' && !IsBlank(*p))
   {
      const char c = *p;
      if (IsDigit(c))
      {
         if (digit != '\0')
            break;
         digit = c;
         ++p;
         continue;
      }
      if (c == '+' || c == '-')
      {
         if (n - written >= 2)
         {
            buffer[written++] = digit != '\0' ? digit : '1';
            buffer[written++] = c;
            ++p;
         }
         break;
      }
      if (digit != '\0')
         break;
      buffer[written++] = Upper(c);
      ++p;
   }
   if (strict && *p != '\0' && !IsBlank(*p))
      written = 0;
   buffer[written] = '\0';
}

const ElementRow* FindElement(const char* label, bool strict)
{
   return FindRow(gElementTable, label, strict, kElementKeySize, false,
                  [](const ElementRow& r) { return r.symbol; });
}

const FormFactor4GRow* FindFormFactor4G(const char* label, bool strict)
{
   return PresentFormFactor(FindRow(gFormFactor4GTable, label, strict, kFormFactorKeySize, true,
                                    [](const FormFactor4GRow& r) { return r.label; }));
}

const FormFactor5GRow* FindFormFactor5G(const char* label, bool strict)
{
   return PresentFormFactor(FindRow(gFormFactor5GTable, label, strict, kFormFactorKeySize, true,
                                    [](const FormFactor5GRow& r) { return r.label; }));
}

const IonRadiusRow* FindIonRadius(const char* label, bool strict)
{
   return FindRow(gIonRadiusTable, label, strict, kRadiusKeySize, true,
                  [](const IonRadiusRow& r) { return r.label; });
}

const NeutronScatteringLengthRow* FindNeutronScatteringLength(const char* label, bool strict)
{
   return FindRow(gNeutronScatteringLengthTable, label, strict, kNeutronKeySize, true,
                  [](const NeutronScatteringLengthRow& r) { return r.label; });
}

const ResonantTableRow* FindResonantTable(const char* label, bool strict)
{
   char key[kResonantKeySize];
   NormalizeAtomLabel(label, strict, key, sizeof key);
   // Deuterium has the electrons of hydrogen.
   if (std::strcmp(key, "D") == 0)
      key[0] = 'H';
   return MatchKey(gResonantTableIndex, key, strict, true,
                   [](const ResonantTableRow& r) { return r.symbol; });
}

const XRayTubeLineRow* FindXRayTubeLine(const char* name)
{
   if (name == nullptr)
      return nullptr;
   for (const XRayTubeLineRow* row = gXRayTubeLineTable; row->name != nullptr; ++row)
   {
      std::size_t i = 0;
      while (row->name[i] != '\0' && Upper(row->name[i]) == Upper(name[i]))
         ++i;
      if (row->name[i] == '\0' && name[i] == '\0')
         return row;
   }
   return nullptr;
}

double EvalFormFactor4G(const FormFactor4GRow& row, double x)
{
   double f = row.c;
   for (int i = 0; i < 4; ++i)
      f += row.a[i] * std::exp(-row.b[i] * x);
   return f;
}

double EvalFormFactor5G(const FormFactor5GRow& row, double x)
{
   double f = row.c;
   for (int i = 0; i < 5; ++i)
      f += row.a[i] * std::exp(-row.b[i] * x);
   return f;
}

void GetResonantTerms(const char* label, double energy, float& fprime, float& fsecond)
{
   fprime = kResonantNotTabulated;
   fsecond = kResonantNotTabulated;
   const ResonantTableRow* table = FindResonantTable(label, false);
   const ElementRow* element = FindElement(label, false);
   if (table == nullptr || element == nullptr || !(energy > 0.))
      return;
   const ResonantPoint* points = table->points;
   int k = 1;
   while (points[k].energy > 0.1f && points[k].energy < energy)
      ++k;
   if (!(points[k].energy > 0.f))
      return; // beyond the last tabulated energy
   const ResonantPoint& lo = points[k - 1];
   const ResonantPoint& hi = points[k];
   const double t = (energy - lo.energy) / (hi.energy - lo.energy);
   // A row without f1 may only take part with zero weight.
   if ((t < 1. && IsNotTabulated(lo.f1)) || (t > 0. && IsNotTabulated(hi.f1)))
      return;
   // Weighted form, so that a row with zero weight drops out exactly.
   const double f1 = (1. - t) * lo.f1 + t * hi.f1;
   fsecond = static_cast<float>((1. - t) * lo.f2 + t * hi.f2);
   fprime = static_cast<float>(f1 - element->Z);
}

} // namespace Varnex
