/*
 * Tests the atomic data tables and the functions that search them: elements, form factors, ion
 * radii, neutron scattering lengths, resonant terms and X-ray tube lines. Atom labels become
 * upper-case keys; a strict lookup needs the whole label to match, while a lenient one may fall
 * back from an ion to its atom. The tests go from the keys to the rows found, then to the sizes
 * and telling values of the tables, and end with computed numbers, checked against a reference
 * file and at the edges of the resonant tables.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "crystal/AtomicData.h"
#include "support/TestSupport.h"

using namespace Varnex;

namespace
{

std::string Key(const char* label, bool strict, std::size_t size)
{
   // The size passed on may not exceed these 16 bytes. The fill of x makes leftovers visible: with
   // size 1 just the terminator fits, and Cu2+ must come back empty.
   char buffer[16];
   std::memset(buffer, 'x', sizeof buffer);
   NormalizeAtomLabel(label, strict, buffer, size);
   return buffer;
}

template <class Row> int CountRows(const Row* table, const char* Row::*label)
{
   int n = 0;
   // The tables carry no length; a row with a null label ends them. The pointer to member lets one
   // loop serve tables whose key field is called symbol, label or name.
   while (table[n].*label != nullptr)
      ++n;
   return n;
}

enum class Lookup
{
   // Failure messages print the numeric value, from 0 for Element to 5 for Resonant.
   Element,
   FormFactor4G,
   FormFactor5G,
   Radius,
   Neutron,
   Resonant
};

// The label of the row a lookup lands on, or "none".
std::string Found(Lookup lookup, const char* label, bool strict)
{
   const char* found = nullptr;
   switch (lookup)
   {
   case Lookup::Element:
      if (const ElementRow* r = FindElement(label, strict))
         found = r->symbol;
      break;
   case Lookup::FormFactor4G:
      if (const FormFactor4GRow* r = FindFormFactor4G(label, strict))
         found = r->label;
      break;
   case Lookup::FormFactor5G:
      if (const FormFactor5GRow* r = FindFormFactor5G(label, strict))
         found = r->label;
      break;
   case Lookup::Radius:
      if (const IonRadiusRow* r = FindIonRadius(label, strict))
         found = r->label;
      break;
   case Lookup::Neutron:
      if (const NeutronScatteringLengthRow* r = FindNeutronScatteringLength(label, strict))
         found = r->label;
      break;
   case Lookup::Resonant:
      // The row found need not carry the label asked for: D lands on the row of H here.
      if (const ResonantTableRow* r = FindResonantTable(label, strict))
         found = r->symbol;
      break;
   }
   return found != nullptr ? found : "none";
}

} // namespace

TEST(AtomicData, NormalizesLabelsIntoKeys)
{
   struct Case
   {
      const char* label;
      bool strict;
      std::size_t size;
      const char* key;
   };
   // The size includes the terminator. FE3+ needs 5 bytes, so with 3 the strict mode gives an
   // empty key, while the lenient one shortens it to FE. O2- with 3 gives O rather than O2,
   // because a shortened key may not end in a charge digit. A sign without a digit counts as 1, so
   // Fe+ becomes FE1+; a digit without a sign is dropped, so Fe3 becomes FE. The trailing letter
   // in C1a is ignored in lenient mode and refused in strict mode.
   const std::vector<Case> cases = {
       {"Fe", false, 6, "FE"},    {"fe3+", false, 6, "FE3+"}, {"Fe3+", true, 6, "FE3+"},
       {"Fe+", false, 6, "FE1+"}, {"O2-", true, 6, "O2-"},    {"Fe3", true, 6, "FE"},
       {"Cval", true, 6, "CVAL"}, {"H'", true, 6, "H'"},      {"  C", true, 6, "C"},
       {"Cu ", true, 6, "CU"},    {"C1a", false, 6, "C"},     {"C1a", true, 6, ""},
       {"C12", false, 6, "C"},    {"Fe3+", false, 3, "FE"},   {"Fe3+", true, 3, ""},
       {"O2-", false, 3, "O"},    {"Fe3+x", true, 6, ""},     {"Sival", false, 6, "SIVAL"},
       {"Sival", true, 5, ""},    {"", false, 6, ""},         {"   ", true, 6, ""},
       {nullptr, false, 6, ""},   {"Cu2+", false, 1, ""},
   };
   for (const Case& c : cases)
      EXPECT_EQ(c.key, Key(c.label, c.strict, c.size))
          << '"' << (c.label ? c.label : "(null)") << "\" strict " << c.strict << " size "
          << c.size;
}

TEST(AtomicData, LooksUpRowsByLabel)
{
   using L = Lookup;
   struct Case
   {
      Lookup lookup;
      const char* label;
      bool strict;
      const char* row;
   };
   // The same label can fare differently from table to table. H' has its own row in the 4G table
   // but not in the 5G one, where lenient mode falls back on H and strict mode finds nothing. Fe+
   // reaches the radius row Fe1+ because the missing digit is filled in, which is not a fallback.
   const std::vector<Case> cases = {
       // Each table keys on its own length: one ion, three different rows.
       {L::Element, "Fe3+", false, "Fe"},
       {L::FormFactor5G, "Fe3+", false, "Fe3+"},
       {L::Neutron, "Fe3+", false, "Fe"},
       {L::Radius, "Fe3+", true, "Fe3+"},
       {L::Element, "Fe3+", true, "none"},
       // An ion without its own row falls back on its atom.
       {L::FormFactor5G, "Fe+", false, "Fe"},
       {L::FormFactor5G, "Fe+", true, "none"},
       {L::Radius, "Fe+", false, "Fe1+"},
       {L::FormFactor5G, "Ca1+", false, "Ca"},
       // A prefix ending in a charge digit never counts: Fe2- is not Fe2+.
       {L::FormFactor5G, "Fe2-", false, "Fe"},
       // All-zero form factors mean "no data", in either mode.
       {L::FormFactor5G, "Es", false, "none"},
       {L::FormFactor4G, "Lr", true, "none"},
       {L::Radius, "Es", true, "Es"},
       // Never another element's row: Pu is not phosphorus, Np not nitrogen.
       {L::Element, "Pu", false, "Pu"},
       {L::FormFactor5G, "Pu", false, "Pu"},
       {L::Neutron, "Pu", false, "none"},
       {L::Neutron, "Np", false, "none"},
       {L::Neutron, "Ra", false, "none"},
       {L::Resonant, "Pu", false, "none"},
       {L::Resonant, "Cm", false, "none"},
       // One matching letter selects only a one-letter row.
       {L::Element, "CX", false, "C"},
       {L::Element, "Cx", true, "none"},
       {L::Element, "C1a", false, "C"},
       {L::Element, "C1a", true, "none"},
       {L::Element, " C", true, "C"},
       {L::Element, "Xx", false, "none"},
       {L::Element, "", false, "none"},
       {L::Element, "  ", false, "none"},
       {L::Neutron, "", false, "none"},
       // Hydrogen variants and valence rows.
       {L::Element, "D", true, "D"},
       {L::FormFactor4G, "H'", true, "H'"},
       {L::FormFactor5G, "H'", false, "H"},
       {L::FormFactor5G, "H'", true, "none"},
       {L::FormFactor5G, "D", true, "D"},
       {L::Neutron, "D", true, "D"},
       {L::Resonant, "D", true, "H"},
       {L::Resonant, "d", false, "H"},
       {L::Element, "Cval", false, "C"},
       {L::FormFactor5G, "cval", true, "Cval"},
       {L::Neutron, "Cval", false, "C"},
       {L::FormFactor4G, "Siv", true, "Siv"},
       {L::Neutron, "O2-", false, "O"},
       {L::Resonant, "U", true, "U"},
       {L::Resonant, "Cu2+", false, "Cu"},
   };
   for (const Case& c : cases)
      EXPECT_EQ(c.row, Found(c.lookup, c.label, c.strict))
          << "lookup " << static_cast<int>(c.lookup) << " of \"" << c.label << "\" strict "
          << c.strict;
}

TEST(AtomicData, FindsTubeLinesByWholeNameIgnoringCase)
{
   const XRayTubeLineRow* cuA1 = FindXRayTubeLine("cua1");
   ASSERT_NE(nullptr, cuA1);
   EXPECT_STREQ("CuA1", cuA1->name);
   EXPECT_FLOAT_EQ(1.54056f, cuA1->wavelength);
   ASSERT_NE(nullptr, FindXRayTubeLine("MO"));
   EXPECT_FLOAT_EQ(0.7107f, FindXRayTubeLine("MO")->wavelength);
   // Tube names are compared whole: neither a trailing blank nor a missing digit is forgiven,
   // although a blank after an atom label is.
   EXPECT_EQ(nullptr, FindXRayTubeLine("Cu "));
   EXPECT_EQ(nullptr, FindXRayTubeLine("CuA"));
   EXPECT_EQ(nullptr, FindXRayTubeLine(nullptr));
}

// Guards a regeneration of the tables: row counts, ends and the facts that set rows apart.
TEST(AtomicData, TablesHaveTheirRowsAndTellingValues)
{
   EXPECT_EQ(104, CountRows(gElementTable, &ElementRow::symbol));
   EXPECT_EQ(220, CountRows(gFormFactor4GTable, &FormFactor4GRow::label));
   EXPECT_EQ(218, CountRows(gFormFactor5GTable, &FormFactor5GRow::label));
   EXPECT_EQ(442, CountRows(gIonRadiusTable, &IonRadiusRow::label));
   EXPECT_EQ(15, CountRows(gXRayTubeLineTable, &XRayTubeLineRow::name));
   EXPECT_EQ(86, CountRows(gNeutronScatteringLengthTable, &NeutronScatteringLengthRow::label));
   EXPECT_EQ(92, CountRows(gResonantTableIndex, &ResonantTableRow::symbol));
   int nbColours = 0;
   // This table ends with an empty name instead of a null pointer, so CountRows does not fit it.
   while (gNamedColourTable[nbColours].name[0] != '\0')
      ++nbColours;
   EXPECT_EQ(130, nbColours);
   EXPECT_STREQ("Very_Light_Purple", gNamedColourTable[129].name);

   // The last of the 104 rows has index 103 and also Z 103, so Z cannot be taken as the index plus
   // one throughout the table.
   EXPECT_EQ(103, gElementTable[103].Z);
   EXPECT_STREQ("aluminium", FindElement("Al", true)->name);
   EXPECT_FLOAT_EQ(55.847f, FindElement("Fe", true)->mass);

   const FormFactor4GRow& c4 = *FindFormFactor4G("C", true);
   EXPECT_FLOAT_EQ(0.865f, c4.a[3]);
   EXPECT_FLOAT_EQ(0.2156f, c4.c);
   const FormFactor4GRow& siv = *FindFormFactor4G("Siv", true);
   const FormFactor4GRow& si = *FindFormFactor4G("Si", true);
   // Comparing the arrays with memcmp asks for identical bits: Siv repeats the a coefficients of
   // Si, and further down D repeats the b coefficients of H.
   EXPECT_EQ(0, std::memcmp(si.a, siv.a, sizeof si.a));
   const FormFactor5GRow& h5 = *FindFormFactor5G("H", true);
   const FormFactor5GRow& d5 = *FindFormFactor5G("D", true);
   EXPECT_EQ(0, std::memcmp(h5.b, d5.b, sizeof h5.b));
   EXPECT_FLOAT_EQ(-4.241070f, FindFormFactor5G("C", true)->a[3]);
   EXPECT_FLOAT_EQ(0.14603f, FindFormFactor5G("Sival", true)->c);

   std::vector<std::string> negative;
   for (const IonRadiusRow* r = gIonRadiusTable; r->label != nullptr; ++r)
      if (r->radius < 0.f)
         negative.push_back(r->label);
   // A negative radius is a regular entry of the table, limited to these four ions and listed here
   // in table order.
   EXPECT_EQ((std::vector<std::string>{"H1+", "D1+", "C4+", "N5+"}), negative);
   EXPECT_FLOAT_EQ(1.21f, FindIonRadius("O2-", true)->radius);

   std::vector<std::string> absorbing;
   for (const NeutronScatteringLengthRow* r = gNeutronScatteringLengthTable; r->label; ++r)
      if (r->bImag != 0.f)
         absorbing.push_back(r->label);
   EXPECT_EQ((std::vector<std::string>{"B", "Cd", "In", "Sm", "Eu", "Gd", "Dy"}), absorbing);

   for (const ResonantTableRow* t = gResonantTableIndex; t->symbol != nullptr; ++t)
   {
      int n = 0;
      // An energy of 0 ends the points. Those before it must rise strictly, so no energy may occur
      // twice.
      while (t->points[n].energy != 0.f)
      {
         if (n > 0)
         {
            EXPECT_GT(t->points[n].energy, t->points[n - 1].energy) << t->symbol;
         }
         ++n;
      }
      EXPECT_GE(n, 501) << t->symbol;
      EXPECT_LE(n, 516) << t->symbol;
      EXPECT_FLOAT_EQ(10.f, t->points[0].energy) << t->symbol;
      EXPECT_FLOAT_EQ(30000.f, t->points[n - 1].energy) << t->symbol;
   }
}

// Values computed by cctbx and gemmi themselves (tools/gen_atomic_fixture.py).
TEST(AtomicData, MatchesIndependentReferenceValues)
{
   std::ifstream in(VARNEX_TEST_DATA_DIR "/crystal/atomic_reference.txt");
   ASSERT_TRUE(in) << "missing fixture";
   std::string line;
   int nbChecked = 0;
   while (std::getline(in, line))
   {
      if (line.empty() || line[0] == '#')
         continue;
      std::istringstream is(line);
      std::string kind, label;
      is >> kind >> label;
      SCOPED_TRACE(line);
      if (kind == "f0" || kind == "f0_4g")
      {
         double s, expected;
         is >> s >> expected;
         // Both evaluators take the square of s, not s itself; the kind in the file chooses
         // between the 5G and the 4G table.
         const double f = kind == "f0"
                              ? EvalFormFactor5G(*FindFormFactor5G(label.c_str(), true), s * s)
                              : EvalFormFactor4G(*FindFormFactor4G(label.c_str(), true), s * s);
         EXPECT_NEAR(expected, f, 1e-5);
      }
      else if (kind == "resonant")
      {
         double energy, fprime, fsecond;
         is >> energy >> fprime >> fsecond;
         float fp, fpp;
         GetResonantTerms(label.c_str(), energy, fp, fpp);
         EXPECT_NEAR(fprime, fp, 2e-4);
         EXPECT_NEAR(fsecond, fpp, 2e-4);
      }
      else if (kind == "neutron")
      {
         double bReal, bImag;
         is >> bReal >> bImag;
         const NeutronScatteringLengthRow* row = FindNeutronScatteringLength(label.c_str(), true);
         ASSERT_NE(nullptr, row);
         EXPECT_NEAR(bReal, row->bReal, 1e-5);
         EXPECT_NEAR(bImag, row->bImag, 1e-5);
      }
      else
         ADD_FAILURE() << "unknown kind " << kind;
      // A line with too few numbers leaves the stream failed and stops the test here, before it is
      // counted.
      ASSERT_FALSE(is.fail());
      ++nbChecked;
   }
   // A shortened or empty fixture would pass through the loop without complaint; the count catches
   // it.
   EXPECT_EQ(39, nbChecked);
}

TEST(AtomicData, ResonantTermsOutsideTheTableHaveNoValue)
{
   float fp = 0.f, fpp = 0.f;
   // The tables end at 30000, so this energy lies just outside, and the last point is not extended
   // to it.
   GetResonantTerms("Cu", 30000.5, fp, fpp);
   EXPECT_EQ(kResonantNotTabulated, fp);
   EXPECT_EQ(kResonantNotTabulated, fpp);
   // Where f1 is not tabulated the answer is "no value", never a blend with the marker.
   for (double energy : {5., 10., 20., 28.})
   {
      // The energy 5 lies below the first point, at 10; the other three lie within the table's
      // range, where f1 holds the marker.
      GetResonantTerms("Fe", energy, fp, fpp);
      EXPECT_EQ(kResonantNotTabulated, fp) << energy;
      EXPECT_EQ(kResonantNotTabulated, fpp) << energy;
   }
   GetResonantTerms("Xx", 8000., fp, fpp);
   EXPECT_EQ(kResonantNotTabulated, fp);
   // Unlike Xx, Pu is a known element, but it has no resonant row, and the answer is the same.
   GetResonantTerms("Pu", 8000., fp, fpp);
   EXPECT_EQ(kResonantNotTabulated, fp);

   // The first tabulated f1 is usable at its own energy.
   const ResonantPoint* fe = FindResonantTable("Fe", true)->points;
   int first = 0;
   while (fe[first].f1 == kResonantNotTabulated)
      ++first;
   GetResonantTerms("Fe", fe[first].energy, fp, fpp);
   // The first term is f1 minus the atomic number, 26 for iron, while f2 is passed on unchanged.
   EXPECT_NEAR(fe[first].f1 - 26.f, fp, 1e-5);
   EXPECT_FLOAT_EQ(fe[first].f2, fpp);

   // Deuterium: hydrogen's electrons, Z = 1.
   float hp, hpp;
   GetResonantTerms("H", 8047.8, hp, hpp);
   GetResonantTerms("D", 8047.8, fp, fpp);
   // Both labels use the row of H and subtract 1, so the results must agree exactly.
   EXPECT_EQ(hp, fp);
   EXPECT_EQ(hpp, fpp);
}
