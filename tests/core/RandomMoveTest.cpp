/*
 * Tests random changes to a tree of objects, the numerical derivative used for least squares, the
 * grouping of parameters, and the functions that walk nested registries. Where an exact shift is
 * expected, a test seeds the generator, draws the numbers itself, seeds it again with the same
 * value and lets the object draw the same sequence. Moves rely on an up-to-date free-parameter
 * index and on a flag that must be cleared before each trial.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/Random.h"
#include "core/RefinableObj.h"
#include "support/TestSupport.h"

using namespace Varnex;

namespace
{
RefinablePar Par(const std::string& name, float* v, float min, float max, bool limited,
                 bool periodic, const RefParType* type = gRootParType)
{
   return RefinablePar(name, v, min, max, type, 0, limited, false, true, periodic, 1, 1);
}

// calc(x, y) = (x^2, 3x + y, sin x): a function with a known derivative.
class KnownFunction : public RefinableObj
{
public:
   KnownFunction()
   {
      // The parameters hold the addresses of mX and mY, so shifting a parameter changes what
      // GetLSQCalc computes.
      AddPar(Par("x", &mX, -10, 10, false, false));
      AddPar(Par("y", &mY, -10, 10, false, false));
   }
   unsigned int GetNbLSQFunction() const override { return 1; }
   // Returns a reference to a buffer that the next call overwrites, so a caller comparing two
   // results has to copy the first.
   const CrystVector<float>& GetLSQCalc(unsigned int) const override
   {
      mCalc.Resize(3);
      mCalc(0) = mX * mX;
      mCalc(1) = 3 * mX + mY;
      mCalc(2) = std::sin(mX);
      return mCalc;
   }
   float mX = 1.5f;
   float mY = 2;
   mutable CrystVector<float> mCalc;
};
} // namespace

TEST(FreeParIndex, ListsParametersThatAreNotFixedAndInUse)
{
   float v[4] = {};
   RefinableObj obj;
   // The loop variable is a reference into v, so &x - v is its index and the names run from p0 to
   // p3.
   for (float& x : v)
      obj.AddPar(Par("p" + std::to_string(&x - v), &x, 0, 1, true, false));
   obj.GetPar(0).SetFixed(true);
   obj.GetPar(2).SetUsed(false);
   obj.UpdateFreeParIndex();
   ASSERT_EQ(2, obj.GetNbFreePar());
   EXPECT_EQ(&obj.GetPar(1), &obj.GetFreePar(0));
   EXPECT_EQ(&obj.GetPar(3), &obj.GetFreePar(1));
}

TEST(RandomizeConfiguration, DrawsWithinLimitsAndPeriods)
{
   SeedRandom(12);
   float limited = 3, periodic = 0.5f, unbounded = 42, fixed = 3, sub = 5;
   RefinableObj subObj, obj;
   obj.AddPar(Par("limited", &limited, 2, 4, true, false));
   obj.AddPar(Par("periodic", &periodic, 0, 1, false, true));
   obj.AddPar(Par("unbounded", &unbounded, 0, 1, false, false));
   obj.AddPar(Par("fixed", &fixed, 2, 4, true, false));
   obj.GetPar(3).SetFixed(true);
   subObj.AddPar(Par("sub", &sub, 10, 20, true, false));
   obj.AddSubObject(subObj);

   // Each lowest value starts at the top of its range and each highest at the bottom, so the first
   // draw already replaces them or equals them.
   float lo[2] = {4, 1}, hi[2] = {2, 0};
   for (int trial = 0; trial < 200; ++trial)
   {
      obj.RandomizeConfiguration();
      ASSERT_GE(limited, 2);
      ASSERT_LE(limited, 4);
      ASSERT_GE(periodic, 0);
      ASSERT_LE(periodic, 1);
      // A parameter with neither limits nor a period has no range to draw from and keeps its
      // value.
      ASSERT_EQ(42, unbounded);
      ASSERT_EQ(3, fixed);
      ASSERT_GE(sub, 10);
      ASSERT_LE(sub, 20);
      lo[0] = std::min(lo[0], limited);
      hi[0] = std::max(hi[0], limited);
      lo[1] = std::min(lo[1], periodic);
      hi[1] = std::max(hi[1], periodic);
   }
   // Limited, periodic and unbounded count; the fixed one does not, and sub belongs to the other
   // object's index.
   EXPECT_EQ(3, obj.GetNbFreePar()) << "randomising rebuilds the index";
   // The lowest twentieth of a range is missed by 200 uniform draws with a probability of about
   // 0.00004, and the seed makes the outcome repeatable.
   EXPECT_LT(lo[0], 2.1f) << "the draws cover the range";
   EXPECT_GT(hi[0], 3.9f);
   EXPECT_LT(lo[1], 0.05f);
   EXPECT_GT(hi[1], 0.95f);
}

TEST(RandomMove, ShiftsEachFreeParameterOfTheTypeOncePerTrial)
{
   float x = 0.5f, occ = 0.5f, fixed = 0.5f, subX = 0.5f;
   RefinableObj subObj, obj;
   obj.AddPar(Par("x", &x, 0, 1, false, true, gParTypeTranslationX));
   obj.AddPar(Par("occ", &occ, 0, 1, true, false, gParTypeOccupancy));
   obj.AddPar(Par("fixed", &fixed, 0, 1, true, false, gParTypeTranslationY));
   obj.GetPar(2).SetFixed(true);
   subObj.AddPar(Par("subX", &subX, 0, 1, false, true, gParTypeTranslationX));
   obj.AddSubObject(subObj);
   // Each object has its own index, so both are rebuilt before the move.
   obj.UpdateFreeParIndex();
   subObj.UpdateFreeParIndex();

   const float amplitude = 4;
   SeedRandom(3);
   // The second number goes to subX, which shows that the object moves its own parameters before
   // its sub-objects and that occ and fixed use up no draw.
   const float r1 = RandomUniform(), r2 = RandomUniform();
   SeedRandom(3);
   obj.ClearRandomMoveFlag();
   obj.RandomMove(amplitude, gParTypeTranslation);
   const float step = 2 * obj.GetPar(0).GetMoveStep();
   // The shift is (r - 0.5) times twice the move step times the amplitude. With amplitude 4, r = 0
   // gives minus four steps and r = 1 would give plus four.
   EXPECT_FLOAT_EQ(0.5f + (r1 - 0.5f) * step * amplitude, x);
   EXPECT_FLOAT_EQ(0.5f + (r2 - 0.5f) * step * amplitude, subX);
   EXPECT_EQ(0.5f, occ) << "not a translation";
   EXPECT_EQ(0.5f, fixed);

   const float moved = x;
   // Both objects were already moved by the earlier call, so neither call changes anything until
   // the flag is cleared.
   subObj.RandomMove(amplitude, gParTypeTranslation);
   obj.RandomMove(amplitude, gParTypeTranslation);
   EXPECT_EQ(moved, x) << "no second move before the flag is cleared";

   obj.ClearRandomMoveFlag();
   obj.RandomMove(amplitude, gRootParType);
   EXPECT_NE(moved, x);
   EXPECT_NE(0.5f, occ);
   EXPECT_EQ(0.5f, fixed);
}

TEST(RandomMove, ZeroAmplitudeMovesNothingButTicks)
{
   float x = 0.5f;
   RefinableObjClock clock;
   RefinableObj obj;
   obj.AddPar(Par("x", &x, 0, 1, true, false));
   obj.GetPar(0).AttachClock(clock);
   obj.UpdateFreeParIndex();
   const RefinableObjClock before = clock;
   obj.ClearRandomMoveFlag();
   obj.RandomMove(0, gRootParType);
   EXPECT_EQ(0.5f, x);
   // The clock advances even though the value is the same, so anything comparing clocks sees a
   // change.
   EXPECT_TRUE(clock > before);
}

// The shared object hangs below both a and b. Its flag is set by the first walk, so the second
// passes over it, and the result matches a single draw.
TEST(RandomMove, ObjectReachedTwiceMovesOnce)
{
   float x = 0.5f;
   RefinableObj shared, a, b;
   shared.AddPar(Par("x", &x, -100, 100, false, false));
   shared.UpdateFreeParIndex();
   a.AddSubObject(shared);
   b.AddSubObject(shared);
   SeedRandom(5);
   const float r = RandomUniform();
   SeedRandom(5);
   for (RefinableObj* o : {&a, &b, &shared})
      o->ClearRandomMoveFlag();
   a.RandomMove(1, gRootParType);
   b.RandomMove(1, gRootParType);
   EXPECT_FLOAT_EQ(0.5f + (r - 0.5f) * 2 * shared.GetPar(0).GetMoveStep(), x);
}

TEST(LSQDeriv, IsTheCentralDifferenceOfTheCalculation)
{
   KnownFunction f;
   // At x = 1.5 the exact derivatives are 2x = 3, 3 and cos 1.5, about 0.07. The tolerances allow
   // for float rounding, which a small step magnifies in the difference.
   f.GetPar(0).SetDerivStep(1e-3f);
   const CrystVector<float>& d = f.GetLSQDeriv(0, f.GetPar(0));
   ASSERT_EQ(3, d.GetNbElement());
   EXPECT_NEAR(3, d(0), 1e-3);
   EXPECT_NEAR(3, d(1), 1e-3);
   EXPECT_NEAR(std::cos(1.5), d(2), 1e-3);
   EXPECT_NEAR(1.5f, f.mX, 1e-6) << "the parameter is back at its value";

   f.GetPar(1).SetFixed(true);
   const CrystVector<float>& none = f.GetLSQDeriv(0, f.GetPar(1));
   // Were y free, this entry would be 1, the slope of 3x + y in y.
   EXPECT_EQ(0, none(1)) << "a fixed parameter is not shifted";
}

TEST(LSQDeriv, BaseObjectHasNoLeastSquaresFunction)
{
   VarnexTest::TempDir dir;
   VarnexTest::CoutCapture out;
   RefinableObj obj;
   EXPECT_EQ(0u, obj.GetNbLSQFunction());
   const struct
   {
      const CrystVector<float>& (RefinableObj::*get)(unsigned int) const;
      const char* message;
   } cases[] = {{&RefinableObj::GetLSQCalc, "Error: called RefinableObj::GetLSQCalc()"},
                {&RefinableObj::GetLSQObs, "Error: called RefinableObj::GetLSQObs()"},
                {&RefinableObj::GetLSQWeight, "Error: called RefinableObj::GetLSQWeight()"}};
   for (const auto& c : cases)
   {
      try
      {
         (obj.*c.get)(0);
         ADD_FAILURE() << c.message;
      }
      catch (const VarnexException& e)
      {
         EXPECT_STREQ(c.message, e.what());
      }
   }
}

TEST(GeneGroup, EveryParameterOfTheObjectIsAGroupOfItsOwn)
{
   float v[3] = {};
   RefinableObj a, b, gatherer;
   a.AddPar(Par("a0", &v[0], 0, 1, true, false));
   b.AddPar(Par("b0", &v[1], 0, 1, true, false));
   a.AddPar(Par("a1", &v[2], 0, 1, true, false));
   gatherer.SetDeleteParamsOnDestroy(false);
   gatherer.AddPar(b);
   gatherer.AddPar(a);
   CrystVector<unsigned int> groups(3);
   groups = 0;
   unsigned int next = 1;
   // The gatherer lists b0, a0, a1. Object a numbers only its own two, giving 0, 1, 2, and leaves
   // next at 3 for whichever object follows.
   a.GetGeneGroup(gatherer, groups, next);
   EXPECT_EQ(0u, groups(0));
   EXPECT_EQ(1u, groups(1));
   EXPECT_EQ(2u, groups(2));
   EXPECT_EQ(3u, next);
}

TEST(RegistryWalks, FindTheLatestChangesBelowARegistry)
{
   float x = 0;
   RefinableObj leaf, middle, top;
   top.AddSubObject(middle);
   ObjRegistry<RefinableObj> reg;
   reg.Register(top);

   RefinableObjClock clock;
   GetLatestListClock(reg, clock);
   // Neither clock being later than the other is how these tests state that two clocks are equal.
   EXPECT_FALSE(clock > reg.GetClockList()) << "nothing below changed since the registry did";
   EXPECT_FALSE(reg.GetClockList() > clock);

   // This changes the list of middle, one level below the registered object, so the walk has to
   // descend to find it.
   middle.AddSubObject(leaf);
   GetLatestListClock(reg, clock);
   EXPECT_FALSE(middle.GetSubObjRegistry().GetClockList() > clock);
   EXPECT_FALSE(clock > middle.GetSubObjRegistry().GetClockList());

   RefinableObjClock parClock;
   leaf.AddPar(Par("x", &x, 0, 1, true, false));
   GetLatestParListClock(reg, parClock);
   EXPECT_FALSE(leaf.GetClockParList() > parClock);
   EXPECT_FALSE(parClock > leaf.GetClockParList());
}

TEST(RegistryWalks, RegisterRecursiveAddsOnlyWhatIsMissing)
{
   RefinableObj a, b, top;
   top.AddSubObject(a);
   ObjRegistry<RefinableObj> reg;
   RegisterRecursive(top, reg);
   EXPECT_EQ(2, reg.GetNb());
   top.AddSubObject(b);
   // The second call finds top and a already listed but must still look below top, or b would be
   // missed. An object comes before its sub-objects, and new entries go to the end.
   RegisterRecursive(top, reg);
   ASSERT_EQ(3, reg.GetNb());
   EXPECT_EQ(&top, &reg.GetObject(0));
   EXPECT_EQ(&a, &reg.GetObject(1));
   EXPECT_EQ(&b, &reg.GetObject(2));
}
