#ifndef VARNEX_TESTS_MOLECULE_TESTMOLECULES_H
#define VARNEX_TESTS_MOLECULE_TESTMOLECULES_H

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "MoleculeTestSupport.h"
#include "molecule/MolGeometry.h"
#include "molecule/Molecule.h"

namespace VarnexTest
{

struct AtomAt
{
   std::string name;
   float x, y, z;
};

// Carbon atoms at the given places.
inline void AddAtoms(Varnex::Molecule& mol, const Varnex::ScatteringPower* power,
                     const std::vector<AtomAt>& atoms)
{
   for (const AtomAt& a : atoms)
      mol.AddAtom(a.x, a.y, a.z, power, a.name);
}

// Bonds whose ideal length is the current distance (sigma 0.01, delta 0.05), so the molecule
// starts at cost 0.
inline void AddBondsAsBuilt(Varnex::Molecule& mol,
                            const std::vector<std::pair<std::string, std::string>>& bonds,
                            float delta = 0.05f, float sigma = 0.01f)
{
   for (const auto& [a, b] : bonds)
   {
      Varnex::MolAtom& atom1 = mol.GetAtom(a);
      Varnex::MolAtom& atom2 = mol.GetAtom(b);
      mol.AddBond(atom1, atom2, Varnex::BondLength(atom1, atom2), sigma, delta);
   }
}

// Every coordinate of every atom, in atom order.
inline std::vector<float> Coordinates(const Varnex::Molecule& mol)
{
   std::vector<float> xyz;
   for (const Varnex::MolAtom* atom : mol.GetAtomList())
      xyz.insert(xyz.end(), {atom->GetX(), atom->GetY(), atom->GetZ()});
   return xyz;
}

inline std::array<float, 4> Orientation(const Varnex::Molecule& mol)
{
   const Varnex::Quaternion& q = mol.GetOrientation();
   return {q.Q0(), q.Q1(), q.Q2(), q.Q3()};
}

inline void FixAtom(Varnex::Molecule& mol, const std::string& name)
{
   Varnex::MolAtom& atom = mol.GetAtom(name);
   for (const float* value : {&atom.X(), &atom.Y(), &atom.Z()})
      mol.GetPar(mol.FindPar(value)).SetFixed(true);
}

// "B-C:A D" for each group: the axis atoms, then the names of the atoms it turns.
inline std::vector<std::string> GroupTexts(const Varnex::Molecule& mol,
                                           const Varnex::Molecule::RotorGroupList& groups)
{
   std::vector<std::string> texts;
   for (const Varnex::Molecule::RotorGroup& g : groups)
   {
      std::string text = g.mpAtom1->GetName() + "-" + g.mpAtom2->GetName() + ":";
      for (const unsigned long i : g.mvRotatedAtomList)
         text += (text.back() == ':' ? "" : " ") + mol.GetAtom(static_cast<long>(i)).GetName();
      texts.push_back(text);
   }
   return texts;
}

} // namespace VarnexTest

#endif
