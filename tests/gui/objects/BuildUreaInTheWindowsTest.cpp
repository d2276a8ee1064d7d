/*
 * Builds a crystal holding one molecule through their windows, then compares it with a published
 * structure loaded beside it. The tables give the text to type. BuildCrystal must run first, since
 * the atoms choose their scattering powers by index, and BuildMolecule then adds atoms before the
 * restraints that refer to them. Run carries each molecule command with its dialog answers and
 * checks that no dialog was left over. The comparison goes from bond names to anti-bump and
 * restraint costs, and ends with the misfit of a single powder pattern computed from each crystal.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CrystalWindowFixture.h"
#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternDiffraction.h"
#include "gui/WXTextFields.h"
#include "gui/objects/WXMolAtom.h"
#include "gui/objects/WXMolRestraintRows.h"
#include "gui/objects/WXMolecule.h"
#include "gui/objects/WXScatteringPowerAtom.h"
#include "molecule/Molecule.h"
#include "support/TestSupport.h"
#include "xml/EnvironmentFile.h"

using namespace Varnex;
using namespace VarnexTest;

namespace
{
const std::string kSourceDir = VARNEX_GUI_TEST_DATA_DIR "/../..";

// Urea as published (the same as examples/urea-published.xml).
struct PowerRow
{
   const char* name;
   const char* biso;
};
const PowerRow kPowers[] = {{"C", "1"}, {"O", "1"}, {"N", "1"}, {"H", "2"}};
struct AtomRow
{
   const char* name;
   int power;
   const char* x;
   const char* y;
   const char* z;
};
// Coordinates are in angstroms within the molecule, not fractions of the cell: C at 0.4942 and O
// at 1.7556 are 1.2614 apart, which agrees with the 1.261 bond below.
const AtomRow kAtoms[] = {{"C", 0, "0", "0", "0.4942"},
                          {"O", 1, "0", "0", "1.7556"},
                          {"N1", 2, "0.8119", "0.8119", "-0.2056"},
                          {"N2", 2, "-0.8119", "-0.8119", "-0.2056"},
                          {"H11", 3, "1.433", "1.433", "0.2914"},
                          {"H12", 3, "0.8019", "0.8019", "-1.2108"},
                          {"H21", 3, "-1.433", "-1.433", "0.2914"},
                          {"H22", 3, "-0.8019", "-0.8019", "-1.2108"}};
// The number of atoms is also the number of dialogs to answer: two for a bond, three for an angle
// and four for a dihedral.
struct RestraintRow
{
   std::vector<const char*> atoms; // indices in kAtoms
   const char* value;
};
const RestraintRow kBonds[] = {{{"0", "1"}, "1.261"}, {{"0", "2"}, "1.345"}, {{"0", "3"}, "1.345"},
                               {{"2", "4"}, "1.009"}, {{"2", "5"}, "1.005"}, {{"3", "6"}, "1.009"},
                               {{"3", "7"}, "1.005"}};
// The middle index is the vertex: {1, 0, 2} is O-C-N1. The three angles around C add up to a full
// turn, 121.36 + 121.36 + 117.28 = 360, as they must in a flat group.
const RestraintRow kAngles[] = {{{"1", "0", "2"}, "121.36"}, {{"1", "0", "3"}, "121.36"},
                                {{"2", "0", "3"}, "117.28"}, {{"0", "2", "4"}, "119.14"},
                                {{"0", "2", "5"}, "120.55"}, {{"0", "3", "6"}, "119.14"},
                                {{"0", "3", "7"}, "120.55"}};
// With O-C-N as the first three atoms, 0 puts the hydrogen on the oxygen's side (H11, H21) and 180
// on the far side (H12, H22).
const RestraintRow kDihedrals[] = {{{"1", "0", "2", "4"}, "0"},
                                   {{"1", "0", "2", "5"}, "180"},
                                   {{"1", "0", "3", "6"}, "0"},
                                   {{"1", "0", "3", "7"}, "180"}};

class BuildUreaInTheWindows : public CrystalWindowTest
{
protected:
   void SetUp() override
   {
      CrystalWindowTest::SetUp();
      mpFrame->SetSize(1000, 1000);
      PumpEvents();
   }

   void BuildCrystal()
   {
      Commit(mpWindow->GetNameField(), "urea");
      Commit(mpWindow->GetSpaceGroupField(), "P-421m");
      for (const auto& [name, value] : {std::pair{"a", "5.565"}, {"b", "5.565"}, {"c", "4.684"}})
         Commit(FieldOf(*mpCrystal->GetPar(name)), value);
      ObjRegistry<ScatteringPower>& powers = mpCrystal->GetScatteringPowerRegistry();
      for (const PowerRow& row : kPowers)
      {
         Command(WXCrystal::Command::AddScatteringPowerAtom);
         auto* window = WindowOf<WXScatteringPowerAtom>(powers.GetObject(powers.GetNb() - 1));
         ASSERT_NE(window, nullptr);
         Commit(window->GetNameField(), row.name);
         Commit(window->GetSymbolField(), row.name);
         Commit(FieldOf(*powers.GetObject(powers.GetNb() - 1).GetPar("Biso")), row.biso);
      }
      // O-O, C-C and N-N, by the powers' places.
      for (const auto& [power, distance] : {std::pair{"1", "3"}, {"0", "3.2"}, {"2", "2.2"}})
      {
         ScriptedDialogsScope d;
         // The same index answers both questions, because each of these distances is between two
         // atoms of one power: "1", "1", "3" for O-O.
         d->Answer(power);
         d->Answer(power);
         d->Answer(distance);
         Command(WXCrystal::Command::AddAntiBumpDistance);
      }
   }

   // Everything through the molecule window: its fields, its rows and its commands.
   void BuildMolecule()
   {
      Command(WXCrystal::Command::AddMolecule);
      ASSERT_EQ(mpCrystal->GetNbScatterer(), 1);
      mpMolecule = dynamic_cast<Molecule*>(&mpCrystal->GetScatterer(0));
      ASSERT_NE(mpMolecule, nullptr);
      WXMolecule* window = WindowOf<WXMolecule>(*mpMolecule);
      ASSERT_NE(window, nullptr);
      Commit(window->GetNameField(), "urea");
      // The centre is in fractions of the cell, unlike the atoms. Along c, 0.2204875 x 4.684 is
      // 1.0328 angstrom; adding carbon's 0.4942 gives 1.527, or 0.326 of the cell.
      const char* centre[] = {"0", "0.5", "0.2204875"};
      // Each parameter is looked up by the address of the value it refines, x, y and z being
      // consecutive in the array.
      for (int i = 0; i < 3; ++i)
         Commit(FieldOf(*mpMolecule->GetPar(mpMolecule->GetXYZData() + i)), centre[i]);

      for (const AtomRow& atom : kAtoms)
      {
         Run(WXMolecule::Command::AddAtom, {std::to_string(atom.power)});
         // A new atom's row is appended, so the last row belongs to the atom just added. Rows keep
         // the order of kAtoms, which is what the restraint indices count on.
         WXMolAtom* row = window->GetAtomRows().back();
         Commit(row->GetNameField(), atom.name);
         const char* xyz[] = {atom.x, atom.y, atom.z};
         for (std::size_t i = 0; i < 3; ++i)
            Commit(row->GetCoordinateFields().GetField(i), xyz[i]);
      }
      // The row list is passed in while still empty and must be the window's live list: after each
      // command, back() has to find the row that the command added. A copy taken at the call would
      // stay empty.
      const auto addAll = [&](WXMolecule::Command command, const auto& rows,
                              const std::vector<WXMolRestraintRow*>& shown)
      {
         for (const RestraintRow& r : rows)
         {
            Run(command, std::vector<std::string>(r.atoms.begin(), r.atoms.end()));
            Commit(shown.back()->GetValueField(), r.value);
         }
      };
      addAll(WXMolecule::Command::AddBond, kBonds, window->GetBondRows());
      addAll(WXMolecule::Command::AddBondAngle, kAngles, window->GetBondAngleRows());
      addAll(WXMolecule::Command::AddDihedralAngle, kDihedrals, window->GetDihedralAngleRows());
   }

   // Queues the answers before sending the command, whose dialogs use them up as it runs. The
   // count of dialogs shown must equal the count of answers: a bond asks two questions, so a third
   // dialog would be an error message. Needs mpMolecule to be set.
   void Run(WXMolecule::Command command, const std::vector<std::string>& answers)
   {
      ScriptedDialogsScope d;
      for (const std::string& answer : answers)
         d->Answer(answer);
      SendMenuCommand(WindowOf<WXMolecule>(*mpMolecule), WXMolecule::GetCommandId(command));
      PumpEvents();
      EXPECT_EQ(d->GetNbUnanswered(), 0);
      EXPECT_EQ(d->GetShown().size(), answers.size()) << "no refusal";
   }

   // Points at the crystal's own scatterer and stays null until BuildMolecule has added it.
   Molecule* mpMolecule = nullptr;
   CoutCapture mQuiet;
};

// Gives the pattern's first diffraction component, or null if it has none; components of other
// kinds are skipped.
PowderPatternDiffraction* PhaseOf(PowderPattern& pattern)
{
   for (int i = 0; i < pattern.GetNbPowderPatternComponent(); ++i)
      if (auto* phase =
              dynamic_cast<PowderPatternDiffraction*>(&pattern.GetPowderPatternComponent(i)))
         return phase;
   return nullptr;
}
} // namespace

// Urea's molecule built in its window, in a crystal built in its window from an empty one, costs
// what the published structure costs: the crystal's anti-bump cost, the molecule's restraints and
// the misfit of the published powder pattern computed from it.
TEST_F(BuildUreaInTheWindows, TheBuiltMoleculeCostsWhatThePublishedOneCosts)
{
   BuildCrystal();
   BuildMolecule();
   // The sizes are checked first because the bonds are later read by index, up to the size of
   // kBonds.
   ASSERT_EQ(mpMolecule->GetAtomList().size(), std::size(kAtoms));
   ASSERT_EQ(mpMolecule->GetBondList().size(), std::size(kBonds));
   ASSERT_EQ(mpMolecule->GetBondAngleList().size(), std::size(kAngles));
   ASSERT_EQ(mpMolecule->GetDihedralAngleList().size(), std::size(kDihedrals));
   {
      // The page scrolled to the molecule's window, to see its rows.
      wxWindow* window = WindowOf<WXMolecule>(*mpMolecule);
      int unitX = 0, unitY = 0;
      mpPage->GetScrollPixelsPerUnit(&unitX, &unitY);
      // The distance from the page's top on screen, plus what is already scrolled away, gives the
      // position in the whole page. With 150 pixels on screen and 10 units of 20 scrolled, top is
      // 350 and the page scrolls to unit 17. A unit of 0 means no vertical scrolling and must not
      // be divided by.
      const int top = window->GetScreenPosition().y - mpPage->GetScreenPosition().y +
                      mpPage->GetViewStart().y * unitY;
      mpPage->Scroll(0, unitY > 0 ? top / unitY : 0);
      const std::string shot = SaveScreenshot(mpFrame, "urea-molecule-window");
      // The rows' dark-green name and the value boxes' white.
      const wxImage image = GrabWindow(mpFrame);
      EXPECT_GT(CountColour(image, wxColour(255, 255, 255), 4), 20000) << shot;
   }

   ASSERT_TRUE(XMLCrystFileLoadAll(kSourceDir + "/examples/urea-published.xml").IsOk());
   ASSERT_EQ(gAllCrystals.GetNb(), 2);
   Crystal& published = gAllCrystals.GetObject(1);
   auto& publishedMolecule = dynamic_cast<Molecule&>(published.GetScatterer(0));
   // Names are compared place by place, so kBonds has to list the bonds in the order of the
   // published file.
   for (std::size_t i = 0; i < std::size(kBonds); ++i)
      EXPECT_EQ(mpMolecule->GetBondList()[i]->GetName(),
                publishedMolecule.GetBondList()[i]->GetName());
   EXPECT_FLOAT_EQ(mpCrystal->CalcAntiBumpCost(), published.CalcAntiBumpCost());
   // The molecule's own cost, from its bond, angle and dihedral restraints, apart from the crystal
   // and the pattern.
   EXPECT_NEAR(mpMolecule->GetLogLikelihood(), publishedMolecule.GetLogLikelihood(), 1e-4);

   ASSERT_EQ(gAllPowderPatterns.GetNb(), 1);
   PowderPattern& pattern = gAllPowderPatterns.GetObject(0);
   PowderPatternDiffraction* phase = PhaseOf(pattern);
   ASSERT_NE(phase, nullptr);
   pattern.Prepare();
   const float publishedCost = pattern.GetLogLikelihood();
   // The pattern keeps its data and now computes from the built crystal. Prepare is called again
   // before the cost is read, as it was for the published one.
   phase->SetCrystal(*mpCrystal);
   pattern.Prepare();
   const float builtCost = pattern.GetLogLikelihood();
   EXPECT_GT(publishedCost, 0.f);
   RecordProperty("published_cost", std::to_string(publishedCost));
   RecordProperty("built_cost", std::to_string(builtCost));
   EXPECT_NEAR(builtCost, publishedCost, 1e-5f * std::fabs(publishedCost));
   // One atom a tenth of an angstrom away costs more: the comparison can fail.
   mpMolecule->GetAtom(1).Z() += 0.1f;
   // The coordinate was changed through a reference, so the clocks are ticked by hand to mark the
   // atom positions and the scatterer as changed. Otherwise the pattern could go on using results
   // from before the move.
   mpMolecule->GetAtomPositionClock().Tick();
   mpMolecule->GetClockScatterer().Tick();
   // The margin of 0.01% is ten times the tolerance of the comparison above, so a shift this large
   // could not have passed it.
   EXPECT_GT(pattern.GetLogLikelihood(), publishedCost * 1.0001f);
}
