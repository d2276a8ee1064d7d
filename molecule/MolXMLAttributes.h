#ifndef VARNEX_MOLECULE_MOLXMLATTRIBUTES_H
#define VARNEX_MOLECULE_MOLXMLATTRIBUTES_H

#include <string>

namespace Varnex
{

class MolAtom;
class Molecule;

// The number as the molecule's elements write their attributes: the stream's default notation
// in the C locale with six significant digits, or up to nine when fewer would not read back as the
// same float.
std::string MolXMLNumberText(float value);
// An angle kept in radians, written in degrees the same way: the fewest digits (six to nine) that
// MolXMLParseAngle reads back as the same float.
std::string MolXMLAngleText(float radians);

// Parses an attribute value of one of the molecule's elements; when it is not a number, says so
// on standard output (naming the element, its owner and the attribute) and returns false with
// `value` unchanged.
bool MolXMLParseFloat(const std::string& element, const std::string& owner,
                      const std::string& attribute, const std::string& text, float& value);

// An angle in degrees, kept in radians. The degrees are read in double precision, so that nine
// digits always give back the float that was written.
bool MolXMLParseAngle(const std::string& element, const std::string& owner,
                      const std::string& attribute, const std::string& text, float& radians);
// A restraint's sigma (an angle in degrees when `isAngle`), which must also be other than 0.
bool MolXMLParseSigma(const std::string& element, const std::string& owner, const std::string& text,
                      bool isAngle, float& sigma);

// The molecule's atom of that name (the last one, as Molecule::GetAtom finds it); when there is
// none, says so on standard output and returns null.
MolAtom* MolXMLFindAtom(Molecule& molecule, const std::string& element, const std::string& owner,
                        const std::string& attribute, const std::string& name);

} // namespace Varnex

#endif
