/*
 * Checks a single parameter: a view on a float owned by the caller, with limits, a period, a
 * display scale, a derivative step, an optional clock and an optional window field. Tables of
 * cases cover the rules for bounds, clock ticks and derivative steps, with a fresh parameter built
 * for each row so that rows do not affect one another. The last tests cover the field, which comes
 * from a factory and may be destroyed either by the parameter or on its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "core/Angles.h"
#include "core/RefinablePar.h"
#include "core/VarnexException.h"
#include "support/CoutFormatGuard.h"
#include "support/FakeWindows.h"
#include "support/TestSupport.h"
#include "core/WindowFactories.h"

using namespace Varnex;
using VarnexTest::CoutCapture;
using VarnexTest::FakeWindow;

namespace
{
// The parameter is free, used and has an absolute derivative step (model 0); callers choose only
// the bounds and the scale.
RefinablePar MakePar(float* value, float min, float max, bool limited, bool periodic,
                     float period = 1, float scale = 1)
{
   return RefinablePar("x", value, min, max, gParTypeTranslationX, 0, limited, false, true,
                       periodic, scale, period);
}

// Installs a field factory for the length of a test and keeps the arguments of the last call in
// static members, because a lambda without captures cannot store them elsewhere. Values from an
// earlier scope are not cleared.
struct FieldFactoryScope
{
   FieldFactoryScope()
   {
      gWindowFactories.refinablePar = [](ModelWindow*, const std::string& label, RefinablePar& par,
                                 int width, bool refineBox, bool limitBox) -> ModelWindow*
      {
         sLabel = label;
         sWidth = width;
         // True only if both boxes were asked for.
         sBoxes = refineBox && limitBox;
         return new FakeWindow([&par] { par.WXDetach(); });
      };
   }
   ~FieldFactoryScope() { gWindowFactories.refinablePar = nullptr; }
   static inline std::string sLabel;
   static inline int sWidth = 0;
   static inline bool sBoxes = false;
};
} // namespace

TEST(RefinablePar, BoundsAreAppliedAfterEverySet)
{
   enum Op
   {
      Set,
      Shift,
      ShiftTo,
      SetDisplay
   };
   struct Case
   {
      const char* what;
      bool limited;
      bool periodic;
      float start;
      Op op;
      float arg;
      float expected;
   };
   const float nan = std::numeric_limits<float>::quiet_NaN();
   // The range is 0..1 and the period 1. Limits are tried first, so 1.5 becomes 1 and does not
   // wrap to 0.5. Wrapping adds or subtracts one period at most: 0.9 + 0.3 = 1.2 gives 0.2, -0.25
   // gives 0.75, but 2.5 only comes down to 1.5. A value equal to the period is not wrapped. NaN
   // ends at the maximum.
   const Case cases[] = {
       {"limited clamps above", true, false, 0.5f, Set, 1.5f, 1.f},
       {"limited clamps a shift below", true, false, 0.5f, Shift, -3.f, 0.f},
       {"limited turns NaN into max", true, false, 0.5f, Set, nan, 1.f},
       {"limited clamps ShiftTo", true, false, 0.5f, ShiftTo, -2.f, 0.f},
       {"limited clamps display value", true, false, 0.5f, SetDisplay, 7.f, 1.f},
       {"limits win over the period", true, true, 0.5f, Set, 1.5f, 1.f},
       {"periodic wraps a shift above", false, true, 0.9f, Shift, 0.3f, 0.2f},
       {"periodic wraps below", false, true, 0.5f, Set, -0.25f, 0.75f},
       {"periodic wraps once only", false, true, 0.5f, Set, 2.5f, 1.5f},
       {"periodic keeps the period itself", false, true, 0.5f, Set, 1.f, 1.f},
       {"free value is stored as is", false, false, 0.5f, Set, 7.f, 7.f},
   };
   for (const Case& c : cases)
   {
      float v = c.start;
      RefinablePar par = MakePar(&v, 0, 1, c.limited, c.periodic);
      switch (c.op)
      {
      case Set:
         par.SetValue(c.arg);
         break;
      case Shift:
         par.ShiftBy(c.arg);
         break;
      case ShiftTo:
         par.ShiftTo(c.arg);
         break;
      case SetDisplay:
         par.SetDisplayValue(c.arg);
         break;
      }
      // The tolerance covers the rounding of the wrapped values.
      EXPECT_NEAR(c.expected, v, 1e-6) << c.what;
      EXPECT_EQ(v, par.GetValue()) << c.what;
   }
}

TEST(RefinablePar, TicksItsClockExactlyAsDocumented)
{
   struct Case
   {
      const char* what;
      bool fixed;
      std::function<void(RefinablePar&)> op;
      bool ticks;
   };
   // Has no float behind it, which is enough because only its attributes are copied.
   RefinablePar other("other", nullptr, -5, 5, gRootParType, 0, true, true, false, true, 2, 3);
   // A fixed parameter still ticks on SetValue, but not on the shifts, which do nothing to it.
   // ShiftTo(0.5f) asks for the starting value and so changes nothing. Fixing, the move step, the
   // name and CopyAttributes leave the clock alone.
   const Case cases[] = {
       {"SetValue", false, [](RefinablePar& p) { p.SetValue(0.3f); }, true},
       {"SetValue of a fixed parameter", true, [](RefinablePar& p) { p.SetValue(0.3f); }, true},
       {"SetDisplayValue", false, [](RefinablePar& p) { p.SetDisplayValue(0.3f); }, true},
       {"ShiftBy", false, [](RefinablePar& p) { p.ShiftBy(0.1f); }, true},
       {"ShiftBy fixed", true, [](RefinablePar& p) { p.ShiftBy(0.1f); }, false},
       {"ShiftTo", false, [](RefinablePar& p) { p.ShiftTo(0.3f); }, true},
       {"ShiftTo fixed", true, [](RefinablePar& p) { p.ShiftTo(0.3f); }, false},
       {"ShiftTo the current value", false, [](RefinablePar& p) { p.ShiftTo(0.5f); }, false},
       {"SetLimited", false, [](RefinablePar& p) { p.SetLimited(false); }, true},
       {"SetUsed", false, [](RefinablePar& p) { p.SetUsed(false); }, true},
       {"SetPeriodic", false, [](RefinablePar& p) { p.SetPeriodic(true, 1); }, true},
       {"SetDisplayMin", false, [](RefinablePar& p) { p.SetDisplayMin(-1); }, true},
       {"SetDisplayMax", false, [](RefinablePar& p) { p.SetDisplayMax(2); }, true},
       {"SetLimitsAroundValue", false, [](RefinablePar& p) { p.SetLimitsAroundValue(-1, 1); },
        true},
       {"SetDerivStep", false, [](RefinablePar& p) { p.SetDerivStep(1e-3f); }, true},
       {"SetFixed", false, [](RefinablePar& p) { p.SetFixed(true); }, false},
       {"SetMoveStep", false, [](RefinablePar& p) { p.SetMoveStep(0.2f); }, false},
       {"SetName", false, [](RefinablePar& p) { p.SetName("y"); }, false},
       {"CopyAttributes", false, [&](RefinablePar& p) { p.CopyAttributes(other); }, false},
   };
   for (const Case& c : cases)
   {
      float v = 0.5f;
      RefinablePar par = MakePar(&v, 0, 1, true, false);
      par.SetFixed(c.fixed);
      RefinableObjClock clock;
      par.AttachClock(clock);
      clock.Tick();
      // Taken after the setup, so only the operation in the row can put the clock ahead of it.
      const RefinableObjClock before = clock;
      c.op(par);
      EXPECT_EQ(c.ticks, clock > before) << c.what;
   }
}

TEST(RefinablePar, FixedParameterIgnoresShiftsButNotSets)
{
   float v = 0.5f;
   RefinablePar par = MakePar(&v, 0, 1, true, false);
   par.SetFixed(true);
   par.ShiftBy(0.2f);
   par.ShiftTo(0.9f);
   // Neither shift may touch the float, hence the exact comparison.
   EXPECT_EQ(0.5f, v);
   par.SetValue(0.7f);
   EXPECT_EQ(0.7f, v);
}

TEST(RefinablePar, WithoutClockEveryOperationWorks)
{
   float v = 0.5f;
   RefinablePar par = MakePar(&v, 0, 1, true, false);
   // No clock is attached, so ticking has nothing to update and must be harmless here and inside
   // the setters.
   par.TickClock();
   par.SetValue(0.1f);
   par.ShiftBy(0.2f);
   par.SetLimited(false);
   par.SetDerivStep(1e-4f);
   EXPECT_NEAR(0.3f, v, 1e-6);
}

TEST(RefinablePar, DisplayScaleConvertsValuesAndLimits)
{
   float angle = 0;
   // The float holds radians while the display methods speak degrees: a display value of 90 is
   // divided by the scale and stored as about 1.5708.
   RefinablePar par("Phi", &angle, 0, 2 * kPiF, gParTypeOrientation, 0, false, false, true, true,
                    kRadToDegF, 2 * kPiF);
   par.SetDisplayValue(90);
   EXPECT_NEAR(kPiF / 2, angle, 1e-6);
   EXPECT_NEAR(90, par.GetDisplayValue(), 1e-4);
   EXPECT_NEAR(360, par.GetDisplayMax(), 1e-3);
   // The step a new parameter starts with is one hundredth of 2 pi, which is both its range and
   // its period.
   EXPECT_FLOAT_EQ(static_cast<float>(2 * kPiF * 0.01), par.GetMoveStep());

   // Limits given in display units are converted as well: 180 becomes pi and 270 becomes 1.5 pi.
   // The value, pi / 2, is then below the minimum and stays there.
   par.SetDisplayMin(180);
   par.SetDisplayMax(270);
   EXPECT_NEAR(kPiF, par.GetMin(), 1e-6);
   EXPECT_NEAR(1.5 * kPiF, par.GetMax(), 1e-6);
   EXPECT_NEAR(kPiF / 2, angle, 1e-6) << "new limits do not move the value";
}

TEST(RefinablePar, LimitsAroundValueDoNotClampNow)
{
   float v = 3;
   RefinablePar par = MakePar(&v, 0, 1, false, false);
   // Both offsets are added with their sign, so 3 gives 3.5 and 5 and the value itself lies
   // outside. The call also turns limiting on, although the parameter was made without it.
   par.SetLimitsAroundValue(0.5f, 2);
   EXPECT_TRUE(par.IsLimited());
   EXPECT_FLOAT_EQ(3.5f, par.GetMin());
   EXPECT_FLOAT_EQ(5, par.GetMax());
   EXPECT_EQ(3, v);
}

TEST(RefinablePar, DerivativeStepIsAbsoluteOrRelativeToTheValue)
{
   struct Case
   {
      int model;
      float value;
      float expected;
   };
   // Model 0 returns the step as it is, 1e-5. Model 1 multiplies it by the value and keeps the
   // sign: -2 gives -2e-5 and 300 gives 3e-3. For a value of 0 or NaN it falls back to 1e-8, so
   // the step is neither zero nor NaN.
   const Case cases[] = {
       {0, 5, 1e-5f},   {0, 0, 1e-5f},   {1, 0, 1e-8f},
       {1, -2, -2e-5f}, {1, 300, 3e-3f}, {1, std::numeric_limits<float>::quiet_NaN(), 1e-8f},
   };
   for (const Case& c : cases)
   {
      float v = c.value;
      RefinablePar par("d", &v, -1000, 1000, gRootParType, c.model, false, false, true, false, 1,
                       1);
      EXPECT_FLOAT_EQ(c.expected, par.GetDerivStep()) << c.model << " " << c.value;
   }
}

TEST(RefinablePar, CopyAttributesTakesEverythingButTypeValueAndClock)
{
   float a = 0.5f;
   float b = 7;
   RefinableObjClock clockA;
   RefinablePar par = MakePar(&a, 0, 1, true, false);
   par.AttachClock(clockA);
   // Differs from par in all the attributes checked below, so a forgotten one shows up.
   RefinablePar other("Psi", &b, -5, 5, gParTypeOrientation, 1, false, true, false, true, 2, 3);
   other.SetMoveStep(0.25f);
   other.SetDerivStep(1e-3f);
   par.CopyAttributes(other);

   EXPECT_EQ("Psi", par.GetName());
   EXPECT_EQ(-5, par.GetMin());
   EXPECT_EQ(5, par.GetMax());
   EXPECT_FALSE(par.IsLimited());
   EXPECT_TRUE(par.IsFixed());
   EXPECT_FALSE(par.IsUsed());
   EXPECT_TRUE(par.IsPeriodic());
   EXPECT_EQ(3, par.GetPeriod());
   EXPECT_EQ(0.25f, par.GetMoveStep());
   EXPECT_EQ(2, par.GetDisplayScale());
   // The relative step uses par's own value: 1e-3 * 0.5 = 5e-4. An absolute model would give 1e-3.
   EXPECT_FLOAT_EQ(1e-3f * 0.5f, par.GetDerivStep()) << "relative model copied";
   EXPECT_EQ(gParTypeTranslationX, par.GetType());
   EXPECT_EQ(&a, par.GetPointer());
   const RefinableObjClock before = clockA;
   par.SetValue(0.25f);
   EXPECT_TRUE(clockA > before) << "keeps its own clock";
}

TEST(RefinablePar, PrintWritesOneLine)
{
   VarnexTest::CoutFormatGuard format;
   float v = 0.25f;
   RefinablePar par = MakePar(&v, 0, 1, true, false);
   CoutCapture out;
   par.Print();
   // Flags print as 0 or 1, and the step 0.01 is the initial one for a range of 0..1.
   EXPECT_EQ("x : 0.25 Fixed:0 Periodic:0 Limited:1 Min:0 Max:1 Step:0.01\n", out.str());
}

TEST(RefinablePar, WindowFieldIsMadeOnlyWithAGuiAndOnlyOnce)
{
   float v = 0.5f;
   RefinablePar par = MakePar(&v, 0, 1, true, false);
   EXPECT_EQ(nullptr, par.WXCreate(nullptr)) << "batch mode makes nothing";
   EXPECT_EQ(nullptr, par.WXGet());

   FieldFactoryScope gui;
   const int alive = FakeWindow::sNbAlive;
   ModelWindow* field = par.WXCreate(nullptr);
   ASSERT_NE(nullptr, field);
   EXPECT_EQ(field, par.WXGet());
   EXPECT_EQ("x", FieldFactoryScope::sLabel);
   // The width 50 and both boxes are what the factory gets when WXCreate is called with a parent
   // alone.
   EXPECT_EQ(50, FieldFactoryScope::sWidth);
   EXPECT_TRUE(FieldFactoryScope::sBoxes);
   {
      VarnexTest::TempDir dir;
      CoutCapture out;
      try
      {
         // A second field would leave the first without a parameter that tracks it, so the call
         // must raise and change nothing.
         par.WXCreate(nullptr);
         ADD_FAILURE() << "second field accepted";
      }
      catch (const VarnexException& e)
      {
         EXPECT_STREQ("RefinablePar::WXCreate():x WXFieldRefPar already exists !", e.what());
      }
   }
   EXPECT_EQ(field, par.WXGet()) << "the first field stays";

   {
      // If the copy took the field pointer, its destructor would delete the field of the original.
      // It does share the float.
      RefinablePar copy(par);
      EXPECT_EQ(nullptr, copy.WXGet()) << "a copy never takes the field";
      EXPECT_EQ(&v, copy.GetPointer());
   }
   EXPECT_EQ(alive + 1, FakeWindow::sNbAlive) << "destroying the copy left the field alone";

   // Deletes the field and clears the pointer, so a new one can be made below.
   par.WXDestroy();
   EXPECT_EQ(nullptr, par.WXGet());
   EXPECT_EQ(alive, FakeWindow::sNbAlive);

   par.WXCreate(nullptr);
   // The callback of the field runs WXDetach; without it the destructor of par would delete the
   // field again.
   delete par.WXGet();
   EXPECT_EQ(nullptr, par.WXGet()) << "a field destroyed first detaches itself";
}

TEST(RefinablePar, DestructorDeletesItsField)
{
   FieldFactoryScope gui;
   // Fields are counted against this starting number, not against zero, so windows left by other
   // tests do not matter.
   const int alive = FakeWindow::sNbAlive;
   float v = 0;
   {
      RefinablePar par = MakePar(&v, 0, 1, true, false);
      par.WXCreate(nullptr);
      EXPECT_EQ(alive + 1, FakeWindow::sNbAlive);
   }
   EXPECT_EQ(alive, FakeWindow::sNbAlive);
}
