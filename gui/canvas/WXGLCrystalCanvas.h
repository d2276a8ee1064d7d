#ifndef VARNEX_GUI_CANVAS_WXGLCRYSTALCANVAS_H
#define VARNEX_GUI_CANVAS_WXGLCRYSTALCANVAS_H

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/glcanvas.h>

#include "gui/CommandTable.h"
#include "gui/RedrawPacer.h"
#include "gui/canvas/CrystalViewOwner.h"
#include "gui/canvas/UnitCellMapGLList.h"
#include "gui/view3d/FractionalBox.h"
#include "gui/view3d/GLDrawingSink.h"

class wxFrame;
class wxMenu;

namespace Varnex
{

class UnitCellMapImport;

// The OpenGL view of one crystal: the crystal's drawing as its window hands it over (a snapshot,
// compiled here into two display lists at the next paint), the contours of the Fourier maps
// loaded into the view, a cursor at the view centre, and in the frame's status bar the centre
// and the maps' values there. The view turns with a virtual trackball, moves, zooms and widens
// with the mouse and keys; the right button opens the "Crystal" menu of view and map commands.
// Everything here runs on the main thread.
class WXGLCrystalCanvas : public wxGLCanvas
{
public:
   WXGLCrystalCanvas(CrystalViewOwner* crystalWindow, wxFrame* parent, wxWindowID id = wxID_ANY,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
   ~WXGLCrystalCanvas() override;

   // Makes the view's context current, building the font the first time; false while the window
   // cannot draw yet (not on screen).
   bool ActivateGLContext();
   // A repaint without erasing, queued; during a run at a capped rate.
   void RequestRedraw();

   FractionalBox GetDisplayBox() const { return mDisplayBox; }
   FractionalBox GetFourierBox() const { return mFourierBox; }
   // Reads a ".grd" map and shows it with a first contour at 1.0; a file that cannot be read
   // gives "Error reading Fourier file" and changes nothing.
   void LoadFourierMap(const std::string& fileName);

   // For the view's commands and their tests.
   enum class Command
   {
      Update,
      ToggleAtomLabels,
      ToggleCursor,
      SetViewCentre,
      ChangeDisplayLimits,
      ToggleCrystal,
      LoadFourierMap,
      ChangeContourValue,
      AddContourValue,
      ToggleFourierMaps,
      ChangeFourierColour,
      ToggleWireFrame,
      UnloadFourierMaps,
      ChangeFourierLimits
   };
   static int GetCommandId(Command command);
   wxMenu& GetPopupMenu() const { return *mpPopupMenu; }
   std::string GetStatusText() const { return mStatusText; }
   float GetDistance() const { return mDistance; }
   float GetViewAngle() const { return mViewAngle; }
   std::array<float, 3> GetViewCentre() const { return {mCentre[0], mCentre[1], mCentre[2]}; }
   std::size_t GetNbContours() const { return mContours.size(); }
   const UnitCellMapGLList& GetContour(std::size_t i) const { return *mContours.at(i).list; }
   float GetContourValue(std::size_t i) const { return mContours.at(i).value; }

private:
   static const CommandTable<WXGLCrystalCanvas, Command>& Commands();

   struct Contour
   {
      const UnitCellMapImport* map;
      float value;
      std::unique_ptr<UnitCellMapGLList> list;
   };

   void BuildPopupMenu();
   void BindEvents();
   void InitGL();
   void SetProjection(float zNear, float zFar);
   void ApplyProjection();
   void LoadCamera();
   void CompileNewScene();
   void DrawMaps();
   void DrawCrystalLists();
   void DrawCursor();
   void UpdateStatusText();
   void UpdateMenuLabels();
   void EnableMapCommands(bool enable);
   void Rotate(float fromX, float fromY, float toX, float toY);
   void ClampCamera();
   std::array<float, 3> UnprojectToCrystal(float x, float y);
   std::array<float, 3> CentreAsFractional() const;
   // The display box's centre in Cartesian coordinates: the origin of the drawing.
   std::array<float, 3> BoxCentreOrth() const;
   void RebuildContour(Contour& contour);

   void OnSize(wxSizeEvent& event);
   void OnPaint(wxPaintEvent& event);
   void OnMouse(wxMouseEvent& event);
   void OnChar(wxKeyEvent& event);
   void OnKeyDown(wxKeyEvent& event);

   void OnMenuRebuildView(wxCommandEvent& event);
   void OnMenuChangeDisplayLimits(wxCommandEvent& event);
   void OnMenuToggleCrystal(wxCommandEvent& event);
   void OnMenuToggleAtomLabels(wxCommandEvent& event);
   void OnMenuToggleCursor(wxCommandEvent& event);
   void OnMenuSetViewCentre(wxCommandEvent& event);
   // The map commands (FourierMapCommands.cpp).
   void OnMenuLoadFourierMap(wxCommandEvent& event);
   void OnMenuChangeContourValue(wxCommandEvent& event);
   void OnMenuAddContourValue(wxCommandEvent& event);
   void OnMenuToggleFourierMaps(wxCommandEvent& event);
   void OnMenuChangeFourierColour(wxCommandEvent& event);
   void OnMenuToggleWireFrame(wxCommandEvent& event);
   void OnMenuUnloadFourierMaps(wxCommandEvent& event);
   void OnMenuChangeFourierLimits(wxCommandEvent& event);
   // Nothing when the user cancels the chooser.
   std::optional<std::size_t> ChooseContour();
   std::optional<std::size_t> ChooseMap();

   wxFrame* mpParentFrame;
   CrystalViewOwner* mpWXCrystal;
   // Declared first: the lists below are deleted in it.
   std::unique_ptr<wxGLContext> mpContext;
   bool mIsGLInit = false;
   float mQuat[4] = {0, 0, 0, 1};
   float mLastMouseX = 0, mLastMouseY = 0;
   float mDistance = 60.0f;
   float mCentre[3] = {0, 0, 0};
   float mViewAngle = 15.0f;
   float mNear = 1.0f, mFar = 120.0f;
   std::unique_ptr<wxMenu> mpPopupMenu;
   bool mShowFourier = true;
   bool mShowCrystal = true;
   bool mShowAtomLabels = true;
   bool mShowCursor = false;
   FractionalBox mDisplayBox = kStandardDisplayBox;
   FractionalBox mFourierBox = {0, 0, 0, 1, 0, 1};
   std::vector<std::unique_ptr<UnitCellMapImport>> mMaps;
   std::vector<Contour> mContours;
   unsigned int mFontListBase = 0;
   GLDisplayList mCrystalList;
   GLDisplayList mLabelList;
   unsigned long mSceneGeneration = 0;
   // The cell's conversions as the last drawing handed over: a paint reads no model object.
   std::array<float, 9> mFracToOrth{1, 0, 0, 0, 1, 0, 0, 0, 1};
   std::array<float, 9> mOrthToFrac{1, 0, 0, 0, 1, 0, 0, 0, 1};
   bool mMirrored = false;
   std::string mStatusText;
   RedrawPacer mPacer{this};
};

} // namespace Varnex

#endif
