/*
 * Checks the component list, and scatterer behaviour as seen through Atom: registration, colour
 * lookup, and the position and occupancy setters. ListOf builds lists whose x values serve as
 * markers, so that order can be read back after appending. Raise turns a failing access into a
 * pair of texts, the exception message and the console output, which lets one table cover the
 * const and the writable access operators. ColouredAtom opens the colour name to the tests, and
 * clock copies show whether a setter changed anything.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/VarnexException.h"
#include "crystal/Atom.h"
#include "crystal/ScatteringComponent.h"
#include "crystal/ScatteringPowerAtom.h"
#include "support/TestSupport.h"

using namespace Varnex;

namespace
{

// The message of the VarnexException f raises, and what was written to standard output.
struct Raised
{
   std::string message;
   std::string output;
};

// The temporary directory and the capture live for the whole call to f, and the output is copied
// out before they end. Only VarnexException is caught; if f returns normally, the placeholder
// message makes the comparison in the test fail.
Raised Raise(const std::function<void()>& f)
{
   VarnexTest::TempDir emergencySaves;
   VarnexTest::CoutCapture out;
   try
   {
      f();
   }
   catch (const VarnexException& e)
   {
      return {e.what(), out.str()};
   }
   return {"(no exception)", out.str()};
}

ScatteringComponentList ListOf(std::initializer_list<float> xs)
{
   ScatteringComponentList list;
   for (float x : xs)
   {
      list.AddComponent();
      list(list.GetNbComponent() - 1).mX = x;
   }
   return list;
}

// A scatterer whose colour name a test can set (only later kinds of scatterer set it).
class ColouredAtom : public Atom
{
public:
   void SetColourName(const std::string& name)
   {
      mColourName = name;
      LookUpColourRGB();
   }
};

} // namespace

TEST(ScatteringComponentList, NewComponentsAreZeroAndAppendingKeepsOrder)
{
   ScatteringComponentList list;
   list.AddComponent();
   const ScatteringComponent& c = list(0);
   EXPECT_EQ(c.mX, 0.f);
   EXPECT_EQ(c.mY, 0.f);
   EXPECT_EQ(c.mZ, 0.f);
   EXPECT_EQ(c.mOccupancy, 0.f);
   EXPECT_EQ(c.mpScattPow, nullptr);
   EXPECT_EQ(c.mDynPopCorr, 0.f);

   ScatteringComponentList three = ListOf({1, 2, 3});
   three += ListOf({4, 5});
   ASSERT_EQ(three.GetNbComponent(), 5);
   for (long i = 0; i < 5; ++i)
      EXPECT_EQ(three(i).mX, i + 1.f);

   // Appending a list to itself must stop at the original five: element 9 is then the copy of
   // element 4, with x = 5.
   three += three;
   ASSERT_EQ(three.GetNbComponent(), 10);
   EXPECT_EQ(three(9).mX, 5.f);
}

TEST(ScatteringComponentList, BadIndexRaisesAfterListingWhenTooLarge)
{
   const ScatteringComponentList list = ListOf({1, 2, 3});
   ScatteringComponentList writable = ListOf({1, 2, 3});
   struct Case
   {
      std::function<void()> access;
      const char* message;
      bool listed;
   };
   // The const list and the writable one select different overloads. Their texts differ by an
   // ampersand or a single space and are compared whole.
   const Case cases[] = {
       {[&] { list(3); }, "ScatteringComponentList::operator()(i)::i>mNbComponent!!", true},
       {[&] { list(-1); }, "ScatteringComponentList::operator()&(i)::i<0!!", false},
       {[&] { writable(3); }, "ScatteringComponentList::operator()&(i)::i>mNbComponent!!", true},
       {[&] { writable(-1); }, "ScatteringComponentList::operator()&(i):: i<0!!", false},
   };
   for (const Case& c : cases)
   {
      const Raised r = Raise(c.access);
      EXPECT_EQ(r.message, c.message);
      const std::size_t listing = r.output.find("Number of Scattering components:3\n0:");
      EXPECT_EQ(listing != std::string::npos, c.listed) << r.output;
      if (c.listed)
      {
         EXPECT_NE(r.output.find("\n2:"), std::string::npos);
      }
   }
}

TEST(Scatterer, NewScattererIsWhiteAtOriginAndListedWhileItLives)
{
   Atom* atom = new Atom;
   EXPECT_EQ(atom->GetX(), 0.f);
   EXPECT_EQ(atom->GetY(), 0.f);
   EXPECT_EQ(atom->GetZ(), 0.f);
   EXPECT_EQ(atom->GetOccupancy(), 1.f);
   EXPECT_EQ(atom->GetColourName(), "White");
   EXPECT_EQ(atom->GetColourRGB()[0], 1.f);
   EXPECT_EQ(atom->GetColourRGB()[1], 1.f);
   EXPECT_EQ(atom->GetColourRGB()[2], 1.f);
   EXPECT_GE(gAllScatterers.Find(*atom), 0);
   delete atom;
   // Find needs a live object, so after the delete only addresses are compared.
   for (long i = 0; i < gAllScatterers.GetNb(); ++i)
      EXPECT_NE(&gAllScatterers.GetObject(i), atom);
}

TEST(Scatterer, ColourNamesMatchExactly)
{
   ColouredAtom atom;
   atom.SetName("S1");
   atom.SetColourName("Red");
   EXPECT_EQ(atom.GetColourRGB()[0], 1.f);
   EXPECT_EQ(atom.GetColourRGB()[1], 0.f);
   EXPECT_EQ(atom.GetColourRGB()[2], 0.f);

   VarnexTest::CoutCapture out;
   atom.SetColourName("red");
   EXPECT_EQ(out.str(), "Could not find colour:red for scaterrer S1\n");
   // Red left green and blue at 0, so 1 here proves that a failed lookup resets to white instead
   // of keeping the last colour.
   EXPECT_EQ(atom.GetColourRGB()[1], 1.f);
   EXPECT_EQ(atom.GetColourRGB()[2], 1.f);
}

TEST(Scatterer, PositionSettersGoThroughTheParameters)
{
   ScatteringPowerAtom oxygen("O", "O");
   Atom atom(0.1f, 0.2f, 0.3f, "O1", &oxygen);
   // Positions wrap into one cell: 1.25 becomes 0.25.
   atom.SetX(1.25f);
   EXPECT_FLOAT_EQ(atom.GetX(), 0.25f);

   // A fixed parameter ignores the setter, and the clock must not advance for a change that did
   // not happen.
   atom.GetPar("y")->SetFixed(true);
   const RefinableObjClock before = atom.GetClockScatterer();
   atom.SetY(0.7f);
   EXPECT_FLOAT_EQ(atom.GetY(), 0.2f);
   EXPECT_FALSE(atom.GetClockScatterer() > before);

   // The occupancy is stored as given, past the parameter's limits.
   atom.SetOccupancy(2.f);
   EXPECT_EQ(atom.GetOccupancy(), 2.f);
   EXPECT_TRUE(atom.GetClockScatterer() > before);
}
