#ifndef VARNEX_GUI_WXTEXTFIELDS_H
#define VARNEX_GUI_WXTEXTFIELDS_H

#include <string>

#include "gui/CachedValue.h"
#include "gui/WXField.h"

namespace Varnex
{

// The window told when the user commits one of its name fields.
class NameFieldOwner
{
public:
   // True when the id was handled.
   virtual bool OnNameChanged(int fieldId) = 0;

protected:
   ~NameFieldOwner() = default;
};

// Names link the objects of a saved file (a bond names its atoms, a row its bond atom): an
// empty one is refused with this message, the old name kept.
void RefuseEmptyName(wxWindow* parent);

// Edits a string owned by the model: the name of a molecule's atom or a Z-matrix row, which
// may not be empty.
class WXFieldString : public WXField
{
public:
   WXFieldString(wxWindow* parent, std::string& modelString, int fieldId, int width,
                 bool editable);
   void Detach() override { mpModel = nullptr; }
   void SyncFromModel() override;
   void RefreshControls() override;
   void RevertValue() override;
   void CommitEdit() override;
   // The cached text; the control follows at the next refresh.
   void SetValue(const std::string& text);

private:
   std::string* mpModel;
   CachedValue<std::string> mText;
   wxTextCtrl* mpControl;
};

// Edits a name that its owner window pushes in (SetValue) and takes out (GetValue) when the
// owner's OnNameChanged is told that the user committed one.
class WXFieldName : public WXField
{
public:
   WXFieldName(wxWindow* parent, const std::string& label, NameFieldOwner* owner, int fieldId,
               int width, bool editable);
   void SyncFromModel() override {}
   void RefreshControls() override;
   void RevertValue() override;
   void CommitEdit() override;
   void SetValue(const std::string& name);
   std::string GetValue() const;
   void SetLabelText(const std::string& label);

private:
   NameFieldOwner* mpOwner;
   CachedValue<std::string> mName;
   wxTextCtrl* mpControl;
};

// A numeric field; the committed text is parsed by the derived field.
class WXFieldParBase : public WXField
{
public:
   WXFieldParBase(wxWindow* parent, const std::string& label, int fieldId, int width);
   void CommitEdit() override;

protected:
   virtual void ParseEditedText() = 0;
   wxTextCtrl* mpControl;
};

// Edits a model float or long, shown multiplied by a display factor (1 unless set).
template <class T> class WXFieldPar : public WXFieldParBase
{
public:
   WXFieldPar(wxWindow* parent, const std::string& label, int fieldId, T* model, int width);
   void Detach() override { mpModel = nullptr; }
   void SyncFromModel() override;
   void RefreshControls() override;
   // Puts the previous value back into the model too.
   void RevertValue() override;
   // Radians shown as degrees: 180/pi.
   void SetDisplayFactor(T factor) { mFactor = factor; }

protected:
   void ParseEditedText() override;
   // The control is written again at the next refresh, with the value the field holds.
   void RewriteControl() { mValue.MarkChanged(); }

private:
   T* mpModel;
   CachedValue<T> mValue;
   T mFactor = 1;
};

extern template class WXFieldPar<float>;
extern template class WXFieldPar<long>;

} // namespace Varnex

#endif
