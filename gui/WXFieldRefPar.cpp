/*
 * Shows one refinable parameter or one option as a row and carries the user's changes back to it.
 * SyncFromModel moves values from the model into the cache and RefreshControls moves them on to
 * the controls, with mNeedsRefresh saying whether there is anything to write. Typed text returns
 * through CommitEdit, while the boxes, the limits dialogs and the drop-down list write to the
 * model directly. Detach clears the model pointer, after which the handlers that use it do
 * nothing.
 */
#include "gui/WXFieldRefPar.h"

#include <array>
#include <optional>
#include <utility>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/RefObjOpt.h"
#include "core/RefinablePar.h"
#include "gui/Dialogs.h"
#include "gui/WXCrystObj.h"
#include "gui/NumberText.h"
#include "gui/Tooltips.h"
#include "gui/WindowIds.h"

namespace Varnex
{

namespace
{
// The parameter field's window, its two boxes, "Set Limits" and one id kept in reserve.
const std::array<WindowIdCounter, 5> kRefParIds{};
// These ids are read from kRefParIds, which must stay defined above them: constants at namespace
// scope in one source file are initialised in order of definition.
const int kIdRefParField = kRefParIds[0].GetId();
const int kIdRefineBox = kRefParIds[1].GetId();
const int kIdLimitBox = kRefParIds[2].GetId();
const int kIdSetLimits = kRefParIds[3].GetId();

// A limit typed in a dialog; Cancel, or a value a float cannot hold, gives nothing.
std::optional<float> AskLimit(wxWindow* parent, const std::string& message,
                              const std::string& caption, float initial)
{
   const std::optional<std::string> text =
      GetDialogs().GetText(parent, message, caption, FormatFieldValue(double(initial)));
   if (!text)
      return std::nullopt;
   return ReadFieldFloat(*text);
}
} // namespace

const CommandTable<WXFieldRefPar>& WXFieldRefPar::Commands()
{
   static const CommandTable<WXFieldRefPar> table(
       {{0, "Set Limits", &WXFieldRefPar::OnSetLimits, std::nullopt, kIdSetLimits}});
   return table;
}

WXFieldRefPar::WXFieldRefPar(wxWindow* parent, const std::string& label, RefinablePar* par,
                             int width, bool hasRefineBox, bool hasLimitBox)
    : WXField(parent, label + "R", kIdRefParField), mpValueBox(nullptr), mpPar(par)
{
   if (hasRefineBox)
   {
      mpRefineBox = new wxCheckBox(this, kIdRefineBox, "L");
      mpRefineBox->Bind(wxEVT_CHECKBOX, &WXFieldRefPar::OnToggleFix, this);
      AddToRow(mpRefineBox);
   }
   if (hasLimitBox)
   {
      mpLimitBox = new wxCheckBox(this, kIdLimitBox, "");
      mpLimitBox->Bind(wxEVT_CHECKBOX, &WXFieldRefPar::OnToggleLimited, this);
      AddToRow(mpLimitBox);
   }
   // Made after the boxes because AddToRow appends, which puts the value last in the row.
   mpValueBox = MakeTextControl(width, true, true);
   // The limits menu comes only with the refine box; without it mpPopupMenu stays null, which the
   // destructor's delete accepts.
   if (hasRefineBox)
   {
      mpPopupMenu = new wxMenu("Refinable Parameter");
      Commands().AddTo(*mpPopupMenu);
      SetWindowTooltip(this, "right-click label to change limits");
      Bind(wxEVT_RIGHT_DOWN, &WXFieldRefPar::OnPopupMenu, this);
      // The label is a window of its own and mouse events do not rise to the parent, so it needs
      // its own binding.
      mpLabel->Bind(wxEVT_RIGHT_DOWN, &WXFieldRefPar::OnPopupMenu, this);
      Commands().Bind(*this);
   }
   Layout();
}

WXFieldRefPar::~WXFieldRefPar()
{
   // A menu shown with PopupMenu stays the caller's property, so the field deletes it.
   delete mpPopupMenu;
   if (mpPar != nullptr)
      mpPar->WXDetach();
}

int WXFieldRefPar::GetSetLimitsId()
{
   return kIdSetLimits;
}

void WXFieldRefPar::Detach()
{
   // SyncFromModel holds this lock for as long as it uses mpPar, so the pointer cannot be cleared
   // halfway through a sync.
   const GuiCacheLock lock(GuiCacheMutex());
   mpPar = nullptr;
}

void WXFieldRefPar::SyncFromModel()
{
   const GuiCacheLock lock(GuiCacheMutex());
   if (mpPar == nullptr)
      return;
   const float value = mpPar->GetDisplayValue();
   const bool changed = value != mCache || mpPar->IsFixed() != mCacheFixed ||
                        mpPar->IsLimited() != mCacheLimited || mpPar->IsUsed() != mCacheUsed;
   if (!changed)
      return;
   // Only a new value moves mPrevious. With 1.5 cached and 2.0 in the model, mPrevious becomes
   // 1.5, and a later change of the fixed or limited state alone leaves it there.
   if (value != mCache)
      mPrevious = mCache;
   mCache = value;
   mCacheFixed = mpPar->IsFixed();
   mCacheLimited = mpPar->IsLimited();
   mCacheUsed = mpPar->IsUsed();
   mNeedsRefresh = true;
}

void WXFieldRefPar::RefreshControls()
{
   float value = 0;
   bool fixed = false, limited = false, used = false;
   {
      const GuiCacheLock lock(GuiCacheMutex());
      // The flag is cleared under the same lock as the copy, so a later sync from the worker sets
      // it again and is picked up by the next refresh.
      if (!std::exchange(mNeedsRefresh, false))
         return;
      value = mCache;
      fixed = mCacheFixed;
      limited = mCacheLimited;
      used = mCacheUsed;
   }
   const bool visibilityChanged = IsShown() != used;
   Show(used);
   WriteText(mpValueBox, FormatFieldValue(double(value)));
   // The box means refined, the opposite of fixed. SetValue sends no checkbox event, so this does
   // not run OnToggleFix.
   if (mpRefineBox != nullptr)
      mpRefineBox->SetValue(!fixed);
   if (mpLimitBox != nullptr)
      mpLimitBox->SetValue(limited);
   // A row that appears or goes changes the size of the windows around it.
   if (visibilityChanged)
      if (auto* owner = dynamic_cast<WXCrystObj*>(GetParent()))
         owner->Layout();
}

void WXFieldRefPar::RevertValue()
{
   const GuiCacheLock lock(GuiCacheMutex());
   mCache = mPrevious;
   mNeedsRefresh = true;
}

void WXFieldRefPar::CommitEdit()
{
   if (mpPar == nullptr)
      return;
   const std::optional<float> value = ReadFieldFloat(ReadText(mpValueBox));
   if (value)
      mpPar->SetDisplayValue(*value);
   else
   {
      // The cache still holds the old value, so without the flag RefreshControls would return
      // early and leave the refused text in place.
      const GuiCacheLock lock(GuiCacheMutex());
      mNeedsRefresh = true; // the refused text gives way to the model's value
   }
   // A clamped or wrapped value is shown as the model holds it.
   SyncFromModel();
   RefreshControls();
}

void WXFieldRefPar::OnToggleFix(wxCommandEvent&)
{
   if (mpPar == nullptr)
      return;
   mpPar->SetFixed(!mpRefineBox->GetValue());
   mpPar->Print();
}

void WXFieldRefPar::OnToggleLimited(wxCommandEvent&)
{
   if (mpPar == nullptr)
      return;
   mpPar->SetLimited(mpLimitBox->GetValue());
   mpPar->Print();
}

void WXFieldRefPar::OnPopupMenu(wxMouseEvent&)
{
   // The position is relative to this field, so the menu opens at its top left corner whether the
   // panel or the label was clicked.
   PopupMenu(mpPopupMenu, 0, 0);
}

void WXFieldRefPar::OnSetLimits(wxCommandEvent&)
{
   if (mpPar == nullptr)
      return;
   // Both limits are asked for before either is written, so cancelling the second dialog leaves
   // the parameter as it was.
   const std::optional<float> min =
      AskLimit(this, "Enter the minimum value", "Minimum", mpPar->GetDisplayMin());
   if (!min)
      return;
   const std::optional<float> max =
      AskLimit(this, "Enter the maximum value", "Maximum", mpPar->GetDisplayMax());
   if (!max)
      return;
   // Written as a negation so that a NaN would be refused too; equal limits such as 2 and 2 are
   // also refused.
   if (!(*max > *min))
   {
      GetDialogs().ShowMessage(this, "max <= min !!!", "Whooops", Dialogs::Icon::Exclamation);
      return;
   }
   mpPar->SetDisplayMin(*min);
   mpPar->SetDisplayMax(*max);
   mpPar->SetLimited(true);
   mpPar->Print();
}

WXFieldOption::WXFieldOption(wxWindow* parent, int fieldId, RefObjOpt* option)
    : WXField(parent, option->GetName(), fieldId), mpOption(option),
      mpChoice(new wxChoice(this, kIdEditControl))
{
   // Choices are appended in index order, so a list position is the option's choice number;
   // SetSelection and SetChoice rely on this.
   for (int i = 0; i < option->GetNbChoice(); ++i)
      mpChoice->Append(wxString::FromUTF8(option->GetChoiceName(i)));
   mpChoice->Bind(wxEVT_CHOICE, &WXFieldOption::OnChoice, this);
   AddToRow(mpChoice);
   Layout();
}

WXFieldOption::~WXFieldOption()
{
   if (mpOption != nullptr)
      mpOption->WXDetach();
}

void WXFieldOption::SyncFromModel()
{
   const GuiCacheLock lock(GuiCacheMutex());
   // mCache starts at -1, so the first sync takes even choice 0 as a change.
   if (mpOption == nullptr || mpOption->GetChoice() == mCache)
      return;
   mCache = mpOption->GetChoice();
   mNeedsRefresh = true;
}

void WXFieldOption::RefreshControls()
{
   int choice = 0;
   {
      const GuiCacheLock lock(GuiCacheMutex());
      if (!std::exchange(mNeedsRefresh, false))
         return;
      choice = mCache;
   }
   mpChoice->SetSelection(choice);
}

void WXFieldOption::RevertValue()
{
   const GuiCacheLock lock(GuiCacheMutex());
   mCache = mPrevious;
   mNeedsRefresh = true;
}

void WXFieldOption::OnChoice(wxCommandEvent&)
{
   const int selected = mpChoice->GetSelection();
   // A negative selection means that nothing is selected, and picking the cached choice again
   // changes nothing.
   if (mpOption == nullptr || selected == mCache || selected < 0)
      return;
   {
      // Going from choice 0 to 2 leaves mPrevious at 0 and mCache at 2, so a sync that then reads
      // 2 from the model finds nothing new. The lock ends with this block, before SetChoice enters
      // the model.
      const GuiCacheLock lock(GuiCacheMutex());
      mPrevious = mCache;
      mCache = selected;
   }
   mpOption->SetChoice(selected);
}

} // namespace Varnex
