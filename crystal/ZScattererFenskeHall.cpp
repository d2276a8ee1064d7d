/*
 * Reads a Fenske-Hall Z-matrix into the rows of a ZScatterer and writes those rows back in the
 * same format. The import parses the whole stream, settles a scattering power for each atom, then
 * appends rows after those present and narrows the limits of the new parameters. References count
 * from 1 in the format and from 0 in the rows, and angles are degrees there and radians here, so
 * both directions convert.
 */
#include <iostream>
#include <memory>
#include <vector>

#include "core/Angles.h"
#include "core/RefParType.h"
#include "core/VarnexException.h"
#include "crystal/Crystal.h"
#include "crystal/FenskeHallZMatrix.h"
#include "crystal/ScatteringPowerAtom.h"
#include "crystal/ZScatterer.h"

namespace Varnex
{

namespace
{

// The word written for a row without a scattering power.
const char* const kDummySymbol = "X";

// The row that stands for a reference the file does not give: slot 0, 1, 2 (bond, angle,
// dihedral) takes the existing row of that number, or the last one.
int MissingReference(int slot, int nbExistingRow)
{
   // With one existing row, all three slots give row 0; with two, slots 0, 1 and 2 give rows 0, 1
   // and 1. Without any row the result would be -1, so the caller must check for that first.
   return std::min(slot, nbExistingRow - 1);
}

} // namespace

void ZScatterer::ImportFenskeHallZMatrix(std::istream& is)
{
   if (mUseGlobalScattPow)
      throw VarnexException("ZScatterer::AddAtom(() Cannot add an atom ! You are using the "
                            "Global ScatteringPower approximation !!");
   const std::vector<FenskeHallAtom> atoms = ReadFenskeHallZMatrix(is);

   // Every power first, so that a symbol no table knows leaves the crystal as it was.
   Crystal& crystal = GetCrystal();
   ObjRegistry<ScatteringPower>& registry = crystal.GetScatteringPowerRegistry();
   // Owns the new powers until the loop has ended, so an exception on a later symbol frees them.
   // Growing this vector moves only the pointers, so the addresses kept in powers stay valid.
   std::vector<std::unique_ptr<ScatteringPowerAtom>> created;
   std::vector<const ScatteringPower*> powers;
   for (const FenskeHallAtom& atom : atoms)
   {
      const ScatteringPower* power = nullptr;
      // A symbol met earlier in this import is not in the registry yet: without this search, two C
      // rows would create two powers.
      for (const auto& p : created)
         if (p->GetName() == atom.symbol)
            power = p.get();
      if (power == nullptr)
      {
         const long i = registry.Find(atom.symbol, "ScatteringPowerAtom", true);
         if (i >= 0)
            power = &registry.GetObject(i);
      }
      if (power == nullptr)
      {
         std::cout << "Scattering power" << atom.symbol << "not found, creating it..." << std::endl;
         created.push_back(std::make_unique<ScatteringPowerAtom>(atom.symbol, atom.symbol, 1.f));
         power = created.back().get();
      }
      powers.push_back(power);
   }
   for (auto& p : created)
      crystal.AddScatteringPower(p.release());

   // Taken before the loop because adding atoms raises mNbAtom.
   const int nbOld = mNbAtom;
   for (std::size_t n = 0; n < atoms.size(); ++n)
   {
      const FenskeHallAtom& atom = atoms[n];
      // With 4 rows present, reference 1 becomes row 4 + 1 - 1 = 4, the first imported one.
      int references[3] = {atom.bondAtom, atom.angleAtom, atom.dihedAtom};
      for (int slot = 0; slot < 3; ++slot)
         references[slot] = references[slot] > 0 ? nbOld + references[slot] - 1
                            : nbOld > 0          ? MissingReference(slot, nbOld)
                                                 : 0;
      AddAtom(atom.symbol + std::to_string(nbOld + n + 1), powers[n], references[0],
              atom.bondLength, references[1], static_cast<float>(atom.bondAngle * kDegToRad),
              references[2], static_cast<float>(atom.dihedralAngle * kDegToRad), 1.f);
   }
   // Tight limits around the values read, for the new rows only.
   for (int i = nbOld; i < mNbAtom; ++i)
   {
      ZAtom& row = mZAtomRegistry.GetObject(i);
      // Angles are in radians here, so 0.01 is about 0.57 degrees.
      GetPar(&row.GetBondLength())->SetLimitsAroundValue(-0.03f, 0.03f);
      GetPar(&row.GetBondAngle())->SetLimitsAroundValue(-0.01f, 0.01f);
      GetPar(&row.GetDihedralAngle())->SetLimitsAroundValue(-0.01f, 0.01f);
   }
}

void ZScatterer::ExportFenskeHallZMatrix(std::ostream& os) const
{
   std::vector<FenskeHallAtom> atoms;
   for (int i = 0; i < mNbAtom; ++i)
   {
      const ZAtom& row = mZAtomRegistry.GetObject(i);
      FenskeHallAtom atom;
      atom.symbol =
          row.GetScatteringPower() != nullptr ? row.GetScatteringPower()->GetName() : kDummySymbol;
      atom.bondAtom = row.GetBondAtom() + 1;
      atom.bondLength = row.GetBondLength();
      atom.angleAtom = row.GetAngleAtom() + 1;
      atom.bondAngle = static_cast<float>(row.GetBondAngle() * kRadToDeg);
      atom.dihedAtom = row.GetDihedAtom() + 1;
      atom.dihedralAngle = static_cast<float>(row.GetDihedralAngle() * kRadToDeg);
      atoms.push_back(atom);
   }
   WriteFenskeHallZMatrix(os, atoms);
}

} // namespace Varnex
