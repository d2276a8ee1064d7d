/*
 * Checks that the work repeated on each trial of a run, namely moving, reading the cost, saving
 * and restoring, leaves the allocation counter unchanged. Three linked objects share twelve
 * parameters and a fourth gathers them all. The free-parameter indices and the saved sets are
 * built before the first count is read, because that setup may allocate.
 */
#include <gtest/gtest.h>

#include "core/Random.h"
#include "core/RefinableObj.h"
#include "support/AllocationCounter.h"

using namespace Varnex;

TEST(PerTrialOperations, AllocateNothingOnceARunHasStarted)
{
   float values[12];
   RefinableObjClock clock;
   RefinableObj power, scatterer, top, gatherer;
   RefinableObj* owners[3] = {&top, &scatterer, &power};
   const RefParType* types[3] = {gParTypeTranslationX, gParTypeOrientation, gParTypeIsotropic};
   for (int i = 0; i < 12; ++i)
   {
      // Every fourth parameter is limited, number 5 is fixed and each one is periodic, so the
      // trials meet several kinds.
      values[i] = 0.5f;
      RefinablePar par("p" + std::to_string(i), &values[i], 0, 1, types[i % 3], i % 2, i % 4 == 0,
                       i == 5, true, true, 1, 1);
      par.AttachClock(clock);
      owners[i % 3]->AddPar(par);
   }
   top.AddSubObject(scatterer);
   top.AddSubObject(power);
   scatterer.AddSubObject(power);
   gatherer.SetDeleteParamsOnDestroy(false);
   for (RefinableObj* o : owners)
   {
      o->UpdateFreeParIndex();
      gatherer.AddPar(*o);
   }
   gatherer.UpdateFreeParIndex();
   const unsigned long best = gatherer.CreateParamSet("Best");
   const unsigned long last = gatherer.CreateParamSet("Last");
   const unsigned long own = top.CreateParamSet("own");
   SeedRandom(1);

   const long before = VarnexTest::NbAllocation();
   float cost = 0;
   for (int trial = 0; trial < 1000; ++trial)
   {
      top.ClearRandomMoveFlag();
      top.RandomMove(2, gRootParType);
      cost += top.GetLogLikelihood();
      if (trial % 3 == 0)
      {
         gatherer.SaveParamSet(last);
         top.SaveParamSet(own);
      }
      else
         gatherer.RestoreParamSet(last);
      if (trial % 100 == 0)
         gatherer.SaveParamSet(best);
   }
   // The gathered set was last saved on trial 900 and top's own on trial 999, both after moves, so
   // restoring them does not bring back the initial 0.5.
   gatherer.RestoreParamSet(best);
   top.RestoreParamSet(own);
   EXPECT_EQ(0, VarnexTest::NbAllocation() - before);
   EXPECT_EQ(0, cost);
   EXPECT_NE(0.5f, values[0]) << "the trials did move the parameters";

   const long counted = VarnexTest::NbAllocation();
   top.CreateParamSet("one more");
   EXPECT_GT(VarnexTest::NbAllocation(), counted) << "the counter does see the model's allocations";
}
