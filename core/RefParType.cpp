#include "core/RefParType.h"

namespace Varnex
{

RefParType::RefParType(const std::string& name) : mpParent(nullptr), mName(name) {}

RefParType::RefParType(const RefParType* parent, const std::string& name)
    : mpParent(parent), mName(name)
{
}

bool RefParType::IsKindOf(const RefParType* type) const
{
   for (const RefParType* t = this; t != nullptr; t = t->mpParent)
      if (t == type)
         return true;
   return false;
}

// Never deleted: the tree lives until the process ends.
const RefParType* const gRootParType = new RefParType("Varnex++");

const RefParType* const gParTypeScatterer = new RefParType(gRootParType, "Scatterer");
const RefParType* const gParTypeTranslation = new RefParType(gParTypeScatterer, "Translation");
const RefParType* const gParTypeTranslationX =
    new RefParType(gParTypeTranslation, "Translation along X");
const RefParType* const gParTypeTranslationY =
    new RefParType(gParTypeTranslation, "Translation along Y");
const RefParType* const gParTypeTranslationZ =
    new RefParType(gParTypeTranslation, "Translation along Z");
const RefParType* const gParTypeOrientation = new RefParType(gParTypeScatterer, "Orientation");
const RefParType* const gParTypeConformation = new RefParType(gParTypeScatterer, "Conformation");
const RefParType* const gParTypeBondLength = new RefParType(gParTypeConformation, "BondLengths");
const RefParType* const gParTypeBondAngle = new RefParType(gParTypeConformation, "Bond Angles");
const RefParType* const gParTypeDihedralAngle =
    new RefParType(gParTypeConformation, "Dihedral Angles ");
const RefParType* const gParTypeOrthX = new RefParType(gParTypeConformation, "Orth. X coordinates");
const RefParType* const gParTypeOrthY = new RefParType(gParTypeConformation, "Orth. Y coordinates");
const RefParType* const gParTypeOrthZ = new RefParType(gParTypeConformation, "Orth. Z coordinates");
const RefParType* const gParTypeOccupancy = new RefParType(gParTypeScatterer, "Occupancy");

const RefParType* const gParTypeScatteringPower = new RefParType(gRootParType, "Scattering Power");
const RefParType* const gParTypeResonant =
    new RefParType(gParTypeScatteringPower, "Resonant Scatt.");
const RefParType* const gParTypeTemperature =
    new RefParType(gParTypeScatteringPower, "Temperature");
const RefParType* const gParTypeIsotropic = new RefParType(gParTypeTemperature, "Isotropic");
const RefParType* const gParTypeAnisotropic = new RefParType(gParTypeIsotropic, "Anisotropic");

const RefParType* const gParTypeCrystal = new RefParType(gRootParType, "Crystal");
const RefParType* const gParTypeUnitCell = new RefParType(gParTypeCrystal, "Unit Cell");
const RefParType* const gParTypeLatticeLength = new RefParType(gParTypeUnitCell, "Length");
const RefParType* const gParTypeLatticeAngle = new RefParType(gParTypeUnitCell, "Angle");

const RefParType* const gParTypeScatteringData = new RefParType(gRootParType, "Scattering Data");
const RefParType* const gParTypeScaleFactor = new RefParType(gRootParType, "Scale Factor");
const RefParType* const gParTypeProfile = new RefParType(gParTypeScatteringData, "Profile");
const RefParType* const gParTypeProfileType = new RefParType(gParTypeProfile, "Type");
const RefParType* const gParTypeProfileWidth = new RefParType(gParTypeProfile, "Width");
const RefParType* const gParTypeProfileAsymmetry = new RefParType(gParTypeProfile, "Asymmetry");
const RefParType* const gParTypeCorrection = new RefParType(gParTypeScatteringData, "Correction");
const RefParType* const gParTypeIntensityCorrection =
    new RefParType(gParTypeCorrection, "Intensities");
const RefParType* const gParTypeAbsorption =
    new RefParType(gParTypeIntensityCorrection, "Absorption");
const RefParType* const gParTypePolarization =
    new RefParType(gParTypeIntensityCorrection, "Polarization");
const RefParType* const gParTypeExtinction =
    new RefParType(gParTypeIntensityCorrection, "Extinction");
const RefParType* const gParTypeReflectionPosition =
    new RefParType(gParTypeCorrection, "Reflections Positions");
const RefParType* const gParTypeBackground = new RefParType(gParTypeScatteringData, "Background");
const RefParType* const gParTypeRadiation = new RefParType(gRootParType, "Radiation");
const RefParType* const gParTypeWavelength = new RefParType(gParTypeRadiation, "Wavelength");

} // namespace Varnex
