#ifndef VARNEX_TESTS_DIFFRACTIONTESTSUPPORT_H
#define VARNEX_TESTS_DIFFRACTIONTESTSUPPORT_H

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "crystal/Atom.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"
#include "diffraction/Radiation.h"
#include "diffraction/ScatteringData.h"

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

inline std::string DiffractionDataPath(const std::string& file)
{
   return std::string(VARNEX_TEST_DATA_DIR) + "/diffraction/" + file;
}

// Reads "key value..." lines, skipping comments; throws when the key is not next.
class FixtureReader
{
public:
   explicit FixtureReader(const std::string& file) : mIn(DiffractionDataPath(file))
   {
      if (!mIn)
         throw std::runtime_error("cannot open fixture " + file);
   }
   std::istringstream Next()
   {
      std::string line;
      while (std::getline(mIn, line))
         if (!line.empty() && line[0] != '#')
            return std::istringstream(line);
      throw std::runtime_error("fixture ends early");
   }
   std::istringstream Expect(const std::string& key)
   {
      std::istringstream is = Next();
      std::string word;
      is >> word;
      if (word != key)
         throw std::runtime_error("fixture: expected " + key + ", found " + word);
      is >> std::ws;
      return is;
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
   std::ifstream mIn;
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
