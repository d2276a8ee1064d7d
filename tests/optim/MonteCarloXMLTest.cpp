/*
 * Checks how an optimiser is saved to XML and read back. One literal element, kTwoObjects, serves
 * as the expected output of XMLOutput and Print and as the input for the reading tests. Refined
 * objects are stored only by class and name, so the objects must already exist when ReadInto runs,
 * and reading links to them instead of creating them. The tests also cover an object that is not
 * found and input that ends partway through the element.
 */
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OptimTestObjects.h"
#include "core/InformUser.h"
#include "core/XMLCrystTag.h"
#include "optim/MonteCarloObj.h"
#include "optim/MonteCarloSchedules.h"
#include "support/TestSupport.h"

using namespace Varnex;
using VarnexTest::ScriptedObj;
using VarnexTest::ToyLandscape;

namespace
{
// Shared by the whole file, so a test that counts messages clears it first.
std::vector<std::string> gMessages;
void RecordMessage(const std::string& text)
{
   gMessages.push_back(text);
}

// Reads one "GlobalOptimObj" element into a new optimiser, as the loader does.
void ReadInto(MonteCarloObj& opt, const std::string& xml)
{
   std::istringstream is(xml);
   // XMLInput expects the opening tag to be consumed already and goes on from the same stream
   // position.
   XMLCrystTag tag;
   is >> tag;
   // A failing ASSERT returns only from this helper; the calling test carries on with an unread
   // optimiser.
   ASSERT_EQ("GlobalOptimObj", tag.GetName());
   opt.XMLInput(is, tag);
}

// The options and limits are those of a newly built optimiser, so a test only has to add toy and
// a, in that order, to produce it. The comparison is exact, so spaces, line ends and element order
// all count.
const char* const kTwoObjects = "<GlobalOptimObj Name=\"run1\">\n"
                                "  <Option Name=\"Algorithm\" Choice=\"1\" "
                                "ChoiceName=\"Parallel Tempering\"/>\n"
                                "  <Option Name=\"Temperature Schedule\" Choice=\"4\" "
                                "ChoiceName=\"Smart\"/>\n"
                                "  <Option Name=\"Save Best Config Regularly\" Choice=\"0\" "
                                "ChoiceName=\"No\"/>\n"
                                "  <TempMaxMin>1 1e-06</TempMaxMin>\n"
                                "  <Option Name=\"Displacement Amplitude Schedule\" Choice=\"3\" "
                                "ChoiceName=\"Exponential\"/>\n"
                                "  <MutationMaxMin>8 0.125</MutationMaxMin>\n"
                                "  <RefinedObject ObjectType=\"ToyLandscape\" "
                                "ObjectName=\"toy\"/>\n"
                                "  <RefinedObject ObjectType=\"ScriptedObj\" ObjectName=\"a\"/>\n"
                                "</GlobalOptimObj>\n";
} // namespace

TEST(MonteCarloXMLTest, WritesTheElementByteExact)
{
   MonteCarloObj opt("run1");
   ToyLandscape toy("toy");
   ScriptedObj a("a");
   opt.AddObject(toy);
   opt.AddObject(a);
   std::ostringstream os;
   opt.XMLOutput(os, 0);
   EXPECT_EQ(kTwoObjects, os.str());

   // Without objects, one level down, with other choices and limits.
   MonteCarloObj empty("e");
   // The three trailing zeros are the restart values, which do not appear in the element.
   empty.UseAnnealing(ANNEALING_EXPONENTIAL, 0.5f, 0.001f, ANNEALING_SMART, 4, 0.25f, 0, 0, 0);
   empty.GetXMLAutoSaveOption().SetChoice(3);
   std::ostringstream os2;
   empty.XMLOutput(os2, 1);
   EXPECT_EQ("  <GlobalOptimObj Name=\"e\">\n"
             "    <Option Name=\"Algorithm\" Choice=\"0\" ChoiceName=\"Simulated Annealing\"/>\n"
             "    <Option Name=\"Temperature Schedule\" Choice=\"3\" "
             "ChoiceName=\"Exponential\"/>\n"
             "    <Option Name=\"Save Best Config Regularly\" Choice=\"3\" "
             "ChoiceName=\"Every 10mn\"/>\n"
             "    <TempMaxMin>0.5 0.001</TempMaxMin>\n"
             "    <Option Name=\"Displacement Amplitude Schedule\" Choice=\"4\" "
             "ChoiceName=\"Smart\"/>\n"
             "    <MutationMaxMin>4 0.25</MutationMaxMin>\n"
             "  </GlobalOptimObj>\n",
             os2.str());
}

TEST(MonteCarloXMLTest, ReadsBackNameOptionsLimitsAndObjects)
{
   ToyLandscape toy("toy");
   ScriptedObj a("a");
   // Shares its name with the landscape, so a lookup by name alone could pick the wrong object.
   ScriptedObj sameNameOtherClass("toy");
   MonteCarloObj written("a \"quoted\" <name> & more");
   // Every setting differs from the defaults, so a value that was not read back would show up. The
   // name needs escaping for quotes, angle brackets and the ampersand.
   written.UseAnnealing(ANNEALING_CAUCHY, 0.5f, 0.001f, ANNEALING_BOLTZMANN, 4, 0.25f, 0, 0, 0);
   written.GetXMLAutoSaveOption().SetChoice(2);
   written.AddObject(toy);
   written.AddObject(a);
   std::ostringstream os;
   written.XMLOutput(os, 0);

   MonteCarloObj read("");
   ReadInto(read, os.str());
   EXPECT_EQ(written.GetName(), read.GetName());
   EXPECT_EQ(0, read.GetAlgorithmOption().GetChoice());
   EXPECT_EQ(ANNEALING_CAUCHY, read.GetTemperatureScheduleOption().GetChoice());
   EXPECT_EQ(ANNEALING_BOLTZMANN, read.GetAmplitudeScheduleOption().GetChoice());
   EXPECT_EQ(2, read.GetXMLAutoSaveOption().GetChoice());
   EXPECT_FLOAT_EQ(0.5f, read.GetTemperatureMax());
   EXPECT_FLOAT_EQ(0.001f, read.GetTemperatureMin());
   EXPECT_FLOAT_EQ(4.f, read.GetAmplitudeMax());
   EXPECT_FLOAT_EQ(0.25f, read.GetAmplitudeMin());
   ASSERT_EQ(2, read.GetObjRegistry().GetNb());
   EXPECT_EQ(&toy, &read.GetObjRegistry().GetObject(0)); // by name and class
   EXPECT_EQ(&a, &read.GetObjRegistry().GetObject(1));
   // Writing the read optimiser again compares the whole element at once, including anything not
   // checked singly above.
   std::ostringstream again;
   read.XMLOutput(again, 0);
   EXPECT_EQ(os.str(), again.str());
}

TEST(MonteCarloXMLTest, MissingObjectIsReportedAndSkipped)
{
   // No ToyLandscape is created here, so the first reference in the element cannot be resolved.
   ScriptedObj a("a");
   std::string xml = kTwoObjects;
   const InformUserFunction old = gInformUserHook;
   gInformUserHook = RecordMessage;
   gMessages.clear();
   MonteCarloObj read("");
   {
      VarnexTest::CoutCapture capture; // the registry lookup lists the registry
      ReadInto(read, xml);
   }
   // The hook is global and must be restored before the assertions, since a failing ASSERT would
   // skip the rest of the test.
   gInformUserHook = old;
   ASSERT_EQ(1u, gMessages.size());
   EXPECT_EQ("Optimization object run1: no ToyLandscape named \"toy\" was loaded; it is left "
             "out of the optimization",
             gMessages[0]);
   // The unresolved reference must not stop the reading: the object listed after it is still
   // added.
   ASSERT_EQ(1, read.GetObjRegistry().GetNb());
   EXPECT_EQ(&a, &read.GetObjRegistry().GetObject(0));
}

TEST(MonteCarloXMLTest, TruncatedElementStopsWhereTheInputEnds)
{
   ToyLandscape toy("toy");
   ScriptedObj a("a");
   const std::string xml = kTwoObjects;
   // The cut falls just after the temperature limits, so the amplitude settings, both objects and
   // the closing tag are gone.
   const std::string::size_type cut = xml.find("  <Option Name=\"Displacement");
   MonteCarloObj read("");
   // Starting limits that differ from those in the element show which ones were read: the minimum
   // temperature changes from 6 to 1e-6, while the maximum amplitude keeps its 5.
   read.UseAnnealing(ANNEALING_CONSTANT, 7, 6, ANNEALING_CONSTANT, 5, 4, 0, 0, 0);
   {
      VarnexTest::CoutCapture capture;
      ReadInto(read, xml.substr(0, cut));
   }
   EXPECT_EQ("run1", read.GetName());
   EXPECT_EQ(1, read.GetAlgorithmOption().GetChoice());
   EXPECT_FLOAT_EQ(1e-6f, read.GetTemperatureMin());
   EXPECT_FLOAT_EQ(5.f, read.GetAmplitudeMax()); // never reached
   EXPECT_EQ(0, read.GetObjRegistry().GetNb());
}

TEST(MonteCarloXMLTest, PrintWritesTheElementToStandardOutput)
{
   MonteCarloObj opt("run1");
   ToyLandscape toy("toy");
   ScriptedObj a("a");
   opt.AddObject(toy);
   opt.AddObject(a);
   // Print takes no stream, so its text has to be caught from standard output; it must match
   // XMLOutput at indent 0.
   VarnexTest::CoutCapture capture;
   opt.Print();
   EXPECT_EQ(kTwoObjects, capture.str());
}
