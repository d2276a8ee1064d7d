#ifndef VARNEX_TESTS_DIFFRACTIONTESTSUPPORT_H
#define VARNEX_TESTS_DIFFRACTIONTESTSUPPORT_H

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "crystal/Atom.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"
#include "diffraction/Radiation.h"
#include "diffraction/ScatteringData.h"
#include "support/FixtureLines.h"

namespace VarnexTest
{

// The smallest concrete data set: a reflection list with its own radiation. The protected
// list operations are opened for the tests.
class TestScatteringData : public Varnex::ScatteringData
{
public:
   TestScatteringData() = default;
   TestScatteringData(const TestScatteringData& old)
       : Varnex::RefinableObj(), Varnex::ScatteringData(old), mRadiation(old.mRadiation)
   {
   }
   Varnex::ScatteringData* CreateCopy() const override { return new TestScatteringData(*this); }
   const Varnex::Radiation& GetRadiation() const override { return mRadiation; }
   Varnex::Radiation& Radiation() { return mRadiation; }
   using Varnex::ScatteringData::RemoveExtinctReflections;
   using Varnex::ScatteringData::SortReflections;

private:
   Varnex::Radiation mRadiation;
};

// Reads a fixture of tests/data/diffraction whose keys come in a fixed order; throws when the
// key is not next.
class FixtureReader
{
public:
   explicit FixtureReader(const std::string& file) : mLines("diffraction/" + file) {}
   // The next line whole, key included (a table row).
   std::istringstream Next()
   {
      if (!mLines.Next())
         throw std::runtime_error("fixture ends early");
      return std::istringstream(mLines.Line());
   }
   std::istringstream Expect(const std::string& key)
   {
      if (!mLines.Next())
         throw std::runtime_error("fixture ends early");
      if (mLines.Key() != key)
         throw std::runtime_error("fixture: expected " + key + ", found " + mLines.Key());
      return std::move(mLines.Words());
   }
   std::string Text(const std::string& key)
   {
      std::istringstream is = Expect(key);
      std::string rest;
      std::getline(is, rest);
      return rest;
   }
   template <class T> T Value(const std::string& key)
   {
      std::istringstream is = Expect(key);
      T v;
      is >> v;
      return v;
   }

private:
   FixtureLines mLines;
};

struct Cell
{
   float a, b, c, alpha, beta, gamma; // Angstrom, degrees
};

inline Cell ReadCell(FixtureReader& r)
{
   std::istringstream is = r.Expect("cell");
   Cell c;
   is >> c.a >> c.b >> c.c >> c.alpha >> c.beta >> c.gamma;
   return c;
}

inline std::unique_ptr<Varnex::Crystal> MakeCrystal(const Cell& c, const std::string& symbol)
{
   const float toRad = 3.14159265358979f / 180.f;
   return std::make_unique<Varnex::Crystal>(c.a, c.b, c.c, c.alpha * toRad, c.beta * toRad,
                                            c.gamma * toRad, symbol);
}

} // namespace VarnexTest

#endif
