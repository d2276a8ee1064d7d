/*
 * Drives the window of a refinable object through its name field, menu commands and file dialogs,
 * then checks the model and the controls after each action. Most models are locals whose window
 * comes from WXCreate and is appended to the fixture's page; the field of a parameter is found
 * again through that parameter's own WXGet. Dialog answers are queued before the command that asks
 * for them, and the dialogs shown are read back by position, so the order of the commands fixes
 * the expected indices.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "GuiTestSupport.h"
#include "SampleObject.h"
#include "ScriptedDialogs.h"
#include "core/RefinablePar.h"
#include "crystal/Crystal.h"
#include "gui/NumberText.h"
#include "gui/WXFieldRefPar.h"
#include "gui/WXRefinableObj.h"
#include "gui/WXScrolledPage.h"
#include "gui/WXTextFields.h"
#include "gui/WindowIds.h"
#include "support/TestSupport.h"

using namespace Varnex;
using namespace VarnexTest;

namespace
{
// Goes through wxWindow because the model side only knows ModelWindow. Both casts are checked at
// run time, so a null pointer, a window that is no wxWindow and one of another class than W give
// null.
template <class W> W* As(ModelWindow* window)
{
   return dynamic_cast<W*>(dynamic_cast<wxWindow*>(window));
}

// Null as long as the parameter has no field. The callers dereference the result directly, so the
// object's window has to be created first.
WXFieldRefPar* FieldOf(RefinablePar& par)
{
   return As<WXFieldRefPar>(par.WXGet());
}

// FindWindow searches the descendants of the name field by id, so the label beside the edit
// control is not picked up.
wxTextCtrl* NameControl(WXRefinableObj* window)
{
   return dynamic_cast<wxTextCtrl*>(window->GetNameField()->FindWindow(kIdEditControl));
}

class RefinableObjWindow : public GuiTest
{
protected:
   // Creates the object's window as a child of the page and appends it there, the two steps a
   // shown window needs.
   WXRefinableObj* Show(RefinableObj& obj)
   {
      auto* window = As<WXRefinableObj>(obj.WXCreate(mpPage));
      mpPage->AddWindow(window);
      return window;
   }
};
} // namespace

TEST_F(RefinableObjWindow, ShowsClassNameNameMenuBarOneFieldPerOptionAndParameter)
{
   SampleObject obj("sample");
   WXRefinableObj* window = Show(obj);
   EXPECT_EQ(window->GetNameField()->GetLabelControl()->GetLabel(), "SampleObject");
   EXPECT_EQ(TextOf(NameControl(window)), "sample");
   EXPECT_EQ(window->GetMenuBar().GetNbMenu(), 1) << "the generic window's Parameters menu";
   // Menu bar, the option, then the three parameters.
   EXPECT_EQ(window->GetChildren().GetNb(), 5u);
   EXPECT_NE(As<WXFieldOption>(obj.mShape.WXGet()), nullptr);
   // The field shows degrees with six decimals, while the model holds radians.
   EXPECT_EQ(TextOf(FieldOf(*obj.GetPar("angle"))->GetValueBox()), "90.000000");
   EXPECT_FALSE(FieldOf(*obj.GetPar("hidden"))->IsShown()) << "an unused parameter";
   SaveScreenshot(mpFrame, "generic-window");
   // Taken before the hidden row appears, so that the growth of the window can be compared with
   // it.
   const int height = window->GetSize().y;
   obj.GetPar("hidden")->SetUsed(true);
   // The flag alone is a change of the model; this call brings the window in line with it. On the
   // main thread the result can be checked without running the event loop.
   obj.UpdateDisplay();
   EXPECT_TRUE(FieldOf(*obj.GetPar("hidden"))->IsShown());
   EXPECT_GT(window->GetSize().y, height) << "the window makes room for the row";

   RefinableObj bare;
   // Built by its constructor and not by WXCreate, to see what the base class alone puts into the
   // window.
   auto* plain = new WXRefinableObj(mpPage, &bare);
   EXPECT_EQ(plain->GetMenuBar().GetNbMenu(), 0) << "the base adds no menu";
   EXPECT_EQ(plain->GetChildren().GetNb(), 1u) << "a model without options: the menu bar only";
   // A child window is deleted at once by Destroy, so it is gone before the local model it was
   // given leaves scope.
   plain->Destroy();
}

TEST_F(RefinableObjWindow, NameFieldRenamesTheModel)
{
   SampleObject obj("sample");
   WXRefinableObj* window = Show(obj);
   TypeInto(NameControl(window), "renamed");
   PressEnter(NameControl(window));
   EXPECT_EQ(obj.GetName(), "renamed");
   // An id other than the name field's is reported as not handled, and the name has to stay as it
   // is.
   EXPECT_FALSE(window->OnNameChanged(kIdNameField + 1));
   EXPECT_EQ(obj.GetName(), "renamed");
}

TEST_F(RefinableObjWindow, FixAllUnfixAllAndRandomizeReachSubObjectsAndTheFields)
{
   SampleObject obj("sample", true);
   WXRefinableObj* window = Show(obj);
   SendMenuCommand(&window->GetMenuBar(), kIdFixAll);
   EXPECT_TRUE(obj.GetPar("x")->IsFixed());
   EXPECT_TRUE(obj.mpSub->GetPar("x")->IsFixed()) << "sub-objects too";
   // The box means "refine", the inverse of the fixed flag: fixing a parameter clears it.
   EXPECT_FALSE(FieldOf(*obj.GetPar("x"))->GetRefineBox()->GetValue());
   EXPECT_FALSE(FieldOf(*obj.GetPar("angle"))->GetRefineBox()->GetValue());

   SendMenuCommand(&window->GetMenuBar(), kIdUnfixAll);
   EXPECT_FALSE(obj.mpSub->GetPar("x")->IsFixed());
   EXPECT_TRUE(FieldOf(*obj.GetPar("x"))->GetRefineBox()->GetValue());

   CoutCapture out;
   // A random move may by chance leave x where it was, so up to five are tried. 0.25 has an exact
   // binary form, which makes the comparison with the starting value reliable.
   for (int attempt = 0; attempt < 5 && obj.mX == 0.25f; ++attempt)
      SendMenuCommand(&window->GetMenuBar(), kIdRandomize);
   EXPECT_NE(obj.mX, 0.25f);
   EXPECT_NE(out.str().find("angle"), std::string::npos) << "the parameter listing is printed";
   // The value is random, so the expected text is made from the model with the fields' own
   // formatting.
   EXPECT_EQ(TextOf(FieldOf(*obj.GetPar("x"))->GetValueBox()), FormatFieldValue(double(obj.mX)));
}

TEST_F(RefinableObjWindow, TypedTextStaysPendingThroughTheGenericCommands)
{
   SampleObject obj("sample");
   WXRefinableObj* window = Show(obj);
   // No Enter follows, so the text is typed but not yet committed when the menu command arrives.
   TypeInto(FieldOf(*obj.GetPar("angle"))->GetValueBox(), "45");
   SendMenuCommand(&window->GetMenuBar(), kIdFixAll);
   EXPECT_EQ(GetPendingField(), FieldOf(*obj.GetPar("angle")));
   // Commits what the command left pending: 45 degrees become 45 * pi / 180 = 0.7853982 in the
   // model.
   ValidatePendingInput();
   EXPECT_NEAR(obj.mAngle, 0.7853982f, 1e-6f);
}

TEST_F(RefinableObjWindow, SaveWritesTheObjectAloneAndLoadRefusesAnotherElement)
{
   const TempDir dir;
   Crystal crystal(5, 6, 7, "P 1");
   crystal.SetName("Saved");
   WXRefinableObj* window = Show(crystal);
   ScriptedDialogsScope dialogs;
   const std::string file = (dir.path() / "crystal.xml").string();
   // The answer must be queued before the command, which asks for the file while it runs.
   dialogs->Answer(file);
   SendMenuCommand(window, kIdSaveXml);
   ASSERT_EQ(dialogs->GetShown().at(0).kind, "save");
   EXPECT_EQ(dialogs->GetShown()[0].message, "Choose a file");
   EXPECT_EQ(dialogs->GetShown()[0].initial, "*.xml");
   std::ifstream in(file);
   std::stringstream text;
   text << in.rdbuf();
   // rfind with position 0 can only match at the very start, so this checks that the file begins
   // with the Crystal element.
   EXPECT_EQ(text.str().rfind("<Crystal Name=\"Saved\"", 0), 0u) << "no root element, no header";

   Crystal other(3, 3, 3, "P 1");
   WXRefinableObj* otherWindow = Show(other);
   dialogs->Answer(file);
   SendMenuCommand(otherWindow, kIdLoadXml);
   // The name and the first lattice parameter, 3 before the load, now come from the file.
   EXPECT_EQ(other.GetName(), "Saved");
   EXPECT_FLOAT_EQ(other.LatticePar(0), 5);

   const std::string otherFile = (dir.path() / "pattern.xml").string();
   // The temporary stream is closed at the end of this statement, so the text is on disk before
   // the load reads it.
   std::ofstream(otherFile) << "<PowderPattern Name=\"p\">\n</PowderPattern>\n";
   dialogs->Answer(otherFile);
   SendMenuCommand(otherWindow, kIdLoadXml);
   // Four dialogs so far: the save, the two loads and the refusal, which is therefore at index 3.
   ASSERT_EQ(dialogs->GetShown().size(), 4u);
   EXPECT_EQ(dialogs->GetShown()[3].caption, "Whooops");
   EXPECT_EQ(dialogs->GetShown()[3].message,
             "This file does not hold a Crystal but a \"PowderPattern\": nothing was loaded.");
   EXPECT_EQ(other.GetName(), "Saved") << "a file of another object changes nothing";

   // A save that cannot be written says why and keeps the file it would have replaced.
   dialogs->Answer(dir.path().string());
   // The answer is the directory itself, which cannot be opened for writing. The file dialog and
   // the error message bring the count from four to six.
   SendMenuCommand(otherWindow, kIdSaveXml);
   ASSERT_EQ(dialogs->GetShown().size(), 6u);
   EXPECT_EQ(dialogs->GetShown()[5].caption, "Whooops");
   EXPECT_NE(dialogs->GetShown()[5].message.find("Is a directory"), std::string::npos)
       << dialogs->GetShown()[5].message;
}
