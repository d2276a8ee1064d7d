/*
 * Exercises the rows that edit one refinable parameter or one option, by driving real controls and
 * then checking both the controls and the model. Input goes from a control through its event to
 * the sample object, and changes made directly on the model reach the controls only after
 * SyncFromModel and then RefreshControls. Limits are entered through dialogs whose answers are
 * scripted in advance. The last test checks the drawn pixels instead of the control values.
 */
#include <gtest/gtest.h>

#include <string>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "GuiTestSupport.h"
#include "SampleObject.h"
#include "ScriptedDialogs.h"
#include "core/RefinablePar.h"
#include "gui/WXFieldRefPar.h"
#include "gui/WXScrolledPage.h"
#include "support/TestSupport.h"

using namespace Varnex;
using namespace VarnexTest;

namespace
{
class ParameterFields : public GuiTest
{
protected:
   // One flag drives both box arguments of the field, so the boxes are requested or left out
   // together. The sync and refresh at the end let a test read the controls at once, without
   // pumping events first.
   WXFieldRefPar* Field(const std::string& name, bool boxes = true)
   {
      auto* field = new WXFieldRefPar(mpPage, name + ":", mObj.GetPar(name), 90, boxes, boxes);
      mpPage->AddWindow(field);
      field->SyncFromModel();
      field->RefreshControls();
      return field;
   }
   // SetValue on a wxCheckBox sends no event, so the handler would never run from it alone. The
   // box is toggled first and the event then carries the new state, as with a real click.
   void Click(wxCheckBox* box)
   {
      box->SetValue(!box->GetValue());
      wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
      event.SetEventObject(box);
      event.SetInt(box->GetValue());
      box->ProcessWindowEvent(event);
   }
   SampleObject mObj{"sample"};
};
} // namespace

TEST_F(ParameterFields, RowShowsLabelBoxesAndValueInDisplayUnits)
{
   WXFieldRefPar* x = Field("x");
   EXPECT_EQ(x->GetLabelControl()->GetLabel(), "x:R");
   EXPECT_EQ(x->GetRefineBox()->GetLabel(), "L");
   EXPECT_EQ(TextOf(x->GetValueBox()), "0.250000");
   EXPECT_TRUE(x->GetRefineBox()->GetValue()) << "refined: not fixed";
   EXPECT_TRUE(x->GetLimitBox()->GetValue());
   EXPECT_EQ(x->GetToolTipText(), "right-click label to change limits");

   WXFieldRefPar* angle = Field("angle");
   // The angle is stored in radians and shown in degrees, so a stored value of about 1.5708 reads
   // 90.
   EXPECT_EQ(TextOf(angle->GetValueBox()), "90.000000");
   EXPECT_FALSE(angle->GetLimitBox()->GetValue());

   TypeInto(x->GetValueBox(), "0.3");
   PressEnter(x->GetValueBox());
   EXPECT_FLOAT_EQ(mObj.mX, 0.3f);
   // 2 lies above the maximum of 1, so 1 is stored and the box is rewritten from the stored value.
   TypeInto(x->GetValueBox(), "2");
   PressEnter(x->GetValueBox());
   EXPECT_FLOAT_EQ(mObj.mX, 1.0f) << "clamped to its limits";
   EXPECT_EQ(TextOf(x->GetValueBox()), "1.000000") << "and shown as stored";
}

TEST_F(ParameterFields, BoxesFixAndLimitTheParameterAndPrintIt)
{
   WXFieldRefPar* angle = Field("angle");
   RefinablePar& par = *mObj.GetPar("angle");
   CoutCapture out;
   // The box means "refined", the inverse of fixed: this click unticks it and so fixes the
   // parameter.
   Click(angle->GetRefineBox());
   EXPECT_TRUE(par.IsFixed());
   Click(angle->GetLimitBox());
   EXPECT_TRUE(par.IsLimited());
   EXPECT_NE(out.str().find("angle"), std::string::npos) << "each click prints the parameter";

   par.SetFixed(false);
   angle->SyncFromModel();
   angle->RefreshControls();
   EXPECT_TRUE(angle->GetRefineBox()->GetValue()) << "the box follows the model";
}

TEST_F(ParameterFields, UnusedParameterKeepsItsFieldHiddenUntilItIsUsed)
{
   WXFieldRefPar* hidden = Field("hidden");
   EXPECT_FALSE(hidden->IsShown());
   mObj.GetPar("hidden")->SetUsed(true);
   hidden->SyncFromModel();
   hidden->RefreshControls();
   EXPECT_TRUE(hidden->IsShown());
}

TEST_F(ParameterFields, SetLimitsAsksForMinimumAndMaximumInDisplayUnits)
{
   WXFieldRefPar* angle = Field("angle");
   RefinablePar& par = *mObj.GetPar("angle");
   ScriptedDialogsScope dialogs;
   // The answers must be queued before the command is sent, since they are used in order while it
   // runs: minimum, then maximum. Typed as degrees, 80 is stored as 80 / 57.29578, about 1.396
   // radians.
   dialogs->Answer("80");
   dialogs->Answer("100");
   SendMenuCommand(angle, WXFieldRefPar::GetSetLimitsId());

   ASSERT_EQ(dialogs->GetShown().size(), 2u);
   EXPECT_EQ(dialogs->GetShown()[0].caption, "Minimum");
   EXPECT_EQ(dialogs->GetShown()[0].message, "Enter the minimum value");
   EXPECT_EQ(dialogs->GetShown()[0].initial, "0.000000");
   EXPECT_EQ(dialogs->GetShown()[1].caption, "Maximum");
   EXPECT_EQ(dialogs->GetShown()[1].message, "Enter the maximum value");
   // Only the first seven characters are compared, because converting a float from radians can
   // disturb the later decimals.
   EXPECT_EQ(dialogs->GetShown()[1].initial.substr(0, 7), "180.000");
   EXPECT_FLOAT_EQ(par.GetMin(), 80 / 57.29578f);
   EXPECT_FLOAT_EQ(par.GetMax(), 100 / 57.29578f);
   EXPECT_TRUE(par.IsLimited());
   angle->SyncFromModel();
   angle->RefreshControls();
   EXPECT_TRUE(angle->GetLimitBox()->GetValue());
}

TEST_F(ParameterFields, SetLimitsRefusesMaxNotAboveMinAndCancelChangesNothing)
{
   WXFieldRefPar* x = Field("x");
   RefinablePar& par = *mObj.GetPar("x");
   ScriptedDialogsScope dialogs;
   // Equal values test the boundary: 0.5 and 0.5 must be refused, leaving the limits at 0 and 1.
   // The refusal is the third dialog, after the two prompts.
   dialogs->Answer("0.5");
   dialogs->Answer("0.5");
   SendMenuCommand(x, WXFieldRefPar::GetSetLimitsId());
   ASSERT_EQ(dialogs->GetShown().size(), 3u);
   EXPECT_EQ(dialogs->GetShown()[2].kind, "message");
   EXPECT_EQ(dialogs->GetShown()[2].caption, "Whooops");
   EXPECT_EQ(dialogs->GetShown()[2].message, "max <= min !!!");
   EXPECT_EQ(par.GetMin(), 0);
   EXPECT_EQ(par.GetMax(), 1);

   dialogs->Answer("0.1");
   dialogs->Cancel();
   SendMenuCommand(x, WXFieldRefPar::GetSetLimitsId());
   EXPECT_EQ(par.GetMin(), 0) << "a minimum already entered is dropped on Cancel";
   EXPECT_EQ(dialogs->GetNbUnanswered(), 0);
}

TEST_F(ParameterFields, FieldWithoutRefineBoxHasNoPopupMenuAndNoTooltip)
{
   WXFieldRefPar* x = Field("x", false);
   EXPECT_EQ(x->GetRefineBox(), nullptr);
   EXPECT_EQ(x->GetPopupMenu(), nullptr);
   EXPECT_EQ(x->GetToolTipText(), "");
}

TEST_F(ParameterFields, OptionChoiceAppliesAtOnceAndTicksTheClockOnce)
{
   auto* field = new WXFieldOption(mpPage, -1, &mObj.mShape);
   mpPage->AddWindow(field);
   field->SyncFromModel();
   field->RefreshControls();
   wxChoice* choice = field->GetChoiceControl();
   EXPECT_EQ(field->GetLabelControl()->GetLabel(), "Shape");
   ASSERT_EQ(choice->GetCount(), 3u);
   EXPECT_EQ(choice->GetString(2), "Rod");
   EXPECT_EQ(choice->GetSelection(), 0);

   // As with the check box, setting the selection from code sends no event, so one is built by
   // hand with the index in its int.
   const auto select = [&](int i)
   {
      choice->SetSelection(i);
      wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
      event.SetEventObject(choice);
      event.SetInt(i);
      choice->ProcessWindowEvent(event);
   };
   // Held by value, so later ticks of the option's clock do not change what is compared against.
   const RefinableObjClock before = mObj.mShape.GetClock();
   select(2);
   EXPECT_EQ(mObj.mShape.GetChoice(), 2);
   const RefinableObjClock once = mObj.mShape.GetClock();
   EXPECT_TRUE(once > before);
   select(2);
   EXPECT_FALSE(mObj.mShape.GetClock() > once) << "the current choice again changes nothing";
}

TEST_F(ParameterFields, ScreenshotOfParameterAndOptionFields)
{
   Field("x");
   Field("angle");
   auto* option = new WXFieldOption(mpPage, -1, &mObj.mShape);
   mpPage->AddWindow(option);
   option->SyncFromModel();
   option->RefreshControls();
   const std::string path = SaveScreenshot(mpFrame, "parameter-fields");
   const wxImage image = GrabWindow(mpFrame);
   // The light theme's background, with dark text and box outlines on it.
   const long nbPixels = long(image.GetWidth()) * image.GetHeight();
   // The lower bound fails if labels and outlines were not drawn, the upper one if much of the
   // window came out black.
   const long nbDark = CountColour(image, *wxBLACK, 90);
   EXPECT_GT(CountColour(image, wxColour(246, 245, 244), 12), nbPixels / 2) << path;
   EXPECT_GT(nbDark, 300) << path;
   EXPECT_LT(nbDark, nbPixels / 10) << path;
}
