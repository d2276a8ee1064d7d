/*
 * Builds a crystal by typing into the main window and checks it along two independent paths. One
 * loads the published structure next to it and compares anti-bump costs, then puts each crystal in
 * turn into the same powder pattern. The other saves a CIF and has an external Python reader list
 * its cell, symmetry and sites. Both start from BuildAnglesite, which turns the tables below into
 * commits and scripted dialog answers, and whose later steps refer to scattering powers by the
 * order in which earlier steps created them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <wx/notebook.h>

#include "CrystalWindowFixture.h"
#include "crystal/Atom.h"
#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternDiffraction.h"
#include "gui/WXTextFields.h"
#include "gui/objects/WXAtom.h"
#include "gui/objects/WXScatteringPowerAtom.h"
#include "gui/program/WXCrystMainFrame.h"
#include "support/TestSupport.h"
#include "xml/EnvironmentFile.h"

using namespace Varnex;
using namespace VarnexTest;
using Cmd = WXCrystal::Command;

namespace
{
const std::string kSourceDir = VARNEX_GUI_TEST_DATA_DIR "/../..";

// Values are text because they are typed into fields. The name is committed twice, as the power's
// name and as its element symbol.
struct PowerRow
{
   const char* name;
   const char* biso;
};
struct AtomRow
{
   const char* name;
   int power; // index in the crystal's powers
   const char* x;
   const char* y;
   const char* z;
};
struct AntiBumpRow
{
   int power1, power2;
   const char* distance;
};
// Anglesite, PbSO4, as published (the same as examples/PbSO4-published.xml).
const PowerRow kPowers[] = {{"Pb", "1.4"}, {"S", "0.7"}, {"O", "1.3"}};
// The order of kPowers gives the indices: O1, O2 and O3 all hold 2 and so share the power "O". The
// coordinates are fractions of the cell edges.
const AtomRow kAtoms[] = {{"Pb", 0, "0.1879", "0.25", "0.167"},
                          {"S", 1, "0.0633", "0.25", "0.6842"},
                          {"O1", 2, "0.9083", "0.25", "0.5953"},
                          {"O2", 2, "0.1939", "0.25", "0.5428"},
                          {"O3", 2, "0.081", "0.0269", "0.8086"}};
// Each pair is given by power indices, so {1, 2, "1.3"} sets 1.3 between S and O.
const AntiBumpRow kAntiBump[] = {{2, 2, "2.3"}, {0, 2, "2.3"}, {1, 2, "1.3"},
                                 {0, 1, "3"},   {1, 1, "3.4"}, {0, 0, "3.8"}};

// The program's main window, 900 x 1000, with one new crystal on its "Crystals" page.
class BuildCrystalFromNothing : public ::testing::Test
{
protected:
   void SetUp() override
   {
      mpFrame = new WXCrystMainFrame("Tarkel", wxPoint(0, 0), wxSize(900, 1000), false);
      PumpEvents();
      SendMenuCommand(mpFrame, WXCrystMainFrame::GetCommandId(WXCrystMainFrame::kNewCrystal));
      mpFrame->GetNotebook()->SetSelection(0);
      PumpEvents();
      ASSERT_EQ(gAllCrystals.GetNb(), 1);
      mpCrystal = &gAllCrystals.GetObject(0);
      mpWindow = WindowOf<WXCrystal>(*mpCrystal);
      ASSERT_NE(mpWindow, nullptr);
   }
   // The environment goes first, while the frame holding the objects' windows still exists.
   // Destroy only schedules the deletion of a top-level window, so events are pumped to carry it
   // out.
   void TearDown() override
   {
      Varnex::DeleteEnvironment();
      mpFrame->Destroy();
      PumpEvents();
   }
   void Command(Cmd command)
   {
      SendMenuCommand(mpWindow, WXCrystal::GetCommandId(command));
      PumpEvents();
   }
   // Everything through the window: fields typed and committed, commands with their dialogs.
   void BuildAnglesite()
   {
      // The steps below take the last object in a list as the one just added, and the typed
      // indices count from 0, so the crystal has to start empty.
      ASSERT_EQ(mpCrystal->GetName(), "Change Me!");
      ASSERT_EQ(mpCrystal->GetNbScatterer(), 0);
      Commit(mpWindow->GetNameField(), "PbSO4");
      Commit(mpWindow->GetSpaceGroupField(), "Pnma");
      // Pnma is orthorhombic: the three lengths are independent and the angles stay at 90 degrees,
      // so no angle is typed.
      for (const auto& [name, value] : {std::pair{"a", "8.482"}, {"b", "5.398"}, {"c", "6.959"}})
         Commit(FieldOf(*mpCrystal->GetPar(name)), value);
      ObjRegistry<ScatteringPower>& powers = mpCrystal->GetScatteringPowerRegistry();
      for (const PowerRow& row : kPowers)
      {
         Command(Cmd::AddScatteringPowerAtom);
         // A new power is appended to the registry, so the last entry is the one the command has
         // just made.
         auto* window = WindowOf<WXScatteringPowerAtom>(powers.GetObject(powers.GetNb() - 1));
         ASSERT_NE(window, nullptr);
         Commit(window->GetNameField(), row.name);
         Commit(window->GetSymbolField(), row.name);
         Commit(FieldOf(*powers.GetObject(powers.GetNb() - 1).GetPar("Biso")), row.biso);
      }
      for (const AtomRow& row : kAtoms)
      {
         {
            // The answer is queued before the command, because the dialog takes it while the
            // command is running. A scope for each atom keeps answers from passing to the next
            // one.
            ScriptedDialogsScope d;
            d->Answer(std::to_string(row.power));
            Command(Cmd::AddAtom);
         }
         Scatterer& atom = mpCrystal->GetScatterer(mpCrystal->GetNbScatterer() - 1);
         auto* window = WindowOf<WXAtom>(atom);
         ASSERT_NE(window, nullptr);
         Commit(window->GetNameField(), row.name);
         Commit(FieldOf(*atom.GetPar("x")), row.x);
         Commit(FieldOf(*atom.GetPar("y")), row.y);
         Commit(FieldOf(*atom.GetPar("z")), row.z);
      }
      for (const AntiBumpRow& row : kAntiBump)
      {
         ScriptedDialogsScope d;
         // The answers go in the order of the questions: for {0, 2, "2.3"} they are "0", "2" and
         // "2.3".
         d->Answer(std::to_string(row.power1));
         d->Answer(std::to_string(row.power2));
         d->Answer(row.distance);
         Command(Cmd::AddAntiBumpDistance);
      }
   }
   CoutCapture mQuiet;
   WXCrystMainFrame* mpFrame = nullptr;
   Crystal* mpCrystal = nullptr;
   WXCrystal* mpWindow = nullptr;
};

// Returns the first diffraction component and passes over components of other kinds, or null when
// there is none, which callers must check.
PowderPatternDiffraction* PhaseOf(PowderPattern& pattern)
{
   for (int i = 0; i < pattern.GetNbPowderPatternComponent(); ++i)
      if (auto* phase =
              dynamic_cast<PowderPatternDiffraction*>(&pattern.GetPowderPatternComponent(i)))
         return phase;
   return nullptr;
}
} // namespace

// A crystal built in the window from an empty one costs what the published structure costs: its
// own anti-bump cost, and the misfit of the published powder pattern computed from it.
TEST_F(BuildCrystalFromNothing, AnglesiteBuiltInTheWindowCostsWhatThePublishedOneCosts)
{
   BuildAnglesite();
   const std::string shot = SaveScreenshot(mpFrame, "crystals-page-anglesite");
   const wxImage image = GrabWindow(mpFrame);
   EXPECT_GT(CountColour(image, wxColour(255, 0, 0), 40), 20) << "the red name " << shot;
   EXPECT_GT(CountColour(image, wxColour(250, 250, 200), 4), 200) << "the lists' titles";

   ASSERT_TRUE(XMLCrystFileLoadAll(kSourceDir + "/examples/PbSO4-published.xml").IsOk());
   // Loading adds to the registry and replaces nothing: the built crystal stays at 0 and the
   // published one comes after it at 1.
   ASSERT_EQ(gAllCrystals.GetNb(), 2);
   Crystal& published = gAllCrystals.GetObject(1);
   EXPECT_EQ(published.GetSpaceGroup().GetSymbol(), mpCrystal->GetSpaceGroup().GetSymbol());
   EXPECT_FLOAT_EQ(mpCrystal->CalcAntiBumpCost(), published.CalcAntiBumpCost());

   ASSERT_EQ(gAllPowderPatterns.GetNb(), 1);
   PowderPattern& pattern = gAllPowderPatterns.GetObject(0);
   PowderPatternDiffraction* phase = PhaseOf(pattern);
   ASSERT_NE(phase, nullptr);
   pattern.Prepare();
   const float publishedCost = pattern.GetLogLikelihood();
   // Only the crystal changes. The observed data and the pattern's other settings are the same for
   // both costs, so a difference can come only from the structure.
   phase->SetCrystal(*mpCrystal);
   pattern.Prepare();
   const float builtCost = pattern.GetLogLikelihood();
   EXPECT_GT(publishedCost, 0.f);
   RecordProperty("published_cost", std::to_string(publishedCost));
   RecordProperty("built_cost", std::to_string(builtCost));
   // The tolerance is relative: a cost of 1000 may differ by 0.01.
   EXPECT_NEAR(builtCost, publishedCost, 1e-5f * std::fabs(publishedCost));
   // The same pattern from a crystal one step away costs more: the comparison can fail.
   mpCrystal->GetScatterer(0).SetX(0.19f);
   // Moving Pb from x = 0.1879 to 0.19 is about 0.018 angstrom along a. The cost must rise by more
   // than 0.01%, ten times the tolerance above.
   EXPECT_GT(pattern.GetLogLikelihood(), publishedCost * 1.0001f);
}

// "Save as CIF", read back by gemmi: the cell, the group and every atom where it was put.
TEST_F(BuildCrystalFromNothing, TheCIFItSavesIsReadBackByGemmiWithTheSameAtoms)
{
   if (std::system("/usr/bin/python3 -c 'import gemmi' 2>/dev/null") != 0)
      GTEST_SKIP() << "python3-gemmi is not installed";
   BuildAnglesite();
   TempDir dir;
   {
      ScriptedDialogsScope d;
      d->Answer((dir.path() / "anglesite.cif").string());
      Command(Cmd::SaveCIF);
   }
   // The output is redirected to a bare file name but read back from dir.path(), so this relies on
   // the temporary directory being the current one.
   const std::string command = "/usr/bin/python3 " + kSourceDir + "/tools/read_cif_sites.py " +
                               (dir.path() / "anglesite.cif").string() + " > gemmi.txt";
   ASSERT_EQ(std::system(command.c_str()), 0);
   std::ifstream in(dir.path() / "gemmi.txt");
   std::string line;
   std::getline(in, line);
   EXPECT_EQ(line, "cell 8.4820 5.3980 6.9590 90.000 90.000 90.000");
   std::getline(in, line);
   // Pnma has eight symmetry operations, counting the identity.
   EXPECT_EQ(line, "operations 8 P n m a");
   std::map<std::string, std::string> sites;
   while (std::getline(in, line))
   {
      std::istringstream is(line);
      std::string word, label;
      is >> word >> label;
      // Keyed by label, so the order of the sites does not matter. Two sites with one label would
      // collapse into one entry and fail the size check.
      sites[label] = line;
   }
   ASSERT_EQ(sites.size(), std::size(kAtoms));
   // In the order of kPowers, so that an atom's power index also gives its expected element.
   const char* elements[] = {"Pb", "S", "O"};
   for (const AtomRow& row : kAtoms)
   {
      SCOPED_TRACE(row.name);
      ASSERT_EQ(sites.count(row.name), 1u);
      std::istringstream is(sites[row.name]);
      std::string word, label, element;
      double x = 0, y = 0, z = 0, occupancy = 0;
      is >> word >> label >> element >> x >> y >> z >> occupancy;
      EXPECT_EQ(element, elements[row.power]);
      EXPECT_NEAR(x, std::stod(row.x), 1e-4);
      EXPECT_NEAR(y, std::stod(row.y), 1e-4);
      EXPECT_NEAR(z, std::stod(row.z), 1e-4);
      // The atoms at y = 0.25 lie on a mirror plane, yet a CIF occupancy is that of the site
      // itself: 1, not 0.5 for the shared position.
      EXPECT_NEAR(occupancy, 1.0, 1e-4);
   }
}
