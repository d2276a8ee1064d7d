/*
 * Checks the texture correction for preferred orientation against an independent closed form.
 * Reflections builds a cell and its reflection list, and its MarchDollase method works out the
 * expected value for one reflection straight from the indices and cell lengths. The tests add
 * phases to a TextureMarchDollase over that list, then compare GetCorr with the closed form,
 * including after a limit, parameter or cell has changed. The later tests take the same object
 * through the optimization calls, which run from BeginOptimization to EndOptimization with a best
 * configuration recorded in between, and through XML output and input.
 */
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Random.h"
#include "core/RefParType.h"
#include "core/XMLCrystTag.h"
#include "crystal/Crystal.h"
#include "diffraction/DiffractionDataSingleCrystal.h"
#include "diffraction/TextureMarchDollase.h"
#include "support/TestSupport.h"

using namespace Varnex;

namespace
{
// A reflection list of the given cell: every reflection below theta = 0.5 rad at 1 A.
struct Reflections
{
   // The initialisers follow the declaration order below: quiet is in place before the crystal and
   // data are built, and data is destroyed before the crystal it was built on.
   Reflections(float a, float c, const std::string& group) : crystal(a, a, c, group), data(crystal)
   {
      data.GenHKLFullSpace(0.5f, false);
   }
   // The closed form: (r^2 cos^2 + sin^2 / r)^-3/2 averaged over the given unit directions in
   // the orthonormal frame of a cell with right angles.
   double MarchDollase(long i, float r, const std::vector<std::array<double, 3>>& dirs) const
   {
      // With right angles the scattering vector is (h/a, k/b, l/c). For reflection 1 0 1 in the 4
      // x 4 x 7 cell that is (0.25, 0, 0.143). A cell with other angles would need the full
      // reciprocal matrix.
      const double q[3] = {data.GetH()(i) / crystal.LatticePar(0),
                           data.GetK()(i) / crystal.LatticePar(1),
                           data.GetL()(i) / crystal.LatticePar(2)};
      const double len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
      double sum = 0;
      for (const auto& e : dirs)
      {
         // Cosine between the reflection and a texture direction. Only its square is used, so
         // opposite directions count the same and one of each pair is enough. Reflection 0 0 0 has
         // no length and must not be passed.
         const double c = (q[0] * e[0] + q[1] * e[1] + q[2] * e[2]) / len;
         // For r = 0.7 a reflection along the axis (c = 1) gives 0.7^-3 = 2.915 and one across it
         // (c = 0) gives 0.7^1.5 = 0.586. With r = 1 the term is 1 at any angle.
         sum += std::pow(r * r * c * c + (1 - c * c) / r, -1.5);
      }
      return sum / dirs.size();
   }
   VarnexTest::CoutCapture quiet;
   Crystal crystal;
   DiffractionDataSingleCrystal data;
};

// The four-fold axis maps 001 onto itself or its opposite, so a single direction stands for all
// its equivalents in P4/mmm.
const std::vector<std::array<double, 3>> kAxisC = {{0, 0, 1}};
const std::vector<std::array<double, 3>> kCubeAxes = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
} // namespace

TEST(TextureMarchDollase, PhasesAndTheirParameters)
{
   Reflections refl(4, 7, "P4/mmm");
   TextureMarchDollase texture(refl.data);
   EXPECT_EQ(texture.GetName(), "TextureMarchDollase");
   EXPECT_EQ(texture.GetClassName(), "TextureMarchDollase");
   texture.AddPhase(0.3f, 0.7f, 0, 0, 1);
   texture.AddPhase(0.2f, 1.2f, 1, 1, 0);
   ASSERT_EQ(texture.GetNbPhase(), 2);
   EXPECT_EQ(texture.GetFraction(1), 0.2f);
   EXPECT_EQ(texture.GetMarchCoeff(1), 1.2f);
   EXPECT_EQ(texture.GetAxisH(1), 1.f);
   EXPECT_EQ(texture.GetAxisK(1), 1.f);
   EXPECT_EQ(texture.GetAxisL(1), 0.f);
   // Five parameters for each phase, so the second phase occupies indices 5 to 9. The other tests
   // rely on this layout when they call GetPar by number.
   ASSERT_EQ(texture.GetNbPar(), 10);
   const char* names[] = {"Fraction_1", "MarchCoeff_1", "H_1", "K_1", "L_1"};
   const float min[] = {0, 0.1f, -10, -10, -10}, max[] = {1, 10, 10, 10, 10};
   const float step[] = {0.05f, 0.1f, 0.01f, 0.01f, 0.01f};
   for (int i = 0; i < 5; ++i)
   {
      const RefinablePar& par = texture.GetPar(5 + i);
      EXPECT_EQ(par.GetName(), names[i]);
      EXPECT_EQ(par.GetType(), gParTypeIntensityCorrection);
      EXPECT_EQ(par.GetMin(), min[i]);
      EXPECT_EQ(par.GetMax(), max[i]);
      // Only the fraction and the March coefficient are held to their range. H, K and L carry -10
      // and 10 as minimum and maximum without being limited by them.
      EXPECT_EQ(par.IsLimited(), i < 2);
      EXPECT_TRUE(par.IsFixed());
      EXPECT_FALSE(par.IsPeriodic());
      EXPECT_EQ(par.GetMoveStep(), step[i]);
   }
}

TEST(TextureMarchDollase, ClosedFormAlongTheFourFoldAxis)
{
   Reflections refl(4, 7, "P4/mmm");
   TextureMarchDollase texture(refl.data);
   texture.AddPhase(1, 0.7f, 0, 0, 1);
   const CrystVector<float>& corr = texture.GetCorr();
   ASSERT_EQ(corr.GetNbElement(), refl.data.GetNbRefl());
   // Guards the loops below, which would pass without checking anything on an empty list.
   ASSERT_GT(refl.data.GetNbRefl(), 20);
   for (long i = 0; i < refl.data.GetNbRefl(); ++i)
      EXPECT_NEAR(corr(i), refl.MarchDollase(i, 0.7f, kAxisC), 2e-6 * corr(i)) << i;
   // 00l lies along the axis: r^-3; hk0 across it: r^(3/2).
   for (long i = 0; i < refl.data.GetNbRefl(); ++i)
   {
      if (refl.data.GetH()(i) == 0 && refl.data.GetK()(i) == 0)
      {
         EXPECT_NEAR(corr(i), std::pow(0.7, -3), 1e-5);
      }
      if (refl.data.GetL()(i) == 0)
      {
         EXPECT_NEAR(corr(i), std::pow(0.7, 1.5), 1e-5);
      }
   }
}

// In a cubic group the direction 001 has three equivalents (Friedel mates left out), over which
// the March-Dollase function is averaged.
TEST(TextureMarchDollase, ClosedFormAveragedOverEquivalentDirections)
{
   // The group is cubic, so both cell lengths must be equal.
   Reflections refl(5, 5, "Pm-3m");
   TextureMarchDollase texture(refl.data);
   texture.AddPhase(1, 1.6f, 0, 0, 1);
   const CrystVector<float>& corr = texture.GetCorr();
   for (long i = 0; i < refl.data.GetNbRefl(); ++i)
      EXPECT_NEAR(corr(i), refl.MarchDollase(i, 1.6f, kCubeAxes), 2e-6 * corr(i)) << i;
}

TEST(TextureMarchDollase, FractionsAndUntexturedPart)
{
   Reflections refl(4, 7, "P4/mmm");
   const long n = refl.data.GetNbRefl();
   // The expected correction is untextured + sum of fraction / divisor x March-Dollase value.
   // Fractions adding up to less than 1 leave the rest untextured; a sum above 1 leaves nothing
   // and the fractions are scaled down by it.
   struct Case
   {
      std::vector<std::array<float, 2>> phases; // fraction, r (direction 001)
      double untextured;
      double divisor;
   };
   // In the third case 0.3 is textured and 1 - 0.3 = 0.7 is not. In the fourth the fractions add
   // up to 1.5, so the phases weigh 1 / 1.5 = 0.667 and 0.5 / 1.5 = 0.333. Where each r is 1, or
   // there is no phase, the correction comes to 1.
   const Case cases[] = {
       {{}, 1, 1},
       {{{0.1f, 1}, {0.2f, 1}}, 0.7, 1},
       {{{0.3f, 0.5f}}, 0.7, 1},
       {{{1.f, 0.5f}, {0.5f, 2.f}}, 0, 1.5},
       {{{0.4f, 1}, {0.6f, 1}, {0.5f, 1}}, 0, 1.5},
   };
   for (const Case& c : cases)
   {
      TextureMarchDollase texture(refl.data);
      for (const auto& p : c.phases)
         texture.AddPhase(p[0], p[1], 0, 0, 1);
      const CrystVector<float>& corr = texture.GetCorr();
      ASSERT_EQ(corr.GetNbElement(), n);
      for (long i = 0; i < n; ++i)
      {
         double expected = c.untextured;
         for (const auto& p : c.phases)
            expected += p[0] / c.divisor * refl.MarchDollase(i, p[1], kAxisC);
         EXPECT_NEAR(corr(i), expected, 2e-6 * expected) << i;
      }
   }
}

// Reflections beyond the sin(theta)/lambda limit keep the untextured part; the correction
// follows the limit, the parameters and a new reflection list.
TEST(TextureMarchDollase, CorrectionFollowsItsInputs)
{
   Reflections refl(4, 7, "P4/mmm");
   TextureMarchDollase texture(refl.data);
   texture.AddPhase(0.5f, 0.7f, 0, 0, 1);
   const long n = refl.data.GetNbRefl();
   // Kept as a plain float, because the correction is computed again once the limit changes.
   const float last = texture.GetCorr()(n - 1);
   // The list reaches sin(0.5) / 1 A = 0.479, so a limit of 0.2 leaves its tail unused. The
   // assertion below makes sure that the last reflection is one of those.
   refl.data.SetMaxSinThetaOvLambda(0.2f);
   const long used = refl.data.GetNbReflBelowMaxSinThetaOvLambda();
   ASSERT_LT(used, n);
   EXPECT_NE(texture.GetCorr()(n - 1), last);
   // The untextured part is 1 - 0.5, which a float holds exactly, so the comparison can be exact.
   EXPECT_EQ(texture.GetCorr()(n - 1), 0.5f);
   EXPECT_NEAR(texture.GetCorr()(0), 0.5 + 0.5 * refl.MarchDollase(0, 0.7f, kAxisC), 1e-6);

   // Parameter 1 is the March coefficient. At r = 1 the textured half contributes 0.5 x 1, which
   // brings the total back to 1.
   texture.GetPar(1).SetValue(1.f);
   EXPECT_FLOAT_EQ(texture.GetCorr()(0), 1.f);

   texture.GetPar(1).SetValue(0.7f);
   // MarchDollase reads the cell lengths at each call, so the expected value follows the new c as
   // well.
   refl.crystal.GetPar(2).SetValue(9.f); // c
   EXPECT_NEAR(texture.GetCorr()(0), 0.5 + 0.5 * refl.MarchDollase(0, 0.7f, kAxisC), 1e-6);

   // No direction at all: no preferred orientation.
   texture.GetPar(4).SetValue(0.f);
   // H and K were already 0, so clearing L leaves a direction of zero length, for which no angle
   // to a reflection exists.
   EXPECT_FLOAT_EQ(texture.GetCorr()(0), 1.f);
}

TEST(TextureMarchDollase, MovesStayWithinTheirBoundsAndKeepTheDirectionLength)
{
   Reflections refl(4, 7, "P4/mmm");
   TextureMarchDollase texture(refl.data);
   texture.AddPhase(0.5f, 0.8f, 1, 0, 2);
   RefinablePar& fraction = texture.GetPar(0);
   RefinablePar& march = texture.GetPar(1);
   fraction.SetFixed(false);
   march.SetFixed(false);
   texture.GetPar(2).SetFixed(false); // H alone
   // Freeing one index of the direction is enough: the start of the optimization frees the other
   // two, since a rotation at constant length has to change them together.
   texture.BeginOptimization(true, false);
   EXPECT_FALSE(texture.GetPar(3).IsFixed());
   EXPECT_FALSE(texture.GetPar(4).IsFixed());
   texture.UpdateFreeParIndex();
   texture.OnNewBestConfig();

   auto length = [&]()
   {
      // HKLToOrthCoords overwrites its arguments, so it works on copies. For 1 0 2 the start is
      // (1/4, 0, 2/7), of length 0.380.
      float x = texture.GetAxisH(0), y = texture.GetAxisK(0), z = texture.GetAxisL(0);
      refl.crystal.HKLToOrthCoords(x, y, z);
      return std::sqrt(x * x + y * y + z * z);
   };
   const float length0 = length();
   // A fixed seed makes the 500 trials repeatable.
   SeedRandom(7);
   const float amplitude = 2.f;
   bool directionMoved = false;
   for (int trial = 0; trial < 500; ++trial)
   {
      const float f = texture.GetFraction(0), r = texture.GetMarchCoeff(0);
      const float h = texture.GetAxisH(0);
      // Must precede each trial's move: with the flag still set, RandomMove changes nothing, as
      // the end of this test shows.
      texture.ClearRandomMoveFlag();
      texture.RandomMove(amplitude, gRootParType);
      EXPECT_LE(std::fabs(texture.GetFraction(0) - f), 0.05f * amplitude + 1e-6f);
      EXPECT_GE(texture.GetFraction(0), 0.f);
      EXPECT_LE(texture.GetFraction(0), 1.f);
      // The coefficient moves by a factor, not by a sum, so its step is bounded in the logarithm.
      // With 0.1 x 2 = 0.2 a value of 0.8 can reach 0.655 to 0.977 in one trial.
      EXPECT_LE(std::fabs(std::log(texture.GetMarchCoeff(0) / r)), 0.1f * amplitude + 1e-5f);
      EXPECT_NEAR(length(), length0, 1e-5f * length0);
      directionMoved |= texture.GetAxisH(0) != h;
      if (trial % 50 == 0)
         texture.OnNewBestConfig();
   }
   EXPECT_TRUE(directionMoved);

   // Moves of another kind of parameter leave the texture alone; so does a second move in the
   // same trial.
   const float f = texture.GetFraction(0);
   texture.ClearRandomMoveFlag();
   texture.RandomMove(amplitude, gParTypeScatterer);
   EXPECT_EQ(texture.GetFraction(0), f);
   // The call for the other parameter type has already used up this trial, so even a matching type
   // moves nothing until the flag is cleared.
   texture.RandomMove(amplitude, gRootParType);
   EXPECT_EQ(texture.GetFraction(0), f);
   texture.EndOptimization();
}

TEST(TextureMarchDollase, BiasingCostMeasuresTheDistanceFromTheBest)
{
   Reflections refl(4, 7, "P4/mmm");
   TextureMarchDollase texture(refl.data);
   texture.AddPhase(0.5f, 0.8f, 0, 0, 1);
   texture.BeginOptimization(true, false);
   texture.OnNewBestConfig();
   EXPECT_EQ(texture.GetBiasingCost(), 0.f);
   // Each change adds one term: the fraction is 0.04 off, the coefficient is ten times its best
   // value, which is still inside its range, and L is 1 off. Together they give 1 + 625 + 3.571 =
   // 629.571.
   texture.GetPar(0).SetValue(0.46f);
   texture.GetPar(1).SetValue(0.8f * 10.f);
   texture.GetPar(4).SetValue(2.f);
   // (25 x 0.04)^2 + (25 x log10(1/10))^2 + 25 |B (0,0,-1)|^2 / |B (0,0,1)|, B 001 = 1/7.
   EXPECT_NEAR(texture.GetBiasingCost(), 1 + 625 + 25 / 7.f, 1e-3);
   texture.EndOptimization();
}

TEST(TextureMarchDollase, XMLRoundTrip)
{
   Reflections refl(4, 7, "P4/mmm");
   TextureMarchDollase texture(refl.data);
   texture.AddPhase(0.25f, 0.7f, 1, 0, 2);
   texture.AddPhase(0.125f, 1.5f, 0, 1, -1);
   // One parameter is freed so that the Refined attribute is seen with both values.
   texture.GetPar(1).SetFixed(false);
   std::ostringstream os;
   texture.XMLOutput(os, 1);
   const std::string text = os.str();
   EXPECT_EQ(
       text,
       "  <TextureMarchDollase>\n"
       "    <TexturePhaseMarchDollase>\n"
       "      <Par Refined=\"0\" Limited=\"1\" Min=\"0\" Max=\"1\" Name=\"Fraction\">0.25</Par>\n"
       "      <Par Refined=\"1\" Limited=\"1\" Min=\"0.1\" Max=\"10\" "
       "Name=\"MarchCoeff\">0.7</Par>\n"
       "      <Par Refined=\"0\" Limited=\"0\" Min=\"-10\" Max=\"10\" Name=\"H\">1</Par>\n"
       "      <Par Refined=\"0\" Limited=\"0\" Min=\"-10\" Max=\"10\" Name=\"K\">0</Par>\n"
       "      <Par Refined=\"0\" Limited=\"0\" Min=\"-10\" Max=\"10\" Name=\"L\">2</Par>\n"
       "    </TexturePhaseMarchDollase>\n"
       "    <TexturePhaseMarchDollase>\n"
       "      <Par Refined=\"0\" Limited=\"1\" Min=\"0\" Max=\"1\" "
       "Name=\"Fraction\">0.125</Par>\n"
       "      <Par Refined=\"0\" Limited=\"1\" Min=\"0.1\" Max=\"10\" "
       "Name=\"MarchCoeff\">1.5</Par>\n"
       "      <Par Refined=\"0\" Limited=\"0\" Min=\"-10\" Max=\"10\" Name=\"H\">0</Par>\n"
       "      <Par Refined=\"0\" Limited=\"0\" Min=\"-10\" Max=\"10\" Name=\"K\">1</Par>\n"
       "      <Par Refined=\"0\" Limited=\"0\" Min=\"-10\" Max=\"10\" Name=\"L\">-1</Par>\n"
       "    </TexturePhaseMarchDollase>\n"
       "  </TextureMarchDollase>\n");

   // Unknown children are skipped, at either level.
   std::string withExtras = text;
   withExtras.insert(withExtras.find("    <TexturePhaseMarchDollase>"),
                     "<Unknown a=\"1\"><Par Name=\"Fraction\">0.9</Par></Unknown>");
   // The search needs six spaces before the tag, so it passes over the Par inside the Unknown
   // element just inserted and lands in the first phase.
   withExtras.insert(withExtras.find("      <Par"), "<Par Name=\"Other\">3</Par><Note/>");
   std::istringstream is("<Other/>" + withExtras);
   TextureMarchDollase read(refl.data);
   // XMLInput expects its opening tag to have been read already. The first read takes the Other
   // element, the second the TextureMarchDollase tag.
   XMLCrystTag tag;
   is >> tag;
   is >> tag;
   read.XMLInput(is, tag);
   ASSERT_EQ(read.GetNbPhase(), 2);
   for (long p = 0; p < 2; ++p)
   {
      EXPECT_EQ(read.GetFraction(p), texture.GetFraction(p));
      EXPECT_EQ(read.GetMarchCoeff(p), texture.GetMarchCoeff(p));
      EXPECT_EQ(read.GetAxisH(p), texture.GetAxisH(p));
      EXPECT_EQ(read.GetAxisK(p), texture.GetAxisK(p));
      EXPECT_EQ(read.GetAxisL(p), texture.GetAxisL(p));
   }
   EXPECT_FALSE(read.GetPar(1).IsFixed());
   EXPECT_TRUE(read.GetPar(6).IsFixed());
   std::ostringstream again;
   read.XMLOutput(again, 1);
   // Writing the object again must give the original text, so the skipped elements left no trace
   // in it.
   EXPECT_EQ(again.str(), text);
}
