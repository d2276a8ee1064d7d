/*
 * Drives a molecule's window as a user would, through menu commands, row buttons and typed fields,
 * then checks the model and the rows against each other. The fixture builds a crystal with three
 * scattering powers and an empty molecule, and each test adds its own atoms and restraints
 * directly through the model. Where a command prompts, its answers are queued in a
 * ScriptedDialogsScope before the command runs, and the scope afterwards lists what was shown.
 * Later tests cover when rows may be made or dropped: during an optimisation, from another thread,
 * and after a removal. Atoms are reached by their current index, so a removal changes which atom
 * an index means.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <thread>

#include <wx/button.h>

#include "CrystalWindowFixture.h"
#include "core/Angles.h"
#include "gui/WXField.h"
#include "gui/WXTextFields.h"
#include "gui/WindowIds.h"
#include "gui/objects/MoleculeWindowIds.h"
#include "gui/objects/WXMolAtom.h"
#include "gui/objects/WXMolRestraintRows.h"
#include "gui/objects/WXMolecule.h"
#include "molecule/Molecule.h"
#include "support/TestSupport.h"
#include "xml/EnvironmentFile.h"

using namespace Varnex;
using namespace VarnexTest;
using MolCmd = WXMolecule::Command;

namespace
{
// Adds one molecule and its window to the crystal fixture. The tests rely on the powers being
// registered in the order C, N, O, because dialog answers and AddAtoms both pick them by index.
class MoleculeWindowTest : public CrystalWindowTest
{
protected:
   // The base fixture must run first, since it supplies the crystal and the frame used here. The
   // molecule joins the crystal before its window is looked up.
   void SetUp() override
   {
      CrystalWindowTest::SetUp();
      mpFrame->SetSize(1000, 900);
      for (const char* name : {"C", "N", "O"})
         AddPower(name, name);
      // The crystal is given the molecule below, and this fixture keeps only a plain pointer that
      // it never deletes.
      mpMolecule = new Molecule(*mpCrystal, "mol");
      mpCrystal->AddScatterer(mpMolecule);
      mpMolWindow = WindowOf<WXMolecule>(*mpMolecule);
      ASSERT_NE(mpMolWindow, nullptr);
      PumpEvents();
   }
   // Atoms through the model: one of each power in turn, named A0, A1...
   void AddAtoms(int n)
   {
      // Needs the three powers from SetUp, because i % 3 indexes their registry. A4, for example,
      // gets power 1 (N) and sits at (4.8, 0, 0). The alternating y of 0 and 0.3 keeps three
      // neighbours off a straight line, so their angle is well defined.
      for (int i = 0; i < n; ++i)
         mpMolecule->AddAtom(1.2f * i, 0.3f * (i % 2), 0,
                             &mpCrystal->GetScatteringPowerRegistry().GetObject(i % 3),
                             "A" + std::to_string(i));
   }
   // The index is the current position in the molecule, not the number in the name: once A1 is
   // removed, Atom(1) is A2.
   MolAtom& Atom(long i) { return mpMolecule->GetAtom(i); }
   // Queue the dialog answers before calling this, as the command asks its questions while it
   // runs. The pump afterwards lets pending events reach the window before the caller checks it.
   void Run(MolCmd command)
   {
      SendMenuCommand(mpMolWindow, WXMolecule::GetCommandId(command));
      PumpEvents();
   }
   // Sends the button's event directly instead of moving the mouse, so the row need not be on
   // screen. A failed assertion here leaves only this helper; the calling test goes on and fails
   // at its own checks.
   void Click(wxWindow* row, int buttonId)
   {
      wxWindow* button = row->FindWindow(buttonId);
      ASSERT_NE(button, nullptr);
      wxCommandEvent click(wxEVT_BUTTON, buttonId);
      click.SetEventObject(button);
      button->ProcessWindowEvent(click);
      PumpEvents();
   }
   // Finds the choice's text by taking the first wxButton among the field's children; a field
   // without one gives an empty string.
   static std::string ButtonText(WXFieldChoice* field)
   {
      for (wxWindow* child : field->GetChildren())
         if (auto* button = dynamic_cast<wxButton*>(child))
            return button->GetLabel().utf8_string();
      return "";
   }
   // Sums the rows of all four kinds, so a test can tell that a command added or removed exactly
   // one row without knowing which list it went to.
   std::size_t NbRows() const
   {
      return mpMolWindow->GetAtomRows().size() + mpMolWindow->GetBondRows().size() +
             mpMolWindow->GetBondAngleRows().size() + mpMolWindow->GetDihedralAngleRows().size();
   }

   Molecule* mpMolecule = nullptr;
   WXMolecule* mpMolWindow = nullptr;
   // A member rather than a local, so it is already in place when SetUp runs and lasts until the
   // fixture is destroyed.
   CoutCapture mQuiet;
};

int Id(MoleculeWindowId id)
{
   return GetMoleculeWindowId(id);
}
} // namespace

// Works on one growing molecule from top to bottom: the menus of the empty molecule, then atom
// rows, then a restraint of each kind. Later steps depend on earlier ones, as the restraint names
// expected near the end contain the name typed in the middle.
TEST_F(MoleculeWindowTest, MenusFieldsAndTheRowsOfAnAtomAndOfEachRestraint)
{
   EXPECT_TRUE(MenuItems(*mpMolWindow, WXMolecule::GetFileMenuId()).empty());
   EXPECT_EQ(MenuItems(*mpMolWindow, kIdMenuParameters),
             (std::vector<std::string>{"Fix all", "Unfix all", "Randomize Configuration"}));
   EXPECT_EQ(MenuItems(*mpMolWindow, WXMolecule::GetFormulaMenuId()),
             (std::vector<std::string>{"Optimize Starting Conformation", "Add an Atom",
                                       "Add Bond Restraint", "Add Bond Angle Restraint",
                                       "Add Dihedral Angle Restraint", "-", "Remove an Atom",
                                       "Remove a Bond Restraint", "Remove a Bond Angle Restraint",
                                       "Remove a Dihedral Angle Restraint"}));
   EXPECT_EQ(ChildLabels(*mpMolWindow), (std::vector<std::string>{"x:R", "y:R", "z:R", "Occup:R"}));

   // No event pump is needed before the rows are counted: an atom added on the main thread has its
   // row at once.
   AddAtoms(4);
   // A null power makes a dummy atom, whose type button reads "Dummy" until a power is chosen.
   mpMolecule->AddAtom(0, 0, 1, nullptr, "X");
   ASSERT_EQ(mpMolWindow->GetAtomRows().size(), 5u);
   WXMolAtom& row = *mpMolWindow->GetAtomRows()[1];
   EXPECT_EQ(TextOf(TextControlOf(row.GetNameField())), "A1");
   EXPECT_EQ(ButtonText(row.GetTypeField()), "N");
   EXPECT_EQ(ButtonText(mpMolWindow->GetAtomRows()[4]->GetTypeField()), "Dummy");
   ASSERT_NE(row.GetCoordinateFields().GetField(0), nullptr);
   EXPECT_EQ(row.GetCoordinateFields().GetField(0)->GetLabelControl()->GetLabel(), "xR");
   EXPECT_EQ(row.GetCoordinateFields().GetField(0)->GetRefineBox(), nullptr);
   EXPECT_EQ(TextOf(row.GetCoordinateFields().GetField(0)->GetValueBox()), "1.200000");

   // A dummy atom gets a power through its button, which then shows it.
   {
      ScriptedDialogsScope d;
      // The answer is an index into the choices listed, so "2" picks O, the third power
      // registered.
      d->Answer("2");
      Click(mpMolWindow->GetAtomRows()[4], Id(MoleculeWindowId::AtomType));
      ASSERT_EQ(d->GetShown().size(), 1u);
      EXPECT_EQ(d->GetShown()[0].message, "Choose a new Scattering Power");
      EXPECT_EQ(d->GetShown()[0].choices,
                (std::vector<std::string>{"ScatteringPowerAtom:C", "ScatteringPowerAtom:N",
                                          "ScatteringPowerAtom:O"}));
   }
   EXPECT_EQ(Atom(4).GetScatteringPower(), &mpCrystal->GetScatteringPowerRegistry().GetObject(2));
   EXPECT_EQ(ButtonText(mpMolWindow->GetAtomRows()[4]->GetTypeField()), "O");

   // Renaming in the row renames the atom; the restraints' names follow.
   mpMolecule->AddBond(Atom(0), Atom(1), 1.2f, 0.01f, 0.05f);
   // The bond was named A0-A1 when it was added. Its name is checked again after the commit to
   // show that it is taken from the atoms' present names.
   Commit(row.GetNameField(), "N7");
   EXPECT_EQ(Atom(1).GetName(), "N7");
   EXPECT_EQ(mpMolecule->GetBondList()[0]->GetName(), "A0-N7");

   // 1.9024089 radians is 109 degrees, the value the angle row is expected to show.
   mpMolecule->AddBondAngle(Atom(0), Atom(1), Atom(2), 1.9024089f, 0.01f, 0.05f);
   mpMolecule->AddDihedralAngle(Atom(0), Atom(1), Atom(2), Atom(3), 0, 0.01f, 0.05f);
   PumpEvents();
   // Flattens a restraint row into one text per atom button, label then choice, followed by the
   // value field. A bond with n = 2 gives "Bond: A0", "- N7" and "Length: 1.200000".
   const auto labels = [](WXMolRestraintRow& r, std::size_t n)
   {
      std::vector<std::string> texts;
      for (std::size_t i = 0; i < n; ++i)
         texts.push_back(r.GetAtomButton(i)->GetLabelControl()->GetLabel().utf8_string() + " " +
                         ButtonText(r.GetAtomButton(i)));
      texts.push_back(r.GetValueField()->GetLabelControl()->GetLabel().utf8_string() + " " +
                      TextOf(TextControlOf(r.GetValueField())));
      return texts;
   };
   EXPECT_EQ(labels(*mpMolWindow->GetBondRows()[0], 2),
             (std::vector<std::string>{"Bond: A0", "- N7", "Length: 1.200000"}));
   WXMolRestraintRow& angle = *mpMolWindow->GetBondAngleRows()[0];
   const std::vector<std::string> angleTexts = labels(angle, 3);
   EXPECT_EQ(std::vector<std::string>(angleTexts.begin(), angleTexts.end() - 1),
             (std::vector<std::string>{"Bond Angle: A0", "- N7", "- A2"}));
   // The angle is compared as a number because the conversion from radians may not print exactly
   // 109.000000. Seven characters are skipped, the length of "Angle: ".
   EXPECT_NEAR(std::stof(angleTexts.back().substr(7)), 109.f, 1e-4f) << angleTexts.back();
   EXPECT_EQ(
       labels(*mpMolWindow->GetDihedralAngleRows()[0], 4),
       (std::vector<std::string>{"Dihedral Angle: A0", "- N7", "- A2", "- A3", "Angle: 0.000000"}));
   // Typed in degrees, kept in radians, with the molecule's cost following.
   const float costBefore = mpMolecule->GetLogLikelihood();
   // The atoms actually form an angle of about 152 degrees at the middle one, outside the
   // tolerance of both 109 and 120. Both targets therefore cost something, and the change of
   // target must change the cost.
   Commit(angle.GetValueField(), "120");
   EXPECT_FLOAT_EQ(mpMolecule->GetBondAngleList()[0]->GetIdealAngle(), 120 / 57.29578f);
   EXPECT_NE(mpMolecule->GetLogLikelihood(), costBefore);
   SaveScreenshot(mpFrame, "molecule-window-rows");
}

// Each "Add" command with its prompts, its defaults, its refusal of equal atoms and its Cancel.
TEST_F(MoleculeWindowTest, AddingRestraintsAsksForTheAtomsAndRefusesEqualOnes)
{
   AddAtoms(4);
   struct Case
   {
      MolCmd command;
      std::vector<const char*> answers; // atom indices, "" for Cancel
      const char* refusal;              // null: added
   };
   // The refused cases repeat an atom in different positions, such as first and third or second
   // and fourth, so comparing only neighbours would not pass. The molecule is shared by all cases,
   // and exactly one restraint of each kind gets added over the whole table.
   const Case cases[] = {
       {MolCmd::AddBond, {"0", "0"}, "The two atoms must be different !"},
       {MolCmd::AddBond, {"0", ""}, nullptr},
       {MolCmd::AddBond, {"2", "1"}, nullptr},
       {MolCmd::AddBondAngle, {"0", "1", "0"}, "The three atoms must be different !"},
       {MolCmd::AddBondAngle, {"0", "1", ""}, nullptr},
       {MolCmd::AddBondAngle, {"0", "1", "2"}, nullptr},
       {MolCmd::AddDihedralAngle, {"0", "1", "0", "3"}, "The atoms must be different !"},
       {MolCmd::AddDihedralAngle, {"0", "1", "2", "1"}, "The atoms must be different !"},
       {MolCmd::AddDihedralAngle, {"3", "2", "1", "0"}, nullptr}};
   const char* prompts[] = {"Choose the first Atom", "Choose the second Atom",
                            "Choose the third Atom", "Choose the fourth Atom"};
   for (const Case& c : cases)
   {
      SCOPED_TRACE(static_cast<int>(c.command));
      SCOPED_TRACE(c.answers[c.answers.size() - 1]);
      const std::size_t rowsBefore = NbRows();
      const std::size_t restraintsBefore = mpMolecule->GetBondList().size() +
                                           mpMolecule->GetBondAngleList().size() +
                                           mpMolecule->GetDihedralAngleList().size();
      // A new scope for each case keeps the list of shown dialogs to that case alone, which the
      // count below depends on.
      ScriptedDialogsScope d;
      bool cancelled = false;
      for (const char* answer : c.answers)
      {
         // The flag is overwritten for each answer, so it ends up describing the last one. A
         // cancel must therefore be the final entry of a case.
         cancelled = *answer == '\0';
         if (cancelled)
            d->Cancel();
         else
            d->Answer(answer);
      }
      Run(c.command);
      // A refusal comes only after every atom has been asked for: the bond case "0", "0" shows two
      // prompts and one message, three in all. Being an assertion, it also keeps the indexing
      // below in range.
      ASSERT_EQ(d->GetShown().size(), c.answers.size() + (c.refusal != nullptr ? 1 : 0));
      for (std::size_t i = 0; i < c.answers.size(); ++i)
      {
         EXPECT_EQ(d->GetShown()[i].caption, "Choose");
         EXPECT_EQ(d->GetShown()[i].message, prompts[i]);
         EXPECT_EQ(d->GetShown()[i].choices, (std::vector<std::string>{"A0", "A1", "A2", "A3"}));
      }
      const bool added = c.refusal == nullptr && !cancelled;
      if (c.refusal != nullptr)
      {
         EXPECT_EQ(d->GetShown().back().kind, "message");
         EXPECT_EQ(d->GetShown().back().caption, "Whooops");
         EXPECT_EQ(d->GetShown().back().message, c.refusal);
      }
      // Restraints in the model and rows in the window are counted separately, so a restraint
      // without a row, or a row without a restraint, fails here.
      const std::size_t restraintsAfter = mpMolecule->GetBondList().size() +
                                          mpMolecule->GetBondAngleList().size() +
                                          mpMolecule->GetDihedralAngleList().size();
      EXPECT_EQ(restraintsAfter, restraintsBefore + (added ? 1 : 0));
      EXPECT_EQ(NbRows(), rowsBefore + (added ? 1 : 0));
   }
   // What was added carries the default values, and its name keeps the order in which the atoms
   // were chosen: "2" then "1" gives A2-A1.
   ASSERT_EQ(mpMolecule->GetBondList().size(), 1u);
   const MolBond& bond = *mpMolecule->GetBondList()[0];
   EXPECT_EQ(bond.GetName(), "A2-A1");
   EXPECT_FLOAT_EQ(bond.GetIdealLength(), 1.5f);
   EXPECT_FLOAT_EQ(bond.GetLengthSigma(), 0.01f);
   EXPECT_FLOAT_EQ(bond.GetLengthDelta(), 0.05f);
   EXPECT_FLOAT_EQ(bond.GetBondOrder(), 1.f);
   const MolBondAngle& angle = *mpMolecule->GetBondAngleList()[0];
   EXPECT_EQ(angle.GetName(), "A0-A1-A2");
   EXPECT_NEAR(angle.GetIdealAngle(), 109 * kDegToRadF, 1e-6);
   EXPECT_FLOAT_EQ(angle.GetAngleSigma(), 0.01f);
   EXPECT_FLOAT_EQ(angle.GetAngleDelta(), 0.05f);
   const MolDihedralAngle& dihedral = *mpMolecule->GetDihedralAngleList()[0];
   EXPECT_EQ(dihedral.GetName(), "A3-A2-A1-A0");
   EXPECT_NEAR(dihedral.GetIdealAngle(), std::numbers::pi, 1e-6);
}

// A restraint row's atom buttons re-attach it, never to an atom it already spans elsewhere.
TEST_F(MoleculeWindowTest, ARestraintRowAttachesItToOtherAtoms)
{
   // The fifth atom, A4, belongs to neither restraint, which leaves one valid atom to re-attach
   // to.
   AddAtoms(5);
   mpMolecule->AddBond(Atom(0), Atom(1), 1.5f, 0.01f, 0.05f);
   mpMolecule->AddDihedralAngle(Atom(0), Atom(1), Atom(2), Atom(3), 0, 0.01f, 0.05f);
   WXMolRestraintRow* bondRow = mpMolWindow->GetBondRows()[0];
   WXMolRestraintRow* dihedralRow = mpMolWindow->GetDihedralAngleRows()[0];
   struct Case
   {
      wxWindow* row;
      MoleculeWindowId button;
      const char* atom;
      const char* refusal;
      std::string name; // of the restraint afterwards
   };
   // The cases run in order on the same two rows, so each expected name builds on the one before.
   // Choosing the atom a button already holds is accepted and changes nothing, whereas choosing
   // one held by another button of the row is refused.
   const Case cases[] = {
       {bondRow, MoleculeWindowId::BondAtom1, "1", "The two atoms must be different !", "A0-A1"},
       {bondRow, MoleculeWindowId::BondAtom1, "0", nullptr, "A0-A1"},
       {bondRow, MoleculeWindowId::BondAtom2, "4", nullptr, "A0-A4"},
       {dihedralRow, MoleculeWindowId::DihedralAtom4, "1", "The four atoms must be different !",
        "A0-A1-A2-A3"},
       {dihedralRow, MoleculeWindowId::DihedralAtom4, "4", nullptr, "A0-A1-A2-A4"}};
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.name);
      ScriptedDialogsScope d;
      d->Answer(c.atom);
      Click(c.row, Id(c.button));
      ASSERT_EQ(d->GetShown().size(), c.refusal != nullptr ? 2u : 1u);
      EXPECT_EQ(d->GetShown()[0].message, "Choose a new Atom");
      if (c.refusal != nullptr)
      {
         EXPECT_EQ(d->GetShown()[1].message, c.refusal);
      }
      // The row pointer was taken before the first case and is still used here, so re-attaching
      // has to update the existing row and not replace it.
      auto* row = dynamic_cast<WXMolRestraintRow*>(c.row);
      EXPECT_EQ(row->GetRestraint()->GetName(), c.name);
   }
   EXPECT_EQ(ButtonText(dihedralRow->GetAtomButton(3)), "A4");
   EXPECT_EQ(ButtonText(bondRow->GetAtomButton(1)), "A4");
   // Cancel changes nothing.
   ScriptedDialogsScope d;
   d->Cancel();
   Click(bondRow, Id(MoleculeWindowId::BondAtom1));
   EXPECT_EQ(mpMolecule->GetBondList()[0]->GetName(), "A0-A4");
}

// Removing an atom takes its row and the rows of every restraint on it; the other rows stay.
TEST_F(MoleculeWindowTest, RemovingAnAtomRemovesItsRowAndItsRestraintsRows)
{
   // A1 is in two of the three bonds, in the angle and in the dihedral. Removing it should leave
   // only the bond A2-A3.
   AddAtoms(4);
   mpMolecule->AddBond(Atom(0), Atom(1), 1.5f, 0.01f, 0.05f);
   mpMolecule->AddBond(Atom(1), Atom(2), 1.5f, 0.01f, 0.05f);
   mpMolecule->AddBond(Atom(2), Atom(3), 1.5f, 0.01f, 0.05f);
   mpMolecule->AddBondAngle(Atom(0), Atom(1), Atom(2), 1.9f, 0.01f, 0.05f);
   mpMolecule->AddDihedralAngle(Atom(0), Atom(1), Atom(2), Atom(3), 0, 0.01f, 0.05f);
   // The surviving rows are remembered by address, so the checks below can tell a row that was
   // kept from one that was rebuilt. Their positions do shift: bond row 2 becomes 0 and atom row 3
   // becomes 2.
   WXMolRestraintRow* keptBondRow = mpMolWindow->GetBondRows()[2];
   WXMolAtom* keptAtomRow = mpMolWindow->GetAtomRows()[3];
   {
      ScriptedDialogsScope d;
      d->Answer("1");
      Run(MolCmd::RemoveAtom);
      ASSERT_EQ(d->GetShown().size(), 1u);
      EXPECT_EQ(d->GetShown()[0].message, "Choose the Atom to be removed");
   }
   EXPECT_EQ(mpMolecule->GetAtomList().size(), 3u);
   ASSERT_EQ(mpMolWindow->GetAtomRows().size(), 3u);
   EXPECT_EQ(mpMolWindow->GetAtomRows()[2], keptAtomRow);
   ASSERT_EQ(mpMolWindow->GetBondRows().size(), 1u);
   EXPECT_EQ(mpMolWindow->GetBondRows()[0], keptBondRow);
   EXPECT_TRUE(mpMolWindow->GetBondAngleRows().empty());
   EXPECT_TRUE(mpMolWindow->GetDihedralAngleRows().empty());
   PumpEvents();

   // The other "Remove" commands, by the restraints' names.
   mpMolecule->AddBondAngle(Atom(0), Atom(1), Atom(2), 1.9f, 0.01f, 0.05f);
   // Only A0, A2 and A3 are left, so the fourth place repeats the first atom. The menu command
   // would refuse this, but the model's own call accepts it.
   mpMolecule->AddDihedralAngle(Atom(0), Atom(1), Atom(2), Atom(0), 0, 0.01f, 0.05f);
   struct Case
   {
      MolCmd command;
      const char* prompt;
      std::vector<std::string> choices;
   };
   const Case cases[] = {
       {MolCmd::RemoveBond, "Choose the Bond to be removed", {"A2-A3"}},
       {MolCmd::RemoveBondAngle, "Choose the Bond Angle to be removed", {"A0-A2-A3"}},
       {MolCmd::RemoveDihedralAngle, "Choose the Dihedral Angle to be removed", {"A0-A2-A3-A0"}}};
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.prompt);
      const std::size_t rows = NbRows();
      {
         // The inner block ends the cancelling scope before the answering one opens. The row count
         // between the two shows that a cancel removes nothing.
         ScriptedDialogsScope d;
         d->Cancel();
         Run(c.command);
      }
      EXPECT_EQ(NbRows(), rows);
      ScriptedDialogsScope d;
      d->Answer("0");
      Run(c.command);
      ASSERT_EQ(d->GetShown().size(), 1u);
      EXPECT_EQ(d->GetShown()[0].message, c.prompt);
      EXPECT_EQ(d->GetShown()[0].choices, c.choices);
      EXPECT_EQ(NbRows(), rows - 1);
   }
   EXPECT_TRUE(mpMolecule->GetBondList().empty());
   EXPECT_TRUE(mpMolecule->GetBondAngleList().empty());
   EXPECT_TRUE(mpMolecule->GetDihedralAngleList().empty());
}

// While the molecule is optimised its rows stay as they are; the first refresh afterwards
// brings them up to date.
TEST_F(MoleculeWindowTest, RowsAreFrozenWhileTheMoleculeIsRefined)
{
   AddAtoms(2);
   mpMolecule->BeginOptimization(false, true);
   mpMolecule->AddAtom(0, 0, 3, &mpCrystal->GetScatteringPowerRegistry().GetObject(0), "late");
   // One atom is added and one removed, so the molecule again has two atoms and the row count
   // alone would not show a change. The null atom of the first row is what proves that the rows
   // were left as they were.
   mpMolecule->RemoveAtom(Atom(0));
   PumpEvents();
   EXPECT_EQ(mpMolWindow->GetAtomRows().size(), 2u);
   EXPECT_EQ(mpMolWindow->GetAtomRows()[0]->GetAtom(), nullptr) << "its atom went";
   // Refreshing must cope with a row whose atom is gone, since such rows stay in place until the
   // optimisation ends.
   mpMolWindow->RefreshControls();
   // The optimisation has to end before the display is updated, because rows are brought into line
   // only once the molecule is no longer being optimised.
   mpMolecule->EndOptimization();
   mpMolecule->UpdateDisplay();
   ASSERT_EQ(mpMolWindow->GetAtomRows().size(), 2u);
   EXPECT_EQ(mpMolWindow->GetAtomRows()[0]->GetAtom(), &Atom(0));
   EXPECT_EQ(mpMolWindow->GetAtomRows()[1]->GetAtom()->GetName(), "late");
}

// A synchronisation from the optimisation's thread never makes or destroys a row: the main
// thread's next one does.
TEST_F(MoleculeWindowTest, RowsAreMadeOnTheMainThreadOnlyEvenWhenSyncedFromAnotherThread)
{
   AddAtoms(2);
   // The model grows on the other thread, and its display is updated from there.
   std::thread worker(
       [this] {
          mpMolecule->AddAtom(0, 0, 3, &mpCrystal->GetScatteringPowerRegistry().GetObject(0),
                              "late");
       });
   // Joining first means that the model is no longer being changed when the main thread looks at
   // it, so the missing third row cannot be a matter of timing.
   worker.join();
   EXPECT_EQ(mpMolWindow->GetAtomRows().size(), 2u);
   PumpEvents();
   EXPECT_EQ(mpMolWindow->GetAtomRows().size(), 2u) << "the posted refresh only refreshes";
   // The same update called from the main thread does make the row: three atoms, three rows.
   mpMolecule->UpdateDisplay();
   ASSERT_EQ(mpMolWindow->GetAtomRows().size(), 3u);
   EXPECT_EQ(mpMolWindow->GetAtomRows()[2]->GetAtom()->GetName(), "late");
}

// New atoms are named after their power and the atom count, never after an atom that exists:
// a molecule saved after a removal reads back with every restraint on the same atoms.
TEST_F(MoleculeWindowTest, NewAtomNamesStayUniqueAfterARemoval)
{
   const auto addAtom = [this](const char* power)
   {
      ScriptedDialogsScope d;
      d->Answer(power);
      Run(MolCmd::AddAtom);
      EXPECT_EQ(d->GetShown().at(0).message, "Choose a new Scattering Power");
   };
   // Choosing entry 0 three times gives C_0, C_1 and C_2, the number being the count of atoms
   // before each addition.
   for (const char* power : {"0", "0", "0"})
      addAtom(power);
   EXPECT_EQ(Atom(2).GetName(), "C_2");
   EXPECT_EQ(Atom(2).GetX(), 0.f);
   addAtom("0");
   EXPECT_EQ(Atom(3).GetName(), "C_3") << "three atoms before";
   EXPECT_EQ(mpMolWindow->GetAtomRows().size(), 4u);
   {
      ScriptedDialogsScope d;
      d->Cancel();
      Run(MolCmd::AddAtom);
   }
   EXPECT_EQ(mpMolecule->GetAtomList().size(), 4u);

   // Removing C_1 leaves three atoms, so the count would suggest C_3, which is taken; the new atom
   // gets the free name C_1 instead. The next one finds four atoms and becomes N_4.
   mpMolecule->RemoveAtom(Atom(1));
   addAtom("0");
   addAtom("1");
   std::vector<std::string> names;
   for (const MolAtom* atom : mpMolecule->GetAtomList())
      names.push_back(atom->GetName());
   EXPECT_EQ(names, (std::vector<std::string>{"C_0", "C_2", "C_3", "C_1", "N_4"}));
   for (long i = 0; i + 1 < 5; ++i)
      mpMolecule->AddBond(Atom(i), Atom(i + 1), 1.5f, 0.01f, 0.05f);
   // New atoms all start at the same place, so they are spread 1.1 apart along x. A bond read back
   // onto atoms that are not neighbours would then measure 2.2 or more.
   for (long i = 0; i < 5; ++i)
      Atom(i).X() = 1.1f * i;

   std::ostringstream saved;
   mpCrystal->XMLOutput(saved, 0);
   TempDir dir;
   const std::string file = (dir.path() / "molecule.xml").string();
   {
      std::ofstream os(file);
      os << "<Varnex>\n" << saved.str() << "</Varnex>\n";
   }
   ASSERT_TRUE(XMLCrystFileLoadAll(file).IsOk());
   // Loading adds to the crystals already present, so the fixture's own crystal is number 0 and
   // the one read back is number 1.
   ASSERT_EQ(gAllCrystals.GetNb(), 2);
   auto& read = dynamic_cast<Molecule&>(gAllCrystals.GetObject(1).GetScatterer(0));
   ASSERT_EQ(read.GetBondList().size(), 4u);
   for (std::size_t i = 0; i < 4; ++i)
   {
      EXPECT_EQ(read.GetBondList()[i]->GetName(), mpMolecule->GetBondList()[i]->GetName());
      EXPECT_FLOAT_EQ(read.GetBondList()[i]->ActualLength(), 1.1f);
   }
}

// Choosers list every element, however many.
TEST_F(MoleculeWindowTest, ChoosersHoldMoreThanFiftyRows)
{
   AddAtoms(60);
   ASSERT_EQ(mpMolWindow->GetAtomRows().size(), 60u);
   // The answer 57 lies beyond the fiftieth entry. Finding A58 but not A57 afterwards shows that
   // the index removed exactly the atom it named.
   ScriptedDialogsScope d;
   d->Answer("57");
   Run(MolCmd::RemoveAtom);
   ASSERT_EQ(d->GetShown().size(), 1u);
   EXPECT_EQ(d->GetShown()[0].choices.size(), 60u);
   EXPECT_EQ(mpMolecule->GetAtomList().size(), 59u);
   EXPECT_EQ(mpMolecule->FindAtom("A57"), nullptr);
   EXPECT_NE(mpMolecule->FindAtom("A58"), nullptr);
   EXPECT_EQ(mpMolWindow->GetAtomRows().size(), 59u);
}

// "Optimize Starting Conformation" shows that it works, and leaves the restraints met.
TEST_F(MoleculeWindowTest, OptimizingTheStartingConformationMeetsTheRestraints)
{
   AddAtoms(3);
   mpMolecule->AddBond(Atom(0), Atom(1), 1.5f, 0.01f, 0.05f);
   mpMolecule->AddBond(Atom(1), Atom(2), 1.5f, 0.01f, 0.05f);
   mpMolecule->AddBondAngle(Atom(0), Atom(1), Atom(2), 109 * kDegToRadF, 0.01f, 0.05f);
   // Makes sure that there is something to optimise. Neighbours start about 1.237 apart instead of
   // 1.5, which is some 21 sigma beyond the 0.05 tolerance, or a cost of roughly 450 for each
   // bond.
   ASSERT_GT(mpMolecule->GetLogLikelihood(), 100.f);
   ScriptedDialogsScope d;
   Run(MolCmd::OptimizeConformation);
   // No answer is queued, as the command asks nothing; the single entry recorded is its busy
   // notice.
   ASSERT_EQ(d->GetShown().size(), 1u);
   EXPECT_EQ(d->GetShown()[0].kind, "busy");
   EXPECT_LT(mpMolecule->GetLogLikelihood(), 3.f);
   // Within the flat bottom (0.05) and the excess a cost of 3 allows (sqrt(3) sigma).
   EXPECT_NEAR(mpMolecule->GetBondList()[0]->ActualLength(), 1.5f, 0.068f);
   // The field is read back as text with six decimals, so it is compared within 1e-5 and not for
   // equality.
   const WXFieldRefPar* x = mpMolWindow->GetAtomRows()[2]->GetCoordinateFields().GetField(0);
   EXPECT_NEAR(std::stof(TextOf(x->GetValueBox())), Atom(2).GetX(), 1e-5)
       << "the rows show the new conformation";
}
