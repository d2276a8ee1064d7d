#ifndef VARNEX_GUI_BOXDIALOGS_H
#define VARNEX_GUI_BOXDIALOGS_H

#include <array>
#include <string>
#include <variant>

#include <wx/dialog.h>

#include "gui/view3d/FractionalBox.h"

class wxTextCtrl;

namespace Varnex
{

// Why the numbers typed into a box or position dialog were refused: the message box's text and
// caption.
struct InputRefusal
{
   std::string message;
   std::string caption;
};

// A box as typed: x min, x max, y min, y max, z min, z max. Each text must begin with a number
// (the rest is ignored); an axis whose ends are equal is refused, reversed ends are swapped, and
// an axis spanning more than kMaxBoxSpan cells is refused (the view would draw millions of copies).
inline constexpr float kMaxBoxSpan = 10.0f;
std::variant<FractionalBox, InputRefusal> ReadBoundingBox(const std::array<std::string, 6>& texts);
// A position as typed: x, y, z.
std::variant<std::array<float, 3>, InputRefusal>
ReadPosition(const std::array<std::string, 3>& texts);

// "Set bounding box": a fractional box, which OK accepts only when ReadBoundingBox does.
class UserSelectBoundingBox : public wxDialog
{
public:
   UserSelectBoundingBox(wxWindow* parent, const std::string& message, const FractionalBox& box);
   FractionalBox GetBox() const { return mBox; }

private:
   void OnOk(wxCommandEvent& event);

   std::array<wxTextCtrl*, 6> mFields{};
   FractionalBox mBox;
};

// "Set position": a fractional position, which OK accepts only when ReadPosition does.
class UserXYZBox : public wxDialog
{
public:
   UserXYZBox(wxWindow* parent, const std::string& message, const std::array<float, 3>& xyz);
   std::array<float, 3> GetValue() const { return mXYZ; }

private:
   void OnOk(wxCommandEvent& event);

   std::array<wxTextCtrl*, 3> mFields{};
   std::array<float, 3> mXYZ;
};

} // namespace Varnex

#endif
