/*
 * Tests the stream helpers that walk an XML-like file tag by tag: the child loop, the number and
 * text readers, the number parser and the messages for incomplete elements. ReadFile and
 * ReadElement form a miniature loader: the first finds the root, the second recurses into known
 * elements, and both write to one log and advance one read counter. That loader runs on intact,
 * cut and corrupted copies of kFile; the remaining tests call the helpers directly on short
 * strings.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/XMLCrystTag.h"
#include "core/XMLElementReading.h"
#include "support/TestSupport.h"

using namespace Varnex;
using VarnexTest::CoutCapture;

namespace
{
// A small environment file: nesting, text lists, empty elements, entities, an unknown element.
const std::string kFile =
    "<Varnex Date=\"2024-01-01T00:00:00UTC\">\n"
    "  <Crystal Name=\"C &amp; &quot;O&quot;\" SpaceGroup=\"P 1\">\n"
    "    <Par Refined=\"1\" Limited=\"1\" Min=\"0\" Max=\"1\" Name=\"a\">0.25</Par>\n"
    "    <Option Name=\"Use Dynamical Occupancy Correction\" Choice=\"1\"/>\n"
    "    <Unknown><Deeper x='1'>text</Deeper></Unknown>\n"
    "    <RGBColour>1 0.5 0</RGBColour>\n"
    "    <Atom Name=\"O&lt;1&gt;\" ScattPow=\"O\">\n"
    "      <Par Name=\"x\">-1.5e-3</Par>\n"
    "    </Atom>\n"
    "  </Crystal>\n"
    "  <GlobalOptimObj Name=\"run1\">\n"
    "    <TempMaxMin>1 1e-06</TempMaxMin>\n"
    "  </GlobalOptimObj>\n"
    "</Varnex>";

// Every tag read consumes at least one character, so a reader that reads more tags than the
// text has characters loops forever: it is stopped by an exception.
void CountRead(long& nbReads, long limit)
{
   // The counter belongs to the whole file, not to one element: recursion passes it on by
   // reference, so nested loops use up the same budget. For a text of 10 characters the limit is
   // 11, and the twelfth tag throws.
   if (++nbReads > limit)
      throw std::runtime_error("the reader does not stop");
}

// A reader in the shape every element reader of the program has: it records what it met.
void ReadElement(std::istream& is, const XMLCrystTag& opening, std::vector<std::string>& log,
                 long& nbReads, long limit)
{
   std::string entry = opening.GetName();
   for (unsigned int i = 0; i < opening.GetNbAttribute(); ++i)
      entry += " " + opening.GetAttributeName(i) + "=" + opening.GetAttributeValue(i);
   log.push_back(entry);
   XMLCrystTag tag;
   // The loop ends at the end tag of opening, or when the input ends or fails. A nested call thus
   // leaves the stream just behind its own element, and the caller's loop carries on from there.
   while (XMLReadChildTag(is, opening, tag))
   {
      CountRead(nbReads, limit);
      const std::string& name = tag.GetName();
      // End tags of other elements do come out of the loop. Unknown is neither skipped nor
      // descended into, so its child Deeper and the end tags of both pass through here. Without
      // this test a stray end tag of Atom would be recursed into like an opening.
      if (tag.IsEndTag())
         continue;
      if (name == "Crystal" || name == "Atom" || name == "GlobalOptimObj")
         ReadElement(is, tag, log, nbReads, limit);
      else if (name == "Par" || name == "RGBColour" || name == "TempMaxMin")
      {
         std::string numbers = name + ":";
         // XMLReadNumbers consumes the element together with its end tag, so the end tag of a
         // complete Par does not show up in this loop.
         for (float v : XMLReadNumbers<float>(is, tag))
            numbers += " " + std::to_string(v);
         log.push_back(numbers);
      }
      else if (name == "Option")
         for (unsigned int i = 0; i < tag.GetNbAttribute(); ++i)
            if (tag.GetAttributeName(i) == "Name")
               log.push_back("Option " + tag.GetAttributeValue(i));
   }
}

std::vector<std::string> ReadFile(const std::string& text, long& nbReads)
{
   std::istringstream is(text);
   std::vector<std::string> log;
   XMLCrystTag tag;
   nbReads = 0;
   const long limit = static_cast<long>(text.size()) + 1;
   // The comma operator reads first and then tests the stream, so a tag from a failed read is not
   // handled.
   while (is >> tag, is)
   {
      CountRead(nbReads, limit);
      if (tag.GetName() == "Varnex" && !tag.IsEndTag())
         ReadElement(is, tag, log, nbReads, limit);
   }
   return log;
}
} // namespace

TEST(XMLElementReading, ReadsAWholeFileThroughTheHelpers)
{
   long nbReads = 0;
   const std::vector<std::string> expected = {
       "Varnex Date=2024-01-01T00:00:00UTC",
       "Crystal Name=C & \"O\" SpaceGroup=P 1",
       "Par: 0.250000",
       "Option Use Dynamical Occupancy Correction",
       "RGBColour: 1.000000 0.500000 0.000000",
       "Atom Name=O<1> ScattPow=O",
       "Par: -0.001500",
       "GlobalOptimObj Name=run1",
       "TempMaxMin: 1.000000 0.000001",
   };
   EXPECT_EQ(expected, ReadFile(kFile, nbReads));
}

TEST(XMLElementReading, EveryPrefixAndEveryCorruptionEndsWithoutHangOrCrash)
{
   CoutCapture out;
   long nbReads = 0;
   for (std::size_t n = 0; n <= kFile.size(); ++n)
      ASSERT_NO_THROW(ReadFile(kFile.substr(0, n), nbReads)) << kFile.substr(0, n);
   // Each byte is replaced in turn by ten different characters. The explicit length 10 keeps the
   // final NUL, at which the string constructor would otherwise stop.
   for (std::size_t i = 0; i < kFile.size(); ++i)
      for (char c : std::string("<>/=\"'& \n\0", 10))
      {
         std::string corrupted = kFile;
         corrupted[i] = c;
         ASSERT_NO_THROW(ReadFile(corrupted, nbReads)) << corrupted;
         // Whatever tag comes out of odd input, writing and reading it gives the same tag.
         std::istringstream is(corrupted);
         XMLCrystTag tag;
         while (is >> tag, is)
         {
            std::ostringstream written;
            written << tag;
            std::istringstream again(written.str());
            const XMLCrystTag reread(again);
            ASSERT_EQ(tag.GetName(), reread.GetName()) << written.str();
            ASSERT_EQ(tag.IsEndTag(), reread.IsEndTag());
            if (!tag.IsEndTag())
            {
               ASSERT_EQ(tag.IsEmptyTag(), reread.IsEmptyTag());
               ASSERT_EQ(tag.GetNbAttribute(), reread.GetNbAttribute()) << written.str();
               for (unsigned int k = 0; k < tag.GetNbAttribute(); ++k)
               {
                  ASSERT_EQ(tag.GetAttributeName(k), reread.GetAttributeName(k));
                  ASSERT_EQ(tag.GetAttributeValue(k), reread.GetAttributeValue(k));
               }
            }
         }
      }
}

TEST(XMLElementReading, TruncatedElementsAreReportedAtEachLevel)
{
   CoutCapture out;
   long nbReads = 0;
   // The opening tag searched for is 14 characters long, so adding 16 keeps two characters of its
   // text: -1.5e-3 is cut to -1, which still reads as a number.
   const std::vector<std::string> log =
       ReadFile(kFile.substr(0, kFile.find("<Par Name=\"x\">") + 16), nbReads);
   EXPECT_EQ("Par: -1.000000", log.back());
   // Each level reports for itself as the recursion unwinds, hence the innermost element comes
   // first.
   EXPECT_EQ("XML: the input ends or fails before the end tag of \"Par\"; the element keeps what "
             "was read\n"
             "XML: the input ends or fails before the end tag of \"Atom\"; the element keeps "
             "what was read\n"
             "XML: the input ends or fails before the end tag of \"Crystal\"; the element keeps "
             "what was read\n"
             "XML: the input ends or fails before the end tag of \"Varnex\"; the element keeps "
             "what was read\n",
             out.str());
}

TEST(XMLElementReading, ChildLoopEndsOnlyAtItsOwnEndTag)
{
   // Nesting of equal names is not counted: the inner Outer comes out as a child, and the first
   // end tag named Outer ends the loop. The end tag of Other does not match and is handed out as
   // well.
   std::istringstream is("<Inner/></Other><Outer></Outer>tail<After>");
   const XMLCrystTag outer("Outer");
   XMLCrystTag tag;
   std::vector<std::string> seen;
   while (XMLReadChildTag(is, outer, tag))
      seen.push_back((tag.IsEndTag() ? "/" : "") + tag.GetName());
   EXPECT_TRUE(tag.IsEndTag());
   EXPECT_EQ((std::vector<std::string>{"Inner", "/Other", "Outer"}), seen);
   is >> tag;
   EXPECT_EQ("After", tag.GetName());
}

TEST(XMLElementReading, EmptyElementReadsNothingFurther)
{
   std::istringstream is("<Next/>");
   const XMLCrystTag empty("Par", false, true);
   XMLCrystTag tag("Old");
   EXPECT_FALSE(XMLReadChildTag(is, empty, tag));
   EXPECT_EQ("", tag.GetName());
   EXPECT_TRUE(XMLReadNumbers<float>(is, empty).empty());
   // None of the three calls may touch the stream, since an empty element has no content and no
   // end tag to wait for. Otherwise Next would be swallowed as its child.
   XMLSkipElement(is, empty);
   is >> tag;
   EXPECT_EQ("Next", tag.GetName());
}

TEST(XMLElementReading, NumbersOfAValueElement)
{
   const std::string notANumber = "\" in \"L\" is not a number; the rest of its text is ignored\n";
   const std::string beyondFloats =
       "\" in \"L\" is beyond the range of a float; the rest of its text is ignored\n";
   struct Case
   {
      std::string content;
      std::vector<double> numbers;
      std::string message;
   };
   // A word counts whole or not at all: 2,5 gives no 2, and 0x10 gives no 0. Numbers before the
   // bad word are kept, later ones dropped, so 1 2,5 3 yields 1. Character references are decoded
   // before splitting, which joins the codes 49 and hexadecimal 32 into 12.
   const std::vector<Case> cases = {
       {"1 0.5\n  -2e-3\t+4 .5 5.</L>", {1, 0.5, -2e-3, 4, 0.5, 5}, ""},
       {"</L>", {}, ""},
       {"  \n </L>", {}, ""},
       {"&#49;&#x32; 3</L>", {12, 3}, ""},
       // What follows the numbers up to the end tag is consumed, children included.
       {"7<Child a='1'>8</Child> 9</L>", {7}, ""},
       {"1 2,5 3</L>", {1}, "XML: \"2,5" + notANumber},
       {"1 nan</L>", {1}, "XML: \"nan" + notANumber},
       {"1e999</L>", {}, "XML: \"1e999" + beyondFloats},
       {"2 -1e308</L>", {2}, "XML: \"-1e308" + beyondFloats},
       {"1e39</L>", {}, "XML: \"1e39" + beyondFloats},
       {"0x10</L>", {}, "XML: \"0x10" + notANumber},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.content);
      CoutCapture out;
      // The appended tag shows where reading stopped: the end tag of L must be consumed, and
      // nothing behind it.
      std::istringstream is(c.content + "<Next>");
      EXPECT_EQ(c.numbers, XMLReadNumbers<double>(is, XMLCrystTag("L")));
      EXPECT_EQ(c.message, out.str());
      const XMLCrystTag next(is);
      EXPECT_EQ("Next", next.GetName());
   }
   CoutCapture out;
   std::istringstream truncated("1 2");
   EXPECT_EQ((std::vector<double>{1, 2}), XMLReadNumbers<double>(truncated, XMLCrystTag("L")));
   EXPECT_EQ("XML: the input ends or fails before the end tag of \"L\"; the element keeps what "
             "was read\n",
             out.str());
}

TEST(XMLElementReading, FloatsReadBackBitIdenticalFromNineDigits)
{
   const std::vector<float> values = {
       0.1f,     1.f / 3.f,      3.14159274f, 1e-30f,     1.17549435e-38f,
       1.4e-45f, 3.40282347e38f, -0.f,        123456789.f};
   std::ostringstream os;
   // Nine significant digits are enough to tell any two floats apart; the stream default of six
   // would lose bits, for instance in 123456789.
   os.precision(9);
   for (float v : values)
      os << v << ' ';
   os << "</L>";
   std::istringstream is(os.str());
   const std::vector<float> read = XMLReadNumbers<float>(is, XMLCrystTag("L"));
   ASSERT_EQ(values.size(), read.size());
   // Bytes are compared because == would accept 0 for -0.
   for (std::size_t i = 0; i < values.size(); ++i)
      EXPECT_EQ(0, std::memcmp(&values[i], &read[i], sizeof(float))) << values[i];
}

TEST(XMLElementReading, ParseNumberAcceptsOneWholeNumber)
{
   int i = -7;
   EXPECT_TRUE(XMLParseNumber(" 1 ", i));
   EXPECT_EQ(1, i);
   for (const char* bad : {"", " ", "1.5", "1 2", "x", "+-1", "99999999999", "1e2"})
   {
      // Reset before each attempt, so that the second check proves a refused text leaves the
      // output untouched.
      i = -7;
      EXPECT_FALSE(XMLParseNumber(bad, i)) << bad;
      EXPECT_EQ(-7, i);
   }
   unsigned int u = 5;
   // A negative text is refused for an unsigned type instead of wrapping around to a large value.
   EXPECT_FALSE(XMLParseNumber("-1", u));
   EXPECT_EQ(5u, u);
   long l = 0;
   EXPECT_TRUE(XMLParseNumber("+12", l));
   EXPECT_EQ(12, l);
   float f = 0;
   EXPECT_TRUE(XMLParseNumber("\t-2.5e1\n", f));
   EXPECT_EQ(-25.f, f);
   EXPECT_FALSE(XMLParseNumber("inf", f));
   EXPECT_FALSE(XMLParseNumber("1e39", f));
   // Every value ends in a float of the model: what it cannot hold is refused at once.
   double d = 0;
   EXPECT_TRUE(XMLParseNumber("3e38", d));
   EXPECT_EQ(3e38, d);
   EXPECT_FALSE(XMLParseNumber("1e39", d));
   EXPECT_FALSE(XMLParseNumber("-1e308", d));
}

TEST(XMLElementReading, TextUpToTheNextTag)
{
   std::istringstream is("  C &amp; O &#x263A; &unknown;<End>");
   // Blanks are kept and known references decoded: hexadecimal 263A becomes the three UTF-8 bytes
   // E2 98 BA. An unknown entity stays as written.
   EXPECT_EQ("  C & O \xE2\x98\xBA &unknown;", XMLReadText(is));
   EXPECT_EQ('<', is.peek());
   std::istringstream atEnd("no tag");
   EXPECT_EQ("no tag", XMLReadText(atEnd));
   EXPECT_FALSE(atEnd.fail());
}

TEST(XMLElementReading, FailedStreamStopsEveryReader)
{
   CoutCapture out;
   std::istringstream is("<A>1</A>");
   // The text itself is well formed, so what follows is caused by the flag alone.
   is.setstate(std::ios::failbit);
   XMLCrystTag tag;
   EXPECT_FALSE(XMLReadChildTag(is, XMLCrystTag("Outer"), tag));
   EXPECT_TRUE(XMLReadNumbers<int>(is, XMLCrystTag("A")).empty());
   EXPECT_EQ("", XMLReadText(is));
   XMLReportIncompleteElement("X");
   EXPECT_NE(std::string::npos, out.str().find("end tag of \"Outer\""));
   EXPECT_NE(std::string::npos, out.str().find("end tag of \"X\""));
}
