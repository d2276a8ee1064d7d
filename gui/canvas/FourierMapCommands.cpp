// The Fourier-map commands of the 3-D view's menu.

#include <wx/busyinfo.h>
#include <wx/menu.h>

#include "gui/Dialogs.h"
#include "gui/NumberText.h"
#include "gui/OptimizationRunner.h"
#include "gui/canvas/WXGLCrystalCanvas.h"
#include "gui/view3d/UnitCellMapImport.h"

namespace Varnex
{

namespace
{
constexpr const char* kBusyText = "Processing Fourier Map...";

// Maps a colour byte to the range 0 to 1 that the lists use: 0 gives 0, 128 about 0.502 and 255
// exactly 1.
float Component(unsigned char c)
{
   return static_cast<float>(c) / 255.0f;
}
} // namespace

void WXGLCrystalCanvas::EnableMapCommands(bool enable)
{
   // The commands that work on loaded maps or their contours. Loading is left out, so it stays
   // available after an unload has disabled these.
   for (const Command c : {Command::ChangeContourValue, Command::AddContourValue,
                           Command::ToggleFourierMaps, Command::ChangeFourierColour,
                           Command::UnloadFourierMaps, Command::ToggleWireFrame,
                           Command::ChangeFourierLimits})
      mpPopupMenu->Enable(GetCommandId(c), enable);
}

// Has to run after a change of the contour's value or of the Fourier box, because the surface is
// computed from them. A new colour or wire-frame state needs just a redraw.
void WXGLCrystalCanvas::RebuildContour(Contour& contour)
{
   contour.list->GenList(*contour.map, contour.value, mFourierBox, mDisplayBox);
}

void WXGLCrystalCanvas::OnMenuLoadFourierMap(wxCommandEvent&)
{
   // A map's iso-surface is built over the crystal's cell, which a run owns.
   if (RefuseWhileOptimizing(this))
      return;
   const std::optional<std::string> file = GetDialogs().GetOpenFile(
      this, "Choose a file containing a Fourier Map", "Fourier Map files (*.grd)|*.grd");
   if (file)
      LoadFourierMap(*file);
}

void WXGLCrystalCanvas::LoadFourierMap(const std::string& fileName)
{
   const Crystal* crystal = mpWXCrystal->GetCrystal();
   if (crystal == nullptr)
      return;
   // The map stays local until the import has succeeded, so an unreadable file leaves the loaded
   // maps and contours as they were.
   auto map = std::make_unique<UnitCellMapImport>(*crystal);
   {
      // The inner scope takes the busy notice down before the error message can open.
      const wxBusyInfo busy(kBusyText, this);
      if (!map->ImportGrdFile(fileName))
         map.reset();
   }
   if (map == nullptr)
   {
      GetDialogs().ShowMessage(this, "Error reading Fourier file", "File error",
                               Dialogs::Icon::Error);
      return;
   }
   const wxBusyInfo busy(kBusyText, this);
   // The maps are held by pointer, so the address a contour keeps stays valid when the vector
   // grows.
   mMaps.push_back(std::move(map));
   const UnitCellMapImport& added = *mMaps.back();
   auto list = std::make_unique<UnitCellMapGLList>(true, 1.0f, 0.0f, 0.0f, 0.5f);
   list->SetName(added.GetName());
   mContours.push_back({&added, 1.0f, std::move(list)});
   // The first contour of each map: red, then blue, then green.
   switch (mContours.size())
   {
   // The count is of contours, the new one included, not of maps. With one map that already has an
   // added contour, the next map brings the count to three and is drawn green.
   case 1:
      mContours.back().list->SetColour(1, 0, 0, 1);
      break;
   case 2:
      mContours.back().list->SetColour(0, 0, 1, 1);
      break;
   default:
      mContours.back().list->SetColour(0, 1, 0, 1);
   }
   RebuildContour(mContours.back());
   EnableMapCommands(true);
   RequestRedraw();
}

std::optional<std::size_t> WXGLCrystalCanvas::ChooseContour()
{
   // With a single contour there is nothing to ask. Index 0 is also returned when there is none,
   // so callers must check it against the size before use.
   if (mContours.size() < 2)
      return 0;
   std::vector<std::string> rows;
   for (const Contour& c : mContours)
   {
      const auto& rgb = c.list->GetColour();
      // A freshly loaded first map reads as its name followed by
      // ":contour=1.000,rgb=(1.000,0.000,0.000)", which tells apart several contours of one map.
      rows.push_back(c.list->GetName() + ":contour=" + FormatNumber("%5.3f", double(c.value)) +
                     ",rgb=(" + FormatNumber("%5.3f", double(rgb[0])) + "," +
                     FormatNumber("%5.3f", double(rgb[1])) + "," +
                     FormatNumber("%5.3f", double(rgb[2])) + ")");
   }
   const std::optional<int> choice =
      GetDialogs().GetChoice(this, "Choose displayed map", "Choose displayed map", rows);
   // The sign is tested before the cast, which would turn a negative choice into a huge index.
   if (!choice || *choice < 0 || std::size_t(*choice) >= mContours.size())
      return std::nullopt;
   return std::size_t(*choice);
}

std::optional<std::size_t> WXGLCrystalCanvas::ChooseMap()
{
   // Same rule as in ChooseContour: index 0 may stand for an empty list, and the caller checks it.
   if (mMaps.size() < 2)
      return 0;
   std::vector<std::string> names;
   for (const auto& map : mMaps)
      names.push_back(map->GetName());
   const std::optional<int> choice = GetDialogs().GetChoice(this, "Choose map", "Choose map", names);
   if (!choice || *choice < 0 || std::size_t(*choice) >= mMaps.size())
      return std::nullopt;
   return std::size_t(*choice);
}

void WXGLCrystalCanvas::OnMenuChangeContourValue(wxCommandEvent&)
{
   if (RefuseWhileOptimizing(this))
      return;
   const std::optional<std::size_t> e = ChooseContour();
   if (!e || *e >= mContours.size())
      return;
   Contour& contour = mContours[*e];
   const std::optional<std::string> text =
      GetDialogs().GetText(this, "New contour value", "New contour value",
                           FormatNumber("%lf", double(contour.value)));
   // A cancelled dialog and a text that is no number both end up empty here, and the contour keeps
   // its value and surface.
   const std::optional<float> value = text ? ReadFieldFloat(*text) : std::nullopt;
   if (!value)
      return;
   const wxBusyInfo busy(kBusyText, this);
   // Stored before the rebuild, which reads the value from the contour.
   contour.value = *value;
   RebuildContour(contour);
   RequestRedraw();
}

void WXGLCrystalCanvas::OnMenuAddContourValue(wxCommandEvent&)
{
   if (RefuseWhileOptimizing(this))
      return;
   // Map, value and colour are all asked for before anything is created, so cancelling at one of
   // these steps adds nothing.
   const std::optional<std::size_t> m = ChooseMap();
   if (!m || *m >= mMaps.size())
      return;
   const std::optional<std::string> text = GetDialogs().GetText(
      this, "Add contour value", "Add contour value", FormatNumber("%lf", 1.0));
   const std::optional<float> typed = text ? ReadFieldFloat(*text) : std::nullopt;
   if (!typed)
      return;
   const float value = *typed;
   const std::optional<wxColour> colour = GetDialogs().GetColour(this, wxColour(255, 0, 0));
   if (!colour || !colour->IsOk())
      return;
   const wxBusyInfo busy(kBusyText, this);
   const UnitCellMapImport& map = *mMaps[*m];
   auto list = std::make_unique<UnitCellMapGLList>(true, 1.0f, 0.0f, 0.0f, 0.5f);
   list->SetName(map.GetName());
   list->SetColour(Component(colour->Red()), Component(colour->Green()), Component(colour->Blue()),
                   0.5f);
   // The contour refers to the chosen map without copying it, so one map can carry several
   // contours.
   mContours.push_back({&map, value, std::move(list)});
   RebuildContour(mContours.back());
   RequestRedraw();
}

void WXGLCrystalCanvas::OnMenuToggleFourierMaps(wxCommandEvent&)
{
   // Changes the flag alone; the contour lists are kept, so showing the maps again needs no
   // rebuild.
   mShowFourier = !mShowFourier;
   UpdateMenuLabels();
   RequestRedraw();
}

void WXGLCrystalCanvas::OnMenuChangeFourierColour(wxCommandEvent&)
{
   // Not refused during a run, unlike the commands that rebuild a surface: a colour change does
   // not use the crystal's cell.
   const std::optional<std::size_t> e = ChooseContour();
   if (!e || *e >= mContours.size())
      return;
   UnitCellMapGLList& list = *mContours[*e].list;
   const auto& c = list.GetColour();
   // Scales back to bytes for the dialog, and the cast drops the fraction: 0.5 gives 127.5 and so
   // 127.
   const wxColour initial(static_cast<unsigned char>(c[0] * 255), static_cast<unsigned char>(c[1] * 255),
                          static_cast<unsigned char>(c[2] * 255));
   const std::optional<wxColour> colour = GetDialogs().GetColour(this, initial);
   if (!colour || !colour->IsOk())
      return;
   list.SetColour(Component(colour->Red()), Component(colour->Green()), Component(colour->Blue()),
                  0.5f);
   RequestRedraw();
}

void WXGLCrystalCanvas::OnMenuToggleWireFrame(wxCommandEvent&)
{
   // Each list flips its own state, so lists that differ before the command still differ after it.
   for (Contour& contour : mContours)
      contour.list->ToggleShowWire();
   RequestRedraw();
}

void WXGLCrystalCanvas::OnMenuChangeFourierLimits(wxCommandEvent&)
{
   if (RefuseWhileOptimizing(this))
      return;
   // Works on a copy, so a cancelled dialog leaves the current box alone. A box without width
   // along x is offered one cell wide: 0 to 0 becomes 0 to 1.
   FractionalBox proposed = mFourierBox;
   if (proposed.xMin == proposed.xMax)
      proposed.xMax = proposed.xMin + 1;
   const std::optional<FractionalBox> box = GetDialogs().GetBoundingBox(
      this, "Set bounding box for display of\nFourier map (fractional coordinates)", proposed);
   if (!box)
      return;
   // Refused before anything is built: a box many cells wide would hold the window for minutes
   // and take gigabytes.
   for (const auto& map : mMaps)
      if (const std::string refusal = map->RefuseIsosurfaceBox(*box, mDisplayBox);
          !refusal.empty())
      {
         GetDialogs().ShowMessage(this, refusal, "Change Fourier Limits",
                                  Dialogs::Icon::Exclamation);
         return;
      }
   // Reached only when no loaded map has refused the box. A refusal therefore keeps the old box
   // together with the surfaces built for it.
   mFourierBox = *box;
   const wxBusyInfo busy(kBusyText, this);
   // All contours share this one box, so they are all rebuilt, not just those of one map.
   for (Contour& contour : mContours)
      RebuildContour(contour);
   RequestRedraw();
}

void WXGLCrystalCanvas::OnMenuUnloadFourierMaps(wxCommandEvent&)
{
   if (!GetDialogs().AskYesNo(this, "Are you sure you want to unload all Fourier Map Data?",
                              "Unload Fourier Map"))
      return;
   // The lists go in this view's own context.
   ActivateGLContext();
   // The contours go before the maps because each holds a pointer to its map.
   mContours.clear();
   mMaps.clear();
   // Without maps these commands have nothing to act on; the next successful load enables them
   // again.
   EnableMapCommands(false);
   UpdateMenuLabels();
   RequestRedraw();
}

} // namespace Varnex
