#include "gui/WXTextFields.h"

#include <cmath>
#include <type_traits>
#include <utility>

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "gui/Dialogs.h"
#include "gui/NumberText.h"

namespace Varnex
{

WXFieldString::WXFieldString(wxWindow* parent, std::string& modelString, int fieldId, int width,
                             bool editable)
    : WXField(parent, "", fieldId), mpModel(&modelString), mCache(modelString),
      mpControl(MakeTextControl(width, editable, false))
{
   Layout();
}

void WXFieldString::SyncFromModel()
{
   {
      const GuiCacheLock lock(GuiCacheMutex());
      if (mpModel == nullptr || *mpModel == mCache)
         return;
      mPrevious = mCache;
      mCache = *mpModel;
      mNeedsRefresh = true;
   }
   RefreshIfOnMainThread();
}

void WXFieldString::RefreshControls()
{
   std::string text;
   {
      const GuiCacheLock lock(GuiCacheMutex());
      if (!std::exchange(mNeedsRefresh, false))
         return;
      text = mCache;
   }
   WriteText(mpControl, text);
}

void WXFieldString::RevertValue()
{
   const GuiCacheLock lock(GuiCacheMutex());
   mCache = mPrevious;
   mNeedsRefresh = true;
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
      {
         const GuiCacheLock lock(GuiCacheMutex());
         mNeedsRefresh = true; // the control shows the name again
      }
      RefreshControls();
      RefuseEmptyName(this);
      return;
   }
   const GuiCacheLock lock(GuiCacheMutex());
   mPrevious = mCache;
   mCache = text;
   if (mpModel != nullptr)
      *mpModel = mCache;
}

void WXFieldString::SetValue(const std::string& text)
{
   const GuiCacheLock lock(GuiCacheMutex());
   if (text == mCache)
      return;
   mCache = text;
   mNeedsRefresh = true;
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
   std::string text;
   {
      const GuiCacheLock lock(GuiCacheMutex());
      if (!std::exchange(mNeedsRefresh, false))
         return;
      text = mCache;
   }
   WriteText(mpControl, text);
}

void WXFieldName::RevertValue()
{
   const GuiCacheLock lock(GuiCacheMutex());
   mCache = mPrevious;
   mNeedsRefresh = true;
}

void WXFieldName::CommitEdit()
{
   const std::string text = ReadText(mpControl);
   {
      const GuiCacheLock lock(GuiCacheMutex());
      mPrevious = mCache;
      mCache = text;
   }
   mpOwner->OnNameChanged(GetFieldId());
}

void WXFieldName::SetValue(const std::string& name)
{
   const GuiCacheLock lock(GuiCacheMutex());
   if (name == mCache)
      return;
   mCache = name;
   mNeedsRefresh = true;
}

std::string WXFieldName::GetValue() const
{
   const GuiCacheLock lock(GuiCacheMutex());
   return mCache;
}

void WXFieldName::SetLabelText(const std::string& label)
{
   mpLabel->SetLabel(wxString::FromUTF8(label));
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
   RefreshControls();
}

template <class T>
WXFieldPar<T>::WXFieldPar(wxWindow* parent, const std::string& label, int fieldId, T* model,
                          int width)
    : WXFieldParBase(parent, label, fieldId, width), mpModel(model), mCache(*model),
      mPrevious(*model)
{
   Layout();
}

template <class T> void WXFieldPar<T>::SyncFromModel()
{
   {
      const GuiCacheLock lock(GuiCacheMutex());
      if (mpModel == nullptr || *mpModel == mCache)
         return;
      mPrevious = mCache;
      mCache = *mpModel;
      mNeedsRefresh = true;
   }
   RefreshIfOnMainThread();
}

template <class T> void WXFieldPar<T>::RefreshControls()
{
   T value{};
   {
      const GuiCacheLock lock(GuiCacheMutex());
      if (!std::exchange(mNeedsRefresh, false))
         return;
      value = mCache;
   }
   WriteText(mpControl, FormatFieldValue(value * mFactor));
}

template <class T> void WXFieldPar<T>::RevertValue()
{
   {
      const GuiCacheLock lock(GuiCacheMutex());
      mCache = mPrevious;
      if (mpModel != nullptr)
         *mpModel = mPrevious;
      mNeedsRefresh = true;
   }
   RefreshIfOnMainThread();
}

template <class T> void WXFieldPar<T>::ParseEditedText()
{
   if (mpModel == nullptr)
      return;
   mPrevious = *mpModel;
   const std::string text = ReadText(mpControl);
   if constexpr (std::is_same_v<T, float>)
   {
      const std::optional<float> value = ReadFieldFloat(text);
      if (value && std::isfinite(*value / mFactor))
         *mpModel = *value / mFactor;
      else
      {
         const GuiCacheLock lock(GuiCacheMutex());
         mNeedsRefresh = true; // the refused text gives way to the model's value
      }
   }
   else
      *mpModel = ParseLeadingLong(text) / mFactor;
}

template class WXFieldPar<float>;
template class WXFieldPar<long>;

} // namespace Varnex
