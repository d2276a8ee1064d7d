/*
 * Defines the tree of parameter types and the test that tells whether one type belongs to another.
 * Each node knows only its parent, so a question is answered by climbing from the node towards the
 * root. The nodes are static objects reached through constant pointers, and a type is identified
 * by its address, not by its name. Where a node hangs therefore decides which group operations
 * reach it.
 */
#include "core/RefParType.h"

#include "core/StartupOrder.h"

namespace Varnex
{

// Makes a root: the null parent is what ends the climb in IsKindOf.
RefParType::RefParType(const std::string& name) : mpParent(nullptr), mName(name) {}

// Only the parent's address is kept. The parent is neither copied nor owned, so it must live as
// long as its children are queried.
RefParType::RefParType(const RefParType* parent, const std::string& name)
    : mpParent(parent), mName(name)
{
}

// True for the type itself and for each of its ancestors. gParTypeTranslationX climbs to
// Translation, Scatterer and the root, so it is a kind of all three; asked the other way round,
// Scatterer is not a kind of TranslationX. A null type gives false, since the loop ends before
// comparing null.
bool RefParType::IsKindOf(const RefParType* type) const
{
   for (const RefParType* t = this; t != nullptr; t = t->mpParent)
      if (t == type)
         return true;
   return false;
}

// Built before any ordinary static object and destroyed after all of them; the pointers are
// constant-initialised addresses.
VARNEX_REGISTRY_STARTUP static RefParType sRootParType("Varnex++");
const RefParType* const gRootParType = &sRootParType;

// The constructor stores the parent pointer without reading the parent. A new type needs the same
// startup macro, or it would be built along with the ordinary static objects, some of which may
// already want to use it.
VARNEX_REGISTRY_STARTUP static RefParType sParTypeScatterer(gRootParType, "Scatterer");
const RefParType* const gParTypeScatterer = &sParTypeScatterer;
// The three axes are siblings below this node: a test against gParTypeTranslation takes them
// together, while a test against one axis leaves the other two out.
VARNEX_REGISTRY_STARTUP static RefParType sParTypeTranslation(gParTypeScatterer, "Translation");
const RefParType* const gParTypeTranslation = &sParTypeTranslation;
VARNEX_REGISTRY_STARTUP static RefParType sParTypeTranslationX(gParTypeTranslation,
                                                               "Translation along X");
const RefParType* const gParTypeTranslationX = &sParTypeTranslationX;
VARNEX_REGISTRY_STARTUP static RefParType sParTypeTranslationY(gParTypeTranslation,
                                                               "Translation along Y");
const RefParType* const gParTypeTranslationY = &sParTypeTranslationY;
VARNEX_REGISTRY_STARTUP static RefParType sParTypeTranslationZ(gParTypeTranslation,
                                                               "Translation along Z");
const RefParType* const gParTypeTranslationZ = &sParTypeTranslationZ;
// A direct child of Scatterer, so neither a translation nor a conformation test matches it.
VARNEX_REGISTRY_STARTUP static RefParType sParTypeOrientation(gParTypeScatterer, "Orientation");
const RefParType* const gParTypeOrientation = &sParTypeOrientation;
// Gathers the internal geometry: bond lengths, bond angles, dihedral angles and orthogonal
// coordinates all answer to this one type.
VARNEX_REGISTRY_STARTUP static RefParType sParTypeConformation(gParTypeScatterer, "Conformation");
const RefParType* const gParTypeConformation = &sParTypeConformation;
VARNEX_REGISTRY_STARTUP static RefParType sParTypeBondLength(gParTypeConformation, "BondLengths");
const RefParType* const gParTypeBondLength = &sParTypeBondLength;
VARNEX_REGISTRY_STARTUP static RefParType sParTypeBondAngle(gParTypeConformation, "Bond Angles");
const RefParType* const gParTypeBondAngle = &sParTypeBondAngle;
VARNEX_REGISTRY_STARTUP static RefParType sParTypeDihedralAngle(gParTypeConformation,
                                                                "Dihedral Angles ");
const RefParType* const gParTypeDihedralAngle = &sParTypeDihedralAngle;
// These coordinates belong to Conformation, so a test against gParTypeTranslation does not match
// them although they too are positions along axes.
VARNEX_REGISTRY_STARTUP static RefParType sParTypeOrthX(gParTypeConformation,
                                                        "Orth. X coordinates");
const RefParType* const gParTypeOrthX = &sParTypeOrthX;
VARNEX_REGISTRY_STARTUP static RefParType sParTypeOrthY(gParTypeConformation,
                                                        "Orth. Y coordinates");
const RefParType* const gParTypeOrthY = &sParTypeOrthY;
VARNEX_REGISTRY_STARTUP static RefParType sParTypeOrthZ(gParTypeConformation,
                                                        "Orth. Z coordinates");
const RefParType* const gParTypeOrthZ = &sParTypeOrthZ;
// Hangs on Scatterer, beside Conformation, and not on the scattering power branch.
VARNEX_REGISTRY_STARTUP static RefParType sParTypeOccupancy(gParTypeScatterer, "Occupancy");
const RefParType* const gParTypeOccupancy = &sParTypeOccupancy;

// Starts a second branch at the root: a test against gParTypeScatterer does not match anything
// below this node.
VARNEX_REGISTRY_STARTUP static RefParType sParTypeScatteringPower(gRootParType, "Scattering Power");
const RefParType* const gParTypeScatteringPower = &sParTypeScatteringPower;
VARNEX_REGISTRY_STARTUP static RefParType sParTypeResonant(gParTypeScatteringPower,
                                                           "Resonant Scatt.");
const RefParType* const gParTypeResonant = &sParTypeResonant;
VARNEX_REGISTRY_STARTUP static RefParType sParTypeTemperature(gParTypeScatteringPower,
                                                              "Temperature");
const RefParType* const gParTypeTemperature = &sParTypeTemperature;
VARNEX_REGISTRY_STARTUP static RefParType sParTypeIsotropic(gParTypeTemperature, "Isotropic");
const RefParType* const gParTypeIsotropic = &sParTypeIsotropic;
// The parent is Isotropic, not Temperature. An anisotropic parameter thus also passes a test
// against gParTypeIsotropic; code that must tell the two apart has to ask for gParTypeAnisotropic
// first.
VARNEX_REGISTRY_STARTUP static RefParType sParTypeAnisotropic(gParTypeIsotropic, "Anisotropic");
const RefParType* const gParTypeAnisotropic = &sParTypeAnisotropic;

// The cell lengths and angles sit two levels below this node, under Unit Cell, so a test against
// either ancestor takes in both.
VARNEX_REGISTRY_STARTUP static RefParType sParTypeCrystal(gRootParType, "Crystal");
const RefParType* const gParTypeCrystal = &sParTypeCrystal;
VARNEX_REGISTRY_STARTUP static RefParType sParTypeUnitCell(gParTypeCrystal, "Unit Cell");
const RefParType* const gParTypeUnitCell = &sParTypeUnitCell;
VARNEX_REGISTRY_STARTUP static RefParType sParTypeLatticeLength(gParTypeUnitCell, "Length");
const RefParType* const gParTypeLatticeLength = &sParTypeLatticeLength;
// Unrelated to gParTypeBondAngle, which lies in the Scatterer branch: no common type but the root
// matches both kinds of angle.
VARNEX_REGISTRY_STARTUP static RefParType sParTypeLatticeAngle(gParTypeUnitCell, "Angle");
const RefParType* const gParTypeLatticeAngle = &sParTypeLatticeAngle;

VARNEX_REGISTRY_STARTUP static RefParType sParTypeScatteringData(gRootParType, "Scattering Data");
const RefParType* const gParTypeScatteringData = &sParTypeScatteringData;
// Hangs on the root although it is declared among the data types, so acting on all of
// gParTypeScatteringData leaves scale factors alone.
VARNEX_REGISTRY_STARTUP static RefParType sParTypeScaleFactor(gRootParType, "Scale Factor");
const RefParType* const gParTypeScaleFactor = &sParTypeScaleFactor;
// Type, width and asymmetry are grouped here, so the peak shape can be picked as a whole without
// the corrections or the background.
VARNEX_REGISTRY_STARTUP static RefParType sParTypeProfile(gParTypeScatteringData, "Profile");
const RefParType* const gParTypeProfile = &sParTypeProfile;
VARNEX_REGISTRY_STARTUP static RefParType sParTypeProfileType(gParTypeProfile, "Type");
const RefParType* const gParTypeProfileType = &sParTypeProfileType;
VARNEX_REGISTRY_STARTUP static RefParType sParTypeProfileWidth(gParTypeProfile, "Width");
const RefParType* const gParTypeProfileWidth = &sParTypeProfileWidth;
VARNEX_REGISTRY_STARTUP static RefParType sParTypeProfileAsymmetry(gParTypeProfile, "Asymmetry");
const RefParType* const gParTypeProfileAsymmetry = &sParTypeProfileAsymmetry;
// Splits below into intensity corrections and reflection positions; a test against this node
// matches both.
VARNEX_REGISTRY_STARTUP static RefParType sParTypeCorrection(gParTypeScatteringData, "Correction");
const RefParType* const gParTypeCorrection = &sParTypeCorrection;
// Absorption, polarization and extinction lie under this node. Absorption, for example, climbs
// through Intensities, Correction and Scattering Data to the root.
VARNEX_REGISTRY_STARTUP static RefParType sParTypeIntensityCorrection(gParTypeCorrection,
                                                                      "Intensities");
const RefParType* const gParTypeIntensityCorrection = &sParTypeIntensityCorrection;
VARNEX_REGISTRY_STARTUP static RefParType sParTypeAbsorption(gParTypeIntensityCorrection,
                                                             "Absorption");
const RefParType* const gParTypeAbsorption = &sParTypeAbsorption;
VARNEX_REGISTRY_STARTUP static RefParType sParTypePolarization(gParTypeIntensityCorrection,
                                                               "Polarization");
const RefParType* const gParTypePolarization = &sParTypePolarization;
VARNEX_REGISTRY_STARTUP static RefParType sParTypeExtinction(gParTypeIntensityCorrection,
                                                             "Extinction");
const RefParType* const gParTypeExtinction = &sParTypeExtinction;
// A sibling of Intensities: it counts as a correction but not as an intensity correction.
VARNEX_REGISTRY_STARTUP static RefParType sParTypeReflectionPosition(gParTypeCorrection,
                                                                     "Reflections Positions");
const RefParType* const gParTypeReflectionPosition = &sParTypeReflectionPosition;
// A direct child of Scattering Data, so a test against gParTypeCorrection does not include it.
VARNEX_REGISTRY_STARTUP static RefParType sParTypeBackground(gParTypeScatteringData, "Background");
const RefParType* const gParTypeBackground = &sParTypeBackground;
// A separate branch at the root: the wavelength below it is not matched by a test against
// gParTypeScatteringData.
VARNEX_REGISTRY_STARTUP static RefParType sParTypeRadiation(gRootParType, "Radiation");
const RefParType* const gParTypeRadiation = &sParTypeRadiation;
VARNEX_REGISTRY_STARTUP static RefParType sParTypeWavelength(gParTypeRadiation, "Wavelength");
const RefParType* const gParTypeWavelength = &sParTypeWavelength;

} // namespace Varnex
