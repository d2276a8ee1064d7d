/*
 * Drives the menu commands of the crystal window with scripted dialog answers, then checks the
 * model, the dialogs that came up, the files written and the windows made. Run queues the answers,
 * sends the command through the base fixture and keeps the dialogs it met in mShown, which the
 * next Run replaces, so checks on dialogs belong right after their Run. A choice is answered by
 * its index as text, so the order in which SetUp adds the powers and atoms gives "0" and "1" their
 * meaning. CommandDialogs is the table behind the cancel test; the other tests give their answers
 * in place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "CrystalWindowFixture.h"
#include "core/VarnexException.h"
#include "crystal/Atom.h"
#include "crystal/ScatteringPowerSphere.h"
#include "gui/WXRegistry.h"
#include "gui/WXTextFields.h"
#include "gui/objects/WXAtom.h"
#include "gui/objects/WXScatteringPowerAtom.h"
#include "gui/objects/WXScatteringPowerSphere.h"
#include "molecule/MolAtom.h"
#include "molecule/Molecule.h"
#include "support/TestSupport.h"

using namespace Varnex;
using namespace VarnexTest;
using Cmd = WXCrystal::Command;

namespace
{
// One dialog a command shows, and the answer that lets it go on.
struct Step
{
   // The first four are compared with what the dialog showed. The answer is sent only when the
   // test goes on to a later dialog, so that of a command's last step is never used.
   std::string kind, caption, message, initial, answer;
};
// A choice has no starting text, hence the empty initial. The default answer "0" picks the first
// entry, which is Si or Si1 here.
Step Chooser(const std::string& prompt, const std::string& answer = "0")
{
   return {"choice", "Choose", prompt, "", answer};
}

// Three carbons and no hydrogens: the second is 1.54 from atom 1, the third 1.54 from atom 2 with
// an angle of 109.47 degrees to atom 1. The import test counts on three atoms and on C being the
// one new power.
const std::string kPropane = "3\nC 1\nC 1 1.54\nC 2 1.54 1 109.47\n";

// Two powers, Si and O, one atom of each, and a Fenske-Hall file "in/mol.fhz".
class CrystalCommandsTest : public CrystalWindowTest
{
protected:
   // The base SetUp has to come first, since it makes mpCrystal and the window that the rest
   // fills.
   void SetUp() override
   {
      CrystalWindowTest::SetUp();
      // Si becomes power 0 and O power 1. The answers "0" and "1" in the tests rest on this order.
      mpSi = &AddPower("Si", "Si");
      mpO = &AddPower("O", "O");
      // Si1 is scatterer 0 and O1 scatterer 1, so what a command adds starts at index 2.
      mpSiAtom = new Atom(0.3f, 0.4f, 0.5f, "Si1", mpSi);
      mpCrystal->AddScatterer(mpSiAtom);
      mpCrystal->AddScatterer(new Atom(0.45f, 0.4f, 0.5f, "O1", mpO));
      std::filesystem::create_directory("in");
      // The stream is a temporary, destroyed at the end of the statement, so the file is flushed
      // and closed before a command opens it.
      std::ofstream("in/mol.fhz") << kPropane;
      PumpEvents();
   }
   // Answers the steps before the last one, and that one with its own answer.
   void Run(Cmd command, const std::vector<std::string>& answers)
   {
      // A dialog that comes up after the answers have run out counts as cancelled. The cancel test
      // relies on this by passing one answer fewer than the dialogs it expects.
      ScriptedDialogsScope d;
      for (const std::string& a : answers)
         d->Answer(a);
      Command(command);
      // Copied because the script ends with this scope. If the command throws, this line is
      // skipped and mShown still holds the dialogs of the Run before.
      mShown = d->GetShown();
   }
   std::vector<ScriptedDialogs::Shown> mShown;
   TempDir mDir; // files of the commands, and the exception's save of the environment
   // Holds back what the model prints during a test. Where a test wants to read the output, it
   // puts a CoutCapture of its own around that part.
   CoutCapture mQuiet;
   ScatteringPowerAtom* mpSi = nullptr;
   ScatteringPowerAtom* mpO = nullptr;
   Atom* mpSiAtom = nullptr;
};

// Commands that show no dialog, such as AddMolecule, have no row: with an empty list of steps the
// cancel loop would not run at all. The order of the rows is free, as each run must leave the
// crystal unchanged.
std::vector<std::pair<Cmd, std::vector<Step>>> CommandDialogs()
{
   const Step bondLength{"text", "Enter bond length (Angstroems)", "Bond length", "1", "1.6"};
   // Builds the three steps shared by all polyhedra: centre 0 (Si), corner 1 (O), then the bond
   // length. Only the two prompts differ between the commands.
   const auto polyhedron = [&](const char* central, const char* corner) {
      return std::vector<Step>{Chooser(central), Chooser(corner, "1"), bondLength};
   };
   // Prompts are compared character by character, and the commands use two endings, a colon or a
   // second bracket. Each row has to name the variant its command shows.
   const char* colon = "Central atom type (ScatteringPower):";
   const char* brackets = "Central atom type (ScatteringPower))";
   const char* cornerColon = "Corner atom type (ScatteringPower):";
   const char* cornerBrackets = "Corner atom type (ScatteringPower))";
   return {
       {Cmd::SaveText, {{"save", "", "Choose a file", "*.txt", "out.txt"}}},
       {Cmd::SaveCIF, {{"save", "", "Choose a file", "*.cif", "out.cif"}}},
       {Cmd::RemoveScatteringPower, {Chooser("Choose Scattering Power to remove:")}},
       {Cmd::AddAtom, {Chooser("Choose an atom type (ScatteringPower):")}},
       {Cmd::ImportFenskeHallZMatrix,
        {{"open", "", "Choose a file with a Fenske-Hall Z-matrix", "*.fhz", "in/mol.fhz"}}},
       {Cmd::RemoveScatterer, {Chooser("Select the Scatterer to remove:")}},
       {Cmd::DuplicateScatterer, {Chooser("Select the Scatterer to duplicate:")}},
       {Cmd::AddAntiBumpDistance,
        {Chooser("Atom type (ScatteringPower) #1"),
         Chooser("Atom type (ScatteringPower) #2"),
         {"text", "Enter antibmup distance (<bond length) (Angstroems)", "Antibump Distance", "1.2",
          "2"}}},
       {Cmd::SetRelativeXYZLimits,
        {{"text", "Enter relative limits for x,y,z (Angstroems)", "Relative limits", "0.5",
          "0.5"}}},
       {Cmd::AddTetrahedron, polyhedron(colon, cornerColon)},
       {Cmd::AddOctahedron, polyhedron(colon, cornerBrackets)},
       {Cmd::AddTrianglePlane, polyhedron(brackets, cornerBrackets)},
       {Cmd::AddSquarePlane, polyhedron(brackets, cornerBrackets)},
       {Cmd::AddCube, polyhedron(colon, cornerBrackets)},
       {Cmd::AddAntiprismTetragonal, polyhedron(colon, cornerBrackets)},
       {Cmd::AddPrismTrigonal, polyhedron(brackets, cornerBrackets)},
       {Cmd::AddIcosahedron, polyhedron(colon, cornerColon)},
   };
}
} // namespace

// Every command's dialogs in order, with their texts; a Cancel at any of them ends the command
// with the crystal as it was, and with no file written.
TEST_F(CrystalCommandsTest, EachDialogShowsItsTextsAndItsCancelChangesNothing)
{
   // Each command runs once per dialog. With three dialogs the answers are none, then "0", then
   // "0" and "1", so the Cancel moves one dialog further each time.
   for (const auto& [command, steps] : CommandDialogs())
      for (std::size_t cancelAt = 0; cancelAt < steps.size(); ++cancelAt)
      {
         SCOPED_TRACE("command " + std::to_string(int(command)) + ", cancel at dialog " +
                      std::to_string(cancelAt));
         // Taken anew for each run, so that a failure points at the command and dialog in the
         // trace and not at an earlier one.
         const std::string before = CrystalXML();
         std::vector<std::string> answers;
         for (std::size_t i = 0; i < cancelAt; ++i)
            answers.push_back(steps[i].answer);
         Run(command, answers);
         // The answered dialogs plus the cancelled one. A larger count would mean that the command
         // went on after the Cancel; a smaller one would make the indexing below run past the end.
         ASSERT_EQ(mShown.size(), cancelAt + 1);
         for (std::size_t i = 0; i <= cancelAt; ++i)
         {
            EXPECT_EQ(mShown[i].kind, steps[i].kind);
            EXPECT_EQ(mShown[i].caption, steps[i].caption);
            EXPECT_EQ(mShown[i].message, steps[i].message);
            EXPECT_EQ(mShown[i].initial, steps[i].initial);
         }
         EXPECT_EQ(CrystalXML(), before);
         EXPECT_EQ(mpCrystal->GetNbScatterer(), 2);
         EXPECT_FALSE(std::filesystem::exists("out.txt") || std::filesystem::exists("out.cif"));
      }
}

TEST_F(CrystalCommandsTest, SavesWriteTheDescriptionWithDistancesAndTheCIF)
{
   Run(Cmd::SaveText, {"out.txt"});
   const std::string text = ReadFile("out.txt");
   EXPECT_NE(text.find("Table of minimal distances between all components (atoms)"),
             std::string::npos);
   EXPECT_NE(text.find("Si1"), std::string::npos);
   Run(Cmd::SaveCIF, {"out.cif"});
   const std::string cif = ReadFile("out.cif");
   EXPECT_NE(cif.find("_cell_length_a"), std::string::npos);
   EXPECT_NE(cif.find("O1"), std::string::npos);
   // A file that cannot be written is said so, with the system's reason.
   Run(Cmd::SaveCIF, {"no/such/folder/out.cif"});
   // The save dialog is entry 0 and the error message entry 1. The failure is reported in a
   // message and not thrown, otherwise Run would not return.
   ASSERT_EQ(mShown.size(), 2u);
   EXPECT_EQ(mShown[1].message, "could not write \"no/such/folder/out.cif\": No such file or "
                                "directory; any earlier file of that name is kept");
}

// Covers the commands that need no answers, or just the choice of a power, and checks that the new
// object is appended and has a window of its own class.
TEST_F(CrystalCommandsTest, AddedPowersAndScatterersGetTheirDefaultsAndTheirWindows)
{
   Command(Cmd::AddScatteringPowerAtom);
   Command(Cmd::AddScatteringPowerSphere);
   ObjRegistry<ScatteringPower>& powers = mpCrystal->GetScatteringPowerRegistry();
   // Two from SetUp and the two just added, which therefore sit at indices 2 and 3.
   ASSERT_EQ(powers.GetNb(), 4);
   auto* h = dynamic_cast<ScatteringPowerAtom*>(&powers.GetObject(2));
   ASSERT_NE(h, nullptr);
   EXPECT_EQ(h->GetName(), "Change me");
   EXPECT_EQ(h->GetSymbol(), "H");
   EXPECT_FLOAT_EQ(h->GetBiso(), 1.0f);
   EXPECT_NE(WindowOf<WXScatteringPowerAtom>(*h), nullptr);
   auto* sphere = dynamic_cast<ScatteringPowerSphere*>(&powers.GetObject(3));
   ASSERT_NE(sphere, nullptr);
   EXPECT_EQ(sphere->GetName(), "C60");
   EXPECT_NE(WindowOf<WXScatteringPowerSphere>(*sphere), nullptr);

   // Index 1 is still O, because the new powers went behind it.
   Run(Cmd::AddAtom, {"1"});
   ASSERT_EQ(mpCrystal->GetNbScatterer(), 3);
   auto* atom = dynamic_cast<Atom*>(&mpCrystal->GetScatterer(2));
   ASSERT_NE(atom, nullptr);
   EXPECT_EQ(atom->GetName(), "Change Me!");
   EXPECT_EQ(atom->GetScatteringPower(), mpO);
   EXPECT_EQ(atom->GetX() + atom->GetY() + atom->GetZ(), 0.f);
   EXPECT_NE(WindowOf<WXAtom>(*atom), nullptr);

   // No answers are given, and the empty mShown then proves that the command asked nothing.
   Run(Cmd::AddMolecule, {});
   EXPECT_TRUE(mShown.empty());
   ASSERT_EQ(mpCrystal->GetNbScatterer(), 4);
   EXPECT_EQ(mpCrystal->GetScatterer(3).GetName(), "Molecule");
   EXPECT_EQ(mpCrystal->GetScatterer(3).GetClassName(), "Molecule");
   EXPECT_NE(mpCrystal->GetScatterer(3).WXGet(), nullptr);
}

TEST_F(CrystalCommandsTest, APowerInUseIsNotRemovedAndTheMessageNamesItsUsers)
{
   // A second user of O, so that the message has to list more than one name: "O1, O2", in the
   // order they were added.
   mpCrystal->AddScatterer(new Atom(0.1f, 0.1f, 0.1f, "O2", mpO));
   Run(Cmd::RemoveScatteringPower, {"1"});
   ASSERT_EQ(mShown.size(), 2u);
   EXPECT_EQ(mShown[1].kind, "message");
   EXPECT_EQ(mShown[1].caption, "Whooops");
   EXPECT_NE(mShown[1].message.find("O1, O2"), std::string::npos) << mShown[1].message;
   EXPECT_EQ(mpCrystal->GetScatteringPowerRegistry().GetNb(), 2);

   // The new power gets index 2 and no atom uses it, so this time the removal goes through and the
   // count returns from 3 to 2.
   Command(Cmd::AddScatteringPowerAtom);
   // Declared after the refused removal, so the XML found in it can't have been printed by that
   // one.
   CoutCapture out;
   Run(Cmd::RemoveScatteringPower, {"2"});
   EXPECT_EQ(mpCrystal->GetScatteringPowerRegistry().GetNb(), 2);
   EXPECT_NE(out.str().find("<Crystal Name=\"test\""), std::string::npos)
       << "the crystal's XML follows a removal";
}

// The name is centre, corner and number of corners, and the atom count is one more for the centre:
// SiO12 has 13 atoms.
TEST_F(CrystalCommandsTest, PolyhedraAreNamedAfterTheirPowersAndHaveTheirCorners)
{
   const struct
   {
      Cmd command;
      const char* name;
      std::size_t nbAtoms;
   } cases[] = {{Cmd::AddTetrahedron, "SiO4", 5},   {Cmd::AddOctahedron, "SiO6", 7},
                {Cmd::AddTrianglePlane, "SiO3", 4}, {Cmd::AddSquarePlane, "SiO4", 5},
                {Cmd::AddCube, "SiO8", 9},          {Cmd::AddAntiprismTetragonal, "SiO8", 9},
                {Cmd::AddPrismTrigonal, "SiO6", 7}, {Cmd::AddIcosahedron, "SiO12", 13}};
   for (const auto& c : cases)
   {
      SCOPED_TRACE(c.name);
      // The molecules pile up from case to case, so the count before the command is the index of
      // the new one: 2 for the first case, 3 for the next.
      const long nb = mpCrystal->GetNbScatterer();
      // A fresh capture for each case; a shared one would stay non-empty after the first report
      // and prove nothing for the rest.
      CoutCapture report;
      Run(c.command, {"0", "1", "1.6"});
      ASSERT_EQ(mpCrystal->GetNbScatterer(), nb + 1);
      auto* molecule = dynamic_cast<Molecule*>(&mpCrystal->GetScatterer(nb));
      ASSERT_NE(molecule, nullptr);
      EXPECT_EQ(molecule->GetName(), c.name);
      ASSERT_EQ(molecule->GetAtomList().size(), c.nbAtoms);
      // Atom 0 is the centre and the corners follow. Only the first corner is measured, against
      // the 1.6 typed in.
      const MolAtom& centre = *molecule->GetAtomList()[0];
      const MolAtom& corner = *molecule->GetAtomList()[1];
      EXPECT_EQ(centre.GetScatteringPower(), mpSi);
      EXPECT_EQ(corner.GetScatteringPower(), mpO);
      EXPECT_NEAR(
          std::hypot(corner.X() - centre.X(), corner.Y() - centre.Y(), corner.Z() - centre.Z()),
          1.6f, 1e-4f);
      EXPECT_FALSE(report.str().empty()) << "the restraint report";
   }
}

TEST_F(CrystalCommandsTest, ABondLengthOrAntiBumpDistanceThatIsNoPositiveNumberIsRefused)
{
   // Gives the pair a distance beforehand, so that a refused text has an existing entry it must
   // leave as it is.
   mpCrystal->SetAntiBumpDistance(*mpSi, *mpO, 1.5f);
   // "1.5 A" is in the list because a number followed by other text is refused as a whole, not
   // read as 1.5. Blanks around a number are accepted, as the next test shows.
   for (const std::string text : {"0", "-1", "abc", "", "1.5 A"})
   {
      SCOPED_TRACE(text);
      const std::string before = CrystalXML();
      Run(Cmd::AddTetrahedron, {"0", "1", text});
      // Two choosers, the text dialog and the message that refuses the text.
      ASSERT_EQ(mShown.size(), 4u);
      EXPECT_EQ(mShown[3].kind, "message");
      EXPECT_EQ(mShown[3].caption, "Whooops");
      Run(Cmd::AddAntiBumpDistance, {"0", "1", text});
      ASSERT_EQ(mShown.size(), 4u);
      EXPECT_EQ(mShown[3].caption, "Whooops");
      EXPECT_EQ(CrystalXML(), before);
   }
}

TEST_F(CrystalCommandsTest, AnAntiBumpDistanceReplacesTheOneOfItsPair)
{
   Run(Cmd::AddAntiBumpDistance, {"0", "1", "1.5"});
   // The same pair the other way round: it must find the entry made for 0 and 1, so three commands
   // leave two entries. The blanks around the number are ignored.
   Run(Cmd::AddAntiBumpDistance, {"1", "0", " 2.5 "});
   Run(Cmd::AddAntiBumpDistance, {"1", "1", "2.2"});
   const auto& entries = mpCrystal->GetAntiBumpEntries();
   ASSERT_EQ(entries.size(), 2u);
   // The entry holds the square of the distance: 2.5 gives 6.25, and 2.2 below gives 4.84.
   EXPECT_FLOAT_EQ(entries[0].mPar.mDist2, 2.5f * 2.5f);
   EXPECT_FALSE(entries[0].mPar.mCanOverlap);
   EXPECT_FLOAT_EQ(entries[1].mPar.mDist2, 2.2f * 2.2f);
   EXPECT_TRUE(entries[1].mPar.mCanOverlap) << "two atoms of one type may merge";
}

TEST_F(CrystalCommandsTest, RelativeLimitsAreABandOfThatManyAngstromsAroundEachCoordinate)
{
   // The sign is dropped, so both texts give the same band. The second pass also shows that limits
   // are set afresh around the value and do not add up.
   for (const std::string text : {"-0.5", "0.5"})
   {
      Run(Cmd::SetRelativeXYZLimits, {text});
      const float values[3] = {0.3f, 0.4f, 0.5f};
      for (int i = 0; i < 3; ++i)
      {
         // For i = 0, 1, 2 this makes the names "x", "y" and "z".
         const RefinablePar& par = *mpSiAtom->GetPar(std::string(1, char('x' + i)));
         // Coordinates are fractions of the cell edge, so the distance is divided by it. With an
         // edge of 10, 0.5 becomes 0.05 and x = 0.3 may run from 0.25 to 0.35.
         const float band = 0.5f / mpCrystal->LatticePar(i);
         EXPECT_TRUE(par.IsLimited());
         EXPECT_NEAR(par.GetMin(), values[i] - band, 1e-6f);
         EXPECT_NEAR(par.GetMax(), values[i] + band, 1e-6f);
      }
   }
   // Fails only if a is limited with a maximum under 11; a band of 0.5 around an edge of 10 would
   // end at 10.5.
   EXPECT_FALSE(mpCrystal->GetPar("a")->IsLimited() && mpCrystal->GetPar("a")->GetMax() < 11)
       << "the lattice keeps its limits";
}

TEST_F(CrystalCommandsTest, RemoveAndDuplicateActOnTheChosenScatterer)
{
   // The chosen atom stays at index 0 and takes the "(copy)" name, while the new one goes behind
   // O1 with the old name. mpSiAtom thus still points to the renamed atom.
   Run(Cmd::DuplicateScatterer, {"0"});
   ASSERT_EQ(mpCrystal->GetNbScatterer(), 3);
   EXPECT_EQ(mpCrystal->GetScatterer(0).GetName(), "Si1(copy)") << "the one chosen";
   EXPECT_EQ(mpCrystal->GetScatterer(2).GetName(), "Si1") << "the copy, last";
   EXPECT_FLOAT_EQ(mpCrystal->GetScatterer(2).GetX(), 0.3f);
   EXPECT_EQ(WindowOf<WXAtom>(*mpSiAtom)->GetNameField()->GetValue(), "Si1(copy)");
   ASSERT_NE(WindowOf<WXAtom>(mpCrystal->GetScatterer(2)), nullptr);

   // Index 1 is O1. Once it is gone, the duplicate moves down from index 2 to 1.
   Run(Cmd::RemoveScatterer, {"1"});
   ASSERT_EQ(mpCrystal->GetNbScatterer(), 2);
   EXPECT_EQ(mpCrystal->GetScatterer(0).GetName(), "Si1(copy)");
   EXPECT_EQ(mpCrystal->GetScatterer(1).GetName(), "Si1");
}

TEST_F(CrystalCommandsTest, AFenskeHallMoleculeIsNamedAfterItsFileAndBringsItsPowers)
{
   // A full path, to show that only its last part becomes the name of the molecule.
   Run(Cmd::ImportFenskeHallZMatrix, {(std::filesystem::current_path() / "in/mol.fhz").string()});
   ASSERT_EQ(mpCrystal->GetNbScatterer(), 3);
   auto* molecule = dynamic_cast<Molecule*>(&mpCrystal->GetScatterer(2));
   ASSERT_NE(molecule, nullptr);
   EXPECT_EQ(molecule->GetName(), "mol.fhz");
   EXPECT_EQ(molecule->GetAtomList().size(), 3u);
   EXPECT_EQ(mpCrystal->GetScatteringPowerRegistry().GetNb(), 3) << "C was made";
   EXPECT_EQ(mpCrystal->GetScatteringPowerRegistry().GetObject(2).GetName(), "C");
   // Si1, O1 and the molecule. The registry is global, so an intermediate scatterer left behind
   // would make it 4.
   EXPECT_EQ(gAllScatterers.GetNb(), 3) << "the Z-matrix was only a step";

   try
   {
      Run(Cmd::ImportFenskeHallZMatrix, {"in/none.fhz"});
      // Records a failure without leaving the test, so the count after the catch is still checked:
      // a failed import must add no scatterer.
      ADD_FAILURE() << "no exception";
   }
   catch (const VarnexException& e)
   {
      EXPECT_STREQ(e.what(), "WXCrystal::OnMenuImportFenskeHallZMatrix() : Error opening file "
                             "for input:in/none.fhz");
   }
   EXPECT_EQ(mpCrystal->GetNbScatterer(), 3);
}
