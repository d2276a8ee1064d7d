/*
 * Builds the two dialogs that ask for a fractional box or position, and turns their texts into
 * numbers. Each constructor fills the fields from the initial value and binds the OK button. On OK
 * the field texts go through a reading function that needs no window and returns either the value
 * or the reason for refusing it. A refusal is shown as a message and the dialog stays open; a
 * value is stored before the dialog closes, so the caller can fetch it once the modal loop has
 * ended.
 */
#include "gui/BoxDialogs.h"

#include <utility>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "gui/Dialogs.h"
#include "gui/NumberText.h"

namespace Varnex
{

namespace
{
// The number a text begins with, if it begins with one.
bool ReadNumber(const std::string& text, float& value)
{
   const TypedNumber read = ReadTypedFloat(text);
   // On failure the output is left untouched, so callers must test the result before using it.
   if (read.status != TypedNumber::Status::Number)
      return false;
   value = static_cast<float>(read.value);
   return true;
}

wxTextCtrl* AddField(wxWindow* parent, wxSizer* grid, const std::string& text)
{
   // The parent window owns the control; the returned pointer is only for reading the text later,
   // while the dialog lives.
   auto* field = new wxTextCtrl(parent, wxID_ANY, wxString::FromUTF8(text));
   grid->Add(field, 0, wxALIGN_CENTER_VERTICAL);
   return field;
}

void AddLabel(wxWindow* parent, wxSizer* grid, const char* text)
{
   grid->Add(new wxStaticText(parent, wxID_ANY, text), 0,
             wxALIGN_CENTER_VERTICAL | wxALIGN_CENTER_HORIZONTAL);
}

// The message above the grid and the OK and Cancel row below it.
void LayOut(wxDialog* dialog, const std::string& message, wxSizer* grid)
{
   auto* column = new wxBoxSizer(wxVERTICAL);
   column->AddSpacer(10);
   column->Add(new wxStaticText(dialog, wxID_ANY, wxString::FromUTF8(message)), 0,
               wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT, 10);
   column->AddSpacer(10);
   column->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT, 10);
   column->AddSpacer(20);
   auto* buttons = new wxBoxSizer(wxHORIZONTAL);
   buttons->Add(new wxButton(dialog, wxID_OK, "OK"));
   buttons->AddSpacer(10);
   buttons->Add(new wxButton(dialog, wxID_CANCEL, "Cancel"));
   column->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxBOTTOM, 10);
   // The dialog takes ownership of the nested sizers here and shrinks or grows to fit them, so the
   // size passed to the constructor is not the final one.
   dialog->SetSizerAndFit(column);
}

template <std::size_t N> std::array<std::string, N> TextsOf(const std::array<wxTextCtrl*, N>& fields)
{
   // Texts keep the order of the fields, which must therefore match the order the reading function
   // expects.
   std::array<std::string, N> texts;
   for (std::size_t i = 0; i < N; ++i)
      texts[i] = fields[i]->GetValue().utf8_string();
   return texts;
}
} // namespace

// Axes are checked in turn and the first problem found is the one reported, so the user sees one
// message per OK.
std::variant<FractionalBox, InputRefusal> ReadBoundingBox(const std::array<std::string, 6>& texts)
{
   const char* const axes[3] = {"X", "Y", "Z"};
   float values[6];
   for (int axis = 0; axis < 3; ++axis)
   {
      const std::string a = axes[axis];
      // Each axis owns two neighbouring slots: Y, axis 1, uses 2 for its minimum and 3 for its
      // maximum, in both the texts and the values.
      float& lo = values[2 * axis];
      float& hi = values[2 * axis + 1];
      if (!ReadNumber(texts[std::size_t(2 * axis)], lo))
         return InputRefusal{"Invalid value for " + a + "min!", "Bounding volume error"};
      if (!ReadNumber(texts[std::size_t(2 * axis + 1)], hi))
         return InputRefusal{"Invalid value for " + a + "max!", "Bounding volume error"};
      if (lo == hi)
         return InputRefusal{"Sorry, " + a + "min must be less than " + a + "max!",
                             "Zero bounding volume"};
      // Equal ends are already refused, so after the swap the minimum is strictly below the
      // maximum: 1 and -0.5 become -0.5 and 1.
      if (lo > hi)
         std::swap(lo, hi);
      // Must follow the swap, or a reversed pair would give a negative span and pass. Typed 12 and
      // 0 span 12 and are refused; a span of exactly 10 is accepted.
      if (hi - lo > kMaxBoxSpan)
         return InputRefusal{"Sorry, the box may span at most 10 cells along " + a + "!",
                             "Bounding volume error"};
   }
   return FractionalBox{values[0], values[1], values[2], values[3], values[4], values[5]};
}

std::variant<std::array<float, 3>, InputRefusal>
ReadPosition(const std::array<std::string, 3>& texts)
{
   const char* const axes[3] = {"X", "Y", "Z"};
   std::array<float, 3> xyz{};
   for (std::size_t i = 0; i < 3; ++i)
      if (!ReadNumber(texts[i], xyz[i]))
         return InputRefusal{std::string("Invalid value for ") + axes[i] + "!", "Position error"};
   return xyz;
}

UserSelectBoundingBox::UserSelectBoundingBox(wxWindow* parent, const std::string& message,
                                             const FractionalBox& box)
    : wxDialog(parent, wxID_ANY, "Set bounding box", wxDefaultPosition, wxSize(250, 250)),
      mBox(box)
{
   auto* grid = new wxFlexGridSizer(4, 3, 10, 10);
   // Fills the corner above the row labels, so that the two headings land over their columns.
   grid->AddSpacer(0);
   AddLabel(this, grid, "minimum");
   AddLabel(this, grid, "maximum");
   const float values[6] = {box.xMin, box.xMax, box.yMin, box.yMax, box.zMin, box.zMax};
   const char* const rows[3] = {"a", "b", "c"};
   for (std::size_t axis = 0; axis < 3; ++axis)
   {
      AddLabel(this, grid, rows[axis]);
      mFields[2 * axis] = AddField(this, grid, FormatNumber("%f", values[2 * axis]));
      mFields[2 * axis + 1] = AddField(this, grid, FormatNumber("%f", values[2 * axis + 1]));
   }
   LayOut(this, message, grid);
   // The handler does not skip the event, so the toolkit's own OK handling does not run and the
   // dialog closes only through EndModal.
   Bind(wxEVT_BUTTON, &UserSelectBoundingBox::OnOk, this, wxID_OK);
}

void UserSelectBoundingBox::OnOk(wxCommandEvent&)
{
   const auto result = ReadBoundingBox(TextsOf(mFields));
   if (const auto* refusal = std::get_if<InputRefusal>(&result))
   {
      GetDialogs().ShowMessage(this, refusal->message, refusal->caption, Dialogs::Icon::Error);
      return;
   }
   // Reached only with an accepted box; after a refusal or Cancel the member still holds the
   // earlier one.
   mBox = std::get<FractionalBox>(result);
   EndModal(wxID_OK);
}

UserXYZBox::UserXYZBox(wxWindow* parent, const std::string& message,
                       const std::array<float, 3>& xyz)
    : wxDialog(parent, wxID_ANY, "Set position", wxDefaultPosition, wxSize(250, 250)), mXYZ(xyz)
{
   auto* grid = new wxFlexGridSizer(3, 2, 10, 10);
   const char* const rows[3] = {"x", "y", "z"};
   for (std::size_t i = 0; i < 3; ++i)
   {
      // The grid fills row by row in two columns, so each label must be added just before its
      // field.
      AddLabel(this, grid, rows[i]);
      mFields[i] = AddField(this, grid, FormatNumber("%.3f", xyz[i]));
   }
   LayOut(this, message, grid);
   Bind(wxEVT_BUTTON, &UserXYZBox::OnOk, this, wxID_OK);
}

void UserXYZBox::OnOk(wxCommandEvent&)
{
   const auto result = ReadPosition(TextsOf(mFields));
   if (const auto* refusal = std::get_if<InputRefusal>(&result))
   {
      GetDialogs().ShowMessage(this, refusal->message, refusal->caption, Dialogs::Icon::Error);
      return;
   }
   // Stored before EndModal, because the caller reads the position as soon as ShowModal returns.
   mXYZ = std::get<std::array<float, 3>>(result);
   EndModal(wxID_OK);
}

} // namespace Varnex
