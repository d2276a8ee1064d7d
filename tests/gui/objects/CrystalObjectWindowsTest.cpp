/*
 * Checks the windows that atoms and scattering powers get when they join a crystal: their labels
 * and values, and the edits made through them. The tests build a model object, add it to the
 * fixture's crystal, fetch its window with WindowOf and act on it by button, typed text or menu
 * command. Dialogs opened by such an action are answered by a script that must be in place before
 * the action, because the dialog runs inside it. Most checks then come in pairs: the model took
 * the change, or refused it, and the window shows the same.
 */
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/textctrl.h>

#include "CrystalWindowFixture.h"
#include "crystal/Atom.h"
#include "crystal/ScatteringPowerSphere.h"
#include "gui/WXTextFields.h"
#include "gui/objects/WXAtom.h"
#include "gui/objects/WXScatteringPowerAtom.h"
#include "gui/objects/WXScatteringPowerSphere.h"
#include "support/TestSupport.h"

using namespace Varnex;
using namespace VarnexTest;

namespace
{
// Adds helpers for the power button of an atom window, which is found by its id and not through an
// accessor.
class CrystalObjectWindowsTest : public CrystalWindowTest
{
protected:
   // Sends the click as an event straight to the button, so no real mouse is needed. The script
   // for the chooser has to be set up before the call. The pump at the end lets updates that were
   // put off reach the window before the caller reads it.
   void ClickPowerButton(WXAtom& window)
   {
      wxWindow* button = window.FindWindow(WXAtom::GetPowerButtonId());
      ASSERT_NE(button, nullptr);
      wxCommandEvent click(wxEVT_BUTTON, WXAtom::GetPowerButtonId());
      click.SetEventObject(button);
      button->ProcessWindowEvent(click);
      PumpEvents();
   }
   // Needs a window that has the button, since the result of the lookup is used unchecked. A dummy
   // atom has the button too, with an empty label.
   std::string PowerButtonText(WXAtom& window)
   {
      return window.FindWindow(WXAtom::GetPowerButtonId())->GetLabel().utf8_string();
   }
   CoutCapture mQuiet;
};
} // namespace

TEST_F(CrystalObjectWindowsTest, AnAtomWindowShowsPositionOccupancyAndPower)
{
   ScatteringPowerAtom& pb = AddPower("Pb", "Pb");
   auto* atom = new Atom(0.1879f, 0.25f, 0.167f, "Pb1", &pb);
   // Has to be in place before AddScatterer, which prints the listing.
   CoutCapture listing;
   mpCrystal->AddScatterer(atom);
   EXPECT_NE(listing.str().find("Pb1occup"), std::string::npos) << "the listing is printed";
   auto* window = WindowOf<WXAtom>(*atom);
   ASSERT_NE(window, nullptr);
   // Labels come in the order of the window's children. The dummy below lacks just "Occup:R", the
   // only difference between the two lists.
   EXPECT_EQ(ChildLabels(*window),
             (std::vector<std::string>{"x:R", "y:R", "z:R", "Occup:R", "Scattering Power:"}));
   EXPECT_EQ(window->GetNameField()->GetLabelControl()->GetLabel(), "Atom");
   EXPECT_EQ(window->GetNameField()->GetLabelControl()->GetForegroundColour(), wxColour(0, 100, 0));
   EXPECT_EQ(TextOf(FieldOf(*atom->GetPar("x"))->GetValueBox()), "0.187900");
   EXPECT_EQ(PowerButtonText(*window), "Pb");

   // A dummy atom shows no power, and has no occupancy to show.
   auto* dummy = new Atom;
   dummy->SetName("dummy");
   mpCrystal->AddScatterer(dummy);
   auto* dummyWindow = WindowOf<WXAtom>(*dummy);
   ASSERT_NE(dummyWindow, nullptr);
   EXPECT_EQ(PowerButtonText(*dummyWindow), "");
   EXPECT_EQ(ChildLabels(*dummyWindow),
             (std::vector<std::string>{"x:R", "y:R", "z:R", "Scattering Power:"}));
}

// Changing the power rebuilds the atom's parameters, so name, position and occupancy are checked
// for loss, and the fields for having been made again.
TEST_F(CrystalObjectWindowsTest, ThePowerButtonGivesAnotherPowerAndKeepsTheRest)
{
   ScatteringPowerAtom& o = AddPower("O", "O");
   ScatteringPowerAtom& s = AddPower("S", "S");
   auto* atom = new Atom(0.0633f, 0.25f, 0.6842f, "X1", &o);
   atom->SetOccupancy(0.5f);
   mpCrystal->AddScatterer(atom);
   auto* window = WindowOf<WXAtom>(*atom);
   ASSERT_NE(window, nullptr);
   {
      ScriptedDialogsScope d;
      d->Cancel();
      ClickPowerButton(*window);
      ASSERT_EQ(d->GetShown().size(), 1u);
      EXPECT_EQ(d->GetShown()[0].message, "Choose a new Scattering Power");
      EXPECT_EQ(d->GetShown()[0].choices,
                (std::vector<std::string>{"ScatteringPowerAtom:O", "ScatteringPowerAtom:S"}));
   }
   EXPECT_EQ(atom->GetScatteringPower(), &o);
   // S is chosen twice on purpose. The first pass changes O to S, the second picks the power
   // already in use, which must lose nothing either.
   for (ScatteringPowerAtom* power : {&s, &s})
   {
      ScriptedDialogsScope d;
      d->Answer("1");
      ClickPowerButton(*window);
      EXPECT_EQ(atom->GetScatteringPower(), power);
      EXPECT_EQ(atom->GetName(), "X1");
      EXPECT_FLOAT_EQ(atom->GetX(), 0.0633f);
      EXPECT_FLOAT_EQ(atom->GetZ(), 0.6842f);
      EXPECT_FLOAT_EQ(atom->GetOccupancy(), 0.5f);
      EXPECT_EQ(PowerButtonText(*window), "S");
      // The rebuilt parameters have fields again, showing their values.
      ASSERT_NE(FieldOf(*atom->GetPar("z")), nullptr);
      // The parameter is looked up again after the click, because a pointer taken before it would
      // belong to the old set.
      EXPECT_EQ(TextOf(FieldOf(*atom->GetPar("z"))->GetValueBox()), "0.684200");
      // Three coordinates, occupancy and power: no field of the old set is left over and none is
      // missing.
      EXPECT_EQ(ChildLabels(*window).size(), 5u);
   }
}

TEST_F(CrystalObjectWindowsTest, APowerChooserHoldsEveryPowerHoweverMany)
{
   // Makes O0 to O59 at indices 0 to 59. With "last" at index 60 the chooser holds 61 entries, and
   // index 55 is the power named O55.
   for (int i = 0; i < 60; ++i)
      AddPower("O" + std::to_string(i), "O");
   auto* atom = new Atom(0, 0, 0, "a", &AddPower("last", "Fe"));
   mpCrystal->AddScatterer(atom);
   ScriptedDialogsScope d;
   d->Answer("55");
   ClickPowerButton(*WindowOf<WXAtom>(*atom));
   ASSERT_EQ(d->GetShown().size(), 1u);
   EXPECT_EQ(d->GetShown()[0].choices.size(), 61u);
   EXPECT_EQ(atom->GetScatteringPower()->GetName(), "O55");
}

TEST_F(CrystalObjectWindowsTest, AnAtomTypeWindowLeavesTheModelAloneAndTakesANewSymbol)
{
   // Name and symbol differ, so that a change of symbol which also touched the name would show.
   auto* power = new ScatteringPowerAtom("cation", "Pb", 1.4f);
   // Set before the power joins the crystal, as that is when its window is made. Set later, it
   // would not show whether making the window resets the value.
   power->GetPar("ML Error")->SetValue(0.3f);
   mpCrystal->AddScatteringPower(power);
   auto* window = WindowOf<WXScatteringPowerAtom>(*power);
   ASSERT_NE(window, nullptr);
   EXPECT_FLOAT_EQ(power->GetPar("ML Error")->GetValue(), 0.3f) << "a loaded value stays";
   EXPECT_EQ(ChildLabels(*window), (std::vector<std::string>{"Symbol:", "Biso:R"}));
   ASSERT_EQ(window->GetMenuBar().GetNbMenu(), 1);
   EXPECT_EQ(window->GetMenuBar().GetButton(0)->GetLabel(), "Colour");
   EXPECT_EQ(window->GetNameField()->GetLabelControl()->GetForegroundColour(), wxColour(0, 200, 0));
   EXPECT_EQ(window->GetSymbolField()->GetValue(), "Pb");

   wxTextCtrl* symbol = TextControlOf(window->GetSymbolField());
   ASSERT_NE(symbol, nullptr);
   TypeInto(symbol, "Fe");
   PressEnter(symbol);
   PumpEvents();
   EXPECT_EQ(power->GetSymbol(), "Fe");
   EXPECT_EQ(power->GetName(), "cation");
   EXPECT_FLOAT_EQ(power->GetBiso(), 1.4f);
   // The radius follows the symbol, so it must equal that of a power newly made as Fe. Name and
   // Biso are the user's own and stay.
   EXPECT_FLOAT_EQ(power->GetRadius(), ScatteringPowerAtom("iron", "Fe").GetRadius());

   // Starts after the accepted symbol, so the one dialog counted below belongs to "Qq".
   ScriptedDialogsScope d;
   TypeInto(symbol, "Qq");
   PressEnter(symbol);
   PumpEvents();
   ASSERT_EQ(d->GetShown().size(), 1u);
   EXPECT_EQ(d->GetShown()[0].caption, "Whooops");
   EXPECT_EQ(power->GetSymbol(), "Fe");
   EXPECT_EQ(window->GetSymbolField()->GetValue(), "Fe") << "the field shows the symbol again";
}

// The colour command of both kinds of power: three dialogs with the current components as
// defaults; Cancel at any leaves the colour; values out of 0 to 1 are kept.
TEST_F(CrystalObjectWindowsTest, TheColourDialogsSetAllThreeComponentsOrNone)
{
   auto* atomType = new ScatteringPowerAtom("O", "O");
   auto* sphere = new ScatteringPowerSphere;
   mpCrystal->AddScatteringPower(atomType);
   mpCrystal->AddScatteringPower(sphere);
   // Three different components, so that a mix-up of red, green and blue would show in the
   // defaults.
   atomType->SetColourRGB(1.f, 0.f, 0.5f);
   // The windows are looked up while the table is built and tested for null in the loop, before a
   // command is sent to them.
   const struct
   {
      ScatteringPower* power;
      wxWindow* window;
      int command;
      std::vector<std::string> defaults;
   } cases[] = {{atomType,
                 WindowOf<WXScatteringPowerAtom>(*atomType),
                 WXScatteringPowerAtom::GetColourCommandId(),
                 {"1", "0", "0.5"}},
                {sphere,
                 WindowOf<WXScatteringPowerSphere>(*sphere),
                 WXScatteringPowerSphere::GetColourCommandId(),
                 {"0.2", "0.2", "0.2"}}};
   for (const auto& c : cases)
   {
      ASSERT_NE(c.window, nullptr);
      // Copies of the components, as the later reads go to the live colour of the power.
      const float before[3] = {c.power->GetColourRGB()[0], c.power->GetColourRGB()[1],
                               c.power->GetColourRGB()[2]};
      // With cancelAt 1, red is answered 0.7 and green cancelled, and red must still have its old
      // value: nothing is stored until all three are in.
      for (int cancelAt = 0; cancelAt < 3; ++cancelAt)
      {
         ScriptedDialogsScope d;
         for (int i = 0; i < cancelAt; ++i)
            d->Answer("0.7");
         d->Cancel();
         SendMenuCommand(c.window, c.command);
         ASSERT_EQ(d->GetShown().size(), std::size_t(cancelAt + 1));
         for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(c.power->GetColourRGB()[i], before[i]);
      }
      ScriptedDialogsScope d;
      // Beyond 1, and yet stored as it is.
      d->Answer("2");
      d->Answer("0.25");
      // Text that is no number is not refused here but gives 0, as the last check shows.
      d->Answer("green");
      SendMenuCommand(c.window, c.command);
      // Refers into the script, so it is valid only while d lives.
      const std::vector<ScriptedDialogs::Shown>& shown = d->GetShown();
      ASSERT_EQ(shown.size(), 3u);
      const char* messages[3] = {"Red", "Green", "Blue"};
      const char* captions[3] = {"Enter Red component (0.<r<1.)", "Enter Green component (0.<g<1.)",
                                 "Enter Blue component (0.<b<1.)"};
      for (int i = 0; i < 3; ++i)
      {
         EXPECT_EQ(shown[i].message, messages[i]);
         EXPECT_EQ(shown[i].caption, captions[i]);
         // The defaults are still the first colours, which also shows that the cancelled rounds
         // left nothing behind.
         EXPECT_EQ(shown[i].initial, c.defaults[i]);
      }
      EXPECT_FLOAT_EQ(c.power->GetColourRGB()[0], 2.f);
      EXPECT_FLOAT_EQ(c.power->GetColourRGB()[1], 0.25f);
      EXPECT_FLOAT_EQ(c.power->GetColourRGB()[2], 0.f);
   }
}

// A sphere made without arguments is named C60 and has a radius of 3.56, which the field shows
// with six decimals.
TEST_F(CrystalObjectWindowsTest, ASphereWindowShowsRadiusAndBiso)
{
   auto* sphere = new ScatteringPowerSphere;
   mpCrystal->AddScatteringPower(sphere);
   auto* window = WindowOf<WXScatteringPowerSphere>(*sphere);
   ASSERT_NE(window, nullptr);
   EXPECT_EQ(ChildLabels(*window), (std::vector<std::string>{"Radius:R", "Biso:R"}));
   EXPECT_EQ(window->GetNameField()->GetValue(), "C60");
   EXPECT_EQ(TextOf(FieldOf(*sphere->GetPar("Radius"))->GetValueBox()), "3.560000");
}
