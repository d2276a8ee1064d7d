/*
 * Pins down the tree of parameter types and the ordering of clocks. The tree test walks a table of
 * type, name and parent, then asks IsKindOf about the root and the type itself; a second test
 * follows chains of ancestors by hand. The clock tests rely on one counter shared by the clocks,
 * which makes ticks of different clocks comparable, and the last one sets that counter to just
 * below a 32-bit boundary.
 */
#include <gtest/gtest.h>

#include "core/RefParType.h"
#include "core/RefinableObjClock.h"

using namespace Varnex;

TEST(RefParType, TreeHasTheNamesAndParentsOfTheProgram)
{
   struct Node
   {
      const RefParType* type;
      const char* name;
      const RefParType* parent;
   };
   // Names are compared character by character, so the blank at the end of "Dihedral Angles "
   // counts. Two types sit deeper or higher than their names suggest: Anisotropic is a child of
   // Isotropic, and Scale Factor hangs directly from the root.
   const std::vector<Node> nodes = {
       {gRootParType, "Varnex++", nullptr},
       {gParTypeScatterer, "Scatterer", gRootParType},
       {gParTypeTranslation, "Translation", gParTypeScatterer},
       {gParTypeTranslationX, "Translation along X", gParTypeTranslation},
       {gParTypeTranslationY, "Translation along Y", gParTypeTranslation},
       {gParTypeTranslationZ, "Translation along Z", gParTypeTranslation},
       {gParTypeOrientation, "Orientation", gParTypeScatterer},
       {gParTypeConformation, "Conformation", gParTypeScatterer},
       {gParTypeBondLength, "BondLengths", gParTypeConformation},
       {gParTypeBondAngle, "Bond Angles", gParTypeConformation},
       {gParTypeDihedralAngle, "Dihedral Angles ", gParTypeConformation},
       {gParTypeOrthX, "Orth. X coordinates", gParTypeConformation},
       {gParTypeOrthY, "Orth. Y coordinates", gParTypeConformation},
       {gParTypeOrthZ, "Orth. Z coordinates", gParTypeConformation},
       {gParTypeOccupancy, "Occupancy", gParTypeScatterer},
       {gParTypeScatteringPower, "Scattering Power", gRootParType},
       {gParTypeResonant, "Resonant Scatt.", gParTypeScatteringPower},
       {gParTypeTemperature, "Temperature", gParTypeScatteringPower},
       {gParTypeIsotropic, "Isotropic", gParTypeTemperature},
       {gParTypeAnisotropic, "Anisotropic", gParTypeIsotropic},
       {gParTypeCrystal, "Crystal", gRootParType},
       {gParTypeUnitCell, "Unit Cell", gParTypeCrystal},
       {gParTypeLatticeLength, "Length", gParTypeUnitCell},
       {gParTypeLatticeAngle, "Angle", gParTypeUnitCell},
       {gParTypeScatteringData, "Scattering Data", gRootParType},
       {gParTypeScaleFactor, "Scale Factor", gRootParType},
       {gParTypeProfile, "Profile", gParTypeScatteringData},
       {gParTypeProfileType, "Type", gParTypeProfile},
       {gParTypeProfileWidth, "Width", gParTypeProfile},
       {gParTypeProfileAsymmetry, "Asymmetry", gParTypeProfile},
       {gParTypeCorrection, "Correction", gParTypeScatteringData},
       {gParTypeIntensityCorrection, "Intensities", gParTypeCorrection},
       {gParTypeAbsorption, "Absorption", gParTypeIntensityCorrection},
       {gParTypePolarization, "Polarization", gParTypeIntensityCorrection},
       {gParTypeExtinction, "Extinction", gParTypeIntensityCorrection},
       {gParTypeReflectionPosition, "Reflections Positions", gParTypeCorrection},
       {gParTypeBackground, "Background", gParTypeScatteringData},
       {gParTypeRadiation, "Radiation", gRootParType},
       {gParTypeWavelength, "Wavelength", gParTypeRadiation},
   };
   // Adding a row for a new type means raising this count as well.
   ASSERT_EQ(39u, nodes.size());
   for (const Node& n : nodes)
   {
      ASSERT_NE(nullptr, n.type);
      EXPECT_EQ(n.name, n.type->GetName());
      EXPECT_EQ(n.parent, n.type->GetParent()) << n.name;
      EXPECT_TRUE(n.type->IsKindOf(gRootParType));
      EXPECT_TRUE(n.type->IsKindOf(n.type));
      // The root is a kind of itself, so it must be left out of the check that the relation does
      // not hold downwards.
      if (n.type != gRootParType)
      {
         EXPECT_FALSE(gRootParType->IsKindOf(n.type));
      }
   }
}

TEST(RefParType, KindOfFollowsAncestorsOnly)
{
   EXPECT_TRUE(gParTypeAnisotropic->IsKindOf(gParTypeIsotropic));
   EXPECT_TRUE(gParTypeAnisotropic->IsKindOf(gParTypeTemperature));
   // Three steps up: Anisotropic, Isotropic, Temperature, Scattering Power.
   EXPECT_TRUE(gParTypeAnisotropic->IsKindOf(gParTypeScatteringPower));
   EXPECT_FALSE(gParTypeIsotropic->IsKindOf(gParTypeAnisotropic));
   EXPECT_FALSE(gParTypeScaleFactor->IsKindOf(gParTypeScatteringData));
   EXPECT_TRUE(gParTypeLatticeAngle->IsKindOf(gParTypeCrystal));
   EXPECT_FALSE(gParTypeTranslationX->IsKindOf(gParTypeTranslationY));
}

TEST(RefinableObjClock, TicksAreStrictlyIncreasingAcrossClocks)
{
   RefinableObjClock a, b;
   // Two clocks that have not ticked compare as equal, neither older nor newer.
   EXPECT_FALSE(a < b);
   EXPECT_FALSE(a > b);
   a.Tick();
   b.Tick();
   EXPECT_TRUE(a < b);
   EXPECT_TRUE(b > a);
   // Ticking a again takes it past b, because the new value comes from the shared counter and not
   // from a's own last value.
   a.Tick();
   EXPECT_TRUE(a > b);
   RefinableObjClock c;
   c.Tick();
   c.Reset();
   // Although c ticked last, Reset puts it behind both clocks that have ticked.
   EXPECT_TRUE(c < a);
   EXPECT_TRUE(c < b);
}

TEST(RefinableObjClock, LowWordWrapCarriesIntoHighWord)
{
   // The first tick gives 0xFFFFFFFF, the next 0x100000000, stored as high word 1 and low word 0.
   // A comparison of low words alone would call the second clock the older one.
   SetClockCounterForTests(0xFFFFFFFEull);
   RefinableObjClock before, after;
   before.Tick();
   EXPECT_EQ(0xFFFFFFFFu, before.GetLowWord());
   EXPECT_EQ(0u, before.GetHighWord());
   after.Tick();
   EXPECT_EQ(0u, after.GetLowWord());
   EXPECT_EQ(1u, after.GetHighWord());
   EXPECT_TRUE(before < after);
}
