/*
 * Checks how a ScatteringPowerAtom is written to XML and read back over an object that already
 * holds other values. Read takes the start tag from a string stream and passes both on to
 * XMLInput. It sets up no read log, so the tests judge a read by the state of the object or by the
 * exception that comes out of it.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/VarnexException.h"
#include "core/XMLCrystTag.h"
#include "crystal/ScatteringPowerAtom.h"
#include "support/TestSupport.h"

using namespace Varnex;
using VarnexTest::CoutCapture;

namespace
{
void Read(ScatteringPowerAtom& power, const std::string& text)
{
   std::istringstream is(text);
   const XMLCrystTag tag(is);
   power.XMLInput(is, tag);
}
} // namespace

TEST(ScatteringPowerAtomXML, WritesNameSymbolParametersAndColourOneLevelDeeper)
{
   // The quotes in the name are there to show that they are written as &quot; inside the
   // attribute.
   ScatteringPowerAtom power("O1 \"x\"", "O2-", 1.5f);
   // One third needs eight digits, 0.33333334, to be read back as the same float.
   power.SetColourRGB(0.1f, 0.25f, 1.f / 3.f);
   std::ostringstream os;
   power.XMLOutput(os, 1);
   EXPECT_EQ(os.str(),
             "  <ScatteringPowerAtom Name=\"O1 &quot;x&quot;\" Symbol=\"O2-\">\n"
             "    <Par Refined=\"0\" Limited=\"1\" Min=\"0.1\" Max=\"5\" Name=\"Biso\">1.5</Par>\n"
             "    <Par Refined=\"0\" Limited=\"1\" Min=\"0\" Max=\"1\" Name=\"ML Error\">0</Par>\n"
             "    <RGBColour>0.1 0.25 0.33333334</RGBColour>\n"
             "  </ScatteringPowerAtom>\n");
}

TEST(ScatteringPowerAtomXML, ReadsOverTheSymbolsDataAndDefaultColour)
{
   struct Case
   {
      const char* text;
      const char* symbol;
      float biso, mlError;
      float rgb[3];
   };
   // Oxygen's default colour is red; iron's is not.
   const Case cases[] = {
       {"<ScatteringPowerAtom Name=\"Fe1\" Symbol=\"Fe3+\">"
        "<Par Name=\"Biso\">0.75</Par><Par Name=\"ML Error\">0.125</Par>"
        "<RGBColour>0.1 0.2 0.3</RGBColour></ScatteringPowerAtom>",
        "Fe3+",
        0.75f,
        0.125f,
        {0.1f, 0.2f, 0.3f}},
       {"<ScatteringPowerAtom Name=\"Ox\" Symbol=\"O\"><Par Name=\"Other\">3</Par>"
        "<Unknown><Par Name=\"Biso\">2</Par></Unknown></ScatteringPowerAtom>",
        "O",
        2.f,
        0.f,
        {1.f, 0.f, 0.f}},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.text);
      // Symbol, Biso and colour all start different from what the rows expect, so leftovers show.
      // The second row has no RGBColour and must still lose this grey for oxygen's red.
      ScatteringPowerAtom power("old", "C", 4.f);
      power.SetColourRGB(0.5f, 0.5f, 0.5f);
      Read(power, c.text);
      EXPECT_EQ(power.GetSymbol(), c.symbol);
      // In the second row the 2 comes from a "Par" inside an unknown element, whose children are
      // still read, while the "Par" named "Other" changes nothing.
      EXPECT_FLOAT_EQ(power.GetBiso(), c.biso);
      EXPECT_FLOAT_EQ(power.GetMLError(), c.mlError);
      for (int i = 0; i < 3; ++i)
         EXPECT_FLOAT_EQ(power.GetColourRGB()[i], c.rgb[i]);
   }
}

TEST(ScatteringPowerAtomXML, AnUnknownOrMissingSymbolIsRefused)
{
   VarnexTest::TempDir dir;
   CoutCapture quiet;
   // The first symbol is not a known one and the second text has none at all. Both must throw, not
   // leave a power without scattering data.
   for (const char* text : {"<ScatteringPowerAtom Name=\"X\" Symbol=\"Xx\"></ScatteringPowerAtom>",
                            "<ScatteringPowerAtom Name=\"X\"></ScatteringPowerAtom>"})
   {
      ScatteringPowerAtom power;
      EXPECT_THROW(Read(power, text), VarnexException) << text;
   }
}
