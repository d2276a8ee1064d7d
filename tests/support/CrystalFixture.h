/*
 * Turns a reference file into a Crystal in two steps: ReadReference parses the lines into a
 * ReferenceStructure, and MakeCrystal builds the model from it. The structure also carries values
 * that MakeCrystal does not use, such as the multiplicities and shortest distances, which stay
 * available for comparison with the model. Angles stay in degrees until MakeCrystal converts them.
 */
#ifndef VARNEX_TESTS_CRYSTALFIXTURE_H
#define VARNEX_TESTS_CRYSTALFIXTURE_H

#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "crystal/Atom.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"
#include "support/FixtureLines.h"

namespace VarnexTest
{

// A structure of tests/data/crystal/<name>.ref, written by tools/crystal_reference.py from gemmi
// and cctbx.
struct ReferenceAtom
{
   std::string label, element;
   float x, y, z, biso;
   int multiplicity;
};

struct ReferenceStructure
{
   std::string name;
   float cell[6]; // A, degrees
   std::string spaceGroup;
   int order = 0; // positions of a general site in the cell
   std::vector<ReferenceAtom> atoms;
   // One row for each mindist line, in file order, with one column per atom.
   std::vector<std::vector<float>> minDistance; // A, own images closer than 0.05 A left out
};

// Lines with an unknown key are skipped.
inline ReferenceStructure ReadReference(const std::string& name)
{
   FixtureLines lines("crystal/" + name + ".ref");
   ReferenceStructure ref;
   ref.name = name;
   while (lines.Next())
   {
      const std::string& key = lines.Key();
      std::istringstream& words = lines.Words();
      if (key == "cell")
         for (float& v : ref.cell)
            words >> v;
      else if (key == "spacegroup")
         ref.spaceGroup = lines.Rest();
      else if (key == "order")
         words >> ref.order;
      else if (key == "atom")
      {
         ReferenceAtom a;
         words >> a.label >> a.element >> a.x >> a.y >> a.z >> a.biso >> a.multiplicity;
         ref.atoms.push_back(a);
      }
      else if (key == "mindist")
      {
         // The label is read only to step over it; a row is known by its position.
         std::string label;
         words >> label;
         // The row takes its length from the atoms read so far, so the atom lines must come before
         // the mindist lines.
         std::vector<float> row(ref.atoms.size());
         for (float& d : row)
            words >> d;
         ref.minDistance.push_back(row);
      }
   }
   return ref;
}

// The atom types are named after the element in words, so that a CIF shows the element symbol
// where other programs look for it.
inline std::string PowerName(const std::string& element)
{
   static const std::map<std::string, std::string> names = {
       {"C", "Carbon"},     {"Ca", "Calcium"},  {"Fe", "Iron"},
       {"Mg", "Magnesium"}, {"N", "Nitrogen"},  {"O", "Oxygen"},
       {"Si", "Silicon"},   {"Fe3+", "Ferric"}, {"O2-", "Oxide"}};
   // An element missing from the table throws std::out_of_range, so a fixture with a new element
   // needs an entry here.
   return names.at(element);
}

// The caller owns the returned crystal.
inline std::unique_ptr<Varnex::Crystal> MakeCrystal(const ReferenceStructure& ref)
{
   const float toRadians = static_cast<float>(M_PI / 180);
   auto crystal = std::make_unique<Varnex::Crystal>(
       ref.cell[0], ref.cell[1], ref.cell[2], ref.cell[3] * toRadians, ref.cell[4] * toRadians,
       ref.cell[5] * toRadians, ref.spaceGroup);
   crystal->SetName(ref.name);
   // One scattering power per element, made at its first atom, whose biso then serves all atoms of
   // that element: O with 0.6 followed by O with 0.9 gives 0.6 for both.
   std::map<std::string, Varnex::ScatteringPowerAtom*> powers;
   for (const ReferenceAtom& a : ref.atoms)
      if (powers.count(a.element) == 0)
      {
         powers[a.element] =
             new Varnex::ScatteringPowerAtom(PowerName(a.element), a.element, a.biso);
         crystal->AddScatteringPower(powers[a.element]);
      }
   // Needs the loop above to be complete, since operator[] would give a null pointer for an
   // element not yet in the map.
   for (const ReferenceAtom& a : ref.atoms)
      crystal->AddScatterer(new Varnex::Atom(a.x, a.y, a.z, a.label, powers[a.element]));
   return crystal;
}

} // namespace VarnexTest

#endif
