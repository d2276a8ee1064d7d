#include "gui/ProgramIcon.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/iconbndl.h>
#include <wx/toplevel.h>

namespace Varnex
{

namespace
{
// Outside the tile's rounded corners: made transparent by the mask.
const wxColour kTransparent(255, 0, 255);

wxIcon DrawIcon(int size)
{
   wxBitmap bitmap(size, size, 24);
   {
      wxMemoryDC dc(bitmap);
      dc.SetBackground(wxBrush(kTransparent));
      dc.Clear();
      const double u = size / 16.0; // the design is on a 16 x 16 grid
      const auto at = [u](double x, double y) { return wxPoint(int(x * u + 0.5), int(y * u + 0.5)); };
      dc.SetPen(*wxTRANSPARENT_PEN);
      dc.SetBrush(wxBrush(wxColour(20, 40, 110)));
      dc.DrawRoundedRectangle(0, 0, size, size, 3 * u);

      // The cell: a front square and the back one up and to the right, joined at the corners.
      const wxPoint front[4] = {at(2, 5.5), at(10.5, 5.5), at(10.5, 14), at(2, 14)};
      const wxPoint back[4] = {at(5.5, 2), at(14, 2), at(14, 10.5), at(5.5, 10.5)};
      dc.SetPen(wxPen(wxColour(200, 210, 230), std::max(1, int(u * 0.75))));
      for (int i = 0; i < 4; ++i)
      {
         dc.DrawLine(front[i], front[(i + 1) % 4]);
         dc.DrawLine(back[i], back[(i + 1) % 4]);
         dc.DrawLine(front[i], back[i]);
      }

      // Three atoms and their two bonds.
      const wxPoint atoms[3] = {at(5, 10), at(8.5, 7.5), at(11.5, 9.5)};
      dc.SetPen(wxPen(wxColour(240, 240, 240), std::max(1, int(u))));
      dc.DrawLine(atoms[0], atoms[1]);
      dc.DrawLine(atoms[1], atoms[2]);
      const wxColour colours[3] = {wxColour(230, 60, 40), wxColour(250, 200, 40),
                                   wxColour(60, 160, 250)};
      const double radii[3] = {1.7, 2.0, 1.5};
      dc.SetPen(*wxTRANSPARENT_PEN);
      for (int i = 0; i < 3; ++i)
      {
         dc.SetBrush(wxBrush(colours[i]));
         dc.DrawCircle(atoms[i], std::max(1, int(radii[i] * u)));
      }
   }
   bitmap.SetMask(new wxMask(bitmap, kTransparent));
   wxIcon icon;
   icon.CopyFromBitmap(bitmap);
   return icon;
}
} // namespace

const wxIconBundle& ProgramIcons()
{
   static const wxIconBundle icons = [] {
      wxIconBundle bundle;
      for (const int size : {16, 32, 48})
         bundle.AddIcon(DrawIcon(size));
      return bundle;
   }();
   return icons;
}

void SetProgramIcon(wxTopLevelWindow* window)
{
   window->SetIcons(ProgramIcons());
}

} // namespace Varnex
