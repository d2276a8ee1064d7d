#ifndef VARNEX_TESTS_GUI_SAMPLEOBJECT_H
#define VARNEX_TESTS_GUI_SAMPLEOBJECT_H

#include <string>

#include "core/RefObjOpt.h"
#include "core/RefinableObj.h"

namespace VarnexTest
{

// A small refinable object for window tests: "x" (0.25, limited to [0, 1]), "angle" (pi/2,
// shown in degrees), "hidden" (not used), and the option "Shape" with three choices. With a
// sub-object (whose "x" is 0.5), that one's parameters belong to its optimisation too.
class SampleObject : public Varnex::RefinableObj
{
public:
   explicit SampleObject(const std::string& name, bool withSubObject = false);
   ~SampleObject() override;
   const std::string& GetClassName() const override;

   float mX = 0.25f;
   float mAngle = 1.5707964f;
   float mHidden = 3;
   Varnex::RefObjOpt mShape;
   SampleObject* mpSub = nullptr;
};

} // namespace VarnexTest

#endif
