#ifndef VARNEX_CRYSTAL_ATOMICDATA_H
#define VARNEX_CRYSTAL_ATOMICDATA_H

#include <cstddef>

namespace Varnex
{

// Constant tables about elements and ions, and lookups by a label as a user types it ("Fe",
// "fe3+", "O2-", "Cval"). Every table ends with a row whose label is null (the colour table: an
// empty name). Everything here is read-only and safe to call from any thread.

struct ElementRow
{
   int Z;
   const char* symbol;
   const char* name;
   float mass;
};

// f(s) = c + sum a_i exp(-b_i s^2), b in Angstrom squared.
struct FormFactor4GRow
{
   const char* label;
   float a[4];
   float b[4];
   float c;
};

struct FormFactor5GRow
{
   const char* label;
   float a[5];
   float b[5];
   float c;
};

struct IonRadiusRow
{
   const char* label;
   float radius; // Angstrom
};

struct XRayTubeLineRow
{
   const char* name;
   float wavelength; // Angstrom
};

struct NeutronScatteringLengthRow
{
   const char* label;
   float bReal;      // fm
   float bImag;      // fm
   float absorption; // barn
};

// f1 counts all electrons of the atom; f1 = kResonantNotTabulated where there is no value.
struct ResonantPoint
{
   float energy; // eV
   float f1;
   float f2;
};

struct ResonantTableRow
{
   const char* symbol;
   const ResonantPoint* points; // ends with an all-zero point
};

struct NamedColourRow
{
   const char* name;
   float red;
   float green;
   float blue;
};

inline constexpr float kResonantNotTabulated = -9999.f;

extern const ElementRow gElementTable[];
extern const FormFactor4GRow gFormFactor4GTable[];
extern const FormFactor5GRow gFormFactor5GTable[];
extern const IonRadiusRow gIonRadiusTable[];
extern const XRayTubeLineRow gXRayTubeLineTable[];
extern const NeutronScatteringLengthRow gNeutronScatteringLengthTable[];
extern const ResonantTableRow gResonantTableIndex[];
extern const NamedColourRow gNamedColourTable[];

// Writes the lookup key of a label into the buffer (at most size - 1 characters and a null):
// upper case, blanks skipped in front, a charge written as digit then sign ("Fe+" gives "FE1+"),
// a digit without a sign dropped ("Fe3" gives "FE"). In strict mode a label that does not end
// where the key ends gives an empty key.
void NormalizeAtomLabel(const char* label, bool strict, char* buffer, std::size_t size);

// The lookups return the row of the label, or null. A label without its own row gets, in
// non-strict mode, the row sharing its longest prefix, but only a row of the same element: an ion
// falls back on its atom ("Fe+" on "Fe"), "Pu" never on "P".
const ElementRow* FindElement(const char* label, bool strict);
const FormFactor4GRow* FindFormFactor4G(const char* label, bool strict);
const FormFactor5GRow* FindFormFactor5G(const char* label, bool strict);
const IonRadiusRow* FindIonRadius(const char* label, bool strict);
const NeutronScatteringLengthRow* FindNeutronScatteringLength(const char* label, bool strict);
const ResonantTableRow* FindResonantTable(const char* label, bool strict);

// Case-insensitive, whole name only ("cua1" finds "CuA1").
const XRayTubeLineRow* FindXRayTubeLine(const char* name);

// x = (sin(theta)/lambda)^2.
double EvalFormFactor4G(const FormFactor4GRow& row, double x);
double EvalFormFactor5G(const FormFactor5GRow& row, double x);

// f' (f1 - Z) and f'' at a photon energy in eV, interpolated linearly between tabulated
// energies. Both are kResonantNotTabulated when the label, the energy or either bracketing row
// has no value.
void GetResonantTerms(const char* label, double energy, float& fprime, float& fsecond);

} // namespace Varnex

#endif
