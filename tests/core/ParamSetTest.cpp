/*
 * Covers saved sets of parameter values: how their ids are given out, what saving and restoring
 * touch, and what an unknown id does. A set records every listed parameter, but restoring writes
 * back only those that are free and in use.
 */
#include <gtest/gtest.h>

#include "core/RefinableObj.h"
#include "support/TestSupport.h"

using namespace Varnex;
using VarnexTest::CoutCapture;

namespace
{
RefinablePar Par(const std::string& name, float* v, float min = 0, float max = 10)
{
   return RefinablePar(name, v, min, max, gRootParType, 0, true, false, true, false, 1, 1);
}
} // namespace

TEST(ParamSet, IdsAreTheSmallestFreeOnesAndStartAgainAfterErasing)
{
   RefinableObj obj;
   EXPECT_EQ(0u, obj.CreateParamSet("Best"));
   EXPECT_EQ(1u, obj.CreateParamSet("Last"));
   EXPECT_EQ(2u, obj.CreateParamSet());
   obj.EraseAllParamSets();
   EXPECT_EQ(0u, obj.CreateParamSet());
}

TEST(ParamSet, RestoreSetsOnlyFreeParametersInUse)
{
   float v[4] = {1, 2, 3, 4};
   RefinableObj obj;
   for (int i = 0; i < 4; ++i)
      obj.AddPar(Par(std::string(1, char('a' + i)), &v[i]));
   obj.GetPar(1).SetFixed(true);
   obj.GetPar(2).SetUsed(false);
   // Saves 1, 2, 3, 4. After all four are set to 9, restoring gives 1, 9, 9, 4, because b is fixed
   // and c is unused.
   const unsigned long id = obj.CreateParamSet("saved");
   const CrystVector<float>& saved = obj.GetParamSetValues(id);
   ASSERT_EQ(4, saved.GetNbElement());
   EXPECT_EQ(2, saved(1)) << "fixed parameters are saved too";

   RefinableObjClock clock;
   obj.GetPar(0).AttachClock(clock);
   for (float& x : v)
      x = 9;
   const RefinableObjClock before = clock;
   obj.RestoreParamSet(id);
   EXPECT_EQ(1, v[0]);
   EXPECT_EQ(9, v[1]) << "fixed keeps its current value";
   EXPECT_EQ(9, v[2]) << "unused keeps its current value";
   EXPECT_EQ(4, v[3]);
   EXPECT_TRUE(clock > before);

   v[0] = 5;
   // Saving to an existing id overwrites the set, so the first value goes from 1 to 5.
   obj.SaveParamSet(id);
   EXPECT_EQ(5, obj.GetParamSetValues(id)(0));
}

TEST(ParamSet, RestoreAfterTheListGrewCoversOnlyTheSavedParameters)
{
   float a = 1, b = 2;
   RefinableObj obj;
   obj.AddPar(Par("a", &a));
   const unsigned long id = obj.CreateParamSet();
   // The set holds one value while the list now has two, so restoring must stop at the saved
   // length and leave b at 2.
   obj.AddPar(Par("b", &b));
   a = 7;
   obj.RestoreParamSet(id);
   EXPECT_EQ(1, a);
   EXPECT_EQ(2, b);
}

TEST(ParamSet, UnknownIdRaisesInsteadOfEndingTheProcess)
{
   VarnexTest::TempDir dir;
   float a = 1;
   RefinableObj obj;
   obj.AddPar(Par("a", &a));
   const unsigned long id = obj.CreateParamSet();
   // Resetting the parameter list also drops the saved sets, so an id that was valid a moment ago
   // is now unknown, just like id + 5, which was never given out.
   obj.ResetParList();
   for (int op = 0; op < 3; ++op)
   {
      CoutCapture out;
      try
      {
         if (op == 0)
            obj.RestoreParamSet(id);
         else if (op == 1)
            obj.SaveParamSet(id + 5);
         else
            obj.GetParamSetValues(id);
         ADD_FAILURE() << "no exception for operation " << op;
      }
      catch (const VarnexException& e)
      {
         EXPECT_STREQ("RefinableObj::FindParamSet(long): Unknown saved set !", e.what());
      }
      EXPECT_EQ(0u, out.str().find("RefinableObj::FindParamSet(long): Unknown saved set !\n"));
   }
}
