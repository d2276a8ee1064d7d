#ifndef VARNEX_TESTS_MOLECULE_MOLECULETESTSUPPORT_H
#define VARNEX_TESTS_MOLECULE_MOLECULETESTSUPPORT_H

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/Angles.h"
#include "core/RefinableObjClock.h"
#include "core/VarnexException.h"
#include "core/XMLCrystTag.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"
#include "molecule/Molecule.h"
#include "support/ExceptionMessage.h"
#include "support/TestSupport.h"

namespace VarnexTest
{

// A cubic crystal of edge 10 with carbon, oxygen and hydrogen atom types named C, O and H.
struct MoleculeCrystal
{
   MoleculeCrystal()
   {
      CoutCapture quiet;
      crystal = std::make_unique<Varnex::Crystal>(10.f, 10.f, 10.f, "P1");
      for (const char* symbol : {"C", "O", "H"})
      {
         auto* power = new Varnex::ScatteringPowerAtom(symbol, symbol);
         crystal->AddScatteringPower(power);
      }
   }
   const Varnex::ScatteringPower* Power(const std::string& name)
   {
      return &crystal->GetScatteringPower(name);
   }
   std::unique_ptr<Varnex::Crystal> crystal;
};

// Whether the clock moved since `before` was taken.
inline bool Ticked(const Varnex::RefinableObjClock& clock, const Varnex::RefinableObjClock& before)
{
   return clock > before;
}

inline std::vector<std::string> ParNames(const Varnex::RefinableObj& obj)
{
   std::vector<std::string> names;
   for (long i = 0; i < obj.GetNbPar(); ++i)
      names.push_back(obj.GetPar(i).GetName());
   return names;
}

// Reads a molecule element into a fresh molecule of the crystal, as the crystal's reader does.
inline std::unique_ptr<Varnex::Molecule> ReadMolecule(Varnex::Crystal& crystal,
                                                      const std::string& text)
{
   auto molecule = std::make_unique<Varnex::Molecule>(crystal, "");
   std::istringstream is(text);
   Varnex::XMLCrystTag tag(is);
   molecule->XMLInput(is, tag);
   return molecule;
}

inline std::string XMLText(const Varnex::Molecule& molecule)
{
   std::ostringstream os;
   molecule.XMLOutput(os, 0);
   return os.str();
}

// Rows of numbers from a fixture of tests/data/molecule, comment lines left out.
inline std::vector<std::vector<double>> ReadFixtureTable(const std::string& name)
{
   std::ifstream file(std::string(VARNEX_TEST_DATA_DIR) + "/molecule/" + name);
   std::vector<std::vector<double>> rows;
   std::string line;
   while (std::getline(file, line))
   {
      if (line.empty() || line[0] == '#')
         continue;
      std::istringstream is(line);
      rows.emplace_back();
      for (double v; is >> v;)
         rows.back().push_back(v);
   }
   return rows;
}

} // namespace VarnexTest

#endif
