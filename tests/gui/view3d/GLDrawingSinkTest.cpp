#include <gtest/gtest.h>

#include "gui/view3d/GLDrawingSink.h"
#include "gui/view3d/RecordingSink.h"

using namespace Varnex;

// The OpenGL sink links against GL and GLU and can be made and dropped with no context; a list
// compiled with no context current stays unnamed and calling it does nothing.
TEST(GLDrawingSinkTest, NeedsNoContextUntilItDraws)
{
   {
      GLDrawingSink sink(0);
   }
   RecordingSink scene;
   scene.Sphere(1, 10, 10);
   GLDisplayList list;
   list.Compile(scene, 0);
   EXPECT_EQ(list.GetName(), 0u);
   list.Call();
}
