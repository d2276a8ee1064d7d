// Every tabulated setting against cctbx's space-group toolbox, an implementation independent of
// the gemmi tables under our kit (fixture written by tools/gen_space_group_reference.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "crystal/SpaceGroup.h"
#include "support/TestSupport.h"

using namespace Varnex;

namespace
{

using Triple = std::array<int, 3>;

// One tabulated setting as read from a "setting" line; the defaults stand for a field the line
// marks with "-".
struct ReferenceSetting
{
   int number = 0;
   std::string hall;
   std::string hermannMauguin;
   int order = 0;
   bool centric = false;
   // In twelfths of the cell edges; it stays zero and is not compared when centric is false.
   Triple inversionTranslation{};
   std::set<Triple> centring;
   std::uint64_t orbitHash = 0;
   // 729 flags for h, k and l from -4 to 4, with l running fastest and h slowest.
   std::vector<bool> absent;
   // -1 when the setting has no unique axis, otherwise the axis index.
   int uniqueAxis = -1;
   Triple asymmetricUnit{}; // in 24ths
};

// The sample point is kept as integer numerators over one denominator, so orbit coordinates can be
// turned back into exact grid integers before hashing.
struct Reference
{
   Triple point{};
   int denominator = 1;
   std::vector<ReferenceSetting> settings;
};

// getline yields no field after a trailing separator, so "a;b;" gives two fields and an empty
// string gives none.
std::vector<std::string> Split(const std::string& s, char sep)
{
   std::vector<std::string> fields;
   std::stringstream in(s);
   std::string field;
   while (std::getline(in, field, sep))
      fields.push_back(field);
   return fields;
}

// Reads three integers separated by blanks; components that cannot be read end up as zero.
Triple ParseTriple(const std::string& s)
{
   Triple t{};
   std::istringstream in(s);
   in >> t[0] >> t[1] >> t[2];
   return t;
}

// Each hex digit gives four flags, highest bit first: "A" becomes 1, 0, 1, 0. The 729 flags need
// 183 digits, which hold 732 bits, so the resize cuts the three padding bits. A character that is
// no hex digit makes stoi throw.
std::vector<bool> ParseBits(const std::string& hex)
{
   std::vector<bool> bits;
   for (char c : hex)
   {
      const int v = std::stoi(std::string(1, c), nullptr, 16);
      for (int b = 3; b >= 0; --b)
         bits.push_back((v >> b) & 1);
   }
   bits.resize(9 * 9 * 9);
   return bits;
}

// The file is parsed once, on the first call, and every later call returns the same object, so
// callers may keep the reference.
const Reference& LoadReference()
{
   static const Reference reference = []
   {
      Reference r;
      std::ifstream in(std::string(VARNEX_TEST_DATA_DIR) + "/crystal/space_group_reference.txt");
      // Settings refer to absence patterns by id, so that one pattern can serve several settings.
      std::map<int, std::vector<bool>> patterns;
      std::string line;
      while (std::getline(in, line))
      {
         if (line.empty() || line[0] == '#')
            continue;
         std::istringstream words(line);
         std::string kind;
         words >> kind;
         if (kind == "point")
            words >> r.point[0] >> r.point[1] >> r.point[2] >> r.denominator;
         else if (kind == "pattern")
         {
            int id;
            std::string hex;
            words >> id >> hex;
            patterns[id] = ParseBits(hex);
         }
         else if (kind == "setting")
         {
            // Drops the seven letters of "setting" and the blank after them. The symbols contain
            // blanks themselves, hence the semicolons between fields.
            const std::vector<std::string> f = Split(line.substr(8), ';');
            ReferenceSetting s;
            s.number = std::stoi(f.at(0));
            s.hall = f.at(1);
            s.hermannMauguin = f.at(2);
            s.order = std::stoi(f.at(3));
            s.centric = f.at(4) != "-";
            if (s.centric)
               s.inversionTranslation = ParseTriple(f.at(4));
            for (const std::string& c : Split(f.at(5), '|'))
               s.centring.insert(ParseTriple(c));
            s.orbitHash = std::stoull(f.at(6), nullptr, 16);
            // at() throws for an id not yet seen, so a pattern line must come before the settings
            // that use it.
            s.absent = patterns.at(std::stoi(f.at(7)));
            s.uniqueAxis = f.at(8) == "-" ? -1 : std::stoi(f.at(8));
            s.asymmetricUnit = ParseTriple(f.at(9));
            r.settings.push_back(s);
         }
      }
      return r;
   }();
   return reference;
}

// The same hash as the generator: 64-bit FNV-1a over the sorted grid triples of the orbit.
std::uint64_t OrbitHash(const CrystMatrix<float>& positions, int denominator)
{
   // The set sorts the triples and merges equal ones, so the hash depends neither on the order of
   // the rows nor on repeated positions.
   std::set<Triple> triples;
   for (long i = 0; i < positions.GetNbRow(); ++i)
   {
      Triple t;
      for (int j = 0; j < 3; ++j)
      {
         // Rounding absorbs float error before the integer fold. The second modulo handles
         // negative values: with a denominator of 12, -1 becomes 11.
         const long v = std::lround(positions(i, j) * denominator);
         t[j] = static_cast<int>(((v % denominator) + denominator) % denominator);
      }
      triples.insert(t);
   }
   // Each coordinate is mixed in as one whole integer, not byte by byte.
   std::uint64_t h = 0xCBF29CE484222325ull;
   for (const Triple& t : triples)
      for (int v : t)
         h = (h ^ static_cast<std::uint64_t>(v)) * 0x100000001B3ull;
   return h;
}

// The C++ remainder keeps the sign of its operand, so 12 is added before the second modulo: -1
// gives 11 and 14 gives 2.
Triple Mod12(const Triple& t)
{
   return {((t[0] % 12) + 12) % 12, ((t[1] % 12) + 12) % 12, ((t[2] % 12) + 12) % 12};
}

// Two inversion translations give the same set of inversion centres when they differ by a
// lattice translation (in twelfths, modulo whole cells).
bool SameInversionCentres(const Triple& a, const Triple& b, const std::set<Triple>& centring)
{
   // In an F lattice (0,0,0) and (0,6,6) match: the difference (0,-6,-6) folds to (0,6,6), which
   // is a centring vector. The set must hold vectors already folded to 0..11.
   return centring.count(Mod12({a[0] - b[0], a[1] - b[1], a[2] - b[2]})) == 1;
}

class SpaceGroupReference : public ::testing::Test
{
protected:
   const Reference& mReference = LoadReference();
};

TEST_F(SpaceGroupReference, FixtureHoldsEveryTabulatedSetting)
{
   // A fatal check, because front() and back() below need a non-empty list.
   ASSERT_EQ(mReference.settings.size(), 530u);
   EXPECT_EQ(mReference.settings.front().hermannMauguin, "P 1");
   EXPECT_EQ(mReference.settings.back().hermannMauguin, "I a -3 d");
}

TEST_F(SpaceGroupReference, EverySettingMatchesCctbx)
{
   const Reference& ref = mReference;
   const float x = static_cast<float>(ref.point[0]) / ref.denominator;
   const float y = static_cast<float>(ref.point[1]) / ref.denominator;
   const float z = static_cast<float>(ref.point[2]) / ref.denominator;
   VarnexTest::CoutCapture quiet;
   // Both groups are reused for all settings, so anything left over from the previous symbol would
   // show up as a mismatch.
   SpaceGroup group;
   SpaceGroup byHall;
   for (const ReferenceSetting& s : ref.settings)
   {
      SCOPED_TRACE(s.hermannMauguin + " / " + s.hall);
      group.ChangeSymbol(s.hermannMauguin);
      // A symbol that is not understood leaves the previous group in place, so going on would
      // compare the wrong group.
      ASSERT_EQ(group.GetSymbol(), s.hermannMauguin) << "the symbol was not understood";
      EXPECT_EQ(group.GetSpaceGroupNumber(), s.number);

      EXPECT_EQ(group.GetNbSymmetricPositions(), s.order);
      // The last flag folds positions into the cell and drops duplicates. The row count equals the
      // order only because the sample point lies on no symmetry element.
      const CrystMatrix<float> orbit = group.GetSymmetricPositions(x, y, z, false, false, true);
      EXPECT_EQ(orbit.GetNbRow(), s.order);
      EXPECT_EQ(OrbitHash(orbit, ref.denominator), s.orbitHash);
      // Unfolded positions are the same orbit once folded.
      EXPECT_EQ(OrbitHash(group.GetSymmetricPositions(x, y, z), ref.denominator), s.orbitHash);

      const SgOps& ops = group.GetSgOps();
      EXPECT_EQ(group.IsCentrosymmetric(), s.centric);
      if (s.centric)
      {
         const Triple ours = {ops.mInversionTranslation[0], ops.mInversionTranslation[1],
                              ops.mInversionTranslation[2]};
         EXPECT_TRUE(SameInversionCentres(ours, s.inversionTranslation, s.centring));
         // The inversion also passes through the origin when its translation is a pure lattice
         // vector, not just when it is zero.
         EXPECT_EQ(group.IsInversionCenterAtOrigin(),
                   SameInversionCentres({0, 0, 0}, s.inversionTranslation, s.centring));
      }
      else
         EXPECT_TRUE(group.IsInversionCenterAtOrigin());

      std::set<Triple> centring;
      const CrystMatrix<float>& tv = group.GetTranslationVectors();
      ASSERT_EQ(tv.GetNbRow(), group.GetNbTranslationVectors());
      // Twelfths hold halves and thirds exactly: 2/3 becomes 8. Nothing is folded here, so the
      // vectors must already lie within one cell.
      for (long i = 0; i < tv.GetNbRow(); ++i)
         centring.insert({static_cast<int>(std::lround(tv(i, 0) * 12)),
                          static_cast<int>(std::lround(tv(i, 1) * 12)),
                          static_cast<int>(std::lround(tv(i, 2) * 12))});
      EXPECT_EQ(centring, s.centring);

      // The counter grows only on a difference, and only the first three are reported one by one;
      // the total is checked after the loops.
      int mismatches = 0;
      // Advances with l, so its value is 81(h+4) + 9(k+4) + (l+4); reflection 0 0 0 uses bit 364.
      size_t bit = 0;
      for (int h = -4; h <= 4; ++h)
         for (int k = -4; k <= 4; ++k)
            for (int l = -4; l <= 4; ++l, ++bit)
               if (group.IsSystematicallyAbsent(h, k, l) != s.absent[bit] && mismatches++ < 3)
                  ADD_FAILURE() << "absence of " << h << " " << k << " " << l;
      EXPECT_EQ(mismatches, 0);

      // GetUniqueAxis has no value for "none": it returns 0 there, as it does for the a axis.
      EXPECT_EQ(group.GetUniqueAxis(), s.uniqueAxis < 0 ? 0 : s.uniqueAxis);

      const AsymmetricUnit& asu = group.GetAsymUnit();
      // The extra parentheses keep the commas of the braced triple from splitting the macro
      // arguments.
      EXPECT_EQ((Triple{static_cast<int>(std::lround(asu.Xmax() * 24)),
                        static_cast<int>(std::lround(asu.Ymax() * 24)),
                        static_cast<int>(std::lround(asu.Zmax() * 24))}),
                s.asymmetricUnit);

      // cctbx's Hall symbol gives the same setting. Some Hall symbols ("P 2", "P 4 2") are also
      // Hermann-Mauguin symbols, which take precedence when typed; those are checked in the kit.
      SgOps hallOps;
      ASSERT_EQ(ParseHallSymbol(s.hall, hallOps), 1);
      SgSymbolRecord record;
      IdentifyTabulatedSetting(hallOps, record);
      EXPECT_EQ(record.mNumber, s.number);
      // The record has been checked by now, so the lookup may reuse it. Zero means the text is no
      // tabulated symbol, and ChangeSymbol then has to read it as a Hall symbol.
      if (LookupSpaceGroupSymbol(s.hall, record) == 0)
      {
         byHall.ChangeSymbol(s.hall);
         ASSERT_EQ(byHall.GetSymbol(), s.hall) << "the Hall symbol was not understood";
         EXPECT_EQ(byHall.GetSpaceGroupNumber(), s.number);
         EXPECT_EQ(OrbitHash(byHall.GetSymmetricPositions(x, y, z), ref.denominator), s.orbitHash);
         EXPECT_EQ(byHall.GetUniqueAxis(), group.GetUniqueAxis());
      }
   }
}

} // namespace
