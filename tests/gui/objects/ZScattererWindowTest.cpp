/*
 * Exercises the Z-matrix scatterer's window from the menus down to the single rows: adding atoms,
 * changing types, setting limits, moving the pivot, file export and import, and conversion to a
 * molecule. The fixture adds three scattering powers and one empty scatterer to the crystal and
 * keeps the scatterer's window. Tests fill rows through the dialogs or directly in the model, run
 * commands with scripted answers, and compare model, labels and dialog record. Dialogs take
 * lengths in Angstroems and angles in degrees, while the model holds radians. Rows refer to
 * earlier rows by index, so the order in which they are added matters.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <wx/button.h>
#include <wx/sizer.h>

#include "CrystalWindowFixture.h"
#include "core/Angles.h"
#include "core/RefParType.h"
#include "crystal/Atom.h"
#include "crystal/ZScatterer.h"
#include "gui/WXField.h"
#include "gui/WXTextFields.h"
#include "gui/WindowIds.h"
#include "gui/objects/WXMolecule.h"
#include "gui/objects/WXZScatterer.h"
#include "molecule/Molecule.h"
#include "support/TestSupport.h"

using namespace Varnex;
using namespace VarnexTest;
using ZCmd = WXZScatterer::Command;

namespace
{
// The scatterer's window is looked up after the scatterer joins the crystal, with no WXCreate call
// here. A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use mpZWindow
// without checking it again.
class ZScattererWindowTest : public CrystalWindowTest
{
protected:
   void SetUp() override
   {
      CrystalWindowTest::SetUp();
      mpFrame->SetSize(1100, 900);
      // The order fixes the indices used throughout: 0 is C, 1 is N and 2 is O, both in Power()
      // and in the answers to the type question.
      for (const char* name : {"C", "N", "O"})
         AddPower(name, name);
      mpZ = new ZScatterer("Z", *mpCrystal, 0.1f, 0.2f, 0.3f);
      mpCrystal->AddScatterer(mpZ);
      mpZWindow = WindowOf<WXZScatterer>(*mpZ);
      ASSERT_NE(mpZWindow, nullptr);
      PumpEvents();
   }
   const ScatteringPower* Power(int i)
   {
      return &mpCrystal->GetScatteringPowerRegistry().GetObject(i);
   }
   // Pumps events after the command so that delayed window updates are finished before a test
   // looks. A test that needs the state before those updates has to call SendMenuCommand itself.
   void Run(ZCmd command)
   {
      SendMenuCommand(mpZWindow, WXZScatterer::GetCommandId(command));
      PumpEvents();
   }
   // Goes from the row's model object to its window. The result is null when the row has no window
   // or one of another class, so check it where that is in question.
   WXZAtom* RowWindow(long i)
   {
      return dynamic_cast<WXZAtom*>(
          dynamic_cast<wxWindow*>(mpZ->GetZAtomRegistry().GetObject(i).WXGet()));
   }
   // Reads the labels of the row's parameter fields in display order. The name and type fields are
   // not in this list.
   static std::vector<std::string> FieldLabels(const WXZAtom& row)
   {
      std::vector<std::string> labels;
      for (std::size_t i = 0; i < row.GetParameterFields().GetNb(); ++i)
         labels.push_back(
             row.GetParameterFields().GetField(i)->GetLabelControl()->GetLabel().utf8_string());
      return labels;
   }
   // Returns the label of the first button among the field's children, or an empty string if there
   // is none.
   static std::string ButtonText(WXFieldChoice* field)
   {
      for (wxWindow* child : field->GetChildren())
         if (auto* button = dynamic_cast<wxButton*>(child))
            return button->GetLabel().utf8_string();
      return "";
   }
   // Three rows C1, N2, O3 through the model; the second's bond length fixed at 1.5.
   void AddThreeRows()
   {
      // The first row has nothing to be placed against, so its reference indices and values are
      // zero.
      mpZ->AddAtom("C1", Power(0), 0, 0, 0, 0, 0, 0, 1);
      mpZ->AddAtom("N2", Power(1), 0, 1.5f, 0, 0, 0, 0, 1);
      // O3 is bonded to row 1 (N2) at 1.3 and makes an angle of 120 degrees with row 0 (C1); the
      // angle is passed in radians.
      mpZ->AddAtom("O3", Power(2), 1, 1.3f, 0, 120 * kDegToRadF, 0, 0, 1);
      // GetPar finds the parameter by the address of the value, so it must be given the row's own
      // bond length and not a copy.
      mpZ->GetPar(&mpZ->GetZAtomRegistry().GetObject(1).GetBondLength())->SetFixed(true);
      PumpEvents();
   }

   ZScatterer* mpZ = nullptr;
   WXZScatterer* mpZWindow = nullptr;
   // As a member it lasts for the whole test, SetUp included.
   CoutCapture mQuiet;
};
} // namespace

TEST_F(ZScattererWindowTest, MenusAndFields)
{
   // Whole lists are compared, so an added, missing or reordered menu item fails as well as a
   // changed text.
   EXPECT_EQ(MenuItems(*mpZWindow, WXZScatterer::GetImportExportMenuId()),
             (std::vector<std::string>{"Import Fenske-Hall Zmatrix", "Save as Fenske-Hall Zmatrix",
                                       "Convert to Molecule"}));
   EXPECT_EQ(MenuItems(*mpZWindow, kIdMenuParameters),
             (std::vector<std::string>{"Fix all", "Unfix all", "Randomize Configuration",
                                       "Set limits (relative) on all bondlengths",
                                       "Set limits (relative) on all bond angles",
                                       "Set limits (relative) on all dihedral angles"}));
   EXPECT_EQ(MenuItems(*mpZWindow, WXZScatterer::GetAtomMenuId()),
             (std::vector<std::string>{"Add an Atom", "Change Pivot Atom"}));
   EXPECT_EQ(ChildLabels(*mpZWindow),
             (std::vector<std::string>{"x:R", "y:R", "z:R", "Occup:R", "Phi:R", "Chi:R", "Psi:R",
                                       "List of ZAtoms"}));
}

// "Add an Atom" asks for what the new row's place needs, names it after its power and the
// component count, refuses equal reference rows, and shows a row labelled by its references.
TEST_F(ZScattererWindowTest, AddingRowsAsksForTheirReferencesAndLabelsTheRowsByThem)
{
   // What one dialog is expected to show. Choice dialogs have an empty initial value; text dialogs
   // have the default offered to the user.
   struct Shown
   {
      const char* kind;
      const char* caption;
      const char* message;
      const char* initial;
   };
   const Shown type{"choice", "Choose", "Choose an atom type (ScatteringPower):", ""};
   const Shown bondRow{"choice", "Choose", "Choose the bonded atom", ""};
   const Shown length{"text", "Bond length", "Enter bond length (Angstroems)", "1.5"};
   const Shown angleRow{"choice", "Choose", "Angle Atom", ""};
   const Shown angle{"text", "Bond Angle", "Enter bond angle (degrees)", "110"};
   const Shown dihedralRow{"choice", "Choose", "Dihedral angle Atom", ""};
   const Shown dihedral{"text", "Dihedral Angle", "Enter dihedral angle (degrees)", "0"};
   // One use of \"Add an Atom\": the answers in the order asked, the dialogs expected for them,
   // and the outcome.
   struct Case
   {
      std::vector<const char*> answers; // "" for Cancel
      std::vector<Shown> shown;
      const char* name; // of the new row; null: none added
   };
   const char* refusal = "Bond, angle an dihedral atoms *must* be different";
   // The cases build on one another, as a row added by one is a reference for the next. With no
   // row only the type is asked; one row adds the bond questions, two the angle and three the
   // dihedral. For the third row, bond atom 1 with angle atom 1 is refused, while bond atom 1 with
   // angle atom 0 gives O3.
   const Case cases[] = {
       {{""}, {type}, nullptr},
       {{"0"}, {type}, "C1"},
       {{"1", "0", ""}, {type, bondRow, length}, nullptr},
       {{"1", "0", "1.2"}, {type, bondRow, length}, "N2"},
       {{"2", "1", "1.3", "1", "115"}, {type, bondRow, length, angleRow, angle}, nullptr},
       {{"2", "1", "1.3", "0", "115"}, {type, bondRow, length, angleRow, angle}, "O3"},
       {{"0", "2", "1.4", "1", "100", "1", "60"},
        {type, bondRow, length, angleRow, angle, dihedralRow, dihedral},
        nullptr},
       {{"0", "2", "1.4", "1", "100", "0", "60"},
        {type, bondRow, length, angleRow, angle, dihedralRow, dihedral},
        "C4"}};
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.name != nullptr ? c.name : "none");
      // New rows go to the end, so the old count is also the index of the new row.
      const long before = mpZ->GetZAtomRegistry().GetNb();
      ScriptedDialogsScope d;
      for (const char* answer : c.answers)
         if (*answer == '\0')
            d->Cancel();
         else
            d->Answer(answer);
      Run(ZCmd::AddAtom);
      // No row is added after a cancel or after a refusal, but only the refusal shows a notice.
      // The last answer tells them apart: \"\" is a cancel with no further dialog, while the
      // refused third row has five questions and a sixth dialog.
      const bool refused = c.name == nullptr && *c.answers.back() != '\0';
      // Has to be fatal, because the loop below indexes the record by the expected count.
      ASSERT_EQ(d->GetShown().size(), c.shown.size() + (refused ? 1 : 0));
      for (std::size_t i = 0; i < c.shown.size(); ++i)
      {
         EXPECT_EQ(d->GetShown()[i].kind, c.shown[i].kind);
         EXPECT_EQ(d->GetShown()[i].caption, c.shown[i].caption);
         EXPECT_EQ(d->GetShown()[i].message, c.shown[i].message);
         EXPECT_EQ(d->GetShown()[i].initial, c.shown[i].initial);
      }
      if (refused)
      {
         EXPECT_EQ(d->GetShown().back().message, refusal);
         EXPECT_EQ(d->GetShown().back().caption, "Whooops");
      }
      ASSERT_EQ(mpZ->GetZAtomRegistry().GetNb(), before + (c.name != nullptr ? 1 : 0));
      if (c.name != nullptr)
      {
         EXPECT_EQ(mpZ->GetZAtomRegistry().GetObject(before).GetName(), c.name);
      }
   }
   // Row 3 is C4, from the last case: the typed 100 and 60 degrees must have been stored as
   // radians, and its dihedral atom is row 0.
   EXPECT_FLOAT_EQ(mpZ->GetBondLength(3), 1.4f);
   EXPECT_FLOAT_EQ(mpZ->GetBondAngle(3), 100 * kDegToRadF);
   EXPECT_FLOAT_EQ(mpZ->GetDihedralAngle(3), 60 * kDegToRadF);
   EXPECT_EQ(mpZ->GetDihedAtom(3), 0);

   // The labels follow the reference rows. C4 was bonded to row 2, with angle row 1 and dihedral
   // row 0, hence O3, N2 and C1; the first row has no references and shows its occupancy alone.
   const std::vector<std::vector<std::string>> labels = {
       {"Occup.R"},
       {"Bond(w/C1)R", "Occup.R"},
       {"Bond(w/N2)R", "Angle(w/C1)R", "Occup.R"},
       {"Bond(w/O3)R", "Angle(w/N2)R", "DihedralAngle(w/C1)R", "Occup.R"}};
   for (long i = 0; i < 4; ++i)
   {
      WXZAtom* row = RowWindow(i);
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(FieldLabels(*row), labels[i]);
      EXPECT_EQ(ButtonText(row->GetTypeField()), i == 1 ? "N" : i == 2 ? "O" : "C");
   }
   // Field 1 of row 2 is its bond angle, after the bond length. The box must show the 115 that was
   // typed, not the radians in the model.
   EXPECT_NEAR(std::stof(TextOf(RowWindow(2)->GetParameterFields().GetField(1)->GetValueBox())),
               115.f, 1e-4f)
       << "shown in degrees";

   // A name typed into a row is the row's; the next new row does not take it again.
   Commit(RowWindow(0)->GetNameField(), "C5");
   EXPECT_EQ(mpZ->GetZAtomRegistry().GetObject(0).GetName(), "C5");
   ScriptedDialogsScope d;
   // Carbon bonded to row 3 at 1.5, with angle row 2 at 110 degrees and dihedral row 1 at 0.
   for (const char* answer : {"0", "3", "1.5", "2", "110", "1", "0"})
      d->Answer(answer);
   Run(ZCmd::AddAtom);
   ASSERT_EQ(mpZ->GetZAtomRegistry().GetNb(), 5);
   // As the fifth component the row would be called C5, but row 0 now has that name. C1 is free
   // since row 0 was renamed.
   EXPECT_EQ(mpZ->GetZAtomRegistry().GetObject(4).GetName(), "C1");
   SaveScreenshot(mpFrame, "zscatterer-window-rows");
}

TEST_F(ZScattererWindowTest, ARowsTypeButtonGivesItAnotherPower)
{
   // A null power makes a dummy atom, which gives the type button a text to change from.
   mpZ->AddAtom("X1", nullptr, 0, 0, 0, 0, 0, 0, 1);
   PumpEvents();
   EXPECT_EQ(ButtonText(RowWindow(0)->GetTypeField()), "Dummy");
   // A copy, not a reference: the scatterer's clock moves on and is compared with this earlier
   // state.
   const RefinableObjClock before = mpZ->GetClockScatterer();
   ScriptedDialogsScope d;
   d->Answer("1");
   wxWindow* button = RowWindow(0)->FindWindow(WXZAtom::GetTypeButtonId());
   ASSERT_NE(button, nullptr);
   // The event starts at the button itself, as a real click does. Command events travel up through
   // the parent windows, so a handler in the row or above it is reached too.
   wxCommandEvent click(wxEVT_BUTTON, WXZAtom::GetTypeButtonId());
   click.SetEventObject(button);
   button->ProcessWindowEvent(click);
   PumpEvents();
   ASSERT_EQ(d->GetShown().size(), 1u);
   EXPECT_EQ(d->GetShown()[0].message, "Choose a new Scattering Power");
   // Compares addresses: the row must use the crystal's own N power, not an equal one.
   EXPECT_EQ(mpZ->GetZAtomRegistry().GetObject(0).GetScatteringPower(), Power(1));
   EXPECT_EQ(ButtonText(RowWindow(0)->GetTypeField()), "N");
   EXPECT_TRUE(mpZ->GetClockScatterer() > before);
}

TEST_F(ZScattererWindowTest, RelativeLimitsOnEveryLengthOrAngle)
{
   AddThreeRows();
   // One attempt at setting limits. Refused means that a notice follows the question; a cancel is
   // not refused and shows nothing more.
   struct Case
   {
      ZCmd command;
      const char* caption;
      const char* firstLine;
      const char* answer; // "" for Cancel
      bool refused;
   };
   // The accepted value comes last, since the checks after the loop look at the limits it leaves.
   // Zero, a negative number and text are all refused, as a limit must be above 0.
   const Case cases[] = {{ZCmd::LimitBondAngles, "Set limits (relative) for bond angles",
                          "Enter maximum shift in Degrees", "0", true},
                         {ZCmd::LimitBondAngles, "Set limits (relative) for bond angles",
                          "Enter maximum shift in Degrees", "", false},
                         {ZCmd::LimitBondLengths, "Set limits (relative) for bondlengths",
                          "Enter maximum shift in Angstroems", "-1", true},
                         {ZCmd::LimitDihedralAngles, "Set limits (relative) for dihedral angles",
                          "Enter maximum shift in Degrees", "x", true},
                         {ZCmd::LimitBondAngles, "Set limits (relative) for bond angles",
                          "Enter maximum shift in Degrees", "5", false}};
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.caption);
      SCOPED_TRACE(c.answer);
      ScriptedDialogsScope d;
      if (*c.answer == '\0')
         d->Cancel();
      else
         d->Answer(c.answer);
      Run(c.command);
      // Two dialogs for a refusal, the question and the notice; one for a cancel or an accepted
      // value.
      ASSERT_EQ(d->GetShown().size(), c.refused ? 2u : 1u);
      EXPECT_EQ(d->GetShown()[0].caption, c.caption);
      EXPECT_EQ(d->GetShown()[0].message,
                std::string(c.firstLine) +
                    "\n The limits are taken symmetrically around current position:\n X0-l < X "
                    "< X0+l ");
      EXPECT_EQ(d->GetShown()[0].initial, ".1");
      if (c.refused)
      {
         EXPECT_EQ(d->GetShown()[1].message, "Limit must be > 0 !");
      }
   }
   const RefinablePar& angle = *mpZ->GetPar(&mpZ->GetZAtomRegistry().GetObject(2).GetBondAngle());
   EXPECT_TRUE(angle.IsLimited());
   // The 5 degrees were taken around the current 120, giving 115 to 125, kept in radians.
   EXPECT_NEAR(angle.GetMin(), 115 * kDegToRadF, 1e-5);
   EXPECT_NEAR(angle.GetMax(), 125 * kDegToRadF, 1e-5);
   const RefinablePar& length = *mpZ->GetPar(&mpZ->GetZAtomRegistry().GetObject(2).GetBondLength());
   EXPECT_NE(length.GetMax(), 1.3f + 1) << "bond lengths are left alone";
}

TEST_F(ZScattererWindowTest, ChangingThePivotAtomTicksTheScatterersClock)
{
   AddThreeRows();
   // Taken after the rows are added, so that their own changes to the clock cannot satisfy the
   // check below.
   const RefinableObjClock before = mpZ->GetClockScatterer();
   {
      ScriptedDialogsScope d;
      d->Cancel();
      Run(ZCmd::ChangePivotAtom);
   }
   // The pivot starts at row 0, and cancelling the choice must leave it there.
   EXPECT_EQ(mpZ->GetPivotAtom(), 0);
   ScriptedDialogsScope d;
   d->Answer("2");
   Run(ZCmd::ChangePivotAtom);
   ASSERT_EQ(d->GetShown().size(), 1u);
   EXPECT_EQ(d->GetShown()[0].message, "Choose the new Pivot atom");
   EXPECT_EQ(d->GetShown()[0].choices,
             (std::vector<std::string>{"ZAtom:C1", "ZAtom:N2", "ZAtom:O3"}));
   EXPECT_EQ(mpZ->GetPivotAtom(), 2);
   EXPECT_TRUE(mpZ->GetClockScatterer() > before);

   // However many rows there are.
   for (int i = 3; i < 60; ++i)
      mpZ->AddAtom("C" + std::to_string(i + 1), Power(0), i - 1, 1.5f, i - 2, 110 * kDegToRadF,
                   i - 3, 0, 1);
   // The loop ran from 3 to 59, adding 57 rows to the first three, which makes 60. Starting at 3
   // gives each new row three earlier ones to refer to. Index 58 lies near the end, so a menu or
   // list limited to fewer rows would fail. The new scope has its own record, so this choice is
   // its entry 0.
   ScriptedDialogsScope more;
   more->Answer("58");
   Run(ZCmd::ChangePivotAtom);
   ASSERT_EQ(more->GetShown().size(), 1u);
   EXPECT_EQ(more->GetShown()[0].choices.size(), 60u);
   EXPECT_EQ(mpZ->GetPivotAtom(), 58);
}

// The file halves: what "Save" writes, "Import" reads back into another scatterer as rows with
// their windows.
TEST_F(ZScattererWindowTest, SavingAndImportingAFenskeHallZMatrix)
{
   AddThreeRows();
   TempDir dir;
   const std::string file = (dir.path() / "z.fhz").string();
   {
      ScriptedDialogsScope d;
      d->Answer(file);
      Run(ZCmd::ExportZMatrix);
      ASSERT_EQ(d->GetShown().size(), 1u);
      EXPECT_EQ(d->GetShown()[0].kind, "save") << "the save dialog asks before overwriting";
      EXPECT_EQ(d->GetShown()[0].message, "Choose a file");
      EXPECT_EQ(d->GetShown()[0].initial, "*.fhz");
   }
   // The reference is the model's own export into a stream, so the test shows that the command
   // writes just that text, and does not judge the format itself.
   std::ostringstream expected;
   mpZ->ExportFenskeHallZMatrix(expected);
   std::ifstream in(file);
   std::stringstream written;
   written << in.rdbuf();
   EXPECT_EQ(written.str(), expected.str());

   // The second scatterer starts without rows, so what it holds later comes from the import. It
   // must join the crystal before its window is looked up.
   auto* other = new ZScatterer("other", *mpCrystal);
   mpCrystal->AddScatterer(other);
   auto* otherWindow = WindowOf<WXZScatterer>(*other);
   ASSERT_NE(otherWindow, nullptr);
   ScriptedDialogsScope d;
   // One script serves both runs of the loop: the first import is cancelled, the second gets the
   // file. Entry 1 of the record is therefore the second run's dialog.
   d->Cancel();
   d->Answer(file);
   for (int i = 0; i < 2; ++i)
   {
      SendMenuCommand(otherWindow, WXZScatterer::GetCommandId(ZCmd::ImportZMatrix));
      PumpEvents();
   }
   ASSERT_EQ(d->GetShown().size(), 2u);
   EXPECT_EQ(d->GetShown()[1].kind, "open");
   EXPECT_EQ(d->GetShown()[1].initial, "*.fhz");
   // Fatal because the loop below reads rows 0 to 2.
   ASSERT_EQ(other->GetZAtomRegistry().GetNb(), 3);
   for (long i = 0; i < 3; ++i)
      EXPECT_NE(other->GetZAtomRegistry().GetObject(i).WXGet(), nullptr);
}

// The scatterer becomes a molecule, whose window is the last of the crystal's scatterers; the
// Z-matrix window whose command ran is destroyed only after the command returned.
TEST_F(ZScattererWindowTest, ConvertingToAMoleculeReplacesTheScattererAndItsWindow)
{
   AddThreeRows();
   // Added after the Z-matrix, so the order is Z, Pb before the conversion and Pb, Z after it.
   // This shows that the molecule goes to the end and does not take the old place.
   mpCrystal->AddScatterer(new Atom(0.5f, 0.5f, 0.5f, "Pb", Power(0)));
   // Sent directly and not through Run, which would pump events and so carry out the replacement
   // before the next check.
   SendMenuCommand(mpZWindow, WXZScatterer::GetCommandId(ZCmd::ConvertToMolecule));
   EXPECT_EQ(&mpCrystal->GetScatterer(0), mpZ) << "nothing replaced while the command runs";
   // The replacement happens here. From now on mpZ and mpZWindow must not be used.
   PumpEvents();
   ASSERT_EQ(mpCrystal->GetNbScatterer(), 2);
   EXPECT_EQ(mpCrystal->GetScatterer(0).GetName(), "Pb");
   auto* molecule = dynamic_cast<Molecule*>(&mpCrystal->GetScatterer(1));
   ASSERT_NE(molecule, nullptr);
   EXPECT_EQ(molecule->GetName(), "Z");
   ASSERT_EQ(molecule->GetAtomList().size(), 3u);
   ASSERT_FALSE(molecule->GetBondList().empty());
   // The first bond comes from row 1, which was placed 1.5 from C1, and it is named after the two
   // atoms with the later row first.
   EXPECT_EQ(molecule->GetBondList()[0]->GetName(), "N2-C1");
   EXPECT_FLOAT_EQ(molecule->GetBondList()[0]->GetIdealLength(), 1.5f);

   auto* moleculeWindow = WindowOf<WXMolecule>(*molecule);
   ASSERT_NE(moleculeWindow, nullptr);
   EXPECT_EQ(moleculeWindow->GetAtomRows().size(), 3u);
   // The molecule's window must sit in a registry list like those of other scatterers, not
   // directly on the crystal's window.
   auto* list = dynamic_cast<WXRegistryBase*>(moleculeWindow->GetParent());
   ASSERT_NE(list, nullptr);
   // The sizer's items give the order on screen, which the model's order alone would not prove.
   wxSizer* column = moleculeWindow->GetContainingSizer();
   ASSERT_NE(column, nullptr);
   const wxSizerItemList& items = column->GetChildren();
   ASSERT_FALSE(items.empty());
   EXPECT_EQ(items.back()->GetWindow(), moleculeWindow) << "last in the scatterer list";
   SaveScreenshot(mpFrame, "zscatterer-converted");
}
