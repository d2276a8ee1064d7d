/*
 * Checks what a crystal, its scattering powers and its atoms become when they pass through XML.
 * One test reads an element into a crystal that already has content, another loads the same
 * environment text twice, and the last writes a dummy atom and loads it back. The checks follow
 * object addresses as well as names, since a stale pointer or a link to a like-named object would
 * keep the names right. Objects made with new are not deleted in the tests; the fixture empties
 * the environment around each test.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "EnvironmentTestSupport.h"
#include "core/XMLCrystTag.h"
#include "crystal/Atom.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"
#include "optim/MonteCarloObj.h"
#include "optim/OptimizationObj.h"
#include "support/TestSupport.h"

using namespace Varnex;
using VarnexTest::CoutCapture;

namespace
{
class CrystalXMLTest : public VarnexTest::EnvironmentTest
{
};

// Feeds one element to an existing crystal. The opening tag is taken off the stream first, because
// XMLInput is handed it already parsed and goes on from the stream behind it.
void Read(Crystal& crystal, const std::string& text)
{
   std::istringstream is(text);
   CoutCapture quiet;
   const XMLCrystTag tag(is);
   crystal.XMLInput(is, tag);
}
} // namespace

TEST_F(CrystalXMLTest, ReadingInPlaceReplacesScatterersPowersAndAntiBumpDistances)
{
   CoutCapture quiet;
   Crystal& crystal = *new Crystal(5, 6, 7, "P1");
   auto* o = new ScatteringPowerAtom("O", "O");
   auto* cu = new ScatteringPowerAtom("Cu", "Cu");
   crystal.AddScatteringPower(o);
   crystal.AddScatteringPower(cu);
   crystal.AddScatterer(new Atom(0.1f, 0.1f, 0.1f, "O1", o));
   crystal.AddScatterer(new Atom(0.2f, 0.1f, 0.1f, "Cu1", cu));
   crystal.SetAntiBumpDistance(*o, *cu, 2.f);
   crystal.SetAntiBumpDistance(*o, *o, 3.f);
   const long nbPowersBefore = gAllScatteringPowers.GetNb();

   // No cell is given, so the 5 A axis from the constructor stays: 0.52 - 0.5 = 0.02 of it is the
   // 0.1 A used in the last check.
   Read(crystal, "<Crystal Name=\"new\"><ScatteringPowerAtom Name=\"N\" Symbol=\"N\"/>"
                 "<Atom Name=\"N1\" ScattPow=\"N\"><Par Name=\"x\">0.5</Par></Atom>"
                 "<Atom Name=\"N2\" ScattPow=\"N\"><Par Name=\"x\">0.52</Par></Atom>"
                 "<AntiBumpDistance ScattPow1=\"N\" ScattPow2=\"N\">1.5</AntiBumpDistance>"
                 "</Crystal>");

   EXPECT_EQ(crystal.GetName(), "new");
   ASSERT_EQ(crystal.GetScatteringPowerRegistry().GetNb(), 1);
   const ScatteringPower& n = crystal.GetScatteringPowerRegistry().GetObject(0);
   // Two old powers go and one new one comes, so the global registry shrinks by one. If O and Cu
   // stayed registered, it would grow by one instead.
   EXPECT_EQ(gAllScatteringPowers.GetNb(), nbPowersBefore - 1);
   ASSERT_EQ(crystal.GetNbScatterer(), 2);
   EXPECT_EQ(crystal.GetScatterer(0).GetName(), "N1");
   ASSERT_EQ(crystal.GetAntiBumpEntries().size(), 1u);
   EXPECT_EQ(crystal.GetAntiBumpEntries()[0].mpPower1, &n);
   // Only live powers are reached: two N atoms 0.1 A apart, closer than 1.5 A, do bump.
   EXPECT_GT(crystal.CalcAntiBumpCost(), 0.f);
}

TEST_F(CrystalXMLTest, ASecondLoadGivesSecondObjectsAndItsReferencesResolveToThem)
{
   const std::string text =
       "<Varnex><Crystal Name=\"c\"><ScatteringPowerAtom Name=\"O\" Symbol=\"O\"/>"
       "<Atom Name=\"O1\" ScattPow=\"O\"/></Crystal>"
       "<GlobalOptimObj Name=\"g\"><RefinedObject ObjectType=\"Crystal\" ObjectName=\"c\"/>"
       "</GlobalOptimObj></Varnex>";
   ASSERT_EQ(LoadText(text), "");
   // Nothing is deleted between the loads, so the second set joins the first under the same names.
   ASSERT_EQ(LoadText(text), "");
   ASSERT_EQ(gAllCrystals.GetNb(), 2);
   ASSERT_EQ(gAllOptimizationObjs.GetNb(), 2);
   for (long i = 0; i < 2; ++i)
   {
      Crystal& crystal = gAllCrystals.GetObject(i);
      const auto& atom = dynamic_cast<const Atom&>(crystal.GetScatterer(0));
      EXPECT_EQ(atom.GetScatteringPower(), &crystal.GetScatteringPowerRegistry().GetObject(0));
      const ObjRegistry<RefinableObj>& refined = gAllOptimizationObjs.GetObject(i).GetObjRegistry();
      ASSERT_EQ(refined.GetNb(), 1);
      // Both crystals are called c, so a comparison of names could not tell which one the
      // reference resolved to.
      EXPECT_EQ(&refined.GetObject(0), static_cast<RefinableObj*>(&crystal));
   }
}

TEST_F(CrystalXMLTest, ADummyAtomIsWrittenWithoutPowerNorOccupancyAndReadsBackAsADummy)
{
   CoutCapture quiet;
   Crystal& crystal = *new Crystal(5, 6, 7, "P1");
   auto* dummy = new Atom();
   dummy->SetName("D");
   dummy->SetX(0.5f);
   crystal.AddScatterer(dummy);
   std::ostringstream os;
   dummy->XMLOutput(os, 0);
   EXPECT_EQ(os.str(),
             "<Atom Name=\"D\">\n"
             "  <Par Refined=\"1\" Limited=\"0\" Min=\"0\" Max=\"1\" Name=\"x\">0.5</Par>\n"
             "  <Par Refined=\"1\" Limited=\"0\" Min=\"0\" Max=\"1\" Name=\"y\">0</Par>\n"
             "  <Par Refined=\"1\" Limited=\"0\" Min=\"0\" Max=\"1\" Name=\"z\">0</Par>\n"
             "</Atom>\n");
   const std::string saved = SaveToText();
   // A load adds to what exists, so without this the old crystal would still be at index 0 below.
   // The dummy and crystal variables dangle from here on.
   DeleteEnvironment();
   ASSERT_EQ(LoadText(saved), "");
   const auto& read = dynamic_cast<const Atom&>(gAllCrystals.GetObject(0).GetScatterer(0));
   EXPECT_TRUE(read.IsDummy());
   EXPECT_FLOAT_EQ(read.GetX(), 0.5f);
   EXPECT_EQ(SaveToText(), saved);
}
