/*
 * Checks the crystal window as a whole: the order of its menus and fields, edits of space group
 * and name, updates asked for by another thread, and the layout of a window made for a full
 * crystal. The first three tests start from the fixture's empty crystal, whose window exists
 * before anything is added; the last loads a file first and builds the window afterwards. Model
 * changes made behind the window's back reach the controls only through a sync or through
 * UpdateDisplay followed by PumpEvents, so the tests take one of these steps before they read a
 * field.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>

#include <wx/textctrl.h>

#include "CrystalWindowFixture.h"
#include "crystal/Atom.h"
#include "gui/NumberText.h"
#include "gui/WXTextFields.h"
#include "gui/WindowIds.h"
#include "gui/objects/WXAtom.h"
#include "support/TestSupport.h"
#include "xml/EnvironmentFile.h"

using namespace Varnex;
using namespace VarnexTest;

TEST_F(CrystalWindowTest, MenusAndFieldsComeInTheirOrder)
{
   const WXCrystMenuBar& bar = mpWindow->GetMenuBar();
   // Stops the test on a wrong count, since the loop below asks for buttons 0 to 3.
   ASSERT_EQ(bar.GetNbMenu(), 4);
   const char* titles[] = {"File", "Parameters", "Scatterers", "Display"};
   for (int i = 0; i < 4; ++i)
      EXPECT_EQ(bar.GetButton(i)->GetLabel().utf8_string(), titles[i]);

   using Items = std::vector<std::string>;
   EXPECT_EQ(MenuItems(*mpWindow, kIdMenuFile), (Items{"Save as text", "Save as CIF"}));
   EXPECT_EQ(MenuItems(*mpWindow, kIdMenuParameters),
             (Items{"Add Antibump distance", "Fix all", "Unfix all", "Randomize Configuration",
                    "Set Relative Limits On All XYZ Parameters"}));
   EXPECT_EQ(MenuItems(*mpWindow, WXCrystal::GetScatterersMenuId()),
             (Items{"Add Atomic Scattering Power", "Add Sphere Scattering Power",
                    "Remove Scattering Power", "-", "Add Atom", "Add Molecule",
                    "Import Molecule from Fenske-Hall Z-Matrix", "Remove Scatterer",
                    "Duplicate Scatterer", "-", "Add Tetrahedron", "Add Octahedron",
                    "Add Triangle Plane", "Add Square Plane", "Add Cube",
                    "Add Antiprism Tetragonal", "Add Prism Trigonal", "Add Icosahedron"}));
   EXPECT_EQ(MenuItems(*mpWindow, WXCrystal::GetDisplayMenuId()), (Items{"3D Display"}));
   EXPECT_FALSE(bar.GetMenu(WXCrystal::GetDisplayMenuId())
                    .IsEnabled(WXCrystal::GetCommandId(WXCrystal::Command::Display3D)))
       << "no 3-D view yet";

   // Fields and lists appear here in one sequence, in the order of the window's children. The name
   // field is not among them and is checked on its own below.
   EXPECT_EQ(ChildLabels(*mpWindow),
             (Items{"Constrain Lattice to SpaceGroup Symmetry",
                    "Use Dynamical Occupancy Correction", "Display Enantiomer", "Antibump cost",
                    "a:R", "b:R", "c:R", "alpha:R", "beta:R", "gamma:R", "SpaceGroup:",
                    "List of Crystal ScatteringPowers", "AntiBump", "List of Crystal Scatterers"}));
   EXPECT_EQ(mpWindow->GetNameField()->GetLabelControl()->GetLabel(), "Crystal");
   EXPECT_EQ(mpWindow->GetNameField()->GetValue(), "test");
   EXPECT_EQ(mpWindow->GetSpaceGroupField()->GetValue(), "P1");
}

TEST_F(CrystalWindowTest, TheSpaceGroupFieldKeepsNameAndLatticeAndTheNameFieldTheGroup)
{
   const float deg = std::numbers::pi_v<float> / 180;
   // Angles are passed in radians, so 90 degrees goes in as about 1.5708.
   mpCrystal->Init(8.482f, 5.398f, 6.959f, 90 * deg, 90 * deg, 90 * deg, "P1", "test");
   // Init changes the model directly, so the fields are brought up to date before one of them is
   // edited.
   mpWindow->SyncFromModel();

   // Pnma is orthorhombic: its three angles are fixed at 90 degrees and its three edges stay free,
   // which is why alpha is hidden and a is not.
   Commit(mpWindow->GetSpaceGroupField(), "Pnma");
   EXPECT_EQ(mpCrystal->GetSpaceGroup().GetSymbol(), "Pnma");
   EXPECT_EQ(mpCrystal->GetName(), "test");
   EXPECT_FLOAT_EQ(mpCrystal->LatticePar(0), 8.482f);
   EXPECT_FLOAT_EQ(mpCrystal->LatticePar(1), 5.398f);
   EXPECT_FLOAT_EQ(mpCrystal->LatticePar(2), 6.959f);
   EXPECT_FALSE(FieldOf(*mpCrystal->GetPar("alpha"))->IsShown())
       << "an angle the group fixes is not shown";
   EXPECT_TRUE(FieldOf(*mpCrystal->GetPar("a"))->IsShown());

   Commit(mpWindow->GetSpaceGroupField(), "Q 9 9");
   EXPECT_EQ(mpCrystal->GetSpaceGroup().GetSymbol(), "Pnma") << "an unreadable symbol";
   EXPECT_EQ(mpWindow->GetSpaceGroupField()->GetValue(), "Pnma") << "the field shows it again";

   Commit(mpWindow->GetNameField(), "anglesite");
   EXPECT_EQ(mpCrystal->GetName(), "anglesite");
   EXPECT_EQ(mpCrystal->GetSpaceGroup().GetSymbol(), "Pnma");
}

// The worker of an optimisation moves an atom and asks the crystal for an update: the atom's
// window and both cost fields follow once the main thread runs. Also run under ThreadSanitizer.
TEST_F(CrystalWindowTest, AnUpdateFromAnotherThreadReachesTheAtomWindowThroughTheCrystal)
{
   ScatteringPowerAtom& o = AddPower("O", "O");
   auto* atom = new Atom(0.1f, 0.2f, 0.3f, "O1", &o);
   mpCrystal->AddScatterer(atom);
   mpCrystal->AddScatterer(new Atom(0.6f, 0.2f, 0.35f, "O2", &o));
   // At the end of the first worker the atoms differ only by 0.05 in z. With an edge of 10 that is
   // 0.5 Angstroms, well within the 2.0 asked for, so the cost is above zero.
   mpCrystal->SetAntiBumpDistance(o, o, 2.0f, false);
   PumpEvents();
   auto* atomWindow = WindowOf<WXAtom>(*atom);
   ASSERT_NE(atomWindow, nullptr);
   WXFieldRefPar* xField = FieldOf(*atom->GetPar("x"));
   ASSERT_NE(xField, nullptr);
   ASSERT_EQ(TextOf(xField->GetValueBox()), "0.100000");
   // Finds the cost fields by their type and reads their texts at the moment of the call, so it
   // can be used after a pump.
   const auto costFields = [&]
   {
      std::vector<std::string> texts;
      for (unsigned int i = 0; i < mpWindow->GetChildren().GetNb(); ++i)
         if (auto* field = dynamic_cast<WXFieldPar<float>*>(mpWindow->GetChildren().Get(i)))
            texts.push_back(TextOf(TextControlOf(field)));
      return texts;
   };

   std::thread worker(
       [&]
       {
          for (int i = 1; i <= 50; ++i)
          {
             atom->SetX(0.1f + 0.01f * i);
             mpCrystal->UpdateDisplay();
          }
       });
   // Joined before the model or a field is read, so the checks that follow do not run against the
   // worker.
   worker.join();
   // No events were pumped since the worker began, so a changed text could only have been set on
   // its thread.
   EXPECT_EQ(TextOf(xField->GetValueBox()), "0.100000") << "no control changed on the worker";

   PumpEvents();
   // Fifty requests, and the field shows the last position: 0.1 + 0.01 * 50 = 0.6.
   EXPECT_EQ(TextOf(xField->GetValueBox()), "0.600000");
   // Formatted by the same function as the fields, so the texts can be compared exactly. Two
   // fields show this one cost.
   const std::string cost = FormatFieldValue(double(mpCrystal->CalcAntiBumpCost()));
   EXPECT_EQ(costFields(), (std::vector<std::string>{cost, cost}));
   EXPECT_GT(mpCrystal->CalcAntiBumpCost(), 0.f);

   // The main thread refreshing while the worker syncs: what ThreadSanitizer watches.
   std::atomic<bool> done{false};
   // Ends at 0.5 + 0.0005 * 200 = 0.6. The flag is atomic because the main thread reads it while
   // the worker runs.
   std::thread busyWorker(
       [&]
       {
          for (int i = 0; i <= 200; ++i)
          {
             atom->SetX(0.5f + 0.0005f * i);
             mpCrystal->UpdateDisplay();
          }
          done = true;
       });
   while (!done)
      PumpEvents();
   busyWorker.join();
   // The last update may have been asked for after the loop's final pump, so one more is needed
   // before the field is read.
   PumpEvents();
   EXPECT_EQ(TextOf(xField->GetValueBox()), "0.600000");
}

// A crystal whose window is made once it is full (loaded before the window of the list of
// crystals exists), with angles its group hides: each list is as tall as what it holds.
TEST(CrystalWindowOfAFullCrystal, ShowsEveryListWhole)
{
   CoutCapture quiet;
   auto* frame = new wxFrame(nullptr, wxID_ANY, "full", wxPoint(0, 0), wxSize(700, 900));
   auto* page = new WXScrolledPage(frame);
   frame->Show();
   ASSERT_TRUE(XMLCrystFileLoadAll(std::string(VARNEX_GUI_TEST_DATA_DIR) +
                                   "/xml/diffraction_environment.xml")
                   .IsOk());
   // Only now do the crystals get windows, with their powers and scatterers already there.
   page->AddWindow(ToWxWindow(gAllCrystals.WXCreate(page)));
   PumpEvents();
   const Crystal& crystal = gAllCrystals.GetObject(0);
   // With no scatterer the list would have no child, and taking its first one below would fail.
   ASSERT_GT(crystal.GetNbScatterer(), 0);
   for (const ModelWindow* list :
        {crystal.GetScatteringPowerRegistry().WXGet(), crystal.GetScattererRegistry().WXGet()})
   {
      const auto* window = dynamic_cast<const WXRegistryBase*>(list);
      ASSERT_NE(window, nullptr);
      const wxWindow* first = window->GetChildren().Get(0);
      EXPECT_GT(first->GetSize().y, 20) << "an object window below the title";
      EXPECT_GT(first->GetPosition().y, 0);
      // The list must reach the lower edge of its first object: one placed at 25 and 100 high
      // needs a list at least 125 high.
      EXPECT_GE(window->GetSize().y, first->GetPosition().y + first->GetSize().y);
   }
   // The model goes first and the frame after it, the same order as in the fixture's TearDown.
   Varnex::DeleteEnvironment();
   // A top-level window is not deleted at once by Destroy but when events are next processed,
   // hence the pump after it.
   frame->Destroy();
   PumpEvents();
}
