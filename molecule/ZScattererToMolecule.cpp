/*
 * Builds a molecule from Z-matrix rows in three passes: atoms with the restraints their rows
 * supply, then bonds found by distance, then angles between bonded neighbours. The order matters,
 * because the later passes skip a bond or angle that already exists, so a target taken from a
 * parameter wins over one measured on the current geometry. The angle pass also needs every bond
 * in place before it asks for the connectivity table.
 */
#include "molecule/ZScattererToMolecule.h"

#include <optional>

#include "core/VarnexException.h"
#include "crystal/Crystal.h"
#include "crystal/ZScatterer.h"
#include "molecule/MolGeometry.h"
#include "molecule/Molecule.h"

namespace Varnex
{

namespace
{
constexpr float kSigma = 0.01f, kDelta = 0.05f;

// The value a restraint keeps for a Z-matrix value: a fixed parameter's value, or the middle of
// a free parameter's limits; none for a free unlimited one (or one without a parameter).
std::optional<float> RestraintTarget(const ZScatterer& scatterer, const float& value)
{
   // The parameter is looked up by the address of its value, so the argument has to refer to the
   // scatterer's own storage; a copy would not be found.
   const long index = scatterer.FindPar(&value);
   if (index < 0)
      return std::nullopt;
   const RefinablePar& par = scatterer.GetPar(index);
   // Tested before the limits, so a parameter that is both fixed and limited gives its value and
   // not the middle of its range.
   if (par.IsFixed())
      return par.GetValue();
   // Limits of 1.4 and 1.6 give a target of 1.5.
   if (par.IsLimited())
      return (par.GetMin() + par.GetMax()) / 2;
   return std::nullopt;
}

// Atoms are added in row order to a new molecule, so the row numbers held by the Z-matrix also
// serve as atom indices here. The coordinates of all rows, dummies included, are added to sum for
// the caller's mean.
void AddRowAtoms(const ZScatterer& scatterer, Molecule& molecule, float sum[3])
{
   const ObjRegistry<ZAtom>& rows = scatterer.GetZAtomRegistry();
   for (int i = 0; i < scatterer.GetNbAtom(); ++i)
   {
      const ZAtom& row = rows.GetObject(i);
      const float x = scatterer.GetAtomX(i), y = scatterer.GetAtomY(i), z = scatterer.GetAtomZ(i);
      sum[0] += x;
      sum[1] += y;
      sum[2] += z;
      MolAtom& atom = molecule.AddAtom(x, y, z, row.GetScatteringPower(), row.GetName());
      MolAtom& bonded = molecule.GetAtom(row.GetBondAtom());
      // The first row has no length to restrain and the second no angle, hence the tests on i here
      // and below.
      if (i >= 1)
         if (const auto length = RestraintTarget(scatterer, row.GetBondLength()))
            molecule.AddBond(atom, bonded, *length, kSigma, kDelta, 1.f);
      if (i >= 2)
         if (const auto angle = RestraintTarget(scatterer, row.GetBondAngle()))
            molecule.AddBondAngle(atom, bonded, molecule.GetAtom(row.GetAngleAtom()), *angle,
                                  kSigma, kDelta);
      atom.SetOccupancy(row.GetOccupancy());
   }
}

void AddBondsByDistance(Molecule& molecule)
{
   const Molecule::AtomList atoms = molecule.GetAtomList();
   for (size_t i = 0; i < atoms.size(); ++i)
      for (size_t j = i + 1; j < atoms.size(); ++j)
      {
         // Dummies are passed over before the radii of their scattering powers are asked for.
         if (atoms[i]->IsDummy() || atoms[j]->IsDummy())
            continue;
         const float d = BondLength(*atoms[i], *atoms[j]);
         // Radii of 0.77 and 0.66 give a reach of 1.573, so two such atoms 1.5 apart are bonded.
         const float reach = (atoms[i]->GetScatteringPower()->GetRadius() +
                              atoms[j]->GetScatteringPower()->GetRadius()) *
                             1.1f;
         if (reach > d && molecule.FindBond(*atoms[i], *atoms[j]) == molecule.GetBondList().end())
            molecule.AddBond(*atoms[i], *atoms[j], d, kSigma, kDelta, 1.f);
      }
}

void AddAnglesFromConnectivity(Molecule& molecule)
{
   const MolConnectivityTable table = molecule.GetConnectivityTable();
   const Molecule::AtomList atoms = molecule.GetAtomList();
   // Starting c just after a visits each pair of neighbours once: neighbours 1, 4 and 7 give the
   // pairs 1-4, 1-7 and 4-7. An atom with fewer than two neighbours gives none.
   for (const auto& [k, neighbours] : table)
      for (auto a = neighbours.begin(); a != neighbours.end(); ++a)
         for (auto c = std::next(a); c != neighbours.end(); ++c)
         {
            MolAtom &first = *atoms[*a], &apex = *atoms[k], &last = *atoms[*c];
            if (molecule.FindBondAngle(first, apex, last) == molecule.GetBondAngleList().end())
               molecule.AddBondAngle(first, apex, last, BondAngle(first, apex, last), kSigma, kDelta);
         }
}
} // namespace

std::unique_ptr<Molecule> ConvertZScattererToMolecule(ZScatterer& scatterer)
{
   const int n = scatterer.GetNbAtom();
   // Must come before the division by n below.
   if (n == 0)
      throw VarnexException("ConvertZScattererToMolecule(): the Z-matrix scatterer " +
                            scatterer.GetName() + " has no atom to make a molecule of");
   Crystal& crystal = scatterer.GetCrystal();
   auto molecule = std::make_unique<Molecule>(crystal, scatterer.GetName());
   float sum[3] = {0, 0, 0};
   AddRowAtoms(scatterer, *molecule, sum);
   AddBondsByDistance(*molecule);
   AddAnglesFromConnectivity(*molecule);
   // The mean is Cartesian and is converted in place, since the molecule's position is set in
   // fractional coordinates.
   float x = sum[0] / n, y = sum[1] / n, z = sum[2] / n;
   crystal.OrthToFracCoords(x, y, z);
   molecule->SetX(x);
   molecule->SetY(y);
   molecule->SetZ(z);
   return molecule;
}

} // namespace Varnex
