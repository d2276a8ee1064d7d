/*
 * Tests the single-value edit fields that write directly into a variable of the caller. Typing
 * makes a field the pending one; Enter, typing in another field or ValidatePendingInput commits
 * it, while text written by the program is not pending. The tests follow the variable, the text of
 * the control and the pending field through these steps, including refused input and a field
 * destroyed before its commit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "GuiTestSupport.h"
#include "ScriptedDialogs.h"
#include "gui/WXCrystObj.h"
#include "gui/WXScrolledPage.h"
#include "gui/WXTextFields.h"
#include "gui/WindowIds.h"

using namespace Varnex;
using namespace VarnexTest;

namespace
{
// A window that records the names its name fields commit.
class NameOwner : public WXCrystObj
{
public:
   explicit NameOwner(wxWindow* parent) : WXCrystObj(parent) {}
   // Notes each id before deciding, so unexpected commits are recorded too; true is returned for
   // the name field alone.
   bool OnNameChanged(int fieldId) override
   {
      mCommittedIds.push_back(fieldId);
      return fieldId == kIdNameField;
   }
   std::vector<int> mCommittedIds;
};

// The inner text control has the same id in the different fields, so the search starts from one
// field and not from the page.
wxTextCtrl* EditControl(wxWindow* field)
{
   return dynamic_cast<wxTextCtrl*>(field->FindWindow(kIdEditControl));
}

class ValueFields : public GuiTest
{
};
} // namespace

TEST_F(ValueFields, FloatFieldShowsAndReadsThroughItsDisplayFactor)
{
   float radians = 1.0f;
   auto* field = new WXFieldPar<float>(mpPage, "angle:", -1, &radians, 90);
   // Has to be set before the refresh: 1 radian times 57.29578 is shown as 57.295780.
   field->SetDisplayFactor(57.29578f);
   field->RefreshControls();
   EXPECT_EQ(TextOf(EditControl(field)), "57.295780");

   TypeInto(EditControl(field), "90");
   PressEnter(EditControl(field));
   // On commit the factor is divided out: 90 / 57.29578 = 1.5707963.
   EXPECT_NEAR(radians, 1.5707963f, 1e-7f);
   EXPECT_EQ(TextOf(EditControl(field)), "90.000000") << "the stored value is shown after Enter";
}

TEST_F(ValueFields, RealKeystrokesTypeIntoTheFieldAndEnterCommits)
{
   float radians = 1.0f;
   auto* field = new WXFieldPar<float>(mpPage, "angle:", -1, &radians, 90);
   field->SetDisplayFactor(57.29578f);
   mpPage->AddWindow(field);
   field->RefreshControls();
   // Lets the layout and the display of the window happen first, since the click needs the
   // control's real place on the screen.
   PumpEvents();
   wxTextCtrl* control = EditControl(field);

   // Through the virtual keyboard and mouse: a click gives the control the focus.
   wxUIActionSimulator input;
   const wxRect box = control->GetScreenRect();
   input.MouseMove(box.x + box.width / 2, box.y + box.height / 2);
   input.MouseClick();
   PumpEvents();
   // The old text is selected so that the keystrokes replace it and do not add to it.
   control->SelectAll();
   // The x is dropped as it is typed, so "90" remains.
   input.Text("9x0");
   PumpEvents();
   EXPECT_EQ(TextOf(control), "90") << "the numeric field refuses letters";
   EXPECT_EQ(GetPendingField(), field);
   input.Char(WXK_RETURN);
   PumpEvents();
   EXPECT_NEAR(radians, 1.5707963f, 1e-7f);
   EXPECT_EQ(GetPendingField(), nullptr);
}

// A value that is not finite as a float is refused: the model keeps its 7.
TEST_F(ValueFields, MalformedTextCommitsItsNumericBeginningOrZero)
{
   struct Case
   {
      const char* text;
      float expected;
   };
   // Leading spaces and a sign are accepted and text after the number is ignored. Text without a
   // number gives 0, while "nan", "1e999" and "1e39" are refused, the last because it exceeds the
   // largest float.
   const Case cases[] = {{"12abc", 12}, {"", 0}, {"1e3", 1000}, {"  -2.5", -2.5f},
                         {"+4", 4},     {"abc", 0}, {"nan", 7}, {"1e999", 7}, {"1e39", 7}};
   float value = 7;
   auto* field = new WXFieldPar<float>(mpPage, "x:", -1, &value, 90);
   for (const Case& c : cases)
   {
      // Reset for each text, so that 7 means "refused" and 0 means "read as zero"; a result left
      // from the previous case cannot pass for either.
      value = 7;
      TypeInto(EditControl(field), c.text);
      PressEnter(EditControl(field));
      EXPECT_EQ(value, c.expected) << "text \"" << c.text << "\"";
   }
}

TEST_F(ValueFields, LongFieldShowsTheIntegerAndCommitsTypedText)
{
   long count = 7;
   auto* field = new WXFieldPar<long>(mpPage, "n:", -1, &count, 90);
   field->RefreshControls();
   EXPECT_EQ(TextOf(EditControl(field)), "7");
   // Replaces the 7 shown before; the sign is accepted in an integer field as well.
   TypeInto(EditControl(field), "-3");
   PressEnter(EditControl(field));
   EXPECT_EQ(count, -3);
}

TEST_F(ValueFields, TypingInASecondFieldCommitsTheFirstAndProgramWritesNeverArePending)
{
   float a = 1, b = 2;
   auto* fieldA = new WXFieldPar<float>(mpPage, "a:", -1, &a, 90);
   auto* fieldB = new WXFieldPar<float>(mpPage, "b:", -1, &b, 90);
   fieldA->RefreshControls();
   fieldB->RefreshControls();
   EXPECT_EQ(GetPendingField(), nullptr) << "written by the program, not typed";

   TypeInto(EditControl(fieldA), "5");
   EXPECT_EQ(GetPendingField(), fieldA);
   EXPECT_EQ(a, 1) << "nothing is committed while typing";
   // Only one field is pending at a time, so typing here first commits the 5 in A and then makes B
   // the pending one.
   TypeInto(EditControl(fieldB), "6");
   EXPECT_EQ(a, 5) << "the first keystroke in B commits A";
   EXPECT_EQ(GetPendingField(), fieldB);
   PressEnter(EditControl(fieldB));
   EXPECT_EQ(b, 6);
   EXPECT_EQ(GetPendingField(), nullptr);

   a = 9;
   // Brings the new value into the control without making the field pending; otherwise a later
   // commit could write program text back to the model.
   fieldA->SyncFromModel();
   EXPECT_EQ(TextOf(EditControl(fieldA)), "9.000000");
   EXPECT_EQ(GetPendingField(), nullptr);
}

TEST_F(ValueFields, DestroyedPendingFieldIsNeverCommitted)
{
   float a = 1;
   auto* field = new WXFieldPar<float>(mpPage, "a:", -1, &a, 90);
   TypeInto(EditControl(field), "5");
   ASSERT_EQ(GetPendingField(), field);
   // The child window is deleted at once, so the pending pointer must be cleared with it, or the
   // validation below would reach a deleted field.
   field->Destroy();
   EXPECT_EQ(GetPendingField(), nullptr);
   ValidatePendingInput();
   // The typed 5 is lost with the field and the variable keeps its 1.
   EXPECT_EQ(a, 1);
}

TEST_F(ValueFields, StringAndNameFieldsCommitTheirText)
{
   std::string title = "first";
   auto* stringField = new WXFieldString(mpPage, title, -1, 120, true);
   // The field's stored copy already equals the string, so there is nothing new to write and the
   // control stays empty.
   stringField->SyncFromModel();
   EXPECT_EQ(TextOf(EditControl(stringField)), "") << "the cache starts as the model";
   // Changes the stored copy, which the refresh then writes to the control.
   stringField->SetValue("shown");
   stringField->RefreshControls();
   EXPECT_EQ(TextOf(EditControl(stringField)), "shown");
   TypeInto(EditControl(stringField), "second");
   // Commits without Enter, as a command that needs up-to-date values would do.
   ValidatePendingInput();
   EXPECT_EQ(title, "second");
   {
      // The names it edits link objects in a saved file: an empty one is refused.
      ScriptedDialogsScope dialogs;
      TypeInto(EditControl(stringField), "");
      PressEnter(EditControl(stringField));
      EXPECT_EQ(title, "second");
      // After the refusal the control shows the model's text again, so the two do not differ.
      EXPECT_EQ(TextOf(EditControl(stringField)), "second");
      ASSERT_EQ(dialogs->GetShown().size(), 1u);
      EXPECT_NE(dialogs->GetShown()[0].message.find("may not be empty"), std::string::npos);
   }

   auto* owner = new NameOwner(mpPage);
   owner->GetNameField()->SetValue("Old");
   owner->RefreshControls();
   wxTextCtrl* nameControl = EditControl(owner->GetNameField());
   EXPECT_EQ(TextOf(nameControl), "Old");
   TypeInto(nameControl, "New");
   PressEnter(nameControl);
   // One entry only: Enter commits the name once, under the id of the name field.
   EXPECT_EQ(owner->mCommittedIds, std::vector<int>{kIdNameField});
   EXPECT_EQ(owner->GetNameField()->GetValue(), "New");
}
