#ifndef VARNEX_GUI_WXFIELD_H
#define VARNEX_GUI_WXFIELD_H

#include <string>

#include "gui/WXCrystObjBasic.h"

class wxBoxSizer;
class wxButton;
class wxStaticText;
class wxTextCtrl;

namespace Varnex
{

// One labelled value editor on one row of an object window: the label, then the control.
class WXField : public WXCrystObjBasic
{
public:
   WXField(wxWindow* parent, const std::string& label, int fieldId);
   // A field destroyed with text still pending is no longer the pending field.
   ~WXField() override;

   bool Layout() override;
   bool SetForegroundColour(const wxColour& colour) override;

   // Back to the value before the last change; no caller in the program uses it yet.
   virtual void RevertValue() = 0;
   // Takes the text the user typed into the model (through ValidatePendingInput).
   virtual void CommitEdit() = 0;

   int GetFieldId() const { return mFieldId; }
   wxStaticText* GetLabelControl() const { return mpLabel; }

protected:
   // Adds a control after the label, centred in the row.
   void AddToRow(wxWindow* control);
   // The text control of text fields: id kIdEditControl, the Enter key reported, ASCII or
   // numeric characters only; read-only when not editable. Its edits make this field pending.
   wxTextCtrl* MakeTextControl(int width, bool editable, bool numeric);
   // Writes a text into the control without the write being taken for the user's input.
   void WriteText(wxTextCtrl* control, const std::string& text);
   // The control's text (main thread).
   static std::string ReadText(const wxTextCtrl* control);
   // Refreshes at once when called on the main thread.
   void RefreshIfOnMainThread();

   wxBoxSizer* mpSizer;
   wxStaticText* mpLabel;

private:
   void OnText(wxCommandEvent& event);
   void OnEnter(wxCommandEvent& event);

   int mFieldId;
   bool mIsProgramWriting = false;
};

// A button whose clicks the owning window handles (a command event with the button's id that
// rises to the owner); it keeps no value.
class WXFieldChoice : public WXField
{
public:
   WXFieldChoice(wxWindow* parent, int buttonId, const std::string& label, int width);
   void SetValue(const std::string& text);
   void SyncFromModel() override {}
   void RefreshControls() override {}
   void RevertValue() override {}
   void CommitEdit() override {}

private:
   wxButton* mpButton;
};

} // namespace Varnex

#endif
