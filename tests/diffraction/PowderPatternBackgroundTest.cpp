/*
 * Checks the powder background curve from its input to its values: points come from a text file or
 * from vectors, turn into refinable intensities, and are interpolated onto the grid of the pattern
 * that holds the background. Tests that need a curve first give the pattern a grid, then attach
 * the background, then set the points and read the calculated values. The file tests work on a
 * background without a pattern, since they look only at points, parameters and messages. Console
 * output is captured both to compare it and to keep the test log quiet.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/Angles.h"
#include "core/RefParType.h"
#include "core/VarnexException.h"
#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternBackground.h"
#include "support/TestSupport.h"

using namespace Varnex;

namespace
{
// The name is relative to the current directory, so callers create a TempDir first. The temporary
// stream closes at the end of the statement, which leaves the file complete before an import opens
// it.
void WriteText(const std::string& name, const std::string& text)
{
   std::ofstream(name) << text;
}

// A pattern on a grid in degrees that owns a fresh background.
struct BackgroundOnGrid
{
   BackgroundOnGrid(float minDeg, float stepDeg, unsigned int nbPoint)
   {
      pattern.SetPowderPatternPar(minDeg * kDegToRadF, stepDeg * kDegToRadF, nbPoint);
      background = new PowderPatternBackground;
      pattern.AddPowderPatternComponent(*background);
   }
   PowderPattern pattern;
   // Points at the object held by pattern, so it is valid only as long as this struct lives and
   // must not be deleted through this pointer.
   PowderPatternBackground* background;
};

// Lets a test write its points inline; an empty list gives an empty vector.
CrystVector<float> Vector(std::initializer_list<float> values)
{
   CrystVector<float> v(static_cast<long>(values.size()));
   long i = 0;
   for (float x : values)
      v(i++) = x;
   return v;
}
} // namespace

TEST(PowderPatternBackground, ImportsPairsAndInterpolatesLinearlyWithExtension)
{
   VarnexTest::TempDir dir;
   WriteText("bkg.txt", "10 100\n20 200\n");
   // The grid runs from 5 to 25 degrees while the points lie at 10 and 20, so both ends of the
   // curve are extrapolated.
   BackgroundOnGrid b(5.f, 1.f, 21);
   EXPECT_FALSE(b.background->IsScalable());
   EXPECT_EQ(0, b.background->GetNbPar());
   std::string said;
   {
      VarnexTest::CoutCapture capture;
      b.background->ImportUserBackground("bkg.txt");
      said = capture.str();
   }
   EXPECT_EQ("Imported 2 background points\n", said);
   ASSERT_EQ(2, b.background->GetInterpPoint2Theta().GetNbElement());
   EXPECT_FLOAT_EQ(10 * kDegToRadF, b.background->GetInterpPoint2Theta()(0));
   EXPECT_FLOAT_EQ(200.f, b.background->GetInterpPointIntensity()(1));

   ASSERT_EQ(2, b.background->GetNbPar());
   const RefinablePar& par = b.background->GetPar(1);
   EXPECT_EQ("Background_Point_1", par.GetName());
   EXPECT_EQ(gParTypeBackground, par.GetType());
   EXPECT_TRUE(par.IsFixed());
   EXPECT_FALSE(par.IsLimited());
   EXPECT_EQ(1000.f, par.GetMax());

   // The slope is 10 per degree: 100 - 5 * 10 = 50 at 5 degrees, 150 at 15 and 200 + 5 * 10 = 250
   // at 25.
   const CrystVector<float>& calc = b.background->GetPowderPatternCalc();
   ASSERT_EQ(21, calc.GetNbElement());
   EXPECT_NEAR(50.f, calc(0), 1e-3);
   EXPECT_NEAR(150.f, calc(10), 1e-3);
   EXPECT_NEAR(250.f, calc(20), 1e-3);
   // The intensities are the parameters: moving one moves the curve.
   b.background->GetPar(1).SetValue(300.f);
   // 15 degrees is halfway between the points, so the new value is (100 + 300) / 2.
   EXPECT_NEAR(200.f, b.background->GetPowderPatternCalc()(10), 1e-3);
   EXPECT_FALSE(b.background->HasPowderPatternCalcVariance());
   EXPECT_EQ(0, b.background->GetPowderPatternCalcVariance().GetNbElement());
}

// A file that is not numbers, or holds no pair, is refused with its line and the points in use
// stay (3 here); a lone number at the end is dropped.
TEST(PowderPatternBackground, FileEndings)
{
   VarnexTest::TempDir dir;
   WriteText("old.txt", "10 1\n20 2\n30 3\n");
   const struct
   {
      const char* text;
      long nbPoint;
      const char* refusal; // the end of the message, when refused
   } cases[] = {{"10 100\n20 200", 2, nullptr},
                {"10 100\n20 200\n30", 2, nullptr},
                {"10 100 x 20 200", 3, "bkg.txt, line 1: \"x\" is not a number"},
                {"title\n10 100\n", 3, "bkg.txt, line 1: \"title\" is not a number"},
                {"10 100\n20 2e99\n", 3, "bkg.txt, line 2: \"2e99\" is too large"},
                {"\n\n", 3, "no background point (pairs of 2theta and intensity)"}};
   for (const auto& c : cases)
   {
      WriteText("bkg.txt", c.text);
      PowderPatternBackground background;
      VarnexTest::CoutCapture capture;
      // Puts three points in use first, so a count of 3 after the second import can only mean that
      // the refused file changed nothing.
      background.ImportUserBackground("old.txt");
      std::string refusal;
      try
      {
         background.ImportUserBackground("bkg.txt");
      }
      catch (const VarnexException& e)
      {
         refusal = e.what();
      }
      if (c.refusal != nullptr)
      {
         EXPECT_NE(refusal.find(c.refusal), std::string::npos) << c.text << ": " << refusal;
         // rfind with position 0 matches only at the start of the text, so this checks the prefix
         // of the message.
         EXPECT_EQ(refusal.rfind("PowderPatternBackground::ImportUserBackground() : ", 0), 0u);
      }
      else
         EXPECT_EQ(refusal, "") << c.text;
      EXPECT_EQ(c.nbPoint, background.GetInterpPoint2Theta().GetNbElement()) << c.text;
      EXPECT_EQ(c.nbPoint, background.GetNbPar()) << c.text;
   }
}

TEST(PowderPatternBackground, SegmentMovesPastCloseSuccessivePoints)
{
   // Grid points at 10, 10.01 and 10.02 degrees: the step from the first to the second jumps over
   // two background points at once. Advancing by a single segment would extrapolate the line from
   // 10.002 to 10.004 and give 1000 - 900 * 4 = -2600 at 10.01 instead of about 100.06.
   BackgroundOnGrid b(10.f, 0.01f, 3);
   b.background->SetInterpPoints(
       Vector({10.f * kDegToRadF, 10.002f * kDegToRadF, 10.004f * kDegToRadF, 20.f * kDegToRadF}),
       Vector({0.f, 1000.f, 100.f, 200.f}));
   const CrystVector<float>& calc = b.background->GetPowderPatternCalc();
   // On the segment from 10.004 to 20 degrees.
   EXPECT_NEAR(100.f + 100.f * (0.006f / 9.996f), calc(1), 1e-2);
}

TEST(PowderPatternBackground, ReimportRebuildsFixedParametersAndKeepsPointsOnFailure)
{
   VarnexTest::TempDir dir;
   WriteText("a.txt", "10 1\n20 2\n30 3\n");
   WriteText("b.txt", "10 1\n20 2\n");
   PowderPatternBackground background;
   VarnexTest::CoutCapture capture;
   background.ImportUserBackground("a.txt");
   // Freed here so that finding it fixed again below proves the parameters were rebuilt and not
   // carried over.
   background.GetPar(0).SetFixed(false);
   background.ImportUserBackground("b.txt");
   ASSERT_EQ(2, background.GetNbPar());
   EXPECT_EQ("Background_Point_0", background.GetPar(0).GetName());
   EXPECT_TRUE(background.GetPar(0).IsFixed());
   try
   {
      background.ImportUserBackground("missing.txt");
      FAIL();
   }
   catch (const VarnexException& e)
   {
      EXPECT_EQ("PowderPatternBackground::ImportUserBackground() : Error opening file for "
                "input:missing.txt",
                std::string(e.what()));
   }
   EXPECT_EQ(2, background.GetInterpPoint2Theta().GetNbElement());
}

TEST(PowderPatternBackground, FewerThanTwoPointsGiveZeroWithMessage)
{
   BackgroundOnGrid b(10.f, 1.f, 4);
   b.background->SetName("bkg");
   // The message is expected in both passes, so setting new points must make it appear again.
   for (long n : {0L, 1L})
   {
      CrystVector<float> x(n), y(n);
      x = 10 * kDegToRadF;
      y = 5.f;
      b.background->SetInterpPoints(x, y);
      VarnexTest::CoutCapture capture;
      const CrystVector<float>& calc = b.background->GetPowderPatternCalc();
      ASSERT_EQ(4, calc.GetNbElement());
      // Maximum and minimum both zero means that each value is zero.
      EXPECT_EQ(0.f, calc.GetMax());
      EXPECT_EQ(0.f, calc.GetMin());
      EXPECT_EQ("PowderPatternBackground: bkg: fewer than 2 background points, the background is "
                "zero.\n",
                capture.str());
   }
}

TEST(PowderPatternBackground, NaturalCubicSpline)
{
   // Points (0.1, 0), (0.2, 1), (0.3, 0): the natural spline has curvature -300 at the middle
   // point, passes 0.6875 halfway between the points and leaves with slopes +-15.
   PowderPattern pattern;
   // The grid is 0, 0.05, ... 0.4, so the three points fall on indices 2, 4 and 6; the indices
   // outside them test the straight extension, such as 0 - 15 * 0.1 = -1.5 at index 0.
   pattern.SetPowderPatternPar(0.f, 0.05f, 9);
   auto* background = new PowderPatternBackground;
   pattern.AddPowderPatternComponent(*background);
   background->SetInterpPoints(Vector({0.1f, 0.2f, 0.3f}), Vector({0.f, 1.f, 0.f}));
   background->SetInterpolationModel(1);
   const CrystVector<float>& calc = background->GetPowderPatternCalc();
   const float expected[] = {-1.5f, -0.75f, 0.f, 0.6875f, 1.f, 0.6875f, 0.f, -0.75f, -1.5f};
   for (long i = 0; i < 9; ++i)
      EXPECT_NEAR(expected[i], calc(i), 1e-5) << i;
   // Two points: the straight line.
   background->SetInterpPoints(Vector({0.1f, 0.3f}), Vector({1.f, 2.f}));
   // Index 5 is at 0.25, three quarters of the way from 0.1 to 0.3: 1 + 0.75 = 1.75.
   EXPECT_NEAR(1.75f, background->GetPowderPatternCalc()(5), 1e-5);
}

TEST(PowderPatternBackground, SplineWithUnorderedPointsFallsBackToLinear)
{
   PowderPattern pattern;
   pattern.SetPowderPatternPar(0.f, 0.05f, 9);
   auto* background = new PowderPatternBackground;
   background->SetName("bkg");
   pattern.AddPowderPatternComponent(*background);
   // Two points share the position 0.1, so the first interval has zero length and a spline would
   // divide by it.
   background->SetInterpPoints(Vector({0.1f, 0.1f, 0.3f}), Vector({0.f, 1.f, 0.f}));
   background->SetInterpolationModel(1);
   VarnexTest::CoutCapture capture;
   const CrystVector<float>& calc = background->GetPowderPatternCalc();
   EXPECT_NE(std::string::npos, capture.str().find("interpolated linearly"));
   // At 0.2 the line from (0.1, 1) to (0.3, 0) gives 0.5. At 0.1 itself the second of the two
   // coinciding points counts, hence 1.
   EXPECT_NEAR(0.5f, calc(4), 1e-5);
   EXPECT_NEAR(1.f, calc(2), 1e-5);
}

TEST(PowderPatternBackground, GeneGroupSharedByAllPoints)
{
   PowderPatternBackground background;
   background.SetInterpPoints(Vector({0.1f, 0.2f, 0.3f}), Vector({0.f, 1.f, 0.f}));
   RefinableObj holder;
   // The holder only borrows the parameters of the background, so it must not delete them.
   holder.SetDeleteParamsOnDestroy(false);
   holder.AddPar(background);
   CrystVector<unsigned int> group(3);
   group = 0;
   unsigned int next = 4;
   background.GetGeneGroup(holder, group, next);
   // The three intensities take the next free number, 4, together, and the counter moves on by one
   // and not by three.
   EXPECT_EQ(4u, group(0));
   EXPECT_EQ(4u, group(2));
   EXPECT_EQ(5u, next);
}
