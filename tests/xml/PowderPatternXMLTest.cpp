/*
 * Checks the XML of powder patterns and their components: exact layout, round trips, the reader's
 * handling of odd or faulty input, and that a reloaded pattern computes the same numbers. The
 * round trips write an object, read the text into a fresh one and write that again; equal text
 * then covers fields with no check of their own. ReadElement returns the first fault, so an empty
 * string means there was none, and fault tests search it for a fragment. Within a pattern, a
 * component is read first and attached by the reference that follows it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EnvironmentTestSupport.h"
#include "core/Angles.h"
#include "core/VarnexException.h"
#include "core/XMLCrystTag.h"
#include "crystal/Crystal.h"
#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternBackground.h"
#include "diffraction/PowderPatternDiffraction.h"
#include "support/TestSupport.h"
#include "xml/XMLAttribute.h"

using namespace Varnex;
using VarnexTest::CoutCapture;
using VarnexTest::ReadElement;
using VarnexTest::WriteElement;

namespace
{
class PowderPatternXMLTest : public VarnexTest::EnvironmentTest
{
};

// Points at 2theta (degrees) with intensities; the points listed in `refined` are freed.
void SetPoints(PowderPatternBackground& background, const std::vector<float>& degrees,
               const std::vector<float>& intensities, const std::vector<int>& refined = {})
{
   // The number of points comes from degrees, so intensities must be at least as long. With no
   // points both vectors are empty.
   const long n = static_cast<long>(degrees.size());
   CrystVector<float> ttheta(n), intensity(n);
   for (long i = 0; i < n; ++i)
   {
      ttheta(i) = degrees[i] * kDegToRadF;
      intensity(i) = intensities[i];
   }
   // The points have to be set before any is freed, since the parameters addressed below stand for
   // these points.
   background.SetInterpPoints(ttheta, intensity);
   for (int i : refined)
      background.GetPar(i).SetFixed(false);
}

void ExpectSameBackground(const PowderPatternBackground& expected,
                          const PowderPatternBackground& actual)
{
   EXPECT_EQ(expected.GetName(), actual.GetName());
   EXPECT_EQ(expected.GetInterpolationModel(), actual.GetInterpolationModel());
   // Stops this helper on a different count, because the loop below would index past the shorter
   // list.
   ASSERT_EQ(expected.GetNbPar(), actual.GetNbPar());
   for (long i = 0; i < expected.GetNbPar(); ++i)
   {
      // Compared with no tolerance: the text must hold enough digits to give back the very same
      // float.
      EXPECT_EQ(expected.GetInterpPoint2Theta()(i), actual.GetInterpPoint2Theta()(i));
      EXPECT_EQ(expected.GetInterpPointIntensity()(i), actual.GetInterpPointIntensity()(i));
      EXPECT_EQ("Background_Point_" + std::to_string(i), actual.GetPar(i).GetName());
      EXPECT_EQ(expected.GetPar(i).IsFixed(), actual.GetPar(i).IsFixed()) << "point " << i;
   }
}

// A pattern of nbPoint points from 10 degrees by 0.05, with observed data, a background, a
// phase of the crystal and two excluded regions given out of order.
PowderPattern& MakePattern(Crystal& crystal, unsigned int nbPoint)
{
   CoutCapture quiet;
   auto* pattern = new PowderPattern;
   pattern->SetName("pattern");
   pattern->SetWavelength("Cu", 0.43f);
   pattern->GetPar("2Theta0")->SetValue(0.01f * kDegToRadF);
   pattern->SetPowderPatternPar(10 * kDegToRadF, 0.05f * kDegToRadF, nbPoint);
   auto* background = new PowderPatternBackground;
   background->SetName("bg");
   SetPoints(*background, {10, 30, 50}, {40, 30, 20}, {1});
   pattern->AddPowderPatternComponent(*background);
   auto* phase = new PowderPatternDiffraction;
   phase->SetName("phase");
   phase->SetCrystal(crystal);
   phase->GetPar("W")->SetValue(7e-6f);
   pattern->AddPowderPatternComponent(*phase);
   pattern->Prepare();
   // One value for each point, running from 50 to 66 and repeating after 17 points.
   CrystVector<float> obs(nbPoint);
   for (unsigned int i = 0; i < nbPoint; ++i)
      obs(i) = 50.f + static_cast<float>(i % 17);
   pattern->SetPowderPatternObs(obs);
   pattern->AddExcludedRegion(10 * kDegToRadF, 20 * kDegToRadF);
   pattern->AddExcludedRegion(5 * kDegToRadF, 8 * kDegToRadF);
   return *pattern;
}

std::string PatternElement(const std::string& children)
{
   return "<PowderPattern Name=\"p\">" + children + "</PowderPattern>";
}

std::string BackgroundElement(const std::string& name, const std::string& rows)
{
   // The rows are triples of 2theta in degrees, intensity and a flag, 1 for a refined point. An
   // empty string gives a background without points.
   return "<PowderPatternBackground Name=\"" + name + "\"><TThetaIntensityList>" + rows +
          "</TThetaIntensityList></PowderPatternBackground>";
}

std::string Reference(const std::string& name, const std::string& scale = "1")
{
   // The scale is text rather than a number so that a test can pass an invalid one.
   return "<PowderPatternComponent Scale=\"" + scale + "\" Name=\"" + name + "\"/>";
}
} // namespace

TEST_F(PowderPatternXMLTest, BackgroundLayout)
{
   PowderPatternBackground background;
   background.SetName("bg");
   background.SetInterpolationModel(1);
   // Point 1 is freed, which is the 1 closing the second row; the fixed point ends in 0. Angles
   // come out in degrees although they are set in radians.
   SetPoints(background, {10, 47.5f}, {100.5f, 3}, {1});
   EXPECT_EQ(WriteElement(background),
             "  <PowderPatternBackground Name=\"bg\" Interpolation=\"Spline\">\n"
             "    <TThetaIntensityList>\n"
             "      10 100.5 0 \n"
             "      47.5 3 1 \n"
             "    </TThetaIntensityList>\n"
             "  </PowderPatternBackground>\n");
}

TEST_F(PowderPatternXMLTest, BackgroundsReadBackWithTheirPointsAndFixedFlags)
{
   struct Case
   {
      int model;
      int nbPoint;
   };
   // Many points, the spline model with few, and no points at all.
   for (const Case c : {Case{0, 250}, Case{1, 3}, Case{0, 0}})
   {
      PowderPatternBackground written;
      written.SetName("bg");
      written.SetInterpolationModel(c.model);
      std::vector<float> degrees, intensities;
      std::vector<int> refined;
      for (int i = 0; i < c.nbPoint; ++i)
      {
         degrees.push_back(5.f + 0.3f * static_cast<float>(i));
         // Gives 1000, 500, 333.33 and so on: many of these have no short decimal form, which
         // tests the digits written.
         intensities.push_back(1000.f / (1.f + static_cast<float>(i)));
         // Frees points 1, 4, 7 and so on, so flags of both kinds lie side by side.
         if (i % 3 == 1)
            refined.push_back(i);
      }
      SetPoints(written, degrees, intensities, refined);
      const std::string text = WriteElement(written);
      PowderPatternBackground read;
      EXPECT_EQ(ReadElement(read, text), "") << text;
      ExpectSameBackground(written, read);
      EXPECT_EQ(WriteElement(read), text);
   }
}

TEST_F(PowderPatternXMLTest, BackgroundInterpolationAndParChildren)
{
   // An unknown interpolation is reported but does not end the read: the model stays at 0 and the
   // points behind it are still taken.
   PowderPatternBackground unknown;
   EXPECT_NE(std::string::npos,
             ReadElement(unknown, "<PowderPatternBackground Name=\"b\" Interpolation=\"Cubic\">"
                                  "<Par Name=\"Background_Point_0\">5</Par>"
                                  "<TThetaIntensityList>10 1 1 20 2 0</TThetaIntensityList>"
                                  "</PowderPatternBackground>")
                 .find("\"Cubic\" is not a valid \"Interpolation\""));
   EXPECT_EQ(0, unknown.GetInterpolationModel());
   EXPECT_EQ(1.f, unknown.GetInterpPointIntensity()(0)) << "a Par child changes nothing";
   // The rows end in 1 and 0, so the first point is refined and the second fixed.
   EXPECT_FALSE(unknown.GetPar(0).IsFixed());
   EXPECT_TRUE(unknown.GetPar(1).IsFixed());
   // A model number without a name is left out on writing; position 0 means that the output starts
   // with the tag that has no Interpolation.
   unknown.SetInterpolationModel(5);
   EXPECT_EQ(0u, WriteElement(unknown).find("  <PowderPatternBackground Name=\"b\">\n"));
   PowderPatternBackground badFlag;
   EXPECT_NE(std::string::npos,
             ReadElement(badFlag, BackgroundElement("b", "10 1 1 20 2 2")).find("\"2\" in row 2"));
   // The row with the wrong flag is dropped and the one before it stays.
   EXPECT_EQ(1, badFlag.GetNbPar());
}

TEST_F(PowderPatternXMLTest, PhaseLayoutWithoutTexture)
{
   Crystal& crystal = VarnexTest::MakeCopperCrystal("C1");
   PowderPatternDiffraction phase;
   phase.SetName("phase");
   phase.SetCrystal(crystal);
   // U, V and W in square degrees: 7e-6 rad^2 is 0.02298 deg^2.
   phase.GetPar("W")->SetValue(7e-6f);
   EXPECT_EQ(
       WriteElement(phase),
       "  <PowderPatternCrystal Name=\"phase\" Crystal=\"C1\" IgnoreImagScattFact=\"1\">\n"
       "    <Option Name=\"Profile Type\" Choice=\"2\" ChoiceName=\"Pseudo-Voigt\"/>\n"
       "    <Par Refined=\"0\" Limited=\"1\" Min=\"-1.0000083\" Max=\"1.0000083\" "
       "Name=\"U\">0</Par>\n"
       "    <Par Refined=\"0\" Limited=\"1\" Min=\"-1.0000083\" Max=\"1.0000083\" "
       "Name=\"V\">0</Par>\n"
       "    <Par Refined=\"0\" Limited=\"1\" Min=\"0\" Max=\"1.0000083\" "
       "Name=\"W\">0.022979642</Par>\n"
       "    <Par Refined=\"0\" Limited=\"1\" Min=\"0\" Max=\"1\" Name=\"Eta0\">0.5</Par>\n"
       "    <Par Refined=\"0\" Limited=\"1\" Min=\"-1\" Max=\"1\" Name=\"Eta1\">0</Par>\n"
       "    <Par Refined=\"0\" Limited=\"1\" Min=\"-1\" Max=\"1\" Name=\"globalBiso\">0</Par>\n"
       "  </PowderPatternCrystal>\n");
}

TEST_F(PowderPatternXMLTest, PhasesReadBackWithTheirTextureCrystalAndFlags)
{
   Crystal& crystal = VarnexTest::MakeCopperCrystal("C1");
   CoutCapture quiet;
   PowderPatternDiffraction textured;
   textured.SetName("textured");
   textured.SetCrystal(crystal);
   // This setting, the profile choice and Eta1 all differ from what the layout test shows for a
   // new phase, so a value lost on reading would show.
   textured.SetIgnoreImagScattFact(false);
   textured.GetOption(0).SetChoice(1);
   textured.GetPar("Eta1")->SetValue(0.25f);
   textured.GetTextureMarchDollase().AddPhase(0.3f, 0.8f, 1, 0, 1);
   textured.GetTextureMarchDollase().AddPhase(0.2f, 1.2f, 0, 1, 0);
   // This phase has no crystal, a state that must also be written and read without a fault.
   PowderPatternDiffraction orphan;
   orphan.SetName("orphan");
   for (const PowderPatternDiffraction* written : {&textured, &orphan})
   {
      const std::string text = WriteElement(*written);
      PowderPatternDiffraction read;
      EXPECT_EQ(ReadElement(read, text), "") << text;
      EXPECT_EQ(written->HasCrystal(), read.HasCrystal());
      EXPECT_EQ(written->GetIgnoreImagScattFact(), read.GetIgnoreImagScattFact());
      EXPECT_EQ(written->GetTextureMarchDollase().GetNbPhase(),
                read.GetTextureMarchDollase().GetNbPhase());
      // Covers what has no check above, such as the profile choice, Eta1 and the values of the
      // texture phases.
      EXPECT_EQ(WriteElement(read), text);
   }
   EXPECT_EQ(std::string::npos, WriteElement(orphan).find("TextureMarchDollase"));
   EXPECT_EQ(std::string::npos, WriteElement(orphan).find("Crystal="));
   EXPECT_NE(std::string::npos, WriteElement(textured).find("<TextureMarchDollase>"));
}

TEST_F(PowderPatternXMLTest, OldCorrectionAttributesChangeNothing)
{
   // The phases find this crystal by its name, so the returned reference is not needed.
   VarnexTest::MakeCopperCrystal("C1");
   const std::string children =
       "<Par Name=\"W\">0.05</Par><Par Name=\"Global Biso\">2</Par></PowderPatternCrystal>";
   PowderPatternDiffraction plain, legacy, badFlag;
   EXPECT_EQ(ReadElement(plain, "<PowderPatternCrystal Name=\"p\" Crystal=\"C1\">" + children), "");
   EXPECT_EQ(ReadElement(legacy, "<PowderPatternCrystal Name=\"p\" Crystal=\"C1\" "
                                 "NeedLorentzCorr=\"0\" NeedPolarCorr=\"0\" "
                                 "NeedSlitApertureCorr=\"0\" Polar_AFactor=\"3\">" +
                                     children),
             "");
   EXPECT_EQ(WriteElement(legacy), WriteElement(plain));
   // The child called Global Biso asks for 2, yet the parameter keeps its 0: the old name is not
   // taken over.
   EXPECT_NE(std::string::npos, WriteElement(plain).find("Name=\"globalBiso\">0<"));
   EXPECT_NE(std::string::npos,
             ReadElement(badFlag,
                         "<PowderPatternCrystal Name=\"p\" IgnoreImagScattFact=\"2\">" + children)
                 .find("\"2\" is not a valid \"IgnoreImagScattFact\""));
   // A flag that cannot be read leaves the default, which is true.
   EXPECT_TRUE(badFlag.GetIgnoreImagScattFact());
}

TEST_F(PowderPatternXMLTest, PatternReadsBackWithItsComponentsDataAndRegions)
{
   Crystal& crystal = VarnexTest::MakeCopperCrystal("C1");
   PowderPattern& written = MakePattern(crystal, 600);
   // Moves the scale of the phase away from 1; otherwise a reader that dropped the scale would go
   // unnoticed.
   written.FitScaleFactorForRw();
   const std::string text = WriteElement(written);
   // The pattern holds its regions by rising angle: 5 to 8 was added last but is written first.
   EXPECT_NE(std::string::npos,
             text.find("    <Exclude2Theta>5 8</Exclude2Theta>\n    <Exclude2Theta>10 20"));

   auto* read = new PowderPattern;
   ASSERT_EQ(ReadElement(*read, text), "");
   ASSERT_EQ(2, read->GetNbPowderPatternComponent());
   EXPECT_EQ("PowderPatternBackground", read->GetPowderPatternComponent(0).GetClassName());
   EXPECT_EQ("PowderPatternDiffraction", read->GetPowderPatternComponent(1).GetClassName());
   EXPECT_EQ(written.GetScaleFactor(1), read->GetScaleFactor(1));
   EXPECT_NE(1.f, read->GetScaleFactor(1));
   EXPECT_EQ(600u, read->GetNbPoint());
   EXPECT_EQ(written.GetTThetaMin(), read->GetTThetaMin());
   EXPECT_EQ(written.GetTThetaStep(), read->GetTThetaStep());
   for (long i = 0; i < 600; ++i)
   {
      ASSERT_EQ(written.GetPowderPatternObs()(i), read->GetPowderPatternObs()(i));
      ASSERT_EQ(written.GetPowderPatternObsSigma()(i), read->GetPowderPatternObsSigma()(i));
   }
   EXPECT_EQ(5 * kDegToRadF, read->GetExcludedRegionMin2Theta()(0));
   EXPECT_EQ(20 * kDegToRadF, read->GetExcludedRegionMax2Theta()(1));
   EXPECT_EQ(0.43f, read->GetRadiation().GetXRayTubeAlpha2Alpha1Ratio());
   EXPECT_EQ(WriteElement(*read), text);
}

TEST_F(PowderPatternXMLTest, ReaderRulesOfThePattern)
{
   auto* pattern = new PowderPattern;
   // The Par for 2Theta0 has no effect, whereas 2ThetaDisplacement is accepted as a name of
   // 2ThetaDispl and taken in degrees. The six numbers of the list are two rows of three, hence
   // two points.
   EXPECT_EQ(ReadElement(*pattern, PatternElement("<Par Name=\"2Theta0\">1</Par>"
                                                  "<Par Name=\"2ThetaDisplacement\">0.5</Par>"
                                                  "<IobsSigmaWeightList TThetaMin=\"5\" "
                                                  "TThetaStep=\"0.02\">1 1 1 2 2 2 "
                                                  "</IobsSigmaWeightList>")),
             "");
   EXPECT_EQ(0.f, pattern->GetPar("2Theta0")->GetValue());
   EXPECT_EQ(XMLRadians(0.5), pattern->GetPar("2ThetaDispl")->GetValue());
   EXPECT_EQ(XMLRadians(0.02), pattern->GetTThetaStep());
   EXPECT_EQ(XMLRadians(5), pattern->GetTThetaMin());
   EXPECT_EQ(2u, pattern->GetNbPoint());

   // Two components of one name: each reference attaches the one read just before it.
   auto* twins = new PowderPattern;
   EXPECT_EQ(ReadElement(*twins, PatternElement(
                                     BackgroundElement("bg", "10 1 0 20 1 0") + Reference("bg") +
                                     BackgroundElement("bg", "10 2 0 20 2 0") + Reference("bg"))),
             "");
   ASSERT_EQ(2, twins->GetNbPowderPatternComponent());
   // Intensity 1 marks the first background and 2 the second; a lookup by name alone could give
   // the same one twice.
   for (int i = 0; i < 2; ++i)
      EXPECT_EQ(1.f + static_cast<float>(i),
                static_cast<PowderPatternBackground&>(twins->GetPowderPatternComponent(i))
                    .GetInterpPointIntensity()(0));
}

TEST_F(PowderPatternXMLTest, ReferencesThatAttachNothingOfThisPatternAreReported)
{
   const long nbComponentBefore = gAllPowderPatternComponents.GetNb();
   auto* other = new PowderPattern;
   ASSERT_EQ(
       ReadElement(*other, PatternElement(BackgroundElement("theirs", "") + Reference("theirs"))),
       "");
   struct Case
   {
      std::string children;
      const char* fault;
      int nbComponent;
   };
   std::string many;
   // One more than the limit of 20: b0 to b19 fit and b20 does not.
   for (int i = 0; i < 21; ++i)
      many += BackgroundElement("b" + std::to_string(i), "") + Reference("b" + std::to_string(i));
   // The third case still counts 1: a bad scale is reported, but the component is attached.
   const Case cases[] = {
       {Reference("theirs"), "names no component read for this pattern", 0},
       {BackgroundElement("lonely", ""), "lonely is followed by no", 0},
       {BackgroundElement("bg", "") + Reference("bg", "x"), "\"x\" is not a valid \"Scale\"", 1},
       {many, "holds at most 20 components; b20 dropped", 20},
   };
   for (const Case& c : cases)
   {
      auto* pattern = new PowderPattern;
      EXPECT_NE(std::string::npos, ReadElement(*pattern, PatternElement(c.children)).find(c.fault))
          << c.children;
      EXPECT_EQ(c.nbComponent, pattern->GetNbPowderPatternComponent()) << c.children;
      // Nothing may be taken from the other pattern, even when the reference names its component.
      EXPECT_EQ(1, other->GetNbPowderPatternComponent());
      // Components that no pattern holds are not left behind.
      EXPECT_EQ(nbComponentBefore + 1 + c.nbComponent, gAllPowderPatternComponents.GetNb());
      // Takes the attached components with it, so the next case starts from the same registry
      // count.
      delete pattern;
   }
   auto* pattern = new PowderPattern;
   // A name that no component anywhere has is a failed lookup and throws, unlike the component
   // called theirs, which exists but belongs to another pattern.
   EXPECT_THROW(ReadElement(*pattern, PatternElement(Reference("nowhere"))), VarnexException);
}

TEST_F(PowderPatternXMLTest, PatternWithoutDataRoundTrips)
{
   auto* written = new PowderPattern;
   written->SetName("empty");
   const std::string text = WriteElement(*written);
   // The list is written even without points, with zeros for its attributes, so the reader meets
   // the same structure.
   EXPECT_NE(std::string::npos,
             text.find("<IobsSigmaWeightList TThetaMin=\"0\" TThetaStep=\"0\" MinSigma=\"0\">\n"
                       "    </IobsSigmaWeightList>\n"));
   auto* read = new PowderPattern;
   EXPECT_EQ(ReadElement(*read, text), "");
   EXPECT_EQ(0u, read->GetNbPoint());
   EXPECT_FALSE(read->HasObservedData());
   EXPECT_EQ(0.f, read->GetChi2());
   EXPECT_EQ(WriteElement(*read), text);
}

TEST_F(PowderPatternXMLTest, ASimulatedPatternComputesTheSameAfterSaveAndLoad)
{
   // Full profile, then integrated profiles.
   for (int mode : {1, 0})
   {
      // The previous pass leaves a loaded pattern behind, which would spoil the counts and the
      // saved text of this one.
      DeleteEnvironment();
      Crystal& crystal = VarnexTest::MakeCopperCrystal("C1");
      PowderPattern& simulated = MakePattern(crystal, 900);
      CoutCapture quiet;
      simulated.GetOption(0).SetChoice(mode);
      // Observed data from the calculation itself, with a floor of the weights the user chose.
      CrystVector<float> obs = simulated.GetPowderPatternCalc();
      // Three times the calculation plus 0 to 4, so the fit has a scale to find and some misfit
      // remains.
      for (long i = 0; i < obs.GetNbElement(); ++i)
         obs(i) = obs(i) * 3.f + static_cast<float>(i % 5);
      simulated.SetPowderPatternObs(obs);
      simulated.SetWeightToInvSigma2(0.2f);
      // The value is dropped; evaluating the pattern here means that the text saved next holds the
      // state after that evaluation.
      simulated.GetChi2();
      const std::string saved = SaveToText();
      // The scale fits update the calculation step by step: recomputed from the saved state, as
      // the loaded pattern is, it must give the very same numbers.
      simulated.GetPar("Scale_phase")->SetValue(simulated.GetScaleFactor(1));
      const float chi2 = simulated.GetChi2();
      // A copy, not a reference: the pattern is deleted before the comparison.
      const CrystVector<float> calc = simulated.GetPowderPatternCalc();

      DeleteEnvironment();
      ASSERT_EQ(LoadText(saved), "");
      EXPECT_EQ(SaveToText(), saved);
      ASSERT_EQ(1, gAllPowderPatterns.GetNb());
      PowderPattern& loaded = gAllPowderPatterns.GetObject(0);
      loaded.Prepare();
      // The tolerance is a few units in the last place of a float, so this allows rounding and
      // little else.
      EXPECT_FLOAT_EQ(chi2, loaded.GetChi2()) << "mode " << mode;
      const CrystVector<float>& reloaded = loaded.GetPowderPatternCalc();
      ASSERT_EQ(calc.GetNbElement(), reloaded.GetNbElement());
      for (long i = 0; i < calc.GetNbElement(); ++i)
         ASSERT_FLOAT_EQ(calc(i), reloaded(i)) << "point " << i << ", mode " << mode;
   }
}
