#ifndef VARNEX_CRYSTAL_FENSKEHALLZMATRIX_H
#define VARNEX_CRYSTAL_FENSKEHALLZMATRIX_H

#include <iosfwd>
#include <string>
#include <vector>

namespace Varnex
{

// One atom of a Fenske-Hall Z-matrix file, as the file has it: references are 1-based numbers
// of earlier atoms (0 where the line has none: the bond atom of atom 1, the angle atom of atoms 1
// and 2, the dihedral atom of atoms 1 to 3), lengths in angstrom and angles in degrees.
struct FenskeHallAtom
{
   std::string symbol;
   int bondAtom = 0;
   float bondLength = 0;
   int angleAtom = 0;
   float bondAngle = 0;
   int dihedAtom = 0;
   float dihedralAngle = 0;
   // The file line on which the atom begins, for messages about it.
   int line = 0;
};

// Reads a whole Fenske-Hall Z-matrix: an optional title line (when the first character is not a
// digit), the atom count N, then N atoms of blank-separated words: "symbol n" for the first,
// "symbol b r" for the second, "symbol b r a theta" for the third and "symbol b r a theta d tau"
// for the others. Every word is checked: a missing or non-numeric word, a count below 1, a
// reference that is not a distinct earlier atom or a title of 100 characters or more raises
// VarnexException naming the line. Writes the title notice and an echo of every atom to
// standard output.
std::vector<FenskeHallAtom> ReadFenskeHallZMatrix(std::istream& is);

// Writes the same layout without a title; numbers in the default six-digit format whatever the
// stream's settings. Nothing at all for no atom.
void WriteFenskeHallZMatrix(std::ostream& os, const std::vector<FenskeHallAtom>& atoms);

} // namespace Varnex

#endif
