/*
 * Checks how XMLCrystTag writes and reads single tags of an XML dialect. Written, Tag and
 * AttributesOf turn tags into text or plain lists, so that the tests can compare whole results.
 * Writing is compared byte for byte, and reading is tried on tidy, sloppy and broken input.
 * Several tests read a further tag from the same stream, because elements are read one tag after
 * another and each read must stop exactly where its tag ends. Broken input is reported on
 * std::cout, which the tests capture.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/XMLCrystTag.h"
#include "support/TestSupport.h"

using namespace Varnex;
using VarnexTest::CoutCapture;

namespace
{
using Attributes = std::vector<std::pair<std::string, std::string>>;

std::string Written(const XMLCrystTag& tag)
{
   std::ostringstream os;
   os << tag;
   return os.str();
}

// The second constructor argument is the end flag, the third the empty flag. Attributes keep the
// order given, which the written text depends on.
XMLCrystTag Tag(const std::string& name, const Attributes& attributes, bool isEmpty = false)
{
   XMLCrystTag tag(name, false, isEmpty);
   for (const auto& [n, v] : attributes)
      tag.AddAttribute(n, v);
   return tag;
}

// Gives names and values in stored order, duplicates included, so comparing two lists also checks
// order and number.
Attributes AttributesOf(const XMLCrystTag& tag)
{
   Attributes attributes;
   for (unsigned int i = 0; i < tag.GetNbAttribute(); ++i)
      attributes.emplace_back(tag.GetAttributeName(i), tag.GetAttributeValue(i));
   return attributes;
}
} // namespace

TEST(XMLCrystTag, WritesTheDialectByteForByte)
{
   // Has an attribute and the empty flag as well as the end flag. The expected "</Par>" shows that
   // the end flag wins: both the attribute and the closing slash are dropped.
   XMLCrystTag endFromOpening = Tag("Par", {{"Name", "x"}}, true);
   endFromOpening.SetIsEndTag(true);
   // Two attributes with the same name are both written, since nothing merges them. In values only
   // the five characters & < > " ' are replaced; blanks and = stay as they are.
   const std::vector<std::pair<XMLCrystTag, std::string>> cases = {
       {XMLCrystTag(), "<>"},
       {XMLCrystTag("Crystal"), "<Crystal>"},
       {XMLCrystTag("Crystal", true), "</Crystal>"},
       {Tag("GlobalOptimObj", {{"Name", "run1"}}), "<GlobalOptimObj Name=\"run1\">"},
       {Tag("Option",
            {{"Name", "Algorithm"}, {"Choice", "1"}, {"ChoiceName", "Parallel Tempering"}}, true),
        "<Option Name=\"Algorithm\" Choice=\"1\" ChoiceName=\"Parallel Tempering\"/>"},
       {Tag("Empty", {}, true), "<Empty/>"},
       {Tag("A", {{"v", ""}, {"v", "2"}}), "<A v=\"\" v=\"2\">"},
       {endFromOpening, "</Par>"},
       {Tag("A", {{"v", "a&b <c> \"d\" 'e' = f"}}),
        "<A v=\"a&amp;b &lt;c&gt; &quot;d&quot; &apos;e&apos; = f\">"},
   };
   for (const auto& [tag, text] : cases)
      EXPECT_EQ(text, Written(tag));
}

TEST(XMLCrystTag, WriterConventionsGiveIndentedLines)
{
   // What an element writer does: opening tag, children one level deeper, then the same tag
   // object written again as the end tag.
   std::ostringstream os;
   XMLCrystTag tag("Crystal");
   tag.AddAttribute("Name", "C&O");
   XMLWriteIndent(os, 1);
   os << tag << "\n";
   XMLCrystTag child("Option", false, true);
   child.AddAttribute("Name", "Use Dynamical Occupancy Correction");
   XMLWriteIndent(os, 2);
   os << child << "\n";
   XMLWriteIndent(os, 2);
   // The tags and the numbers go through one stream expression, so an element with short content
   // stays on one line with no blanks added around it.
   os << XMLCrystTag("RGBColour") << 1 << ' ' << 0.5 << XMLCrystTag("RGBColour", true) << "\n";
   // The tag still holds its Name attribute, which must not appear in the end tag.
   tag.SetIsEndTag(true);
   XMLWriteIndent(os, 1);
   os << tag << "\n";
   // Level 1 gives two blanks and level 2 four; zero and negative levels must add nothing at all.
   XMLWriteIndent(os, 0);
   XMLWriteIndent(os, -1);
   EXPECT_EQ("  <Crystal Name=\"C&amp;O\">\n"
             "    <Option Name=\"Use Dynamical Occupancy Correction\"/>\n"
             "    <RGBColour>1 0.5</RGBColour>\n"
             "  </Crystal>\n",
             os.str());
}

TEST(XMLCrystTag, ReaderToleranceTable)
{
   // One input with everything a read is expected to store from it.
   struct Case
   {
      std::string input;
      std::string name;
      bool isEnd, isEmpty;
      Attributes attributes;
   };
   // A value is decoded once, so &amp;amp; yields &amp;. Character references become UTF-8:
   // &#8364; is U+20AC and gives the bytes E2 82 AC. References to 0, to a surrogate such as D800
   // or beyond 10FFFF, and malformed ones such as &#12a;, stay as written. In <A/B="1"> the slash
   // sets the empty flag and reading goes on with attribute B. Inside quotes < and > do not end
   // the tag, while outside them > does.
   const std::vector<Case> cases = {
       // As written.
       {"<Par Refined=\"1\" Name=\"x\">", "Par", false, false, {{"Refined", "1"}, {"Name", "x"}}},
       {"<Option Name=\"a\" Choice=\"1\"/>",
        "Option",
        false,
        true,
        {{"Name", "a"}, {"Choice", "1"}}},
       {"</Par>", "Par", true, false, {}},
       // Text, line ends and indentation before the tag are skipped.
       {"  0.25 more text\n  <Atom>", "Atom", false, false, {}},
       // Any white space, anywhere a blank may stand.
       {"< Par  Name=\"x\"   Min=\"0\"  >", "Par", false, false, {{"Name", "x"}, {"Min", "0"}}},
       {"</ Par >", "Par", true, false, {}},
       {"<Par\tName=\"x\"\n\tMin=\"0\"\r\n>", "Par", false, false, {{"Name", "x"}, {"Min", "0"}}},
       {"<Par\nName=\"x\"/>", "Par", false, true, {{"Name", "x"}}},
       {"<A v = \"x\" / >", "A", false, true, {{"v", "x"}}},
       {"<<A>", "A", false, false, {}},
       // Quoting.
       {"<A v='say \"hi\"' w=\"it's\">", "A", false, false, {{"v", "say \"hi\""}, {"w", "it's"}}},
       {"<A v=\"\">", "A", false, false, {{"v", ""}}},
       {"<A v=1 w=two/>", "A", false, true, {{"v", "1"}, {"w", "two"}}},
       {"<A flag other=\"1\">", "A", false, false, {{"flag", ""}, {"other", "1"}}},
       // Values of old files, written verbatim: blanks, =, < and > are taken as they stand.
       {"<A v=\"1 < 2 > 0 = x/y\">", "A", false, false, {{"v", "1 < 2 > 0 = x/y"}}},
       {"<A v=\"R&D; A & B &c\">", "A", false, false, {{"v", "R&D; A & B &c"}}},
       // Entities and character references.
       {"<A v=\"&amp;&lt;&gt;&quot;&apos;\">", "A", false, false, {{"v", "&<>\"'"}}},
       {"<A v=\"&#65;&#x42;&#X43;&#xe9;&#8364;&#x1F600;\">",
        "A",
        false,
        false,
        {{"v", "ABC\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"}}},
       {"<A v=\"&amp;amp; &#0; &#xD800; &#x110000; &#; &#x; &#12a; &bogus; &amp\">",
        "A",
        false,
        false,
        {{"v", "&amp; &#0; &#xD800; &#x110000; &#; &#x; &#12a; &bogus; &amp"}}},
       // Prologue, comments and declarations are not tags.
       {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE Varnex>\n<!-- a <Fake> -- tag -->"
        "<Varnex Date=\"d\">",
        "Varnex",
        false,
        false,
        {{"Date", "d"}}},
       // Odd input gives some tag and moves on.
       {"<>", "", false, false, {}},
       {"</>", "", true, false, {}},
       {"<A =\"v\" \"q\"=\"w\">", "A", false, false, {{"", "v"}, {"\"q\"", "w"}}},
       {"<A/B=\"1\">", "A", false, true, {{"B", "1"}}},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.input);
      // The extra tag shows whether a read took too much or too little, and keeps the stream from
      // reaching its end during the first read.
      std::istringstream is(c.input + "<Next>");
      // Starts with both flags set and an old attribute, so anything the read fails to reset turns
      // up in the comparison.
      XMLCrystTag tag("Old", true, true);
      tag.AddAttribute("old", "1");
      is >> tag;
      EXPECT_TRUE(is.good());
      EXPECT_EQ(c.name, tag.GetName());
      EXPECT_EQ(c.isEnd, tag.IsEndTag());
      EXPECT_EQ(c.isEmpty, tag.IsEmptyTag());
      EXPECT_EQ(c.attributes, AttributesOf(tag));
      // The tag ended where it should: the next read finds the following tag.
      is >> tag;
      EXPECT_EQ("Next", tag.GetName());
   }
}

TEST(XMLCrystTag, ManyAttributesAreKept)
{
   XMLCrystTag tag("Many");
   for (int i = 0; i < 50; ++i)
      tag.AddAttribute("a" + std::to_string(i), std::to_string(i * i));
   // Values run from 0 to 49 * 49 = 2401, each different for its name, so lost or swapped
   // attributes would be seen.
   std::istringstream is(Written(tag));
   const XMLCrystTag read(is);
   ASSERT_EQ(50u, read.GetNbAttribute());
   EXPECT_EQ(AttributesOf(tag), AttributesOf(read));
}

TEST(XMLCrystTag, RoundTripsAnyNameOrValue)
{
   // "&amp; already" is written as "&amp;amp; already" and must come back unchanged. Line ends and
   // tabs must survive too, although a standard XML parser would turn them into blanks in an
   // attribute value.
   const std::vector<std::string> values = {
       "plain", "with \"quotes\"",   "A&B",   "<tag>",
       "it's",  "&amp; already",     "a=b c", "",
       "\"",    "multi\nline\ttext", "&#65;", "\xC3\xA9t\xC3\xA9"};
   for (const bool isEmpty : {false, true})
      for (const std::string& value : values)
      {
         SCOPED_TRACE(value);
         // The second attribute catches a value that ends too early or too late, for example at a
         // quote inside it.
         const XMLCrystTag tag = Tag("Scatterer", {{"Name", value}, {"Next", "1"}}, isEmpty);
         std::istringstream is(Written(tag) + Written(XMLCrystTag("After")));
         XMLCrystTag read;
         is >> read;
         EXPECT_EQ("Scatterer", read.GetName());
         EXPECT_FALSE(read.IsEndTag());
         EXPECT_EQ(isEmpty, read.IsEmptyTag());
         EXPECT_EQ(AttributesOf(tag), AttributesOf(read));
         is >> read;
         EXPECT_EQ("After", read.GetName());
      }
}

TEST(XMLCrystTag, EndOfInputGivesAnEmptyTagAndAFailedStream)
{
   {
      // The text after the tag holds no '<', so the second read skips to the end and finds no tag.
      // The stream then fails, and a loop that tests it stops.
      std::istringstream is("<A x=\"1\">  trailing text");
      XMLCrystTag tag(is);
      EXPECT_EQ("A", tag.GetName());
      is >> tag;
      EXPECT_TRUE(is.fail());
      EXPECT_TRUE(is.eof());
      EXPECT_EQ("", tag.GetName());
      EXPECT_EQ(0u, tag.GetNbAttribute());
   }
   {
      // A stream that failed already is not read at all.
      std::istringstream is("<A>");
      // The read must leave the text in place but still clear the tag. Once the stream state is
      // reset, the same "<A>" can be read.
      is.setstate(std::ios::failbit);
      XMLCrystTag tag("Old");
      is >> tag;
      EXPECT_EQ("", tag.GetName());
      is.clear();
      is >> tag;
      EXPECT_EQ("A", tag.GetName());
   }
}

TEST(XMLCrystTag, InputEndingInsideATagIsReported)
{
   // The message gives the tag name read so far, which is empty for a lone "<". Input that stops
   // in a comment or declaration has no tag name and gets a message of its own.
   const std::vector<std::pair<std::string, std::string>> cases = {
       {"<", "XMLCrystTag: the input ends inside the tag \"\"\n"},
       {"<Par", "XMLCrystTag: the input ends inside the tag \"Par\"\n"},
       {"</Par", "XMLCrystTag: the input ends inside the tag \"Par\"\n"},
       {"<Par Name", "XMLCrystTag: the input ends inside the tag \"Par\"\n"},
       {"<Par Name=", "XMLCrystTag: the input ends inside the tag \"Par\"\n"},
       {"<Par Name=\"x", "XMLCrystTag: the input ends inside the tag \"Par\"\n"},
       {"<Par Name=\"x\" /", "XMLCrystTag: the input ends inside the tag \"Par\"\n"},
       {"<!-- never closed <A>", "XMLCrystTag: the input ends inside a comment or declaration\n"},
       {"<?xml", "XMLCrystTag: the input ends inside a comment or declaration\n"},
   };
   for (const auto& [input, message] : cases)
   {
      SCOPED_TRACE(input);
      // A new capture for each case, so the text compared holds the message of that case only.
      CoutCapture out;
      std::istringstream is(input);
      XMLCrystTag tag("Old");
      is >> tag;
      EXPECT_TRUE(is.fail());
      // Even when "Par" had already been read, the caller gets an empty tag and not half of one.
      EXPECT_EQ("", tag.GetName());
      EXPECT_EQ(0u, tag.GetNbAttribute());
      EXPECT_EQ(message, out.str());
   }
}

TEST(XMLCrystTag, TagInterruptedByTheNextTagIsReportedAndReadingGoesOn)
{
   CoutCapture out;
   // The first tag lacks its '>', and the next '<' stands outside quotes. Unlike input that ends
   // inside a tag, this keeps the name and attributes read so far, and the '<' must remain
   // available so that the following read finds Atom.
   std::istringstream is("<Crystal Name=\"C\"\n  <Atom Name=\"O1\"/>");
   XMLCrystTag tag(is);
   EXPECT_EQ("Crystal", tag.GetName());
   EXPECT_EQ((Attributes{{"Name", "C"}}), AttributesOf(tag));
   is >> tag;
   EXPECT_EQ("Atom", tag.GetName());
   EXPECT_TRUE(tag.IsEmptyTag());
   EXPECT_EQ("XMLCrystTag: the tag \"Crystal\" is not closed before the next '<'\n", out.str());
}

TEST(XMLCrystTag, EscapeAndDecodeAreInverse)
{
   EXPECT_EQ("&amp;&lt;&gt;&quot;&apos;", XMLEscape("&<>\"'"));
   EXPECT_EQ("no change", XMLEscape("no change"));
   // Holds each byte from 1 to 255 once; zero is left out. It includes the five escaped characters
   // and bytes above 127 that form no valid UTF-8, which must pass through unchanged.
   const std::string all = []
   {
      std::string s;
      for (int c = 1; c < 256; ++c)
         s += static_cast<char>(c);
      return s;
   }();
   EXPECT_EQ(all, XMLDecode(XMLEscape(all)));
   // Text that already looks like an entity is escaped again, to "&amp;amp;". If the escape left
   // it alone, decoding would give a bare "&".
   EXPECT_EQ("&amp;", XMLDecode(XMLEscape("&amp;")));
}
