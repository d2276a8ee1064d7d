#ifndef VARNEX_CORE_REFPARTYPE_H
#define VARNEX_CORE_REFPARTYPE_H

#include <string>

namespace Varnex
{

// A node of the parameter-type tree. Operations that act on "all parameters of a kind" select
// every parameter whose type is the given one or a descendant of it.
class RefParType
{
public:
   explicit RefParType(const std::string& name);
   RefParType(const RefParType* parent, const std::string& name);
   RefParType(const RefParType&) = delete;
   RefParType& operator=(const RefParType&) = delete;

   bool IsKindOf(const RefParType* type) const;
   const std::string& GetName() const { return mName; }
   const RefParType* GetParent() const { return mpParent; }

private:
   const RefParType* mpParent;
   std::string mName;
};

// The whole tree is built here, in one translation unit, so that every type exists, in order,
// before any module creates a parameter.
extern const RefParType* const gRootParType;
extern const RefParType* const gParTypeScatterer;
extern const RefParType* const gParTypeTranslation;
extern const RefParType* const gParTypeTranslationX;
extern const RefParType* const gParTypeTranslationY;
extern const RefParType* const gParTypeTranslationZ;
extern const RefParType* const gParTypeOrientation;
extern const RefParType* const gParTypeConformation;
extern const RefParType* const gParTypeBondLength;
extern const RefParType* const gParTypeBondAngle;
extern const RefParType* const gParTypeDihedralAngle;
extern const RefParType* const gParTypeOrthX;
extern const RefParType* const gParTypeOrthY;
extern const RefParType* const gParTypeOrthZ;
extern const RefParType* const gParTypeOccupancy;
extern const RefParType* const gParTypeScatteringPower;
extern const RefParType* const gParTypeResonant;
extern const RefParType* const gParTypeTemperature;
extern const RefParType* const gParTypeIsotropic;
extern const RefParType* const gParTypeAnisotropic;
extern const RefParType* const gParTypeCrystal;
extern const RefParType* const gParTypeUnitCell;
extern const RefParType* const gParTypeLatticeLength;
extern const RefParType* const gParTypeLatticeAngle;
extern const RefParType* const gParTypeScatteringData;
extern const RefParType* const gParTypeScaleFactor;
extern const RefParType* const gParTypeProfile;
extern const RefParType* const gParTypeProfileType;
extern const RefParType* const gParTypeProfileWidth;
extern const RefParType* const gParTypeProfileAsymmetry;
extern const RefParType* const gParTypeCorrection;
extern const RefParType* const gParTypeIntensityCorrection;
extern const RefParType* const gParTypeAbsorption;
extern const RefParType* const gParTypePolarization;
extern const RefParType* const gParTypeExtinction;
extern const RefParType* const gParTypeReflectionPosition;
extern const RefParType* const gParTypeBackground;
extern const RefParType* const gParTypeRadiation;
extern const RefParType* const gParTypeWavelength;

} // namespace Varnex

#endif
