/*
 * Implements the text fields that edit names and numbers, each through a cached value between the
 * model or owner and the control. SyncFromModel takes a changed model value into the cache under
 * GuiCacheMutex(), and RefreshControls writes the control only when the cache has a change to hand
 * out. CommitEdit goes the other way, from the control's text to the model or to the owner window.
 * WXFieldName has no model pointer: its owner pushes the name in and fetches it after a commit.
 */
#include "gui/WXTextFields.h"

#include <cmath>
#include <optional>
#include <type_traits>

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "gui/Dialogs.h"
#include "gui/NumberText.h"

namespace Varnex
{

WXFieldString::WXFieldString(wxWindow* parent, std::string& modelString, int fieldId, int width,
                             bool editable)
    : WXField(parent, "", fieldId), mpModel(&modelString), mText(modelString),
      mpControl(MakeTextControl(width, editable, false))
{
   Layout();
}

void WXFieldString::SyncFromModel()
{
   {
      const GuiCacheLock lock(GuiCacheMutex());
      if (mpModel == nullptr || !mText.Follow(*mpModel))
         return;
   }
   RefreshIfOnMainThread();
}

void WXFieldString::RefreshControls()
{
   if (const std::optional<std::string> text = mText.TakeChange())
      WriteText(mpControl, *text);
}

void WXFieldString::RevertValue()
{
   mText.Revert();
}

void RefuseEmptyName(wxWindow* parent)
{
   GetDialogs().ShowMessage(parent, "A name may not be empty: the saved file links objects by name.",
                            "Whooops", Dialogs::Icon::Exclamation);
}

void WXFieldString::CommitEdit()
{
   const std::string text = ReadText(mpControl);
   if (text.empty())
   {
      mText.MarkChanged(); // the control shows the name again
      RefreshControls();
      RefuseEmptyName(this);
      return;
   }
   // Locked only after the refusal above, so that an open message box does not hold up a worker
   // waiting for the mutex.
   const GuiCacheLock lock(GuiCacheMutex());
   mText.Commit(text);
   if (mpModel != nullptr)
      *mpModel = text;
}

void WXFieldString::SetValue(const std::string& text)
{
   mText.Set(text);
}

WXFieldName::WXFieldName(wxWindow* parent, const std::string& label, NameFieldOwner* owner,
                         int fieldId, int width, bool editable)
    : WXField(parent, label, fieldId), mpOwner(owner),
      mpControl(MakeTextControl(width, editable, false))
{
   Layout();
}

void WXFieldName::RefreshControls()
{
   if (const std::optional<std::string> text = mName.TakeChange())
      WriteText(mpControl, *text);
}

void WXFieldName::RevertValue()
{
   mName.Revert();
}

void WXFieldName::CommitEdit()
{
   // The cache must hold the new text before the owner is told, since the owner reads it back with
   // GetValue.
   mName.Commit(ReadText(mpControl));
   mpOwner->OnNameChanged(GetFieldId());
}

void WXFieldName::SetValue(const std::string& name)
{
   mName.Set(name);
}

std::string WXFieldName::GetValue() const
{
   return mName.Get();
}

void WXFieldName::SetLabelText(const std::string& label)
{
   mpLabel->SetLabel(wxString::FromUTF8(label));
   // The label's new best size becomes its minimum, so that a longer text gets its room in the
   // layout that follows.
   mpSizer->SetItemMinSize(mpLabel, mpLabel->GetBestSize());
   Layout();
}

WXFieldParBase::WXFieldParBase(wxWindow* parent, const std::string& label, int fieldId,
                               int width)
    : WXField(parent, label, fieldId), mpControl(MakeTextControl(width, true, true))
{
}

void WXFieldParBase::CommitEdit()
{
   ParseEditedText();
   // A value the model changed on the way in (a clamp, a wrap) is shown at once, and so is the
   // model's value in place of a refused text.
   SyncFromModel();
   // Needed besides the sync, which refreshes only when the model's value differs from the cache.
   // After a refused text the model is unchanged, and it is the mark set by RewriteControl that
   // gets the control written.
   RefreshControls();
}

template <class T>
WXFieldPar<T>::WXFieldPar(wxWindow* parent, const std::string& label, int fieldId, T* model,
                          int width)
    : WXFieldParBase(parent, label, fieldId, width), mpModel(model), mValue(*model, *model)
{
   Layout();
}

template <class T> void WXFieldPar<T>::SyncFromModel()
{
   {
      const GuiCacheLock lock(GuiCacheMutex());
      if (mpModel == nullptr || !mValue.Follow(*mpModel))
         return;
   }
   RefreshIfOnMainThread();
}

template <class T> void WXFieldPar<T>::RefreshControls()
{
   // With a factor of 57.2958, a model value of 1.5708 is shown as about 90; ParseEditedText
   // divides 90 by the same factor on the way back.
   if (const std::optional<T> value = mValue.TakeChange())
      WriteText(mpControl, FormatFieldValue(*value * mFactor));
}

template <class T> void WXFieldPar<T>::RevertValue()
{
   {
      // Cache and model go back under one lock, so a sync cannot pick up the abandoned value in
      // between.
      const GuiCacheLock lock(GuiCacheMutex());
      const T previous = mValue.Revert();
      if (mpModel != nullptr)
         *mpModel = previous;
   }
   RefreshIfOnMainThread();
}

template <class T> void WXFieldPar<T>::ParseEditedText()
{
   if (mpModel == nullptr)
      return;
   // Must come before the model is overwritten, as this is the value RevertValue restores.
   mValue.KeepAsPrevious(*mpModel);
   const std::string text = ReadText(mpControl);
   if constexpr (std::is_same_v<T, float>)
   {
      const std::optional<float> value = ReadFieldFloat(text);
      // The quotient is tested, not just the typed number: 1e38 with a factor of 0.001 would give
      // 1e41, beyond a float, and is refused.
      if (value && std::isfinite(*value / mFactor))
         *mpModel = *value / mFactor;
      else
         RewriteControl(); // the refused text gives way to the model's value
   }
   else
      *mpModel = ParseLeadingLong(text) / mFactor;
}

// The header declares these two instantiations extern and the member bodies are visible only here,
// so a field of another type needs its own line.
template class WXFieldPar<float>;
template class WXFieldPar<long>;

} // namespace Varnex
