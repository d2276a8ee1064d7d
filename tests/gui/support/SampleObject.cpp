/*
 * Builds a refinable object whose parameters point at its own float members, so a change through a
 * parameter shows directly in mX, mAngle or mHidden.
 */
#include "SampleObject.h"

#include "core/RefParType.h"
#include "core/RefinablePar.h"

namespace VarnexTest
{

namespace
{
const std::string kShapeName = "Shape";
const std::string kShapeChoices[] = {"Sphere", "Cube", "Rod"};
} // namespace

SampleObject::SampleObject(const std::string& name, bool withSubObject)
{
   using Varnex::RefinablePar;
   SetName(name);
   AddPar(new RefinablePar("x", &mX, 0, 1, Varnex::gParTypeTranslationX, 0, true, false, true,
                           false, 1, 1));
   // Stored in radians; the factor 57.29578 turns the default pi/2 into 90 degrees.
   AddPar(new RefinablePar("angle", &mAngle, 0, 3.1415927f, Varnex::gParTypeBondAngle, 0, false,
                           false, true, false, 57.29578f, 1));
   AddPar(new RefinablePar("hidden", &mHidden, 0, 10, Varnex::gParTypeOccupancy, 0, false, false,
                           false, false, 1, 1));
   mShape.Init(3, &kShapeName, kShapeChoices);
   AddOption(&mShape);
   if (withSubObject)
   {
      // The default withSubObject = false stops the nesting after one level.
      mpSub = new SampleObject(name + "-sub");
      mpSub->mX = 0.5f;
      AddSubObject(*mpSub);
   }
}

SampleObject::~SampleObject()
{
   if (mpSub != nullptr)
   {
      // Unregister before deleting, so the base class is not left with a dangling sub-object.
      RemoveSubObject(*mpSub);
      delete mpSub;
   }
}

const std::string& SampleObject::GetClassName() const
{
   static const std::string className = "SampleObject";
   return className;
}

} // namespace VarnexTest
