/*
 * Tests the log that collects read faults while a stream is being parsed. An XMLReadLog is built
 * on the stream before reading starts; the element readers then report into the current log, which
 * counts the faults and keeps the first one with its place in the input. Logs nest, and the
 * innermost alone collects.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "core/XMLElementReading.h"
#include "core/XMLReadLog.h"
#include "support/TestSupport.h"

using namespace Varnex;

namespace
{
// Reads every child of the first element, numbers included, as a loader does.
void ReadFirstElement(std::istream& is)
{
   const XMLCrystTag root(is);
   XMLCrystTag child;
   while (XMLReadChildTag(is, root, child))
      if (child.GetName() == "Values" && !child.IsEndTag())
         XMLReadNumbers<float>(is, child);
}
} // namespace

TEST(XMLReadLog, RecordsTheFirstFaultWithItsElementAndPosition)
{
   struct Case
   {
      const char* text;
      long nbProblem;
      const char* firstProblem;
   };
   // The position is where the reader stood when it reported, not where the bad word begins: in
   // the second text x is at byte 25, but the opening tags take 23 bytes and the content 5, which
   // gives 28. In the third, Values and Root both miss their end tags, hence two faults, and 37 is
   // the full length of the text.
   const Case cases[] = {
       {"<Root><Item Name=\"a\"/><Values>1 2</Values></Root>", 0, ""},
       {"<Root><Values Name=\"v\">1 x 3</Values></Root>", 1,
        "XML: \"x\" in \"Values\" is not a number; the rest of its text is ignored (in <Values "
        "Name=\"v\"> at byte 28)"},
       {"<Root><Item Name=\"a&quot;\"/><Values>1", 2,
        "XML: the input ends or fails before the end tag of \"Values\"; the element keeps what "
        "was read (in <Values> at byte 37)"},
       {"<Root><Item Name=\"cut", 2,
        "XMLCrystTag: the input ends inside the tag \"Item\" (at byte 21)"},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.text);
      VarnexTest::CoutCapture capture;
      std::istringstream is(c.text);
      XMLReadLog log(is);
      ReadFirstElement(is);
      EXPECT_EQ(log.GetNbProblem(), c.nbProblem);
      EXPECT_EQ(log.GetFirstProblem(), c.firstProblem);
   }
}

TEST(XMLReadLog, TheInnermostLogCollectsAndTheOuterComesBack)
{
   VarnexTest::CoutCapture capture;
   std::istringstream outerStream("<A>");
   XMLReadLog outer(outerStream);
   {
      std::istringstream innerStream("<B>");
      XMLReadLog inner(innerStream);
      EXPECT_EQ(XMLReadLog::Current(), &inner);
      XMLReportReadProblem("inner fault");
      EXPECT_EQ(inner.GetNbProblem(), 1);
   }
   EXPECT_EQ(XMLReadLog::Current(), &outer);
   EXPECT_EQ(outer.GetNbProblem(), 0);
   XMLReportReadProblem("outer fault");
   EXPECT_EQ(outer.GetNbProblem(), 1);
   // The two lines must be adjacent, so closing the inner log may print nothing in between.
   EXPECT_NE(capture.str().find("inner fault\nouter fault\n"), std::string::npos);
}

TEST(XMLReadLog, ListsTheFirstTwentyFaultsThenCountsTheRest)
{
   std::string text = "<Root>";
   for (int i = 0; i < 1000; ++i)
      text += "<Values>x</Values>";
   text += "</Root>";
   VarnexTest::CoutCapture out;
   {
      std::istringstream is(text);
      XMLReadLog log(is);
      ReadFirstElement(is);
      EXPECT_EQ(1000, log.GetNbProblem());
   }
   const std::string printed = out.str();
   // Twenty faults take a line each, and one more line sums up the other 980.
   EXPECT_EQ(21, std::count(printed.begin(), printed.end(), '\n')) << printed;
   EXPECT_NE(std::string::npos,
             printed.find("XML: 980 more fault(s) of this input were not listed\n"));
}
