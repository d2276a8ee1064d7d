/*
 * Checks the XML form of a Radiation in both directions: the exact text written, the round trip of
 * that text, and what a short or faulty element leaves behind. Write and Read go through string
 * streams, so no file is involved. Read also returns the first problem in the log, and the tests
 * take an empty string as a read without fault. ExpectSameRadiation then compares two objects
 * through their getters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "core/XMLCrystTag.h"
#include "core/XMLReadLog.h"
#include "diffraction/Radiation.h"
#include "support/TestSupport.h"

using namespace Varnex;
using VarnexTest::CoutCapture;

namespace
{
std::string Write(const Radiation& radiation, int indent = 1)
{
   std::ostringstream os;
   radiation.XMLOutput(os, indent);
   return os.str();
}

// Reads the element into the radiation; the read faults, empty when there was none.
std::string Read(Radiation& radiation, const std::string& text)
{
   CoutCapture quiet;
   std::istringstream is(text);
   // Built on the stream before the first tag is taken, so that the log is in place for the start
   // tag too, and queried only after XMLInput has returned.
   XMLReadLog log(is);
   const XMLCrystTag tag(is);
   radiation.XMLInput(is, tag);
   return log.GetFirstProblem();
}

// The floats are compared with EXPECT_EQ and no tolerance, so a round trip passes only if the text
// holds enough digits to give back the same float.
void ExpectSameRadiation(const Radiation& expected, const Radiation& actual)
{
   EXPECT_EQ(expected.GetRadiationType(), actual.GetRadiationType());
   EXPECT_EQ(expected.GetSpectrumType(), actual.GetSpectrumType());
   EXPECT_EQ(expected.GetWavelength()(0), actual.GetWavelength()(0));
   EXPECT_EQ(expected.GetLinearPolarRate(), actual.GetLinearPolarRate());
   // Spectrum 1 is the X-ray tube. For any other spectrum the tube's name, ratio and delta lambda
   // are not compared.
   if (expected.GetSpectrumType() == 1)
   {
      EXPECT_EQ(expected.GetXRayTubeName(), actual.GetXRayTubeName());
      EXPECT_EQ(expected.GetXRayTubeAlpha2Alpha1Ratio(), actual.GetXRayTubeAlpha2Alpha1Ratio());
      EXPECT_EQ(expected.GetXRayTubeDeltaLambda(), actual.GetXRayTubeDeltaLambda());
   }
}
} // namespace

TEST(RadiationXML, MonochromaticAndTubeLayouts)
{
   Radiation mono;
   mono.SetWavelength(1.5406f);
   mono.LinearPolarRate() = 0.95f;
   EXPECT_EQ(Write(mono),
             "  <Radiation>\n"
             "    <Option Name=\"Radiation\" Choice=\"1\" ChoiceName=\"X-Ray\"/>\n"
             "    <Option Name=\"Spectrum\" Choice=\"0\" ChoiceName=\"Monochromatic\"/>\n"
             "    <LinearPolarRate>0.95</LinearPolarRate>\n"
             "    <Par Refined=\"0\" Limited=\"1\" Min=\"0.05\" Max=\"20\" "
             "Name=\"Wavelength\">1.5406</Par>\n"
             "  </Radiation>")
       << "no line end after the end tag: the holder writes it";

   Radiation tube;
   tube.SetWavelength("Cu", 0.25f);
   // Indent 0 starts the tag at the first column, so the text up to the first line end is the
   // start tag alone.
   const std::string text = Write(tube, 0);
   EXPECT_EQ(text.substr(0, text.find('\n')),
             "<Radiation XRayTube=\"Cu\" XRayTubeAlpha2Alpha1Ratio=\"0.25\">");
   EXPECT_NE(std::string::npos, text.find("Choice=\"1\" ChoiceName=\"X-Ray Tube\""));
   EXPECT_NE(std::string::npos,
             text.find("Name=\"Wavelength\">" + XMLFloatText(tube.GetWavelength()(0)) + "<"))
       << "the tube's mean wavelength";
}

TEST(RadiationXML, EveryKindReadsBackAsItWasWritten)
{
   const std::function<void(Radiation&)> kinds[] = {
       [](Radiation& r) { r.SetWavelength(0.7093f); },
       [](Radiation& r)
       {
          r.SetRadiationType(0);
          r.SetWavelength(1.9114f);
       },
       [](Radiation& r) { r.SetWavelength("CuA1"); },
       [](Radiation& r) { r.SetWavelength("Cu"); },
       [](Radiation& r)
       {
          // Another ratio than the old readers' 0.5, and a polarised beam.
          r.SetWavelength("Mo", 0.43f);
          r.LinearPolarRate() = 0.8f;
       },
   };
   for (const auto& make : kinds)
   {
      Radiation written;
      make(written);
      const std::string text = Write(written);
      // A fresh default object: whatever the kind changed can only come back through the text.
      Radiation read;
      EXPECT_EQ(Read(read, text), "") << text;
      ExpectSameRadiation(written, read);
      // Writing again also covers what the getters above leave out, such as the Min and Max of the
      // wavelength.
      EXPECT_EQ(Write(read), text);
   }
}

TEST(RadiationXML, ATubeNameAloneGivesTheTubeAtHalfRatioUnpolarised)
{
   Radiation expected;
   expected.SetWavelength("Fe", 0.5f);
   Radiation read;
   // Starts from another type, wavelength and rate than the expected ones, so a value that the
   // tube attribute fails to replace shows up.
   read.SetRadiationType(0);
   read.SetWavelength(2.5f);
   read.LinearPolarRate() = 0.7f;
   EXPECT_EQ(Read(read, "<Radiation XRayTube=\"Fe\"></Radiation>"), "");
   ExpectSameRadiation(expected, read);

   // Without "LinearPolarRate" nor "XRayTube" the rate stays; the children override the tube.
   Radiation kept;
   kept.LinearPolarRate() = 0.7f;
   EXPECT_EQ(Read(kept, "<Radiation><Par Name=\"Wavelength\">1.2</Par></Radiation>"), "");
   EXPECT_EQ(0.7f, kept.GetLinearPolarRate());
   EXPECT_EQ(1.2f, kept.GetWavelength()(0));
   Radiation overridden;
   // The attribute selects the Cu tube, then the Spectrum child turns it to choice 0 and the Par
   // sets 1.3, so the attribute has to be applied before the children.
   EXPECT_EQ(Read(overridden, "<Radiation XRayTube=\"Cu\"><Option Name=\"Spectrum\" Choice=\"0\"/>"
                              "<Par Name=\"Wavelength\">1.3</Par></Radiation>"),
             "");
   EXPECT_EQ(0, overridden.GetSpectrumType());
   EXPECT_EQ(1.3f, overridden.GetWavelength()(0));
}

TEST(RadiationXML, FaultsAreReportedAndLeaveAWritableRadiation)
{
   struct Case
   {
      const char* text;
      const char* fault;
   };
   const Case cases[] = {
       {"<Radiation XRayTube=\"Xx\"></Radiation>", "no known X-ray tube"},
       {"<Radiation><Option Name=\"Spectrum\" Choice=\"2\"/></Radiation>", "choice 2"},
       {"<Radiation><Option Name=\"Radiation\" Choice=\"-1\"/></Radiation>", "choice -1"},
       {"<Radiation><LinearPolarRate>x</LinearPolarRate></Radiation>", "\"x\""},
       {"<Radiation><Option Name=\"Other\" Choice=\"1\"/>", "before the end tag"},
   };
   for (const Case& c : cases)
   {
      Radiation radiation;
      radiation.SetWavelength(1.1f);
      radiation.LinearPolarRate() = 0.5f;
      // In the last case the problem met first must be the missing end tag, so the unmatched
      // option "Other" may not be reported ahead of it.
      EXPECT_NE(std::string::npos, Read(radiation, c.text).find(c.fault)) << c.text;
      EXPECT_EQ(1, radiation.GetRadiationType()) << c.text;
      EXPECT_EQ(0, radiation.GetSpectrumType()) << c.text;
      EXPECT_EQ(1.1f, radiation.GetWavelength()(0)) << c.text;
      EXPECT_EQ(0.5f, radiation.GetLinearPolarRate()) << c.text;
      EXPECT_NO_THROW(Write(radiation)) << c.text;
   }

   Radiation expected;
   expected.SetWavelength("Cu", 0.5f);
   // Unlike the cases above, this fault does not leave the object as it was: the tube is still
   // set, with the ratio -1 replaced by 0.5.
   Radiation badRatio;
   EXPECT_NE(std::string::npos,
             Read(badRatio, "<Radiation XRayTube=\"Cu\" XRayTubeAlpha2Alpha1Ratio=\"-1\"/>")
                 .find("not a valid \"XRayTubeAlpha2Alpha1Ratio\"; the ratio 0.5 is used"));
   ExpectSameRadiation(expected, badRatio);
}
