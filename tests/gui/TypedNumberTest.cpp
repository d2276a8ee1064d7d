/*
 * Checks how typed numbers are read and what the float fields do with values a float cannot hold.
 * The first test calls the reading functions directly on a table of texts. The second sends the
 * same oversized texts through a parameter field, a plain field and both limits of the limits
 * dialog, described by closures so that one loop can treat them alike. Status messages are caught
 * by a hook that a scope object installs and puts back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <wx/textctrl.h>

#include "GuiTestSupport.h"
#include "SampleObject.h"
#include "ScriptedDialogs.h"
#include "core/InformUser.h"
#include "core/RefinablePar.h"
#include "gui/NumberText.h"
#include "gui/WXFieldRefPar.h"
#include "gui/WXScrolledPage.h"
#include "gui/WXTextFields.h"
#include "gui/WindowIds.h"

using namespace Varnex;
using namespace VarnexTest;

namespace
{
// At namespace scope because the hook function receives nothing but the text and needs a place to
// store it.
std::vector<std::string> gMessages;
void Remember(const std::string& text)
{
   gMessages.push_back(text);
}

// The status-bar messages of one test.
class StatusMessages
{
public:
   // Keeps the hook found on entry and starts with an empty list. The list is shared, so a second
   // object created while one is alive would clear the first one's messages.
   StatusMessages() : mPrevious(gInformUserHook)
   {
      gMessages.clear();
      gInformUserHook = Remember;
   }
   // Puts the earlier hook back even when a failed assertion leaves the test early.
   ~StatusMessages() { gInformUserHook = mPrevious; }
   // Matches part of a message, so the checks do not depend on the full wording.
   bool Said(const std::string& part) const
   {
      for (const std::string& m : gMessages)
         if (m.find(part) != std::string::npos)
            return true;
      return false;
   }

private:
   InformUserFunction mPrevious;
};

class TypedNumbers : public GuiTest
{
protected:
   SampleObject mObj{"sample"};
};
} // namespace

TEST(TypedNumberReader, ChecksFinitenessInTheModelsOwnType)
{
   using S = TypedNumber::Status;
   // The two statuses differ where a number fits a double but not a float. The flag tells whether
   // the number took up the text: trailing spaces still count as whole ("2.5  "), trailing letters
   // do not (" 12abc").
   struct Case
   {
      const char* text;
      S asFloat;
      S asDouble;
      bool whole;
   };
   // The largest float is about 3.4e38 and the largest double about 1.8e308: 3e38 passes in both,
   // 1e39 only as a double, 1e999 in neither.
   const Case cases[] = {
      {"1e39", S::NotFinite, S::Number, true},    {"-1e39", S::NotFinite, S::Number, true},
      {"3e38", S::Number, S::Number, true},       {"1e999", S::NotFinite, S::NotFinite, true},
      {"inf", S::NotFinite, S::NotFinite, true},  {"nan", S::NotFinite, S::NotFinite, true},
      {"1e-999", S::Number, S::Number, true},     {" 12abc", S::Number, S::Number, false},
      {"abc", S::NoNumber, S::NoNumber, false},   {"2.5  ", S::Number, S::Number, true},
   };
   for (const Case& c : cases)
   {
      EXPECT_EQ(ReadTypedFloat(c.text).status, c.asFloat) << c.text;
      EXPECT_EQ(ReadTypedDouble(c.text).status, c.asDouble) << c.text;
      // The flag is compared only where there was a number to read, which leaves out "abc".
      if (c.asFloat != S::NoNumber)
      {
         EXPECT_EQ(ReadTypedFloat(c.text).whole, c.whole) << c.text;
      }
   }
   EXPECT_EQ(ReadTypedFloat("1e-999").value, 0.0) << "an underflow reads as 0";
   EXPECT_EQ(ReadFieldFloat("abc"), 0.0f) << "no number reads 0, as before";
}

// Each float field given a number beyond a float keeps the model's value, shows it again and
// says so in the status bar.
TEST_F(TypedNumbers, EveryFloatFieldRefusesWhatAFloatCannotHold)
{
   // One way of typing a number: how to enter it, the model value it sets and the text shown
   // afterwards.
   struct Field
   {
      const char* name;
      std::function<void(const std::string&)> type; // types the text where the field reads it
      std::function<float()> model;
      // Left empty for the dialog rows, which have no text to compare. Calling an empty
      // std::function throws, so the loop tests it first.
      std::function<std::string()> shown; // the field's text after the commit, if it has one
   };
   RefinablePar& angle = *mObj.GetPar("angle");
   angle.SetValue(1.0f);
   auto* parField = new WXFieldRefPar(mpPage, "angle:", &angle, 90, true, true);
   parField->SyncFromModel();
   parField->RefreshControls();
   float plain = 2.5f;
   auto* plainField = new WXFieldPar<float>(mpPage, "p:", -1, &plain, 90);
   auto* plainBox = dynamic_cast<wxTextCtrl*>(plainField->FindWindow(kIdEditControl));
   plainField->RefreshControls();

   const Field fields[] = {
      {"parameter field",
       [&](const std::string& t) {
          TypeInto(parField->GetValueBox(), t);
          PressEnter(parField->GetValueBox());
       },
       [&] { return angle.GetValue(); }, [&] { return TextOf(parField->GetValueBox()); }},
      {"plain float field",
       [&](const std::string& t) {
          TypeInto(plainBox, t);
          PressEnter(plainBox);
       },
       [&] { return plain; }, [&] { return TextOf(plainBox); }},
      {"limits dialog, minimum",
       [&](const std::string& t) {
          // A new scope for each call, so answers and recorded dialogs do not carry over from one
          // text to the next.
          ScriptedDialogsScope dialogs;
          // The dialogs ask for the minimum first: the bad text goes there and a valid maximum of
          // 100 follows.
          dialogs->Answer(t);
          dialogs->Answer("100");
          SendMenuCommand(parField, WXFieldRefPar::GetSetLimitsId());
       },
       [&] { return angle.GetMin(); }, nullptr},
      {"limits dialog, maximum",
       [&](const std::string& t) {
          ScriptedDialogsScope dialogs;
          dialogs->Answer("10");
          // Here the minimum, 10, is valid and the bad text is the second answer.
          dialogs->Answer(t);
          SendMenuCommand(parField, WXFieldRefPar::GetSetLimitsId());
       },
       [&] { return angle.GetMax(); }, nullptr},
   };
   for (const Field& f : fields)
      for (const char* text : {"1e39", "-1e39"})
      {
         // Created anew in each pass, which clears the list: the message checked below must come
         // from this entry.
         const StatusMessages status;
         // Read before typing, since the three closures give live values and the test needs the
         // earlier state to compare with.
         const float before = f.model();
         const std::string shownBefore = f.shown ? f.shown() : "";
         const bool limitedBefore = angle.IsLimited();
         f.type(text);
         EXPECT_EQ(f.model(), before) << f.name << ", " << text;
         // Equality alone would also hold if the value had been infinite before and after.
         EXPECT_TRUE(std::isfinite(f.model())) << f.name << ", " << text;
         // Refused limits must not switch the parameter's limiting on or off either.
         EXPECT_EQ(angle.IsLimited(), limitedBefore) << f.name << ", " << text;
         if (f.shown)
         {
            EXPECT_EQ(f.shown(), shownBefore) << f.name << ": the model's value is shown again";
         }
         EXPECT_TRUE(status.Said("not a finite number")) << f.name << ", " << text;
      }
   // A finite value still goes through.
   TypeInto(plainBox, "3e38");
   PressEnter(plainBox);
   // 3e38 lies just below the largest float, so the refusal does not start too early.
   EXPECT_EQ(plain, 3e38f);
}
