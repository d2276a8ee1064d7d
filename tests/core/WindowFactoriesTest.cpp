#include <gtest/gtest.h>

#include "core/WindowFactories.h"

using namespace Varnex;

// Without the GUI nothing may ever build a window: every factory stays unset.
TEST(WindowFactories, NoneIsSetWithoutTheGui)
{
   EXPECT_EQ(UnsetWindowFactories().size(), 19u);
}
