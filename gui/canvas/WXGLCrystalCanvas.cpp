/*
 * Shows a crystal and its map contours in an OpenGL window and turns mouse, key and menu input
 * into camera or display changes. Input handlers change the shared camera state (mQuat, mCentre,
 * mDistance, mViewAngle) or a display flag and then ask for a repaint; OnPaint makes the context
 * current, compiles a newer scene if there is one, and draws maps, crystal, labels and cursor in
 * that order. mCentre is a shift in the drawing's Cartesian axes, and CentreAsFractional and
 * OnMenuSetViewCentre convert it to and from cell coordinates.
 */
#include "gui/canvas/WXGLCrystalCanvas.h"

#include <algorithm>

#include <GL/glu.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include "gui/Dialogs.h"
#include "gui/NumberText.h"
#include "gui/WindowIds.h"
#include "gui/canvas/GLBitmapFont.h"
#include "gui/view3d/CrystalScene.h"
#include "gui/view3d/Trackball.h"
#include "gui/view3d/UnitCellMapImport.h"

namespace Varnex
{

namespace
{
// Marks the queued event that carries a redraw request from RequestRedraw to the handler set in
// BindEvents.
const WindowIdCounter kIdRedraw;

// The view never collapses: a view angle of 0 or 180 degrees, or an eye on the centre, would
// leave a black window that no key brings back.
constexpr float kMinViewAngle = 1.0f;
constexpr float kMaxViewAngle = 170.0f;
constexpr float kMinDistance = 0.5f;

// InitGL turns on depth testing and OnPaint ends by swapping buffers, so the window needs both a
// depth buffer and a back buffer.
wxGLAttributes PixelFormat()
{
   wxGLAttributes attributes;
   attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(16).EndList();
   return attributes;
}
} // namespace

const CommandTable<WXGLCrystalCanvas, WXGLCrystalCanvas::Command>& WXGLCrystalCanvas::Commands()
{
   // One popup menu: the menu field is unused.
   using Canvas = WXGLCrystalCanvas;
   using Table = CommandTable<Canvas, Command>;
   // The Hide and Show texts here have to agree with the initial values of the mShow flags,
   // because UpdateMenuLabels first runs after a toggle.
   static const Table table({
       {0, "&Update", &Canvas::OnMenuRebuildView, Command::Update},
       {0, "Change display &Limits", &Canvas::OnMenuChangeDisplayLimits,
        Command::ChangeDisplayLimits},
       {0, "Hide Crystal", &Canvas::OnMenuToggleCrystal, Command::ToggleCrystal},
       {0, "Hide Atom Labels", &Canvas::OnMenuToggleAtomLabels, Command::ToggleAtomLabels},
       {0, "Show Cursor", &Canvas::OnMenuToggleCursor, Command::ToggleCursor},
       {0, "Set view cntr and cursor pos.", &Canvas::OnMenuSetViewCentre, Command::SetViewCentre},
       Table::Separator(0),
       {0, "Load Fourier Map", &Canvas::OnMenuLoadFourierMap, Command::LoadFourierMap},
       {0, "Change Contour Value", &Canvas::OnMenuChangeContourValue, Command::ChangeContourValue},
       {0, "Add Contour Value", &Canvas::OnMenuAddContourValue, Command::AddContourValue},
       {0, "Hide Fourier Map", &Canvas::OnMenuToggleFourierMaps, Command::ToggleFourierMaps},
       {0, "Change Fourier Color", &Canvas::OnMenuChangeFourierColour,
        Command::ChangeFourierColour},
       {0, "Toggle WireFrame/Filled", &Canvas::OnMenuToggleWireFrame, Command::ToggleWireFrame},
       {0, "Unload Fourier Map(s)", &Canvas::OnMenuUnloadFourierMaps, Command::UnloadFourierMaps},
       {0, "Change Fourier Limits", &Canvas::OnMenuChangeFourierLimits,
        Command::ChangeFourierLimits},
   });
   return table;
}

int WXGLCrystalCanvas::GetCommandId(Command command)
{
   return Commands().GetId(command);
}

WXGLCrystalCanvas::WXGLCrystalCanvas(CrystalViewOwner* crystalWindow, wxFrame* parent,
                                     wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxGLCanvas(parent, PixelFormat(), id, pos, size, 0, "GLCanvas"), mpParentFrame(parent),
      mpWXCrystal(crystalWindow)
{
   BuildPopupMenu();
   BindEvents();
   // This works before any paint: the conversion matrices start as identity and there are no maps
   // to read yet.
   UpdateStatusText();
}

WXGLCrystalCanvas::~WXGLCrystalCanvas()
{
   mpWXCrystal->DetachGLCanvas();
   // The lists are this view's own: they are deleted in its context, never in another view's
   // whose lists have the same names. A context that cannot be made current takes them along.
   if (mpContext != nullptr && SetCurrent(*mpContext))
   {
      // The font lists are a bare number and must be freed by hand. The GLDisplayList members are
      // destroyed after this body, while mpContext, declared before them, is still alive.
      DeleteBitmapFontLists(mFontListBase);
      return;
   }
   for (Contour& contour : mContours)
      contour.list->Forget();
   mCrystalList.Forget();
   mLabelList.Forget();
}

void WXGLCrystalCanvas::BuildPopupMenu()
{
   mpPopupMenu = std::make_unique<wxMenu>("Crystal");
   Commands().AddTo(*mpPopupMenu);
   // With no map loaded yet, the map commands have nothing to act on.
   EnableMapCommands(false);
}

void WXGLCrystalCanvas::BindEvents()
{
   Bind(wxEVT_SIZE, &WXGLCrystalCanvas::OnSize, this);
   Bind(wxEVT_PAINT, &WXGLCrystalCanvas::OnPaint, this);
   // Swallowing the erase event avoids a flicker, since OnPaint clears the whole buffer itself.
   Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
   Bind(wxEVT_LEFT_DOWN, &WXGLCrystalCanvas::OnMouse, this);
   Bind(wxEVT_LEFT_UP, &WXGLCrystalCanvas::OnMouse, this);
   Bind(wxEVT_MIDDLE_DOWN, &WXGLCrystalCanvas::OnMouse, this);
   Bind(wxEVT_MIDDLE_UP, &WXGLCrystalCanvas::OnMouse, this);
   Bind(wxEVT_RIGHT_DOWN, &WXGLCrystalCanvas::OnMouse, this);
   Bind(wxEVT_RIGHT_UP, &WXGLCrystalCanvas::OnMouse, this);
   Bind(wxEVT_MOTION, &WXGLCrystalCanvas::OnMouse, this);
   Bind(wxEVT_CHAR, &WXGLCrystalCanvas::OnChar, this);
   Bind(wxEVT_KEY_DOWN, &WXGLCrystalCanvas::OnKeyDown, this);
   Bind(wxEVT_KEY_UP, [](wxKeyEvent&) {});
   Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent&) { mPacer.Request(); }, kIdRedraw.GetId());
   Commands().Bind(*this);
}

// Creates the context on first use rather than in the constructor, because wxWidgets can make it
// current only on a window that is shown. Callers must give up their GL work on false.
bool WXGLCrystalCanvas::ActivateGLContext()
{
   if (!IsShownOnScreen())
      return false;
   if (mpContext == nullptr)
      mpContext = std::make_unique<wxGLContext>(this);
   if (!mpContext->IsOK() || !SetCurrent(*mpContext))
      return false;
   // A failed build leaves the base at 0, so the next activation tries again.
   if (mFontListBase == 0)
      mFontListBase = BuildBitmapFontLists();
   return true;
}

void WXGLCrystalCanvas::RequestRedraw()
{
   // wxQueueEvent takes ownership of the event. Its handler passes the request to mPacer instead
   // of repainting directly.
   wxQueueEvent(this, new wxUpdateUIEvent(kIdRedraw.GetId()));
}

void WXGLCrystalCanvas::InitGL()
{
   glEnable(GL_DEPTH_TEST);
   glEnable(GL_LIGHTING);
   // Lights back faces with their own material, which the darker inside of the map surfaces
   // depends on.
   glLightModelf(GL_LIGHT_MODEL_TWO_SIDE, 1.0f);
   const GLfloat ambient[] = {0.4f, 0.4f, 0.4f, 1.0f};
   const GLfloat diffuse[] = {0.6f, 0.6f, 0.6f, 1.0f};
   const GLfloat specular[] = {0.2f, 0.2f, 0.2f, 1.0f};
   // The last component 0 makes this a direction rather than a place. GL transforms it by the
   // model-view matrix current now, before LoadCamera has loaded a rotation, so the light stays
   // fixed to the viewer while the crystal turns.
   const GLfloat position[] = {-10.0f, 10.0f, 10.0f, 0.0f};
   glLightfv(GL_LIGHT1, GL_AMBIENT, ambient);
   glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
   glLightfv(GL_LIGHT1, GL_SPECULAR, specular);
   glLightfv(GL_LIGHT1, GL_POSITION, position);
   glEnable(GL_LIGHT1);
   glEnable(GL_NORMALIZE);
   glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
   glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
   TrackballRotation(mQuat, 0, 0, 0, 0);
}

// The planes are stored even when no context is available; OnPaint applies them later through
// ApplyProjection.
void WXGLCrystalCanvas::SetProjection(float zNear, float zFar)
{
   mNear = zNear;
   mFar = zFar;
   if (ActivateGLContext())
      ApplyProjection();
}

void WXGLCrystalCanvas::ApplyProjection()
{
   // The viewport is in physical pixels: a 400 by 300 client area at scale 2 gives 800 by 600.
   // With a zero side the perspective is left out, which avoids dividing by zero.
   const wxSize size = GetClientSize() * GetContentScaleFactor();
   glViewport(0, 0, size.x, size.y);
   glMatrixMode(GL_PROJECTION);
   glLoadIdentity();
   if (size.x > 0 && size.y > 0)
      gluPerspective(mViewAngle, double(size.x) / size.y, mNear, mFar);
}

// GL applies the last call first: a point is shifted by mCentre, then rotated, then pushed away by
// mDistance. The model-view matrix must be the selected one.
void WXGLCrystalCanvas::LoadCamera()
{
   float m[16];
   QuaternionToMatrix(m, mQuat);
   glLoadIdentity();
   glTranslatef(0, 0, -mDistance);
   glMultMatrixf(m);
   glTranslatef(mCentre[0], mCentre[1], mCentre[2]);
}

void WXGLCrystalCanvas::OnSize(wxSizeEvent& event)
{
   // At the starting distance of 60 the planes are 1 and 120, the same as the initial mNear and
   // mFar.
   SetProjection(1.0f, 2 * mDistance);
   event.Skip();
}

void WXGLCrystalCanvas::OnPaint(wxPaintEvent&)
{
   // The paint context always exists, so that the window is validated.
   wxPaintDC dc(this);
   if (!ActivateGLContext())
      return;
   if (!mIsGLInit)
   {
      mIsGLInit = true;
      InitGL();
   }
   // Comes before the drawing because it also replaces the matrices and mirror flag that the maps
   // and the status text use.
   CompileNewScene();
   ApplyProjection();
   // ApplyProjection leaves the projection matrix selected, so LoadCamera would otherwise
   // overwrite the perspective.
   glMatrixMode(GL_MODELVIEW);
   glClearColor(0, 0, 0, 1);
   glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
   LoadCamera();
   // The maps go first because they rely on the matrix from LoadCamera and restore it, whereas the
   // label and cursor steps load matrices of their own.
   if (mShowFourier)
      DrawMaps();
   if (mShowCrystal)
      DrawCrystalLists();
   if (mShowCursor)
      DrawCursor();
   UpdateStatusText();
   glFlush();
   SwapBuffers();
}

void WXGLCrystalCanvas::CompileNewScene()
{
   const auto snapshot = mpWXCrystal->GetScene().TakeNewer(mSceneGeneration);
   // Null means there is no newer drawing, and the compiled lists and matrices stay in use.
   if (snapshot == nullptr)
      return;
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   mCrystalList.Compile(snapshot->crystal, mFontListBase);
   mLabelList.Compile(snapshot->labels, mFontListBase);
   glPopMatrix();
   // Taken from the same snapshot as the lists, so that maps and centre coordinates match the
   // atoms on screen.
   mFracToOrth = snapshot->fracToOrth;
   mOrthToFrac = snapshot->orthToFrac;
   mMirrored = snapshot->mirrored;
}

void WXGLCrystalCanvas::DrawMaps()
{
   glPushMatrix();
   // GL_POLYGON_BIT includes the front-face winding, so the pop undoes glFrontFace before the
   // crystal is drawn.
   glPushAttrib(GL_POLYGON_BIT);
   // The maps sit where the crystal's drawing puts the atoms: centred on the box and, for the
   // enantiomer, mirrored through x = 0, their faces' winding reversed with it.
   if (mMirrored)
   {
      glScalef(-1, 1, 1);
      glFrontFace(GL_CW);
   }
   const std::array<float, 3> c = BoxCentreOrth();
   // Issued after the scaling, so it acts on the vertices first: the box centre moves to the
   // origin and the mirroring then happens about it.
   glTranslatef(-c[0], -c[1], -c[2]);
   for (Contour& contour : mContours)
      contour.list->Draw();
   glPopAttrib();
   glPopMatrix();
}

std::array<float, 3> WXGLCrystalCanvas::BoxCentreOrth() const
{
   const FractionalBox& b = mDisplayBox;
   std::array<float, 3> c{(b.xMin + b.xMax) * 0.5f, (b.yMin + b.yMax) * 0.5f,
                          (b.zMin + b.zMax) * 0.5f};
   // Converts in place: a box from 0 to 1 along x has its centre at 0.5, which a diagonal matrix
   // of 10 turns into 5.
   ApplyMatrix(mFracToOrth, c[0], c[1], c[2]);
   return c;
}

void WXGLCrystalCanvas::DrawCrystalLists()
{
   mCrystalList.Call();
   if (!mShowAtomLabels)
      return;
   float m[16];
   QuaternionToMatrix(m, mQuat);
   glLoadIdentity();
   // The labels are drawn one unit nearer the eye and slightly to the left, at z = -59 for a
   // distance of 60, so that the depth test favours them over their atoms. This replaces the
   // camera matrix and does not put it back.
   glTranslatef(-0.3f, 0, 1 - mDistance);
   glMultMatrixf(m);
   glTranslatef(mCentre[0], mCentre[1], mCentre[2]);
   mLabelList.Call();
}

void WXGLCrystalCanvas::DrawCursor()
{
   float m[16];
   QuaternionToMatrix(m, mQuat);
   glLoadIdentity();
   // mCentre is left out on purpose: the lines cross at the middle of the view however far the
   // crystal is shifted, yet still turn with it.
   glTranslatef(0, 0, -mDistance);
   glMultMatrixf(m);
   const GLfloat none[] = {0, 0, 0, 0};
   const GLfloat white[] = {1, 1, 1, 1};
   glMaterialfv(GL_FRONT, GL_AMBIENT, none);
   glMaterialfv(GL_FRONT, GL_DIFFUSE, none);
   glMaterialfv(GL_FRONT, GL_SPECULAR, none);
   // With the other terms zero, emission alone gives the colour, so the lines look equally white
   // at any angle to the light.
   glMaterialfv(GL_FRONT, GL_EMISSION, white);
   glMaterialf(GL_FRONT, GL_SHININESS, 0);
   glBegin(GL_LINES);
   glVertex3f(-1, 0, 0);
   glVertex3f(1, 0, 0);
   glVertex3f(0, -1, 0);
   glVertex3f(0, 1, 0);
   glVertex3f(0, 0, -1);
   glVertex3f(0, 0, 1);
   glEnd();
}

std::array<float, 3> WXGLCrystalCanvas::CentreAsFractional() const
{
   // The drawing shows mirror (p - box centre) + view translation: the point at the centre of
   // the screen is p = box centre - mirror (view translation).
   // Computed in fractional coordinates, so that an unmoved view names the box's centre exactly.
   std::array<float, 3> shift{mMirrored ? -mCentre[0] : mCentre[0], mCentre[1], mCentre[2]};
   ApplyMatrix(mOrthToFrac, shift[0], shift[1], shift[2]);
   const FractionalBox& b = mDisplayBox;
   return {(b.xMin + b.xMax) * 0.5f - shift[0], (b.yMin + b.yMax) * 0.5f - shift[1],
           (b.zMin + b.zMax) * 0.5f - shift[2]};
}

void WXGLCrystalCanvas::UpdateStatusText()
{
   const std::array<float, 3> f = CentreAsFractional();
   std::string text = "Center@(" + FormatNumber("%5.3f", double(f[0])) + "," +
                      FormatNumber("%5.3f", double(f[1])) + "," +
                      FormatNumber("%5.3f", double(f[2])) + ")";
   for (const auto& map : mMaps)
      text += ", map(" + map->GetName() + ")=" +
              FormatNumber("%5.2f", double(map->GetValue(f[0], f[1], f[2]))) + "e";
   // Kept apart from the status bar, so GetStatusText works even if the frame has none.
   mStatusText = text;
   if (mpParentFrame->GetStatusBar() != nullptr)
      mpParentFrame->SetStatusText(wxString::FromUTF8(text), 0);
}

// Takes two points in trackball coordinates, where the window spans about -1 to 1 with y upwards,
// and adds the turn between them to mQuat. mQuat is both operand and result of the composition,
// which ComposeQuaternions has to allow.
void WXGLCrystalCanvas::Rotate(float fromX, float fromY, float toX, float toY)
{
   float step[4];
   TrackballRotation(step, fromX, fromY, toX, toY);
   ComposeQuaternions(step, mQuat, mQuat);
}

// Belongs after a change to the angle or distance and before SetProjection, which derives the
// clipping planes from the distance.
void WXGLCrystalCanvas::ClampCamera()
{
   mViewAngle = std::clamp(mViewAngle, kMinViewAngle, kMaxViewAngle);
   mDistance = std::max(mDistance, kMinDistance);
}

void WXGLCrystalCanvas::OnChar(wxKeyEvent& event)
{
   switch (event.GetKeyCode())
   {
   case '+':
   case '-':
      // One '+' takes a distance of 60 to 57, one '-' to 63.
      mDistance *= event.GetKeyCode() == '+' ? 0.95f : 1.05f;
      ClampCamera();
      // Keeps 100 units visible on either side of the centre where possible: a distance of 250
      // gives 150 to 350, and 60 gives 1 to 160. The near plane has to stay above zero for a
      // perspective.
      SetProjection(mDistance > 100 ? mDistance - 100 : 1.0f, mDistance + 100);
      break;
   case '8':
      Rotate(0, 0, 0, 0.05f);
      break;
   case '2':
      Rotate(0, 0, 0, -0.05f);
      break;
   case '4':
      Rotate(0, 0, -0.05f, 0);
      break;
   case '6':
      Rotate(0, 0, 0.05f, 0);
      break;
   default:
      event.Skip();
      return;
   }
   Refresh(false);
}

void WXGLCrystalCanvas::OnKeyDown(wxKeyEvent& event)
{
   switch (event.GetKeyCode())
   {
   // Key-down events report letters in upper case whatever the Shift state. Handled keys are not
   // skipped, so no character event follows them into OnChar.
   case 'R':
      Rotate(0, 0, 0, 0.05f);
      break;
   case 'C':
      Rotate(0, 0, 0, -0.05f);
      break;
   case 'D':
      Rotate(0, 0, -0.05f, 0);
      break;
   case 'F':
      Rotate(0, 0, 0.05f, 0);
      break;
   case WXK_END:
      // The shift is applied before the rotation, so these keys move along the drawing's own axes,
      // not the screen's.
      mCentre[0] += 0.1f;
      break;
   case WXK_HOME:
      mCentre[0] -= 0.1f;
      break;
   case WXK_INSERT:
      mCentre[1] += 0.1f;
      break;
   case WXK_DELETE:
      mCentre[1] -= 0.1f;
      break;
   case WXK_PAGEDOWN:
      mCentre[2] += 0.1f;
      break;
   case WXK_PAGEUP:
      mCentre[2] -= 0.1f;
      break;
   default:
      // Characters ("+", digits) follow as character events.
      event.Skip();
      return;
   }
   Refresh(false);
}

void WXGLCrystalCanvas::OnMouse(wxMouseEvent& event)
{
   const float x = static_cast<float>(event.GetX());
   const float y = static_cast<float>(event.GetY());
   if (event.Dragging())
   {
      const wxSize size = GetClientSize();
      const float w = static_cast<float>(size.x), h = static_cast<float>(size.y);
      if (event.LeftIsDown() && event.ShiftDown())
      {
         // Both points contain the same -mCentre, which cancels in the difference. Without a
         // context both are zero and the view stays put.
         const std::array<float, 3> a = UnprojectToCrystal(mLastMouseX, mLastMouseY);
         const std::array<float, 3> b = UnprojectToCrystal(x, y);
         for (int i = 0; i < 3; ++i)
            mCentre[i] += b[std::size_t(i)] - a[std::size_t(i)];
         Refresh(false);
      }
      else if (event.LeftIsDown())
      {
         // Scales pixels to the trackball's range: in a window 400 wide, x = 300 gives 200 / 400,
         // about 0.5. The 0.001 keeps a zero-sized window from dividing by zero.
         Rotate((2 * mLastMouseX - w) / (w + 0.001f), (h - 2 * mLastMouseY) / (h + 0.001f),
                (2 * x - w) / (w + 0.001f), (h - 2 * y) / (h + 0.001f));
         Refresh(false);
      }
      if (event.MiddleIsDown() && w > 0 && h > 0)
      {
         // Vertical movement changes the distance alone: 40 pixels up in a height of 400 takes 60
         // to 66. Horizontal movement trades angle against distance: 40 left in a width of 400
         // takes the angle from 15 to 16.5 and the distance to about 54.5, which alters the
         // perspective more than the size.
         const float a = (mLastMouseY - y) / h;
         const float b = (mLastMouseX - x) / w;
         mDistance = (1 + a) / (1 + b) * mDistance;
         mViewAngle = (1 + b) * mViewAngle;
         ClampCamera();
         SetProjection(mDistance > 101 ? mDistance - 100 : 1.0f, mDistance + 100);
         Refresh(false);
      }
   }
   if (event.RightDown())
      PopupMenu(mpPopupMenu.get(), event.GetX(), event.GetY());
   // Updated on events without a drag too, so a new drag starts from where the button went down.
   mLastMouseX = x;
   mLastMouseY = y;
}

// Finds the point under the mouse on the plane through the view centre, parallel to the screen, in
// the drawing's coordinates before the camera is applied.
std::array<float, 3> WXGLCrystalCanvas::UnprojectToCrystal(float x, float y)
{
   if (!ActivateGLContext())
      return {0, 0, 0};
   ApplyProjection();
   glMatrixMode(GL_MODELVIEW);
   glLoadIdentity();
   glTranslatef(0, 0, -mDistance);
   GLdouble modelView[16], projection[16];
   GLint viewport[4];
   glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
   glGetDoublev(GL_PROJECTION_MATRIX, projection);
   glGetIntegerv(GL_VIEWPORT, viewport);
   GLdouble wx = 0, wy = 0, depth = 0;
   // Projecting the origin yields the window depth of that plane, which the unprojection below
   // needs because a mouse position has no depth.
   gluProject(0, 0, 0, modelView, projection, viewport, &wx, &wy, &depth);
   GLdouble X = 0, Y = 0, Z = 0;
   gluUnProject(x, y, depth, modelView, projection, viewport, &X, &Y, &Z);
   // Flipping the sign is enough because the view axis passes through the middle of the viewport.
   Y = -Y; // window rows count from the top
   float m[16];
   QuaternionToMatrix(m, mQuat);
   const auto fx = float(X), fy = float(Y), fz = float(Z);
   // GL reads m by columns, so summing along its rows like this applies the transpose, which for a
   // rotation is the inverse. Subtracting mCentre then undoes the camera's shift.
   return {m[0] * fx + m[1] * fy + m[2] * fz - mCentre[0],
           m[4] * fx + m[5] * fy + m[6] * fz - mCentre[1],
           m[8] * fx + m[9] * fy + m[10] * fz - mCentre[2]};
}

// Each label names what choosing the entry will do next, so this has to follow a change of any of
// the four flags.
void WXGLCrystalCanvas::UpdateMenuLabels()
{
   wxMenu& m = *mpPopupMenu;
   m.SetLabel(GetCommandId(Command::ToggleCrystal), mShowCrystal ? "Hide Crystal" : "Show Crystal");
   m.SetLabel(GetCommandId(Command::ToggleAtomLabels),
              mShowAtomLabels ? "Hide Atom Labels" : "Show Atom Labels");
   m.SetLabel(GetCommandId(Command::ToggleCursor), mShowCursor ? "Hide Cursor" : "Show Cursor");
   m.SetLabel(GetCommandId(Command::ToggleFourierMaps),
              mShowFourier ? "Hide Fourier Map" : "Show Fourier Map");
}

void WXGLCrystalCanvas::OnMenuRebuildView(wxCommandEvent&)
{
   // The owner prepares the drawing; CompileNewScene picks up the new snapshot at a later paint.
   mpWXCrystal->RebuildDisplayLists(mDisplayBox);
}

void WXGLCrystalCanvas::OnMenuChangeDisplayLimits(wxCommandEvent&)
{
   const std::optional<FractionalBox> box = GetDialogs().GetBoundingBox(
      this, "Set bounding box for display of\natoms (fractional coordinates)", mDisplayBox);
   // An empty result means no box was given, and the view keeps its old one.
   if (!box)
      return;
   // The box also sets the drawing's origin, so the maps' offset and the centre shown in the
   // status text change with it.
   mDisplayBox = *box;
   mpWXCrystal->RebuildDisplayLists(mDisplayBox);
   RequestRedraw();
}

void WXGLCrystalCanvas::OnMenuToggleCrystal(wxCommandEvent&)
{
   mShowCrystal = !mShowCrystal;
   UpdateMenuLabels();
   RequestRedraw();
}

void WXGLCrystalCanvas::OnMenuToggleAtomLabels(wxCommandEvent&)
{
   mShowAtomLabels = !mShowAtomLabels;
   UpdateMenuLabels();
   RequestRedraw();
}

void WXGLCrystalCanvas::OnMenuToggleCursor(wxCommandEvent&)
{
   mShowCursor = !mShowCursor;
   UpdateMenuLabels();
   RequestRedraw();
}

void WXGLCrystalCanvas::OnMenuSetViewCentre(wxCommandEvent&)
{
   const std::optional<std::array<float, 3>> xyz = GetDialogs().GetPosition(
      this, "Set fractional coordinates for view\ncenter and cursor position", CentreAsFractional());
   if (!xyz)
      return;
   const FractionalBox& b = mDisplayBox;
   // The inverse of CentreAsFractional: with a box from 0 to 1 and a diagonal cell of 10, choosing
   // 0.4 gives 0.1 and then a shift of 1. The mirroring comes after the conversion here, because
   // mCentre is in the mirrored drawing's axes.
   float x = (b.xMin + b.xMax) * 0.5f - (*xyz)[0], y = (b.yMin + b.yMax) * 0.5f - (*xyz)[1],
         z = (b.zMin + b.zMax) * 0.5f - (*xyz)[2];
   ApplyMatrix(mFracToOrth, x, y, z);
   mCentre[0] = mMirrored ? -x : x;
   mCentre[1] = y;
   mCentre[2] = z;
   Refresh(false);
}

} // namespace Varnex
