#include "gui/WXField.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/thread.h>
#include <wx/valtext.h>

#include "gui/WindowIds.h"

namespace Varnex
{

WXField::WXField(wxWindow* parent, const std::string& label, int fieldId)
    : WXCrystObjBasic(parent), mpSizer(new wxBoxSizer(wxHORIZONTAL)),
      mpLabel(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(label))), mFieldId(fieldId)
{
   mpSizer->Add(mpLabel, 0, wxALIGN_CENTER_VERTICAL);
   SetSizer(mpSizer);
}

WXField::~WXField()
{
   if (GetPendingField() == this)
      SetPendingField(nullptr);
}

bool WXField::Layout()
{
   mpSizer->Layout();
   mpSizer->Fit(this);
   return WXCrystObjBasic::Layout();
}

bool WXField::SetForegroundColour(const wxColour& colour)
{
   mpLabel->SetForegroundColour(colour);
   return WXCrystObjBasic::SetForegroundColour(colour);
}

void WXField::AddToRow(wxWindow* control)
{
   mpSizer->Add(control, 0, wxALIGN_CENTER_VERTICAL);
}

wxTextCtrl* WXField::MakeTextControl(int width, bool editable, bool numeric)
{
   long style = wxTE_PROCESS_ENTER;
   if (!editable)
      style = wxTE_READONLY;
   const wxTextValidator validator(numeric ? wxFILTER_NUMERIC : wxFILTER_ASCII);
   // A number in "%f" must be readable whole at the toolkit's font and padding.
   if (numeric)
      width = std::max(width, GetTextExtent("-0000.000000").x + 16);
   auto* control = new wxTextCtrl(this, kIdEditControl, "", wxDefaultPosition,
                                  wxSize(width, -1), style, validator);
   control->Bind(wxEVT_TEXT, &WXField::OnText, this);
   // A read-only control sends no Enter (the toolkit refuses to bind one).
   if (editable)
      control->Bind(wxEVT_TEXT_ENTER, &WXField::OnEnter, this);
   AddToRow(control);
   return control;
}

void WXField::WriteText(wxTextCtrl* control, const std::string& text)
{
   wxASSERT_MSG(wxIsMainThread(), "controls are written on the main thread only");
   // Text the user is typing is not taken away; the commit shows the model's value after.
   if (GetPendingField() == this)
      return;
   mIsProgramWriting = true;
   control->ChangeValue(wxString::FromUTF8(text));
   mIsProgramWriting = false;
}

std::string WXField::ReadText(const wxTextCtrl* control)
{
   return control->GetValue().utf8_string();
}

void WXField::RefreshIfOnMainThread()
{
   if (wxIsMainThread())
      RefreshControls();
}

void WXField::OnText(wxCommandEvent&)
{
   if (mIsProgramWriting || GetPendingField() == this)
      return;
   ValidatePendingInput();
   SetPendingField(this);
}

void WXField::OnEnter(wxCommandEvent&)
{
   ValidatePendingInput();
}

WXFieldChoice::WXFieldChoice(wxWindow* parent, int buttonId, const std::string& label, int width)
    : WXField(parent, label, buttonId),
      mpButton(new wxButton(this, buttonId, wxString::FromUTF8(label), wxDefaultPosition,
                            wxSize(width, -1)))
{
   // The width asked for at least, wider for a longer text; never the size of the moment,
   // which a layout in a narrow parent can have squeezed to nothing.
   mpButton->SetMinSize(wxSize(width, -1));
   AddToRow(mpButton);
   Layout();
}

void WXFieldChoice::SetValue(const std::string& text)
{
   mpButton->SetLabel(wxString::FromUTF8(text));
   Layout();
}

} // namespace Varnex
