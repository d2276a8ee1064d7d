/*
 * Checks how parameters and options are written as XML elements and read back. Most reading tests
 * parse an opening tag, pass it with the stream to the element's reader, then compare the
 * resulting state and the text printed to standard output. Values pass through a display scale, so
 * a parameter stored in radians appears in degrees. The last part puts the elements under a parent
 * reader and feeds it a file cut at every possible length.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "core/Angles.h"
#include "core/RefObjOpt.h"
#include "core/RefinablePar.h"
#include "core/XMLCrystTag.h"
#include "core/XMLElementReading.h"
#include "support/TestSupport.h"

using namespace Varnex;
using VarnexTest::CoutCapture;

namespace
{
constexpr float kTwoPi = 6.2831855f;

const std::string kAlgorithm = "Algorithm";
const std::string kAlgorithms[] = {"Simulated Annealing", "Parallel Tempering"};

// Neither limited nor periodic, so no value used with it is clamped or wrapped.
RefinablePar Free(const std::string& name, float* v)
{
   return RefinablePar(name, v, -1e30f, 1e30f, gRootParType, 0, false, false, true, false, 1, 1);
}

// Reads the opening tag at the start of the text, then hands it and the stream to the reader.
template <class Element> std::string ReadFrom(Element& element, const std::string& text)
{
   std::istringstream is(text);
   XMLCrystTag tag;
   is >> tag;
   element.XMLInput(is, tag);
   // The tag that follows shows where the reader stopped: it must consume its own element to the
   // end and nothing beyond.
   XMLCrystTag next;
   is >> next;
   return next.GetName();
}

// Stricter than ==, which treats 0 and -0 as equal.
bool SameBits(float a, float b)
{
   return std::memcmp(&a, &b, sizeof a) == 0;
}
} // namespace

TEST(ParElement, IsWrittenOnOneLineInDisplayUnits)
{
   float x = 0.25f;
   RefinablePar par("x", &x, 0, 1, gParTypeTranslationX, 0, true, false, true, false, 1, 1);
   std::ostringstream os;
   // With this format the caller would print 0 as 0.00; the expected Min="0" shows that the
   // element does not use the stream's settings for its numbers.
   os.setf(std::ios::fixed, std::ios::floatfield);
   os.precision(2);
   par.XMLOutput(os, 2);
   EXPECT_EQ("    <Par Refined=\"1\" Limited=\"1\" Min=\"0\" Max=\"1\" Name=\"x\">0.25</Par>",
             os.str());
   EXPECT_EQ(2, os.precision()) << "the caller's stream keeps its format";

   float b = 0.1f;
   // The display scale is 2, so the stored limits -1.5 and 2.5 are written as -3 and 5 and the
   // value 0.1 as 0.2. The parameter is fixed, which gives Refined="0", and the name passed to
   // XMLOutput replaces its own.
   RefinablePar scaled("b", &b, -1.5f, 2.5f, gRootParType, 0, false, true, true, false, 2, 1);
   std::ostringstream os2;
   scaled.XMLOutput(os2, "Scale_b", 0);
   EXPECT_EQ("<Par Refined=\"0\" Limited=\"0\" Min=\"-3\" Max=\"5\" Name=\"Scale_b\">0.2</Par>",
             os2.str());
}

TEST(ParElement, ValuesAndNamesReadBackUnchanged)
{
   // Some floats need nine significant digits to read back to the same bits, so a writer using the
   // stream's default six would fail here.
   const float values[] = {0.1f, 1.f / 3, 1e-7f, 123456.789f, -2.5e10f, 6.2831855f};
   for (float original : values)
   {
      float v = original;
      // The name holds the five characters XML escapes, so both the writer's escaping and the tag
      // reader's decoding are tested.
      RefinablePar par = Free("a\"b&c<d>'e", &v);
      par.SetFixed(true);
      std::ostringstream os;
      par.XMLOutput(os, 1);

      std::istringstream is(os.str());
      XMLCrystTag tag;
      is >> tag;
      ASSERT_EQ("Par", tag.GetName());
      // Name comes fifth, after Refined, Limited, Min and Max, hence index 4.
      ASSERT_EQ("Name", tag.GetAttributeName(4));
      EXPECT_EQ("a\"b&c<d>'e", tag.GetAttributeValue(4));

      float w = 0;
      // Starts limited, free and with limits 0 to 1, the opposite of what was written, so each
      // state checked below must come from the text. Its different name does not stop the reader.
      RefinablePar other("other", &w, 0, 1, gRootParType, 0, true, false, true, false, 1, 1);
      other.XMLInput(is, tag);
      EXPECT_TRUE(SameBits(original, w)) << os.str() << " read " << w;
      EXPECT_TRUE(other.IsFixed());
      EXPECT_FALSE(other.IsLimited());
      EXPECT_TRUE(SameBits(-1e30f, other.GetMin()));
      EXPECT_TRUE(SameBits(1e30f, other.GetMax()));
   }
}

// Writing multiplies by the degree factor and reading divides by it, and either step can round
// away the last bit. The loop tries 2000 angles from -3.1 to just under 3.1 radians and accepts no
// such loss.
TEST(ParElement, AnglesInDegreesReadBackBitIdentical)
{
   const float degree = 57.29578f;
   for (int i = 0; i < 2000; ++i)
   {
      float original = -3.1f + 6.2f * static_cast<float>(i) / 2000.f;
      RefinablePar par("angle", &original, -100, 100, gRootParType, 0, false, false, true, false,
                       degree, 6.2831855f);
      std::ostringstream os;
      par.XMLOutput(os, 0);
      std::istringstream is(os.str());
      XMLCrystTag tag;
      is >> tag;
      float w = 0;
      RefinablePar other("angle", &w, -100, 100, gRootParType, 0, false, false, true, false, degree,
                         6.2831855f);
      other.XMLInput(is, tag);
      ASSERT_TRUE(SameBits(original, w)) << os.str();
   }
   // A value typed in degrees is written back as typed.
   float right = 0;
   RefinablePar par("angle", &right, -100, 100, gRootParType, 0, false, false, true, false, degree,
                    6.2831855f);
   // 90 degrees is kept as a float near 1.5708, which need not convert back to exactly 90, yet the
   // text must show 90 without stray digits.
   par.SetDisplayValue(90);
   std::ostringstream os;
   par.XMLOutput(os, 0);
   EXPECT_NE(std::string::npos, os.str().find(">90<")) << os.str();
}

TEST(ParElement, ReadingAppliesTheAttributesThenTheValue)
{
   struct Case
   {
      const char* text;
      bool fixed;
      bool limited;
      float min;
      float max;
      float value;
   };
   // The limits take effect before the value: 1.5 with new limits 0 to 1 becomes 1, and -5 with 2
   // to 3 becomes 2. A missing, unknown or unreadable attribute leaves the setting alone, and an
   // element without text keeps the starting value 0.25.
   const Case cases[] = {
       {"<Par Refined=\"0\" Limited=\"1\" Min=\"0\" Max=\"1\" Name=\"x\">1.5</Par><Next/>", true,
        true, 0, 1, 1},
       {"<Par Refined=\"1\" Limited=\"1\" Min=\"2\" Max=\"3\" Name=\"x\">-5</Par><Next/>", false,
        true, 2, 3, 2},
       {"<Par Name=\"x\" Other=\"7\">0.75</Par><Next/>", false, false, -4, 4, 0.75f},
       {"<Par Refined=\"yes\" Min=\"abc\" Name=\"x\">0.5</Par><Next/>", false, false, -4, 4, 0.5f},
       {"<Par Name=\"x\"></Par><Next/>", false, false, -4, 4, 0.25f},
       {"<Par Name=\"x\" Refined=\"0\"/><Next/>", true, false, -4, 4, 0.25f},
   };
   for (const Case& c : cases)
   {
      float v = 0.25f;
      RefinablePar par("x", &v, -4, 4, gRootParType, 0, false, false, true, false, 1, 1);
      CoutCapture out;
      EXPECT_EQ("Next", ReadFrom(par, c.text)) << c.text;
      EXPECT_EQ(c.fixed, par.IsFixed()) << c.text;
      EXPECT_EQ(c.limited, par.IsLimited()) << c.text;
      EXPECT_EQ(c.min, par.GetMin()) << c.text;
      EXPECT_EQ(c.max, par.GetMax()) << c.text;
      EXPECT_EQ(c.value, v) << c.text;
   }
}

TEST(ParElement, ReadingReportsWhatItIgnores)
{
   float v = 0.25f;
   RefinablePar par("x", &v, -4, 4, gRootParType, 0, false, false, true, false, 1, 1);
   CoutCapture out;
   ReadFrom(par, "<Par Refined=\"yes\" Min=\"abc\" Name=\"x\"></Par>");
   EXPECT_EQ("XML: \"Par\" x: \"yes\" is not a valid \"Refined\"; ignored\n"
             "XML: \"Par\" x: \"abc\" is not a valid \"Min\"; ignored\n"
             "XML: \"Par\" x holds no value; the parameter keeps its value\n",
             out.str());
}

// 1e308 and 1e39 fit a double but exceed the largest float, about 3.4e38, so they are refused
// instead of turning into infinity. New limits are judged as a pair together with those already
// held: Min="5" alone conflicts with the existing maximum 4, and Min="3" Max="2" changes neither.
// The value 1 is still applied in both cases.
TEST(ParElement, RefusesWhatAFloatCannotHoldAndCrossedLimits)
{
   struct Case
   {
      const char* text;
      float min, max, value;
      const char* message;
   };
   const Case cases[] = {
       {"<Par Name=\"x\">1e308</Par>", -4, 4, 0.25f,
        "XML: \"1e308\" in \"Par\" is beyond the range of a float; the rest of its text is "
        "ignored\nXML: \"Par\" x holds no value; the parameter keeps its value\n"},
       {"<Par Name=\"x\" Max=\"1e39\">1</Par>", -4, 4, 1,
        "XML: \"Par\" x: \"1e39\" is not a valid \"Max\"; ignored\n"},
       {"<Par Name=\"x\" Min=\"3\" Max=\"2\">1</Par>", -4, 4, 1,
        "XML: \"Par\" x: the minimum 3.000000 lies above the maximum 2.000000; the limits are "
        "kept as they were\n"},
       {"<Par Name=\"x\" Min=\"5\">1</Par>", -4, 4, 1,
        "XML: \"Par\" x: the minimum 5.000000 lies above the maximum 4.000000; the limits are "
        "kept as they were\n"},
       // Clamped as before, and said once.
       {"<Par Name=\"x\" Limited=\"1\" Min=\"0\" Max=\"2\">7.5</Par>", 0, 2, 2,
        "XML: \"Par\" x: 7.5 lies outside its limits and was brought to 2\n"},
   };
   for (const Case& c : cases)
   {
      float v = 0.25f;
      RefinablePar par("x", &v, -4, 4, gRootParType, 0, false, false, true, false, 1, 1);
      CoutCapture out;
      ReadFrom(par, c.text);
      EXPECT_EQ(c.min, par.GetMin()) << c.text;
      EXPECT_EQ(c.max, par.GetMax()) << c.text;
      EXPECT_EQ(c.value, v) << c.text;
      // The whole output is compared, so a repeated or additional message fails the case.
      EXPECT_EQ(c.message, out.str()) << c.text;
   }
}

// The attribute only switches periodicity on; the period remains the one given to the constructor.
// 450 degrees is one full turn of 360 plus 90, so 90 is displayed.
TEST(ParElement, PeriodicAttributeKeepsTheParametersOwnPeriod)
{
   float phi = 0;
   RefinablePar par("Phi", &phi, 0, kTwoPi, gParTypeOrientation, 0, false, false, true, false,
                    kRadToDegF, kTwoPi);
   ReadFrom(par, "<Par Refined=\"1\" Limited=\"0\" Min=\"0\" Max=\"360\" Name=\"Phi\" "
                 "Periodic=\"1\">450</Par>");
   EXPECT_TRUE(par.IsPeriodic());
   EXPECT_EQ(kTwoPi, par.GetPeriod());
   EXPECT_NEAR(90, par.GetDisplayValue(), 1e-3);
}

TEST(OptionElement, IsWrittenAsOneEmptyElement)
{
   RefObjOpt opt;
   opt.Init(2, &kAlgorithm, kAlgorithms);
   opt.SetChoice(1);
   std::ostringstream os;
   opt.XMLOutput(os, 1);
   EXPECT_EQ("  <Option Name=\"Algorithm\" Choice=\"1\" ChoiceName=\"Parallel Tempering\"/>",
             os.str());
}

// The index alone decides. In the first case the option's name does not match and ChoiceName
// belongs to choice 0, yet Choice="1" selects 1. With two choices only 0 and 1 are valid; anything
// else is reported and leaves the initial 0.
TEST(OptionElement, ReadingAppliesOnlyAValidChoice)
{
   struct Case
   {
      const char* text;
      int choice;
      const char* message;
   };
   const Case cases[] = {
       {"<Option Name=\"Whatever\" Choice=\"1\" ChoiceName=\"Simulated Annealing\"/><Next/>", 1,
        ""},
       {"<Option Name=\"Algorithm\" Choice=\"2\"/><Next/>", 0,
        "XML: \"Option\" Algorithm: choice 2 is not one of its 2 choices; ignored\n"},
       {"<Option Name=\"Algorithm\" Choice=\"-1\"/><Next/>", 0,
        "XML: \"Option\" Algorithm: choice -1 is not one of its 2 choices; ignored\n"},
       {"<Option Name=\"Algorithm\" Choice=\"one\"/><Next/>", 0,
        "XML: \"Option\" Algorithm: \"one\" is not a valid \"Choice\"; ignored\n"},
   };
   for (const Case& c : cases)
   {
      RefObjOpt opt;
      opt.Init(2, &kAlgorithm, kAlgorithms);
      CoutCapture out;
      EXPECT_EQ("Next", ReadFrom(opt, c.text)) << c.text;
      EXPECT_EQ(c.choice, opt.GetChoice()) << c.text;
      EXPECT_EQ(c.message, out.str()) << c.text;
   }
}

// A parent element that finds its "Par" and "Option" children by name, as every reader does.
namespace
{
struct Owner
{
   Owner() { opt.Init(2, &kAlgorithm, kAlgorithms); }
   void XMLInput(std::istream& is, const XMLCrystTag& element)
   {
      XMLCrystTag tag;
      // Truncated text must end this loop too, which the prefix test below relies on.
      while (XMLReadChildTag(is, element, tag))
      {
         std::string name;
         // Searching by name makes the attribute order irrelevant; an element without a name keeps
         // an empty string.
         for (unsigned int i = 0; i < tag.GetNbAttribute(); ++i)
            if (tag.GetAttributeName(i) == "Name")
               name = tag.GetAttributeValue(i);
         // An unrecognised element is skipped with all its children. Otherwise the Par named x
         // inside Unknown would be taken for this object's own and overwrite it with 0.9.
         if (tag.GetName() == "Par" && name == x.GetName())
            x.XMLInput(is, tag);
         else if (tag.GetName() == "Par" && name == y.GetName())
            y.XMLInput(is, tag);
         else if (tag.GetName() == "Option" && name == opt.GetName())
            opt.XMLInput(is, tag);
         else if (!tag.IsEndTag())
            XMLSkipElement(is, tag);
      }
   }
   // Declared before x and y because members are initialised in this order, so the values are set
   // when the parameters receive their addresses.
   float vx = 0, vy = 0;
   RefinablePar x{"x", &vx, 0, 1, gRootParType, 0, true, false, true, false, 1, 1};
   RefinablePar y{"y", &vy, 0, 10, gRootParType, 0, false, false, true, false, 1, 1};
   RefObjOpt opt;
};
} // namespace

TEST(ParAndOptionElements, EveryPrefixOfAFileReadsWithoutHangOrCrash)
{
   Owner written;
   // 0.125 and 7.5 are exact in binary, so the comparisons after reading can use equality.
   written.x.SetValue(0.125f);
   written.y.SetValue(7.5f);
   written.y.SetFixed(true);
   written.opt.SetChoice(1);
   std::ostringstream os;
   os << "<Owner Name=\"o\">\n";
   written.x.XMLOutput(os, 1);
   os << "\n  <Unknown A=\"1\"><Par Name=\"x\">0.9</Par></Unknown>\n";
   written.opt.XMLOutput(os, 1);
   os << "\n";
   written.y.XMLOutput(os, 1);
   os << "\n</Owner>\n";
   const std::string file = os.str();

   // Runs from the empty text to the complete file, hence <=. Shorter prefixes only have to
   // return, whatever they report; the complete one must restore every value without a message.
   for (std::size_t length = 0; length <= file.size(); ++length)
   {
      Owner read;
      CoutCapture out;
      std::istringstream is(file.substr(0, length));
      XMLCrystTag tag;
      is >> tag;
      read.XMLInput(is, tag);
      if (length == file.size())
      {
         EXPECT_EQ(0.125f, read.vx);
         EXPECT_EQ(7.5f, read.vy);
         EXPECT_TRUE(read.y.IsFixed());
         EXPECT_EQ(1, read.opt.GetChoice());
         EXPECT_EQ("", out.str());
      }
   }
}
