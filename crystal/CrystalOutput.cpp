/*
 * Writes a crystal out as text: an atom listing, a table of minimal distances and a CIF file. The
 * CIF is built by free helpers that CIFOutput calls in sequence, all writing to the same stream.
 * Site rows, component names and overlap marks are lists sharing one index, the position in the
 * crystal's component list, so dummies keep an entry in each. Site labels, type symbols and power
 * names are first adapted to the quoting rules of CIF.
 */
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <iostream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/Angles.h"
#include "core/Format.h"
#include "crystal/AtomicData.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"
#include "crystal/SpaceGroupKit.h"

namespace Varnex
{

namespace
{

// The text followed by blanks up to the width; never cut.
std::string PadRight(const std::string& text, std::size_t width)
{
   // The size is tested first because width - text.size() is unsigned and would wrap to a huge
   // count for a longer text.
   return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

bool HasWhiteSpace(const std::string& text)
{
   for (const char c : text)
      if (std::isspace(static_cast<unsigned char>(c)))
         return true;
   return false;
}

// A CIF value: bare when it can be, else quoted with a quote that does not end it early.
std::string CifValue(const std::string& text)
{
   // These first characters have a meaning of their own in CIF, and an empty value would vanish
   // from its row, so both need quotes.
   const bool special = text.empty() || std::string("_#$'\"[];").find(text[0]) != std::string::npos;
   if (!special && !HasWhiteSpace(text))
      return text;
   // In CIF a quote closes the value only when white space follows it, so "C1' a" must not go in
   // single quotes while "it's a" may.
   if (text.find("' ") == std::string::npos && (text.empty() || text.back() != '\''))
      return "'" + text + "'";
   if (text.find("\" ") == std::string::npos && text.back() != '"')
      return "\"" + text + "\"";
   // Neither quote fits, so the apostrophes are given up: a' b" c comes out as 'a` b" c'.
   std::string quoted = text;
   for (char& c : quoted)
      if (c == '\'')
         c = '`';
   return "'" + quoted + "'";
}

// The type symbol of a power as other programs read it: the element of an atom type with its
// charge written as CIF writes it ("Fe3+", "Na1+", "O2-"), the symbol of anything else, made a
// bare CIF value.
std::string CifTypeSymbol(const ScatteringPower& power)
{
   std::string symbol = power.GetSymbol();
   if (dynamic_cast<const ScatteringPowerAtom*>(&power) != nullptr)
   {
      const ElementRow* element = FindElement(symbol.c_str(), false);
      if (element != nullptr)
      {
         // The lookup key holds the charge as digit then sign after the element: "FE3+".
         char key[32];
         NormalizeAtomLabel(symbol.c_str(), false, key, sizeof(key));
         const std::string elementSymbol = element->symbol;
         // The key is cut at the length of the element symbol; std::min keeps substr from throwing
         // when the key is the shorter one. For "FE3+" and "Fe" the rest is "3+".
         std::string charge =
             std::string(key).substr(std::min(elementSymbol.size(), std::strlen(key)));
         // A charge is digits and then one sign: in "3+" the first non-digit is at 1, which is
         // size - 1. A lone "+" or a bare "3" fails, and the element is written without it.
         const bool isCharge = charge.size() >= 2 &&
                               (charge.back() == '+' || charge.back() == '-') &&
                               charge.find_first_not_of("0123456789") == charge.size() - 1;
         return elementSymbol + (isCharge ? charge : std::string());
      }
   }
   // Reached by powers that are no atoms and by atoms whose element is not found. Blanks would
   // split the symbol into two words and an empty one would shift the columns of its row, hence
   // "_" and "X".
   for (char& c : symbol)
      if (std::isspace(static_cast<unsigned char>(c)) || c == '\'' || c == '"')
         c = '_';
   return symbol.empty() ? "X" : symbol;
}

// Every operator of the group as a coordinate triplet: the Seitz matrices, then their inverses
// when the group is centrosymmetric, each with every lattice translation.
std::vector<std::string> SymmetryOperationTexts(const SgOps& ops)
{
   // mInversionFlag serves as a loop count: 1 gives the plain matrices, 2 adds the inverted ones.
   // Four matrices, flag 2 and two lattice translations give 16 texts.
   std::vector<std::string> texts;
   for (int t = 0; t < ops.mNbLatticeTranslation; ++t)
      for (int inverted = 0; inverted < ops.mInversionFlag; ++inverted)
         for (int s = 0; s < ops.mNbSeitzMatrix; ++s)
         {
            SgSeitzMatrix op = ops.mSeitzMatrix[s];
            for (int i = 0; i < 3; ++i)
            {
               int shift = op.mT[i];
               if (inverted == 1)
               {
                  // Inversion through a centre turns Rx + t into -Rx + (c - t), so row i of the
                  // rotation changes sign and the shift is subtracted from mInversionTranslation.
                  for (int j = 0; j < 3; ++j)
                     op.mR[3 * i + j] = -op.mR[3 * i + j];
                  shift = ops.mInversionTranslation[i] - shift;
               }
               // Shifts count in twelfths of a cell edge and end in 0 to 11. C++ % keeps the sign
               // of its left side, hence the + 12: a shift of -3 becomes 9, which is 3/4.
               op.mT[i] = ((shift + ops.mLatticeTranslation[t][i]) % 12 + 12) % 12;
            }
            texts.push_back(RTMx2XYZ(op));
         }
   return texts;
}

// Site labels are bare CIF values and unique within the file: blanks become "_", and a label
// already used gets "_2", "_3" ... appended.
std::string UniqueCifLabel(const std::string& name, std::set<std::string>& used)
{
   std::string label = name;
   for (char& c : label)
      if (std::isspace(static_cast<unsigned char>(c)))
         c = '_';
   if (label.empty() || std::string("_#$'\"[];").find(label[0]) != std::string::npos)
      label = "X" + label;
   std::string unique = label;
   // The number goes on the base label each time, so a third "C1" gives "C1_3", not "C1_2_3". A
   // name that was "C1_2" from the start is stepped over too.
   for (int n = 2; used.count(unique) != 0; ++n)
      unique = label + "_" + std::to_string(n);
   used.insert(unique);
   return unique;
}

void WriteCifBlockStart(std::ostream& os, const std::string& name)
{
   // The name follows "data_" as part of one word, so it is cut to 32 characters and its white
   // space replaced; a blank would end the heading early.
   std::string blockName = name.substr(0, 32);
   for (char& c : blockName)
      if (std::isspace(static_cast<unsigned char>(c)))
         c = '_';
   if (blockName.empty())
      blockName = "unnamed";
   os << "data_" << blockName << std::endl << std::endl;
   // The program has no web page of its own to name.
   os << "_computing_structure_solution     'Tarkel'" << std::endl << std::endl;
}

// One atom-type row per type symbol, listing the powers of that type.
void WriteCifAtomTypes(std::ostream& os, const ObjRegistry<ScatteringPower>& powers)
{
   os << "loop_" << std::endl
      << "    _atom_type_symbol" << std::endl
      << "    _atom_type_description" << std::endl
      << "    _atom_type_scat_source" << std::endl;
   // The two lists run in parallel, one entry per distinct symbol in order of first appearance.
   // Powers "Fe1" and "Fe2" that both give "Fe3+" share one row, described as 'Fe1, Fe2'.
   std::vector<std::string> typeSymbols, typeNames;
   for (long i = 0; i < powers.GetNb(); ++i)
   {
      const ScatteringPower& power = powers.GetObject(i);
      const std::string symbol = CifTypeSymbol(power);
      std::size_t t = 0;
      while (t < typeSymbols.size() && typeSymbols[t] != symbol)
         ++t;
      if (t == typeSymbols.size())
      {
         typeSymbols.push_back(symbol);
         typeNames.push_back(power.GetName());
      }
      else
         typeNames[t] += ", " + power.GetName();
   }
   for (std::size_t t = 0; t < typeSymbols.size(); ++t)
      os << "    " << typeSymbols[t] << " " << CifValue(typeNames[t]) << " "
         << "'International Tables for Crystallography (Vol. IV)'" << std::endl;
   os << std::endl;
}

void WriteCifSymmetry(std::ostream& os, const SpaceGroup& group)
{
   const SgSymbolRecord& record = group.GetSymbolRecord();
   // A group with two origin choices or two kinds of axes names the one used: a reader given
   // "F d -3 m" alone takes origin 2.
   const std::string setting = record.mExtension.empty() ? "" : " :" + record.mExtension;
   os << "_symmetry_space_group_name_H-M    '" << record.mHermannMauguin << setting << "'"
      << std::endl
      << "_symmetry_space_group_name_Hall   '" << record.mHall << "'" << std::endl
      << std::endl;
   os << "loop_" << std::endl << "    _space_group_symop_operation_xyz" << std::endl;
   for (const std::string& op : SymmetryOperationTexts(group.GetSgOps()))
      os << "    '" << op << "'" << std::endl;
   os << std::endl;
}

// The first three lattice parameters are lengths and the last three angles in radians, which CIF
// wants in degrees: 1.5708 comes out as 90.000.
void WriteCifCell(std::ostream& os, const UnitCell& cell)
{
   os << "_cell_length_a    " << FormatFloat(cell.LatticePar(0), 8, 5) << std::endl
      << "_cell_length_b    " << FormatFloat(cell.LatticePar(1), 8, 5) << std::endl
      << "_cell_length_c    " << FormatFloat(cell.LatticePar(2), 8, 5) << std::endl
      << "_cell_angle_alpha " << FormatFloat(cell.LatticePar(3) * kRadToDegF, 7, 3) << std::endl
      << "_cell_angle_beta  " << FormatFloat(cell.LatticePar(4) * kRadToDegF, 7, 3) << std::endl
      << "_cell_angle_gamma " << FormatFloat(cell.LatticePar(5) * kRadToDegF, 7, 3) << std::endl
      << std::endl;
}

// The components closer than 0.5 A to an earlier real atom: the CIF lists them as comments.
std::vector<bool> OverlappingComponents(const ScatteringComponentList& comps,
                                        const CrystMatrix<float>& dist2)
{
   const long nbComp = comps.GetNbComponent();
   std::vector<bool> overlaps(nbComp, false);
   // Only earlier components are compared, so the first of a pair stays and the later one is
   // marked. Marked ones still count: with atoms at 0, 0.4 and 0.8 A on a line, the third is
   // marked because of the second. Distances are squared, hence 0.25.
   for (long i = 0; i < nbComp; ++i)
   {
      if (comps(i).mpScattPow == nullptr)
         continue;
      for (long e = 0; e < i; ++e)
         if (comps(e).mpScattPow != nullptr && dist2(e, i) >= 0 && dist2(e, i) < 0.25f)
            overlaps[i] = true;
   }
   return overlaps;
}

// The atom-site row of every component (empty for a dummy), and in names every component's
// name, in the order of the crystal's component list.
std::vector<std::string> CifSiteRows(const ObjRegistry<Scatterer>& scatterers,
                                     std::vector<std::string>& names)
{
   std::set<std::string> usedLabels;
   std::vector<std::string> rows;
   names.clear();
   for (long i = 0; i < scatterers.GetNb(); ++i)
   {
      const Scatterer& scatt = scatterers.GetObject(i);
      const ScatteringComponentList& own = scatt.GetScatteringComponentList();
      for (long j = 0; j < own.GetNbComponent(); ++j)
      {
         // The name and an empty row are added before the dummy test, so both lists keep one entry
         // per component and stay in step with the crystal's list.
         names.push_back(scatt.GetComponentName(j));
         rows.emplace_back();
         const ScatteringComponent& comp = own(j);
         if (comp.mpScattPow == nullptr)
            continue;
         // Uiso = Biso / (8 pi^2), the 8 being the 0.125f: a Biso of 3 gives 0.0380.
         const float uiso = comp.mpScattPow->GetBiso() * 0.125f * (1 / kPi) * (1 / kPi);
         std::ostringstream row;
         // Labels are handed out before overlaps are considered, so an excluded atom uses one up
         // and the site loop can go from "C1" to "C1_3".
         row << PadRight(CifTypeSymbol(*comp.mpScattPow), 8) << " "
             << PadRight(UniqueCifLabel(names.back(), usedLabels), 10) << " "
             << FormatFloat(comp.mX, 7, 4) << " " << FormatFloat(comp.mY, 7, 4) << " "
             << FormatFloat(comp.mZ, 7, 4) << " " << FormatFloat(uiso, 10, 4) << " "
             << FormatFloat(comp.mOccupancy, 6, 4) << " Uiso";
         rows.back() = row.str();
      }
   }
   return rows;
}

// Splits the rows in two: the sites kept go into the loop, the overlapping ones behind "#", where
// a CIF reader takes them for comments. Dummies appear in neither part.
void WriteCifSites(std::ostream& os, const ScatteringComponentList& comps,
                   const std::vector<std::string>& siteRows, const std::vector<bool>& overlaps)
{
   os << "loop_" << std::endl
      << "    _atom_site_type_symbol" << std::endl
      << "    _atom_site_label" << std::endl
      << "    _atom_site_fract_x" << std::endl
      << "    _atom_site_fract_y" << std::endl
      << "    _atom_site_fract_z" << std::endl
      << "    _atom_site_U_iso_or_equiv" << std::endl
      << "    _atom_site_occupancy" << std::endl
      << "    _atom_site_adp_type" << std::endl;
   const long nbComp = comps.GetNbComponent();
   for (long i = 0; i < nbComp; ++i)
      if (comps(i).mpScattPow != nullptr && !overlaps[i])
         os << "    " << siteRows[i] << std::endl;
   os << std::endl
      << "# The following atoms have been excluded by Tarkel because they are" << std::endl
      << "# almost fully overlapping with another atom (d<0.5A)" << std::endl;
   for (long i = 0; i < nbComp; ++i)
      if (overlaps[i])
         os << "#    " << siteRows[i] << std::endl;
   os << std::endl;
}

// Writes comment lines only, since the occupancies in the site loop are the ones before
// correction. Dummies are listed as well.
void WriteCifOccupancyCorrections(std::ostream& os, const ScatteringComponentList& comps,
                                  const std::vector<std::string>& names)
{
   os << "#  Dynamical occupancy corrections found by Tarkel:" << std::endl
      << "#  values below 1. (100%) indicate a correction," << std::endl
      << "#  which means either that the atom is on a special position," << std::endl
      << "#  or that it is overlapping with another identical atom." << std::endl;
   for (long i = 0; i < comps.GetNbComponent(); ++i)
      os << "#   " << FormatString(names[i], 16) << " : " << FormatFloat(comps(i).mDynPopCorr, 6, 4)
         << std::endl;
   os << "#" << std::endl;
}

} // namespace

void Crystal::Print(std::ostream& os) const
{
   UnitCell::Print(os);
   const ScatteringComponentList& comps = GetScatteringComponentList();
   os << "List of scattering components (atoms): " << comps.GetNbComponent() << std::endl;
   // k counts through the joint list while j restarts for each scatterer: after a first scatterer
   // with 3 components, j = 0 goes with k = 3. The registry order must therefore be the order of
   // the joint list.
   long k = 0;
   for (long i = 0; i < mScattererRegistry.GetNb(); ++i)
   {
      const Scatterer& scatt = mScattererRegistry.GetObject(i);
      const ScatteringComponentList& own = scatt.GetScatteringComponentList();
      for (long j = 0; j < own.GetNbComponent(); ++j, ++k)
      {
         const ScatteringComponent& comp = own(j);
         os << FormatString(scatt.GetComponentName(j), 16) << " at : " << FormatFloat(comp.mX, 7, 4)
            << FormatFloat(comp.mY, 7, 4) << FormatFloat(comp.mZ, 7, 4)
            << ", Occup=" << FormatFloat(comp.mOccupancy, 6, 4) << " * "
            << FormatFloat(comps(k).mDynPopCorr, 6, 4) << " ,ScattPow:";
         if (comp.mpScattPow == nullptr)
            os << FormatString("Dummy", 16) << ", Biso=" << FormatString("         -", 10) << " ";
         else
            os << FormatString(comp.mpScattPow->GetName(), 16)
               << ", Biso=" << FormatFloat(comp.mpScattPow->GetBiso(), 10, 4);
         os << std::endl;
      }
   }
   os << std::endl
      << "Occupancy = occ * dyn, where:" << std::endl
      << "        - occ is the 'real' occupancy" << std::endl
      << "        - dyn is the dynamical occupancy correction, indicating  either" << std::endl
      << "          an atom on a special position, or several identical atoms " << std::endl
      << "          overlapping (dyn=0.5 -> atom on a symetry plane / 2fold axis.." << std::endl
      << "                               -> OR 2 atoms strictly overlapping)" << std::endl
      << std::endl;
   // Each component adds occupancy times symmetry positions times correction: occupancy 1, 8
   // positions and a correction of 0.5 count as 4 atoms.
   const int nbSym = GetSpaceGroup().GetNbSymmetricPositions(false, false);
   float total = 0;
   for (long i = 0; i < comps.GetNbComponent(); ++i)
      total += comps(i).mOccupancy * nbSym * comps(i).mDynPopCorr;
   os << " Total number of components (atoms) in one unit cell : " << total << std::endl
      << std::endl;
}

// Row and column r of the table belong to the r-th name, so the names are gathered in registry
// order, scatterer by scatterer, to match the component order.
void Crystal::PrintMinDistanceTable(float minDistance, std::ostream& os) const
{
   const CrystMatrix<float> dist = GetMinDistanceTable(minDistance);
   std::vector<std::string> names;
   for (long i = 0; i < mScattererRegistry.GetNb(); ++i)
   {
      const Scatterer& scatt = mScattererRegistry.GetObject(i);
      for (int j = 0; j < scatt.GetNbComponent(); ++j)
         names.push_back(scatt.GetComponentName(j));
   }
   os << "Table of minimal distances between all components (atoms)" << std::endl;
   os << std::string(15, ' ');
   for (const std::string& name : names)
      os << FormatString(name, 7);
   os << std::endl;
   for (std::size_t r = 0; r < names.size(); ++r)
   {
      os << FormatString(names[r], 14);
      for (std::size_t c = 0; c < names.size(); ++c)
         os << FormatFloat(dist(r, c), 6, 3);
      os << std::endl;
   }
}

// The sequence matters in two places: the block heading comes first, and CifSiteRows has to run
// before the corrections are written, because it fills componentNames.
void Crystal::CIFOutput(std::ostream& os) const
{
   WriteCifBlockStart(os, GetName());
   WriteCifAtomTypes(os, mScatteringPowerRegistry);
   WriteCifSymmetry(os, GetSpaceGroup());
   WriteCifCell(os, *this);
   const ScatteringComponentList& comps = GetScatteringComponentList();
   // Unknown distances are negative: they are no overlap.
   const std::vector<bool> overlaps = OverlappingComponents(comps, CalcMinDistance2(-1.f, -1.f));
   std::vector<std::string> componentNames;
   const std::vector<std::string> siteRows = CifSiteRows(mScattererRegistry, componentNames);
   WriteCifSites(os, comps, siteRows, overlaps);
   if (mUseDynPopCorr.GetChoice() == 1)
      WriteCifOccupancyCorrections(os, comps, componentNames);
}

} // namespace Varnex
