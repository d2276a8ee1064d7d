/*
 * Loads small XML texts and checks one reader rule per table row: the message the load returns,
 * the text it prints and the objects it leaves. For each row the loop at the end empties the
 * environment, fills in the expected fault position, loads the text and then runs the row's check.
 * The checks take no arguments and look at the global registries gAllCrystals and
 * gAllOptimizationObjs, which the load fills, so they are only meaningful straight after their own
 * row's load. The small helpers above the test read those registries or build expected values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "EnvironmentTestSupport.h"
#include "crystal/Atom.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"
#include "molecule/Molecule.h"
#include "optim/OptimizationObj.h"
#include "support/TestSupport.h"

using namespace Varnex;

namespace
{
class ReaderRulesTest : public VarnexTest::EnvironmentTest
{
};

// The cell angles are in radians, so this is 90 degrees, kept as a float to match the values
// compared with it.
const float kHalfPi = static_cast<float>(std::numbers::pi / 2);

// A braced list cannot be passed to EXPECT_EQ directly. This turns it into a vector, so a row can
// write Names({"a"}), or Names({}) when nothing may have been loaded.
std::vector<std::string> Names(const std::vector<std::string>& expected)
{
   return expected;
}

// The names come in registry order, so comparing the vector checks the number of crystals and
// their order as well as the names.
std::vector<std::string> CrystalNames()
{
   std::vector<std::string> names;
   for (long i = 0; i < gAllCrystals.GetNb(); ++i)
      names.push_back(gAllCrystals.GetObject(i).GetName());
   return names;
}

std::vector<std::string> OptimizationObjNames()
{
   std::vector<std::string> names;
   for (long i = 0; i < gAllOptimizationObjs.GetNb(); ++i)
      names.push_back(gAllOptimizationObjs.GetObject(i).GetName());
   return names;
}

// Also checks the count, so a row that leaves a stray second crystal fails even if the first one
// is as expected.
Crystal& OnlyCrystal()
{
   EXPECT_EQ(gAllCrystals.GetNb(), 1);
   return gAllCrystals.GetObject(0);
}

const Atom& AtomOf(long i)
{
   // The cast is to a reference, so a scatterer of another type throws std::bad_cast instead of
   // giving a null pointer.
   return dynamic_cast<const Atom&>(OnlyCrystal().GetScatterer(i));
}

// The byte position just after the needle in the text.
std::string After(const std::string& text, const std::string& needle)
{
   // The first match counts, so a needle has to be specific enough not to occur earlier in the
   // row's text. For the text <Varnex><Crystal Name="a"></Crystal> the needle </Crystal> is found
   // at 26 and is 10 long, which gives 36, the length of the whole text.
   const std::size_t at = text.find(needle);
   EXPECT_NE(at, std::string::npos) << needle;
   return std::to_string(at + needle.size());
}

// A std::string and not a char array, so that the rows can join it to string literals with +.
const std::string kPowerO = "<ScatteringPowerAtom Name=\"O\" Symbol=\"O\"/>";
// The start of the message for a failed lookup. A row appends the name that was sought and the
// rest, as in kFindFault + "N): Not found !! @".
const std::string kFindFault = "ObjRegistry<T>::Find(";
} // namespace

TEST_F(ReaderRulesTest, OneTableOfTheReaderRules)
{
   struct Case
   {
      const char* rule;
      std::string text;
      // The load's message, with "@" standing for "(in <element> at byte N)".
      std::string message;
      // Where the reported fault was met: the element and the text the position follows.
      std::string element, positionAfter;
      // Text that must occur somewhere in what the load prints. When empty, the printed output is
      // not checked.
      std::string output;
      // Runs after the load, while the objects that the row's text created are still registered.
      std::function<void()> check;
   };
   // The message is compared whole, so an empty one requires a load that reports nothing, even in
   // the row for the crystal "Par" named "d", where a line is still printed. Only the first fault
   // is spelled out and later ones are just counted. The element in the position is the start tag
   // met last, even if it has been closed since, and it is shown with no attribute but Name: the
   // atom with ScattPow="N" appears as <Atom Name="A">.
   const std::vector<Case> cases = {
       {"tags before the root are skipped",
        "<Junk a=\"1\"/><Crystal Name=\"x\"/>text<Varnex Date=\"d\"><Crystal Name=\"a\"/></Varnex>",
        "", "", "", "", [] { EXPECT_EQ(CrystalNames(), Names({"a"})); }},
       {"an element after the root's end tag is read",
        "<Varnex></Varnex>\n<Crystal Name=\"late\"></Crystal>", "", "", "", "",
        [] { EXPECT_EQ(CrystalNames(), Names({"late"})); }},
       {"the end tag of a top-level element creates nothing",
        "<Varnex></Crystal></GlobalOptimObj><Unknown Name=\"u\"/></Varnex>", "", "", "", "",
        [] { EXPECT_EQ(CrystalNames(), Names({})); }},
       {"without a root nothing is loaded", "</Varnex><Crystal Name=\"a\"/>",
        "XMLCrystFileLoadAll: no \"Varnex\" element; nothing was loaded", "", "", "",
        [] { EXPECT_EQ(CrystalNames(), Names({})); }},
       {"a root without its end tag keeps what was read", "<Varnex><Crystal Name=\"a\"></Crystal>",
        "XML: the input ends before the end tag of \"Varnex\" @", "<Crystal Name=\"a\">",
        "</Crystal>", "", [] { EXPECT_EQ(CrystalNames(), Names({"a"})); }},
       {"a truncated element keeps what was read",
        "<Varnex><Crystal Name=\"a\"><Par Name=\"a\">4.5</Par><Atom Na",
        "XMLCrystTag: the input ends inside the tag \"Atom\" @ and 2 more fault(s)",
        "<Par Name=\"a\">", "<Atom Na", "",
        [] { EXPECT_FLOAT_EQ(OnlyCrystal().GetPar("a")->GetValue(), 4.5f); }},
       {"a number that is not one is reported and changes nothing",
        "<Varnex><Crystal Name=\"c\"><Par Name=\"a\">x5</Par></Crystal></Varnex>",
        "XML: \"x5\" in \"Par\" is not a number; the rest of its text is ignored @ and 1 more "
        "fault(s)",
        "<Par Name=\"a\">", "x5", "",
        [] { EXPECT_FLOAT_EQ(OnlyCrystal().GetPar("a")->GetValue(), 10.f); }},
       {"a crystal \"Par\" of a name it does not have is reported and skipped",
        "<Varnex><Crystal Name=\"c\"><Par Name=\"d\">4</Par><Par Name=\"a\">7</Par></Crystal>"
        "</Varnex>",
        "", "", "", "RefinableObj::GetPar(name):Cannot find parameter :d",
        [] { EXPECT_FLOAT_EQ(OnlyCrystal().GetPar("a")->GetValue(), 7.f); }},
       {"any other unknown \"Par\", and an unknown element, are skipped",
        "<Varnex><Crystal Name=\"c\">" + kPowerO +
            "<Atom Name=\"A\" ScattPow=\"O\"><Par Name=\"w\">0.5</Par><Unknown>"
            "<Par Name=\"y\">0.125</Par></Unknown><Par Name=\"x\">0.25</Par></Atom></Crystal>"
            "</Varnex>",
        "", "", "", "",
        []
        {
           // This "Par" stands after the unknown element, so reading the atom must go on once that
           // element is passed.
           EXPECT_FLOAT_EQ(AtomOf(0).GetX(), 0.25f);
           // The tags inside an unknown element are met one by one.
           EXPECT_FLOAT_EQ(AtomOf(0).GetY(), 0.125f);
           // z and the occupancy keep their defaults, which shows that the unknown "w" with 0.5
           // did not end up in another parameter.
           EXPECT_FLOAT_EQ(AtomOf(0).GetZ(), 0.f);
           EXPECT_FLOAT_EQ(AtomOf(0).GetOccupancy(), 1.f);
        }},
       {"a scattering power the crystal does not hold: the atom is not added",
        "<Varnex><Crystal Name=\"c\">" + kPowerO +
            "<Atom Name=\"A\" ScattPow=\"N\"><Par Name=\"x\">0.5</Par></Atom>"
            "<Atom Name=\"B\" ScattPow=\"O\"/></Crystal></Varnex>",
        kFindFault + "N): Not found !! @", "<Atom Name=\"A\">", "ScattPow=\"N\">",
        kFindFault + "N): Not found !!\nList of Crystal ScatteringPowers :1 object registered:\n"
                     "0(O)\nTarkel exception thrown!!",
        []
        {
           // The power read before the fault stays in the crystal.
           EXPECT_EQ(OnlyCrystal().GetScatteringPowerRegistry().GetNb(), 1);
           // Zero, although atom B names the power O that the crystal holds: nothing that follows
           // the failed lookup for atom A is added either.
           EXPECT_EQ(OnlyCrystal().GetNbScatterer(), 0);
        }},
       {"an anti-bump distance naming a power the crystal does not hold",
        "<Varnex><Crystal Name=\"c\">" + kPowerO +
            "<AntiBumpDistance ScattPow1=\"O\" ScattPow2=\"X\">2</AntiBumpDistance></Crystal>"
            "</Varnex>",
        kFindFault + "X): Not found !! @", "<AntiBumpDistance>", "2</AntiBumpDistance>", "",
        [] { EXPECT_TRUE(OnlyCrystal().GetAntiBumpEntries().empty()); }},
       {"an option the crystal does not have",
        "<Varnex><Crystal Name=\"c\"><Option Name=\"Nope\" Choice=\"1\"/></Crystal></Varnex>",
        kFindFault + "Nope): Not found !! @", "<Option Name=\"Nope\">", "Choice=\"1\"/>", "",
        [] { EXPECT_EQ(CrystalNames(), Names({"c"})); }},
       {"a molecule atom naming a power the crystal does not hold: the molecule is not added",
        "<Varnex><Crystal Name=\"c\"><Molecule Name=\"m\"><Atom Name=\"a\" ScattPow=\"Zz\" "
        "x=\"0\" y=\"0\" z=\"0\"/></Molecule></Crystal></Varnex>",
        kFindFault + "Zz): Not found !! @", "<Atom Name=\"a\">", "z=\"0\"/>", "",
        [] { EXPECT_EQ(OnlyCrystal().GetNbScatterer(), 0); }},
       {"a molecule restraint naming an atom it does not hold is reported and skipped",
        "<Varnex><Crystal Name=\"c\">" + kPowerO +
            "<Molecule Name=\"m\"><Atom Name=\"a\" ScattPow=\"O\"/>"
            "<Bond Atom1=\"a\" Atom2=\"b\" Length=\"1\"/></Molecule></Crystal></Varnex>",
        "XML: \"Bond\" in Molecule:m: no atom named \"b\" before it; the restraint is skipped @",
        "<Bond>", "Length=\"1\"/>", "",
        []
        {
           const auto& molecule = dynamic_cast<const Molecule&>(OnlyCrystal().GetScatterer(0));
           // A bad restraint costs only itself: the molecule stays with its atom, whereas an atom
           // with an unknown power, as in an earlier row, loses the whole molecule.
           EXPECT_EQ(molecule.GetAtomList().size(), 1u);
           EXPECT_TRUE(molecule.GetBondList().empty());
        }},
       {"an optimisation object naming an object that was not loaded",
        "<Varnex><GlobalOptimObj Name=\"g\"><RefinedObject ObjectType=\"Crystal\" "
        "ObjectName=\"X\"/></GlobalOptimObj></Varnex>",
        "Optimization object g: no Crystal named \"X\" was loaded; it is left out of the "
        "optimization @",
        "<RefinedObject>", "ObjectName=\"X\"/>", "",
        [] { EXPECT_EQ(OptimizationObjNames(), Names({"g"})); }},
       {"without \"SpaceGroup\" the crystal keeps P1 and the default cell",
        "<Varnex><Crystal Name=\"c\"></Crystal></Varnex>", "", "", "", "",
        []
        {
           const Crystal& c = OnlyCrystal();
           EXPECT_EQ(c.GetSpaceGroup().GetSymbol(), "P1");
           // Three lengths, then three angles. All six differ, so values stored under the wrong
           // index would be noticed. The first is also the 10 that the row with "x5" finds
           // unchanged.
           const float expected[6] = {10, 11, 12, kHalfPi + 0.1f, kHalfPi + 0.2f, kHalfPi + 0.3f};
           for (int i = 0; i < 6; ++i)
              EXPECT_FLOAT_EQ(c.LatticePar(i), expected[i]);
        }},
       {"\"SpaceGroup\" without \"Par\" children gives the placeholder cell",
        "<Varnex><Crystal Name=\"c\" SpaceGroup=\"P 1 21/c 1\"/></Varnex>", "", "", "", "",
        []
        {
           const Crystal& c = OnlyCrystal();
           EXPECT_EQ(c.GetSpaceGroup().GetSpaceGroupNumber(), 14);
           // The mere presence of the attribute replaces the default 10, 11, 12 and the oblique
           // angles by 1, 2, 3 and right angles.
           const float expected[6] = {1, 2, 3, kHalfPi, kHalfPi, kHalfPi};
           for (int i = 0; i < 6; ++i)
              EXPECT_FLOAT_EQ(c.LatticePar(i), expected[i]);
        }},
       {"a space group that is not understood is reported",
        "<Varnex><Crystal Name=\"c\" SpaceGroup=\"Q 9\"/></Varnex>",
        "XML: \"Crystal\" c: the space group \"Q 9\" is not understood; it keeps P1 @",
        "<Crystal Name=\"c\">", "SpaceGroup=\"Q 9\"/>", "",
        [] { EXPECT_EQ(OnlyCrystal().GetSpaceGroup().GetSymbol(), "P1"); }},
       {"without \"AllowMerge\", merging is allowed exactly between a power and itself",
        "<Varnex><Crystal Name=\"c\">" + kPowerO +
            "<ScatteringPowerAtom Name=\"N\" Symbol=\"N\"/>"
            "<AntiBumpDistance ScattPow1=\"O\" ScattPow2=\"O\">2.5</AntiBumpDistance>"
            "<AntiBumpDistance ScattPow1=\"O\" ScattPow2=\"N\">2</AntiBumpDistance>"
            "<AntiBumpDistance ScattPow1=\"N\" ScattPow2=\"O\" AllowMerge=\"1\">1.5"
            "</AntiBumpDistance></Crystal></Varnex>",
        "", "", "", "",
        []
        {
           const auto& entries = OnlyCrystal().GetAntiBumpEntries();
           // Guards the indexing below. ASSERT_EQ returns from this lambda only, so the loop still
           // goes on to the remaining rows. Three entries also mean that N-O does not replace the
           // O-N read before it.
           ASSERT_EQ(entries.size(), 3u);
           // O with O is allowed by default and O with N is not. The third pair also joins two
           // different powers, but its AllowMerge="1" overrides the default.
           EXPECT_TRUE(entries[0].mPar.mCanOverlap);
           EXPECT_FALSE(entries[1].mPar.mCanOverlap);
           EXPECT_TRUE(entries[2].mPar.mCanOverlap);
           // The square of the distance is stored: 2 in the text becomes 4.
           EXPECT_FLOAT_EQ(entries[1].mPar.mDist2, 4.f);
           // The pair keeps the order in which the text names it.
           EXPECT_EQ(entries[2].mpPower1->GetName(), "N");
        }},
       {"an atom without \"ScattPow\" is a dummy",
        "<Varnex><Crystal Name=\"c\"><Atom Name=\"D\"><Par Name=\"x\">0.5</Par>"
        "<Par Name=\"Occup\">0.3</Par></Atom></Crystal></Varnex>",
        "", "", "", "",
        []
        {
           // Being a dummy does not stop the atom from reading its parameters.
           EXPECT_TRUE(AtomOf(0).IsDummy());
           EXPECT_FLOAT_EQ(AtomOf(0).GetX(), 0.5f);
        }},
       {"two powers of one name: an atom takes the one read last",
        "<Varnex><Crystal Name=\"c\">" + kPowerO +
            "<ScatteringPowerAtom Name=\"O\" Symbol=\"Cu\"/><Atom Name=\"A\" ScattPow=\"O\"/>"
            "</Crystal></Varnex>",
        "", "", "", "",
        []
        {
           // Both powers are named "O", so only the address tells them apart. Index 1 is the
           // second one read, with the symbol Cu.
           EXPECT_EQ(AtomOf(0).GetScatteringPower(),
                     &OnlyCrystal().GetScatteringPowerRegistry().GetObject(1));
        }},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.rule);
      // The registries outlive a row. Without this, crystals from earlier rows would still be
      // counted by OnlyCrystal and listed by CrystalNames.
      DeleteEnvironment();
      std::string output;
      std::string expected = c.message;
      const std::size_t at = expected.find('@');
      if (at != std::string::npos)
      {
         // For the row whose root has no end tag this gives (in <Crystal Name="a"> at byte 36).
         // Working the number out from the text keeps it right when a row is edited.
         const std::string where =
             "(in " + c.element + " at byte " +
             (c.positionAfter.empty() ? std::string("0") : After(c.text, c.positionAfter)) + ")";
         expected.replace(at, 1, where);
      }
      EXPECT_EQ(LoadText(c.text, &output), expected);
      if (!c.output.empty())
      {
         EXPECT_NE(output.find(c.output), std::string::npos) << output;
      }
      // Reached even when the message or the output did not match, so one run shows both kinds of
      // failure for a row.
      c.check();
   }
}
