/*
 * Drives the 3-D crystal view through its popup commands, keys, mouse and scripted dialogs, and
 * judges it by the pixels drawn, the status text and the canvas state. The fixture opens a view on
 * a known crystal; its helpers send an event and then pump the queue, so the effects are in place
 * before a check. Images are reduced to a count and a bounding box per colour class, with
 * tolerances for rendering. Dialog answers are queued before the command that asks for them and
 * are used in order. The last tests run an optimisation beside the view, and the generation number
 * of the window's scene tells a new drawing from one already seen.
 */
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <wx/menu.h>
#include <wx/utils.h>

#include "../objects/CrystalWindowFixture.h"
#include "GuiTestSupport.h"
#include "ScriptedDialogs.h"
#include "core/RefObjOpt.h"
#include "crystal/Atom.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"
#include "gui/BoxDialogs.h"
#include "gui/OptimizationRunner.h"
#include "gui/WXMonteCarloObj.h"
#include "gui/WXOptimizationObj.h"
#include "gui/canvas/WXGLCrystalCanvas.h"
#include "gui/objects/WXCrystal.h"
#include "optim/MonteCarloObj.h"
#include "support/TestSupport.h"

using namespace Varnex;
using namespace VarnexTest;

namespace
{
// Along x through the cell's centre the density is 2 exp(-d^2 / (2 0.15^2)), d being the
// fractional distance from the centre, so the peak is 2. The sizes and map values expected below
// follow from this.
const std::string kBlob = VARNEX_GUI_TEST_DATA_DIR "/gui/view3d/blob.grd";
using Cmd = WXGLCrystalCanvas::Command;

// The bounds start inverted, so the first pixel found sets all four. With no pixel the count is 0
// and Width() is -2^30, so check the count before relying on the bounds.
struct PixelBox
{
   int xMin = 1 << 30, xMax = -1, yMin = 1 << 30, yMax = -1;
   long count = 0;
   // Both bounds are inclusive: a single pixel has width 1.
   int Width() const { return xMax - xMin + 1; }
   int Height() const { return yMax - yMin + 1; }
};

// The pixels of a colour class and their bounding box.
template <class Pred> PixelBox Find(const wxImage& image, Pred pred)
{
   PixelBox box;
   for (int y = 0; y < image.GetHeight(); ++y)
      for (int x = 0; x < image.GetWidth(); ++x)
         if (pred(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)))
         {
            // One stray pixel of the class is enough to stretch the box, so the predicates must be
            // narrow where a width or a centre is measured.
            ++box.count;
            box.xMin = std::min(box.xMin, x);
            box.xMax = std::max(box.xMax, x);
            box.yMin = std::min(box.yMin, y);
            box.yMax = std::max(box.yMax, y);
         }
   return box;
}

// The brightest channel decides, so a pure red or blue pixel counts as lit; values up to 30 pass
// for background.
bool NotBlack(int r, int g, int b)
{
   return std::max({r, g, b}) > 30;
}
// Takes bright, nearly pure red, which suits measuring a map's extent.
bool Red(int r, int g, int b)
{
   return r > 100 && g < 60 && b < 60;
}
// The fixture's atom colour (0.2, 0.5, 1.0) is (51, 128, 255) at full light and passes. White
// fails because its blue does not exceed its red by 50.
bool AtomBlue(int r, int, int b)
{
   return b > 120 && b > r + 50;
}
// Compares ratios instead of levels, so dim red passes too: (60, 10, 10) is Reddish but not Red.
// Black fails, as 0 is not greater than 0.
bool Reddish(int r, int g, int b)
{
   return r > 2 * g && r > 2 * b;
}
// The darkest channel decides, which keeps out bright colours such as the atoms' blue.
bool White(int r, int g, int b)
{
   return std::min({r, g, b}) > 230;
}
} // namespace

// A cubic P1 crystal of 10 A with one atom at the origin, its 3-D view open beside the test
// frame.
class CrystalViewTest : public CrystalWindowTest
{
protected:
   // The model is complete before the view opens, so the atom is there for the first drawing.
   void SetUp() override
   {
      CrystalWindowTest::SetUp();
      // Cell angles are passed in radians.
      const float right = float(M_PI / 2);
      mpCrystal->Init(10, 10, 10, right, right, right, "P1", "Cube");
      mpPower = &AddPower("Cu", "Cu");
      mpPower->SetColourRGB(0.2f, 0.5f, 1.0f);
      mpCrystal->AddScatterer(new Atom(0, 0, 0, "Cu1", mpPower));
      mpWindow->SyncFromModel();
      mpWindow->Open3DView();
      mpCanvas = mpWindow->GetGLCanvas();
      // A fatal failure in SetUp makes the test framework skip the test body, so no test runs with
      // a null canvas.
      ASSERT_NE(mpCanvas, nullptr);
      mpCanvas->GetParent()->Move(720, 0);
      PumpEvents();
   }
   // Dialogs come up inside this call, so their answers must be queued beforehand.
   void Command(Cmd c)
   {
      SendMenuCommand(mpCanvas, WXGLCrystalCanvas::GetCommandId(c));
      PumpEvents();
   }
   // The type matters: the tests send '+' and '-' as wxEVT_CHAR and the navigation keys as
   // wxEVT_KEY_DOWN.
   void Key(wxEventType type, int code)
   {
      wxKeyEvent event(type);
      event.m_keyCode = code;
      event.SetEventObject(mpCanvas);
      mpCanvas->ProcessWindowEvent(event);
      PumpEvents();
   }
   // A mouse event at (x, y) with the buttons given held.
   void Mouse(wxEventType type, int x, int y, bool left, bool middle = false, bool shift = false)
   {
      // The button flags say what is held during the event and not what has just changed, so a
      // drag is a wxEVT_MOTION with a flag set.
      wxMouseEvent event(type);
      event.m_x = x;
      event.m_y = y;
      event.SetLeftDown(left);
      event.SetMiddleDown(middle);
      event.SetShiftDown(shift);
      event.SetEventObject(mpCanvas);
      mpCanvas->ProcessWindowEvent(event);
      PumpEvents();
   }
   wxImage Grab() { return GrabWindow(mpCanvas); }
   // The label text comes without mnemonics, so "&Update" reads "Update". The item found is used
   // unchecked: c must be a command present in the menu.
   std::string Label(Cmd c) const
   {
      return mpCanvas->GetPopupMenu()
         .FindItem(WXGLCrystalCanvas::GetCommandId(c))
         ->GetItemLabelText()
         .utf8_string();
   }
   bool Enabled(Cmd c) const
   {
      return mpCanvas->GetPopupMenu().IsEnabled(WXGLCrystalCanvas::GetCommandId(c));
   }

   ScatteringPowerAtom* mpPower = nullptr;
   // Belongs to the view's frame and dangles once that frame is destroyed, so a test that closes
   // the view must not call Command or Grab afterwards.
   WXGLCrystalCanvas* mpCanvas = nullptr;
};

TEST_F(CrystalViewTest, OpensTitledWithTheCellSpheresAndLabels)
{
   wxFrame* frame = dynamic_cast<wxFrame*>(mpCanvas->GetParent());
   ASSERT_NE(frame, nullptr);
   EXPECT_EQ(frame->GetTitle(), "Cube");
   // Opening again must hand back the canvas already there.
   mpWindow->Open3DView();
   EXPECT_EQ(mpWindow->GetGLCanvas(), mpCanvas) << "one view per crystal";

   const wxImage shown = Grab();
   SaveScreenshot(frame, "crystal-view");
   EXPECT_EQ(mpCanvas->GetStatusText(), "Center@(0.500,0.500,0.500)");
   EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "Center@(0.500,0.500,0.500)");
   const PixelBox all = Find(shown, NotBlack);
   EXPECT_LT(all.count, shown.GetWidth() * shown.GetHeight() / 4) << "black background";
   // The 8 spheres at the corners: the front face's corners lie at 0.69 of the half height.
   const PixelBox atoms = Find(shown, AtomBlue);
   // The eye is 60 A from the centre and sees 7.5 degrees to either side. The front face, 55 A
   // away, has its corners 5 A off the axis, where half the window covers 55 tan(7.5 degrees) =
   // 7.24 A: 5 / 7.24 = 0.69. The 30 pixels of tolerance leave room for the radius of the spheres.
   const double half = shown.GetHeight() / 2.0;
   EXPECT_NEAR(atoms.Width(), 2 * 0.69 * half, 30);
   EXPECT_NEAR(atoms.Height(), 2 * 0.69 * half, 30);
   // White: the labels and the lit edges of the cell.
   const long white = Find(shown, White).count;
   Command(Cmd::ToggleAtomLabels);
   EXPECT_EQ(Label(Cmd::ToggleAtomLabels), "Show Atom Labels");
   // The cell's edges stay white, so the count drops without reaching zero; a fall of 30 % is
   // asked for.
   EXPECT_LT(Find(Grab(), White).count, white * 7 / 10);
   // The crystal hidden takes its labels with it; shown again, they stay hidden as asked.
   Command(Cmd::ToggleAtomLabels);
   // The labels were switched on again just before, so an image with no lit pixel shows that
   // hiding the crystal hides them as well.
   Command(Cmd::ToggleCrystal);
   EXPECT_EQ(Label(Cmd::ToggleCrystal), "Show Crystal");
   EXPECT_EQ(Find(Grab(), NotBlack).count, 0);
   Command(Cmd::ToggleCursor);
   EXPECT_EQ(Label(Cmd::ToggleCursor), "Hide Cursor");
   // With the crystal still hidden, the cursor is all that is drawn, so the middle of its white
   // pixels must be the middle of the window.
   const PixelBox cursor = Find(Grab(), White);
   EXPECT_NEAR((cursor.xMin + cursor.xMax) / 2.0, shown.GetWidth() / 2.0, 3);
   EXPECT_NEAR((cursor.yMin + cursor.yMax) / 2.0, shown.GetHeight() / 2.0, 3);
}

TEST_F(CrystalViewTest, PopupItemsFollowTheMapsLoaded)
{
   std::vector<std::string> items;
   for (const wxMenuItem* item : mpCanvas->GetPopupMenu().GetMenuItems())
      items.push_back(item->IsSeparator() ? "-" : item->GetItemLabelText().utf8_string());
   // Where the title is present it takes the first two entries; dropping them lets one expected
   // list serve both cases.
   if (!items.empty() && items[0] == "Crystal")
      items.erase(items.begin(), items.begin() + 2); // the title the toolkit shows
   EXPECT_EQ(items, (std::vector<std::string>{
                       "Update", "Change display Limits", "Hide Crystal", "Hide Atom Labels",
                       "Show Cursor", "Set view cntr and cursor pos.", "-", "Load Fourier Map",
                       "Change Contour Value", "Add Contour Value", "Hide Fourier Map",
                       "Change Fourier Color", "Toggle WireFrame/Filled", "Unload Fourier Map(s)",
                       "Change Fourier Limits"}));
   // These act on a loaded map, so they must be disabled whenever there is none: at the start,
   // after a failed load and after unloading.
   const Cmd mapCommands[] = {Cmd::ChangeContourValue, Cmd::AddContourValue,
                              Cmd::ToggleFourierMaps,  Cmd::ChangeFourierColour,
                              Cmd::ToggleWireFrame,    Cmd::UnloadFourierMaps,
                              Cmd::ChangeFourierLimits};
   EXPECT_TRUE(Enabled(Cmd::LoadFourierMap));
   for (Cmd c : mapCommands)
      EXPECT_FALSE(Enabled(c));

   ScriptedDialogsScope d;
   d->Answer(VARNEX_GUI_TEST_DATA_DIR "/gui/no-such.grd");
   Command(Cmd::LoadFourierMap);
   // One answer serves two dialogs: the file chooser uses it up, and the error message needs none.
   ASSERT_EQ(d->GetShown().size(), 2u);
   EXPECT_EQ(d->GetShown()[0].message, "Choose a file containing a Fourier Map");
   EXPECT_EQ(d->GetShown()[0].initial, "Fourier Map files (*.grd)|*.grd");
   EXPECT_EQ(d->GetShown()[1].message, "Error reading Fourier file");
   EXPECT_EQ(d->GetShown()[1].caption, "File error");
   EXPECT_FALSE(Enabled(Cmd::UnloadFourierMaps));

   mpCanvas->LoadFourierMap(kBlob);
   PumpEvents();
   Grab();
   // The view centre lies on the blob's peak, hence the value 2.00.
   EXPECT_EQ(mpCanvas->GetStatusText(), "Center@(0.500,0.500,0.500), map(blob.grd)= 2.00e");
   for (Cmd c : mapCommands)
      EXPECT_TRUE(Enabled(c));

   // The map is hidden before it is unloaded, so that the checks at the end can tell whether the
   // hidden state outlives the map.
   Command(Cmd::ToggleFourierMaps);
   EXPECT_EQ(Label(Cmd::ToggleFourierMaps), "Show Fourier Map");
   // Declining must leave the contour in place; the same command is then repeated with a yes.
   d->Answer("no");
   Command(Cmd::UnloadFourierMaps);
   EXPECT_EQ(d->GetShown().back().message, "Are you sure you want to unload all Fourier Map Data?");
   EXPECT_EQ(d->GetShown().back().caption, "Unload Fourier Map");
   EXPECT_EQ(mpCanvas->GetNbContours(), 1u);
   d->Answer("yes");
   Command(Cmd::UnloadFourierMaps);
   EXPECT_EQ(mpCanvas->GetNbContours(), 0u);
   for (Cmd c : mapCommands)
      EXPECT_FALSE(Enabled(c));
   // The labels still name what the next choice does.
   EXPECT_EQ(Label(Cmd::ToggleFourierMaps), "Show Fourier Map");
   EXPECT_EQ(Label(Cmd::ToggleWireFrame), "Toggle WireFrame/Filled");
}

// The blob at the view centre grows as the eye comes nearer: 60 / (60 0.95^10) = 1.67.
TEST_F(CrystalViewTest, PlusKeysBringTheEyeNearer)
{
   mpCanvas->LoadFourierMap(kBlob);
   const PixelBox before = Find(Grab(), Red);
   for (int i = 0; i < 10; ++i)
      Key(wxEVT_CHAR, '+');
   // Each '+' multiplies the distance by 0.95, so ten of them give 60 x 0.5987 = 35.92.
   EXPECT_NEAR(mpCanvas->GetDistance(), 60 * std::pow(0.95, 10), 1e-3);
   const PixelBox after = Find(Grab(), Red);
   EXPECT_NEAR(double(after.Width()) / before.Width(), 1.67, 0.1);
   EXPECT_NEAR(double(after.Height()) / before.Height(), 1.67, 0.1);
   for (int i = 0; i < 10; ++i)
      Key(wxEVT_CHAR, '-');
   // '-' multiplies by 1.05, which is not the inverse of 0.95: ten of each end at 60 x 0.9975^10 =
   // 58.52 and not at 60.
   EXPECT_NEAR(mpCanvas->GetDistance(), 60 * std::pow(0.95 * 1.05, 10), 1e-3);
}

TEST_F(CrystalViewTest, KeysMoveTheViewCentre)
{
   const struct
   {
      int key;
      int axis;
      float step;
   } cases[] = {{WXK_END, 0, 0.1f},    {WXK_HOME, 0, -0.1f},  {WXK_INSERT, 1, 0.1f},
                {WXK_DELETE, 1, -0.1f}, {WXK_PAGEDOWN, 2, 0.1f}, {WXK_PAGEUP, 2, -0.1f}};
   for (const auto& c : cases)
   {
      const auto before = mpCanvas->GetViewCentre();
      Key(wxEVT_KEY_DOWN, c.key);
      const auto after = mpCanvas->GetViewCentre();
      // The two other axes are checked as well, so a key that moves the view along a second axis
      // fails.
      for (int axis = 0; axis < 3; ++axis)
         EXPECT_NEAR(after[axis] - before[axis], axis == c.axis ? c.step : 0.f, 1e-6)
            << "key " << c.key;
   }
   // The six steps above cancel in pairs, so this one starts from the cell's centre. Moving by 0.1
   // A along a 10 A edge is 0.010, and the point at the centre of the view goes the opposite way:
   // 0.500 becomes 0.490.
   Key(wxEVT_KEY_DOWN, WXK_END);
   Grab();
   EXPECT_EQ(mpCanvas->GetStatusText(), "Center@(0.490,0.500,0.500)");

   ScriptedDialogsScope d;
   // Text after a number is ignored, so "0.25abc" is read as 0.25.
   d->Answer("0.25abc 0.5 0.5");
   Command(Cmd::SetViewCentre);
   EXPECT_EQ(d->GetShown()[0].message,
             "Set fractional coordinates for view\ncenter and cursor position");
   // The view centre holds the shift in A that brings the point to the middle: (0.5 - 0.25) x 10 =
   // 2.5.
   EXPECT_NEAR(mpCanvas->GetViewCentre()[0], 2.5f, 1e-5);
}

TEST_F(CrystalViewTest, MouseMovesTurnsAndZoomsWithinBounds)
{
   const wxSize size = mpCanvas->GetClientSize();
   const int cx = size.x / 2, cy = size.y / 2;
   // Shift + left: the point under the mouse follows it; 40 pixels at the centre's depth are
   // 40 / h of the 2 x 60 tan(7.5 degrees) = 15.8 A the window shows.
   Mouse(wxEVT_MOTION, cx, cy, false);
   // A drag is measured from the previous mouse position, which is why a motion without buttons
   // comes first. In a window 400 pixels high, 40 pixels would be a tenth of 15.8 A, or 1.58 A.
   Mouse(wxEVT_MOTION, cx + 40, cy, true, false, true);
   const auto centre = mpCanvas->GetViewCentre();
   EXPECT_NEAR(centre[0], 40.0 / size.y * 120 * std::tan(7.5 * M_PI / 180), 0.1);
   EXPECT_NEAR(centre[1], 0, 1e-3);

   const PixelBox before = Find(Grab(), AtomBlue);
   // Without shift the same button turns the view, here by a move of 60 pixels from the last
   // position.
   Mouse(wxEVT_MOTION, cx + 100, cy, true);
   const PixelBox turned = Find(Grab(), AtomBlue);
   EXPECT_GT(std::abs(turned.Width() - before.Width()), 20) << "turned about the vertical";
   // Compared exactly: turning must leave the centre untouched.
   EXPECT_EQ(mpCanvas->GetViewCentre(), centre);

   // Middle drags far sideways and back never leave a degenerate view.
   for (int i = 0; i < 6; ++i)
   {
      // The drags run between the right edge and the bottom left corner, so both directions of
      // movement are used, and six rounds let the effects add up.
      Mouse(wxEVT_MOTION, size.x - 2, cy, false, true);
      Mouse(wxEVT_MOTION, 2, size.y - 2, false, true);
      EXPECT_GE(mpCanvas->GetViewAngle(), 1.0f);
      EXPECT_LE(mpCanvas->GetViewAngle(), 170.0f);
      EXPECT_GE(mpCanvas->GetDistance(), 0.5f);
      // Infinity would pass the lower bound above, so it needs a check of its own; a NaN already
      // fails the comparisons.
      EXPECT_TRUE(std::isfinite(mpCanvas->GetDistance()));
   }
}

TEST_F(CrystalViewTest, HideCrystalLeavesTheMapWhichTogglesToFilled)
{
   mpCanvas->LoadFourierMap(kBlob);
   Command(Cmd::ToggleCrystal);
   const wxImage wire = Grab();
   SaveScreenshot(mpCanvas->GetParent(), "fourier-wire");
   const PixelBox all = Find(wire, NotBlack);
   const PixelBox red = Find(wire, Red);
   // Guards the width check below against an image with hardly any map in it.
   EXPECT_GT(red.count, 300);
   // Every lit pixel has to be reddish, so an atom, label or cell edge left on screen breaks the
   // equality. Reddish is used because dim pixels of the map count as lit too.
   EXPECT_EQ(Find(wire, Reddish).count, all.count) << "only the map's pixels";
   // A contour of 1 under a peak of 2 lies 0.15 sqrt(2 ln 2) = 0.177 of a cell from the centre, so
   // the blob is about 3.5 A wide, or 22 % of the 15.8 A that the window's height covers.
   EXPECT_NEAR(red.Width(), 85, 15);

   Command(Cmd::ToggleWireFrame);
   const wxImage filled = Grab();
   SaveScreenshot(mpCanvas->GetParent(), "fourier-filled");
   const PixelBox redFilled = Find(filled, Red);
   // Filling must cover the gaps between the lines while the outline stays the same to within 4
   // pixels.
   EXPECT_GT(redFilled.count, 2 * red.count);
   EXPECT_NEAR(redFilled.Width(), red.Width(), 4);

   // Fourier limits: first proposed as the cell; half of it cuts the blob.
   ScriptedDialogsScope d;
   d->Answer("0 0.5 0 1 0 1");
   Command(Cmd::ChangeFourierLimits);
   EXPECT_EQ(d->GetShown()[0].initial, "0 1 0 1 0 1 ");
   EXPECT_EQ(d->GetShown()[0].message,
             "Set bounding box for display of\nFourier map (fractional coordinates)");
   EXPECT_EQ(mpCanvas->GetFourierBox().xMax, 0.5f);
   // The limit x = 0.5 runs through the middle of the blob, so about half its width should remain;
   // three quarters is the margin.
   const PixelBox cut = Find(Grab(), Red);
   EXPECT_LT(cut.Width(), redFilled.Width() * 3 / 4);
}

// The peak memory of the process in kB since the last reset (Linux's VmHWM).
long PeakMemoryKB()
{
   std::ifstream status("/proc/self/status");
   // Searching backwards from position 0 can match there alone, so this tests for a prefix. The
   // number is then read past its leading blanks and up to the unit.
   for (std::string line; std::getline(status, line);)
      if (line.rfind("VmHWM:", 0) == 0)
         return std::stol(line.substr(6));
   // Without such a line both readings are -1 and their difference is 0.
   return -1;
}

// A 16 KB checker map with Fourier limits ten cells a side: refused at once with the map's name
// and the size, the box and the surface kept, and no gigabytes taken.
TEST_F(CrystalViewTest, AFourierBoxPastTheSurfaceBoundIsRefusedAtOnce)
{
   const TempDir dir;
   {
      // The block closes the stream, so the file is complete before its size is taken and the map
      // is loaded.
      std::ofstream grd("checker.grd");
      grd << "checker\n10 10 10 90 90 90\n20 20 20\n";
      // With n = 400 i + 20 j + k the sum has the parity of i + j + k, so values alternate between
      // 0 and 1 along all three axes. At two bytes a value this makes 16000 bytes plus a short
      // header, below the 17000 asserted.
      for (int n = 0; n < 20 * 20 * 20; ++n)
         grd << (n / 400 + n / 20 + n) % 2 << "\n";
   }
   ASSERT_LT(std::filesystem::file_size("checker.grd"), 17000u);
   mpCanvas->LoadFourierMap("checker.grd");
   ScriptedDialogsScope d;
   // A box other than the whole cell is set first, so that keeping the old box can be told from
   // falling back to the default.
   d->Answer("0 0.5 0 0.5 0 0.5");
   Command(Cmd::ChangeFourierLimits);
   const FractionalBox before = mpCanvas->GetFourierBox();
   // Ten cells of 20 points are 200 steps a side, some 8 million grid points. A span of 10 is not
   // too wide for a box, so the refusal has to come from the size of the surface.
   d->Answer("-5 5 -5 5 -5 5");
   // Linux resets the peak to the present size on "5".
   std::ofstream("/proc/self/clear_refs") << "5";
   const long memoryBefore = PeakMemoryKB();
   const auto start = std::chrono::steady_clock::now();
   Command(Cmd::ChangeFourierLimits);
   EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
   EXPECT_LT(PeakMemoryKB() - memoryBefore, 200 * 1024);
   // Two requests for limits and one refusal: the limits are not asked for again after it.
   ASSERT_EQ(d->GetShown().size(), 3u);
   EXPECT_EQ(d->GetShown()[2].kind, "message");
   EXPECT_EQ(d->GetShown()[2].message,
             "The iso-surface of \"checker.grd\" over this box would take 124 MB for its nodes "
             "alone, more than the 64 MB allowed: choose a smaller box");
   EXPECT_EQ(mpCanvas->GetFourierBox().xMin, before.xMin);
   EXPECT_EQ(mpCanvas->GetFourierBox().xMax, before.xMax);
}

TEST_F(CrystalViewTest, BoxDialogsRefuseWhatTheyCannotUse)
{
   ScriptedDialogsScope d;
   // The first three answers are refused, each with a message, and the dialog asks again until the
   // fourth is accepted.
   d->Answer("1 1 0 1 0 1");
   d->Answer("x 1 0 1 0 1");
   d->Answer("-20 20 0 1 0 1");
   // Limits given in reverse are put in order, so "1.5 0.5" becomes 0.5 to 1.5.
   d->Answer("1.5 0.5 0 1 -0.2 1.2");
   Command(Cmd::ChangeDisplayLimits);
   std::vector<std::pair<std::string, std::string>> messages;
   // The list also holds the box dialog itself each time it was shown, so the messages are picked
   // out.
   for (const auto& s : d->GetShown())
      if (s.kind == "message")
         messages.emplace_back(s.message, s.caption);
   EXPECT_EQ(messages, (std::vector<std::pair<std::string, std::string>>{
                          {"Sorry, Xmin must be less than Xmax!", "Zero bounding volume"},
                          {"Invalid value for Xmin!", "Bounding volume error"},
                          {"Sorry, the box may span at most 10 cells along X!",
                           "Bounding volume error"}}));
   const FractionalBox box = mpCanvas->GetDisplayBox();
   EXPECT_EQ(box.xMin, 0.5f);
   EXPECT_EQ(box.xMax, 1.5f);
   EXPECT_EQ(box.zMin, -0.2f);
   EXPECT_EQ(mpWindow->GetScene().GetBox().xMax, 1.5f) << "the drawing follows the view's box";
   // A commit elsewhere keeps the view's box.
   mpWindow->SyncFromModel();
   EXPECT_EQ(mpWindow->GetScene().GetBox().xMax, 1.5f);

   // Cancelling must leave the box of the last accepted answer.
   d->Cancel();
   Command(Cmd::ChangeDisplayLimits);
   EXPECT_EQ(mpCanvas->GetDisplayBox().xMax, 1.5f);

   // The readers return either a value or a refusal. Reading the refusal from a result that holds
   // a value throws, which fails the test as well.
   EXPECT_TRUE(std::holds_alternative<InputRefusal>(ReadPosition({"0.1", "", "0.3"})));
   EXPECT_EQ(std::get<InputRefusal>(ReadPosition({"0.1", "", "0.3"})).message,
             "Invalid value for Y!");
   EXPECT_EQ(std::get<InputRefusal>(ReadBoundingBox({"0", "1", "0", "1", "2", "2"})).message,
             "Sorry, Zmin must be less than Zmax!");
   EXPECT_EQ(std::get<InputRefusal>(ReadBoundingBox({"0", "1", "0", "z", "0", "1"})).message,
             "Invalid value for Ymax!");
   // Numbers a float cannot hold are refused like any other text that is not one.
   EXPECT_EQ(std::get<InputRefusal>(ReadBoundingBox({"-1e39", "1", "0", "1", "0", "1"})).message,
             "Invalid value for Xmin!");
   EXPECT_EQ(std::get<InputRefusal>(ReadBoundingBox({"0", "1e39", "0", "1", "0", "1"})).message,
             "Invalid value for Xmax!");
   EXPECT_EQ(std::get<InputRefusal>(ReadPosition({"0.1", "0.2", "1e39"})).message,
             "Invalid value for Z!");
}

// With the box off the cell's centre, the status bar names the point at the centre of the view
// and the map's value there, and "Set view cntr" goes to the point asked for.
TEST_F(CrystalViewTest, CentreAndMapValueOfAnOffCentreBox)
{
   mpCanvas->LoadFourierMap(kBlob);
   ScriptedDialogsScope d;
   d->Answer("0 0.5 0 1 0 1");
   Command(Cmd::ChangeDisplayLimits);
   // The view is centred on the middle of the box, here x = 0.25, instead of the middle of the
   // cell.
   ASSERT_EQ(mpCanvas->GetDisplayBox().xMax, 0.5f);
   Grab();
   // 2 exp(-0.25^2 / (2 0.15^2)) = 0.4988 at x = 0.25.
   EXPECT_EQ(mpCanvas->GetStatusText(), "Center@(0.250,0.500,0.500), map(blob.grd)= 0.50e");

   d->Answer("0.4 0.5 0.5");
   Command(Cmd::SetViewCentre);
   // The shift is counted from the middle of the box: (0.25 - 0.4) x 10 = -1.5 A.
   EXPECT_NEAR(mpCanvas->GetViewCentre()[0], (0.25f - 0.4f) * 10, 1e-5);
   Grab();
   // 2 exp(-0.1^2 / (2 0.15^2)) = 1.601.
   EXPECT_EQ(mpCanvas->GetStatusText(), "Center@(0.400,0.500,0.500), map(blob.grd)= 1.60e");
}

// "Display Enantiomer" mirrors the maps with the atoms: the density stays over its atom, which
// moves to the other side of the view.
TEST_F(CrystalViewTest, MirroredMapStaysOverTheMirroredAtom)
{
   // Brings the atom from the corner to the map's peak, 2 A to the left of the cell's centre.
   Scatterer& atom = mpCrystal->GetScatterer(0);
   atom.SetX(0.3f);
   atom.SetY(0.5f);
   atom.SetZ(0.5f);
   // Labels are turned off so that no text covers the pixels to be measured.
   Command(Cmd::ToggleAtomLabels);
   mpCanvas->LoadFourierMap(VARNEX_GUI_TEST_DATA_DIR "/gui/view3d/blob-x0.3.grd");
   RefObjOpt* enantiomer = nullptr;
   // The option is looked up by name, so the test does not depend on its position.
   for (long i = 0; i < mpCrystal->GetNbOption(); ++i)
      if (mpCrystal->GetOption(i).GetName() == "Display Enantiomer")
         enantiomer = &mpCrystal->GetOption(i);
   ASSERT_NE(enantiomer, nullptr);
   const int middle = mpCanvas->GetClientSize().x / 2;
   for (const int choice : {0, 1})
   {
      enantiomer->SetChoice(choice);
      mpWindow->SyncFromModel();
      Command(Cmd::Update);
      const wxImage shown = Grab();
      if (choice == 1)
         SaveScreenshot(mpCanvas->GetParent(), "enantiomer-map");
      const PixelBox map = Find(shown, Red);
      const PixelBox atomPixels = Find(shown, AtomBlue);
      // The middles computed below mean nothing for an empty box, so too few pixels end the test
      // here.
      ASSERT_GT(map.count, 100) << choice;
      ASSERT_GT(atomPixels.count, 100) << choice;
      const int mapX = (map.xMin + map.xMax) / 2, atomX = (atomPixels.xMin + atomPixels.xMax) / 2;
      EXPECT_NEAR(mapX, atomX, 6) << "the density over its atom, enantiomer " << choice;
      // x = 0.3 lies left of the cell's centre; mirrored, right of it.
      EXPECT_EQ(atomX > middle, choice == 1) << atomX << " " << middle;
   }
}

TEST_F(CrystalViewTest, ContoursAreColouredChosenAndAdded)
{
   // Loading the same map again adds another contour instead of replacing the first, and each
   // takes the next colour: red, blue, green.
   for (int i = 0; i < 3; ++i)
      mpCanvas->LoadFourierMap(kBlob);
   ASSERT_EQ(mpCanvas->GetNbContours(), 3u);
   EXPECT_EQ(mpCanvas->GetContour(0).GetColour(), (std::array<float, 4>{1, 0, 0, 1}));
   EXPECT_EQ(mpCanvas->GetContour(1).GetColour(), (std::array<float, 4>{0, 0, 1, 1}));
   EXPECT_EQ(mpCanvas->GetContour(2).GetColour(), (std::array<float, 4>{0, 1, 0, 1}));
   EXPECT_GT(mpCanvas->GetContour(0).GetNbTriangles(), 100u);

   ScriptedDialogsScope d;
   d->Cancel(); // the chooser: the command is abandoned
   Command(Cmd::ChangeContourValue);
   // A single dialog was shown: once the chooser is cancelled, no value is asked for.
   ASSERT_EQ(d->GetShown().size(), 1u);
   EXPECT_EQ(d->GetShown()[0].caption, "Choose displayed map");
   EXPECT_EQ(d->GetShown()[0].choices[1], "blob.grd:contour=1.000,rgb=(0.000,0.000,1.000)");

   // The first answer is the index of the map in the chooser, the second the new value, whose
   // trailing letters are ignored.
   d->Answer("1");
   d->Answer("1.5xyz");
   Command(Cmd::ChangeContourValue);
   // Dialogs are counted from the start of the scope: 0 is the cancelled chooser, 1 the second
   // chooser and 2 the value.
   EXPECT_EQ(d->GetShown()[2].initial, "1.000000");
   EXPECT_EQ(mpCanvas->GetContourValue(1), 1.5f);
   // Raising the contour from 1 to 1.5 shrinks its radius from 0.177 to about 0.114 of a cell, so
   // the surface needs fewer triangles.
   EXPECT_LT(mpCanvas->GetContour(1).GetNbTriangles(), mpCanvas->GetContour(0).GetNbTriangles());

   // Adding asks for the map, the value and the colour in turn; the contour may be created only
   // after the third answer.
   d->Answer("2");
   d->Answer("0.5");
   d->Cancel(); // the colour: nothing added
   Command(Cmd::AddContourValue);
   EXPECT_EQ(d->GetShown()[3].caption, "Choose map");
   EXPECT_EQ(d->GetShown()[4].caption, "Add contour value");
   EXPECT_EQ(d->GetShown()[4].initial, "1.000000");
   EXPECT_EQ(mpCanvas->GetNbContours(), 3u);
   d->Answer("0");
   d->Answer("0.5");
   d->Answer("0 255 0");
   Command(Cmd::AddContourValue);
   ASSERT_EQ(mpCanvas->GetNbContours(), 4u);
   // The colour given as 0 to 255 is stored as 0 to 1. A contour added this way has an alpha of
   // 0.5, while the ones that came with a load have 1.
   EXPECT_EQ(mpCanvas->GetContour(3).GetColour(), (std::array<float, 4>{0, 1, 0, 0.5f}));
   EXPECT_EQ(mpCanvas->GetContourValue(3), 0.5f);
}

// An anti-bump run on its own thread moves crowded atoms apart while the view is open: the view
// follows the run and shows the atoms where the run left them.
TEST_F(CrystalViewTest, FollowsARunFromAnotherThread)
{
   mpCrystal->SetAntiBumpDistance(*mpPower, *mpPower, 2.5f, false);
   // The bits of i place the six atoms on corners of a small cube: i = 5 gives (0.52, 0.50, 0.52).
   // Its edge of 0.02 is 0.2 A, far below the 2.5 A asked for, so they start heavily crowded.
   for (int i = 0; i < 6; ++i)
      mpCrystal->AddScatterer(new Atom(0.5f + 0.02f * (i & 1), 0.5f + 0.02f * ((i >> 1) & 1),
                                       0.5f + 0.02f * (i >> 2), "O" + std::to_string(i), mpPower));
   mpWindow->SyncFromModel();
   // Scatterer 0 is the fixture's atom at the origin; fixing it leaves just the crowded atoms to
   // move.
   for (const char* name : {"x", "y", "z"})
      mpCrystal->GetScatterer(0).GetPar(name)->SetFixed(true);
   mpWindow->SyncFromModel();
   const long before = Find(Grab(), AtomBlue).count;

   MonteCarloObj optimizer("spread");
   optimizer.AddObject(*mpCrystal);
   long nbTrial = 60000;
   // Written by the run's thread and polled by this one, so it has to be atomic.
   std::atomic<bool> done{false};
   std::thread run(
      [&]
      {
         optimizer.RunSearch(nbTrial, true, -1.0f);
         done = true;
      });
   unsigned long drawingsBefore = 0;
   // TakeNewer moves its argument on to the generation of the newest drawing; starting from 0
   // reads the current one.
   mpWindow->GetScene().TakeNewer(drawingsBefore);
   // The main thread paints while the run draws.
   while (!done)
   {
      // Refresh marks the canvas and Update paints it at once, so painting really overlaps with
      // the run.
      mpCanvas->Refresh(false);
      mpCanvas->Update();
      PumpEvents();
   }
   // The crystal's cost is read below, which has to wait until the other thread has finished with
   // it.
   run.join();
   unsigned long drawingsAfter = 0;
   mpWindow->GetScene().TakeNewer(drawingsAfter);
   // More than one new drawing is required, so handing over a single one does not pass.
   EXPECT_GT(drawingsAfter, drawingsBefore + 1) << "the run handed over its drawings";
   PumpEvents();
   const wxImage after = Grab();
   SaveScreenshot(mpCanvas->GetParent(), "crystal-view-after-run");
   EXPECT_EQ(mpCrystal->CalcAntiBumpCost(), 0.f);
   EXPECT_GT(Find(after, AtomBlue).count, before) << "the spread atoms overlap less";
   // What the view shows is where the run left the atoms.
   Command(Cmd::Update);
   // Update draws afresh from the crystal, so an equal pixel count shows that the last drawing of
   // the run was not out of date.
   EXPECT_NEAR(Find(Grab(), AtomBlue).count, Find(after, AtomBlue).count, 10);
}

// Closing the view while a run draws ends at once; a second crystal's view keeps its labels.
TEST_F(CrystalViewTest, ClosingOneViewMidRunLeavesTheOtherWhole)
{
   auto* other = new Crystal(10, 10, 10, "P1");
   other->SetName("Other");
   auto* power = new ScatteringPowerAtom("O", "O");
   other->AddScatteringPower(power);
   other->AddScatterer(new Atom(0.5f, 0.5f, 0.5f, "O1", power));
   other->WXCreate(mpPage);
   auto* otherWindow = WindowOf<WXCrystal>(*other);
   ASSERT_NE(otherWindow, nullptr);
   otherWindow->Open3DView();
   otherWindow->GetGLCanvas()->GetParent()->Move(720, 450);
   PumpEvents();
   const long labels = Find(GrabWindow(otherWindow->GetGLCanvas()), White).count;
   // Makes sure that there is something to lose, otherwise the comparison at the end would hold
   // for an empty view.
   ASSERT_GT(labels, 10);

   MonteCarloObj optimizer("spread");
   optimizer.AddObject(*mpCrystal);
   long nbTrial = 200000;
   std::thread run([&] { optimizer.RunSearch(nbTrial, true, -1.0f); });
   // Waits until the run has really begun, so that the view is closed in the middle of it.
   while (!optimizer.IsOptimizing())
      std::this_thread::yield();
   PumpEvents();
   mpCanvas->GetParent()->Close();
   const auto start = std::chrono::steady_clock::now();
   // The canvas goes away while events are pumped. The loop gives up after 10 seconds, so a view
   // that never closes fails the test instead of hanging it.
   while (mpWindow->GetGLCanvas() != nullptr &&
          std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
      PumpEvents();
   EXPECT_EQ(mpWindow->GetGLCanvas(), nullptr);
   EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
   // The run uses the optimiser and the trial count by reference, so it must be stopped and joined
   // before they go out of scope.
   optimizer.RequestStop();
   run.join();
   PumpEvents();
   EXPECT_GT(Find(GrabWindow(otherWindow->GetGLCanvas()), White).count, labels / 2);
}

// The same from the optimisation window's "Run/Stop": the view follows the run on the
// program's own worker, and closing the view mid-run leaves the run going to its end.
TEST_F(CrystalViewTest, FollowsARunStartedFromItsWindowAndClosesMidRun)
{
   TempDir dir; // the run's stop file
   mpCrystal->SetAntiBumpDistance(*mpPower, *mpPower, 2.5f, false);
   for (int i = 0; i < 6; ++i)
      mpCrystal->AddScatterer(new Atom(0.5f + 0.02f * (i & 1), 0.5f + 0.02f * ((i >> 1) & 1),
                                       0.5f + 0.02f * (i >> 2), "O" + std::to_string(i), mpPower));
   mpWindow->SyncFromModel();
   auto optimizer = std::make_unique<MonteCarloObj>("spread");
   auto* optimWindow = dynamic_cast<WXMonteCarloObj*>(optimizer->WXCreate(mpPage));
   ASSERT_NE(optimWindow, nullptr);
   mpPage->AddWindow(optimWindow);
   {
      ScriptedDialogsScope d;
      // The chooser is answered with the crystal's index in the global registry, whatever else is
      // registered.
      d->Answer(std::to_string(gTopRefinableObjs.Find(*mpCrystal)));
      SendMenuCommand(optimWindow, kIdAddObjectToOptimize.GetId());
   }
   // Runs the given number of trials to the end and returns how many drawings the scene received
   // meanwhile.
   const auto run = [&](const std::string& trials, bool closeMidRun)
   {
      wxTextCtrl* count = TextControlOf(&optimWindow->GetTrialCountField());
      TypeInto(count, trials);
      PressEnter(count);
      unsigned long before = 0;
      mpWindow->GetScene().TakeNewer(before);
      CoutCapture quiet;
      SendMenuCommand(optimWindow, kIdRunOptimization.GetId());
      if (closeMidRun && mpCanvas != nullptr)
      {
         mpCanvas->GetParent()->Close();
         // The frame takes the canvas with it, so the pointer is cleared to keep it from being
         // used again.
         mpCanvas = nullptr;
      }
      const auto start = std::chrono::steady_clock::now();
      // The run works in the background and needs this thread to keep handling events. The limit
      // of one minute turns a run that never ends into a failed check.
      while (GetOptimizationRunner().IsActive() &&
             std::chrono::steady_clock::now() - start < std::chrono::minutes(1))
      {
         PumpEvents();
         wxMilliSleep(1);
      }
      // Handles what the run posted just as it ended.
      PumpEvents();
      EXPECT_FALSE(GetOptimizationRunner().IsActive());
      unsigned long after = 0;
      mpWindow->GetScene().TakeNewer(after);
      return after - before;
   };
   EXPECT_GE(run("30000", false), 2u) << "the run handed over its drawings";
   const long shown = Find(Grab(), AtomBlue).count;
   Command(Cmd::Update);
   EXPECT_NEAR(Find(Grab(), AtomBlue).count, shown, 10) << "the view shows the run's end";

   run("30000", true);
   EXPECT_EQ(mpWindow->GetGLCanvas(), nullptr);
   // The field counts down the trials left: 0 shows that the run went through all of them after
   // the view had closed.
   EXPECT_EQ(TextOf(TextControlOf(&optimWindow->GetTrialCountField())), "0");
}

// During a run only the run draws the crystal. "&Update" and "Change display Limits" ask it for
// a drawing at its next progress step, even when no new best comes (here the cost never
// changes); the map commands, which read the crystal's cell, are refused. Out of the run, a new
// name retitles the view at once.
TEST_F(CrystalViewTest, ViewCommandsMidRunAndRenaming)
{
   TempDir dir; // the run's stop file
   auto optimizer = std::make_unique<MonteCarloObj>("still");
   optimizer->AddObject(*mpCrystal);
   auto* optimWindow = dynamic_cast<WXMonteCarloObj*>(optimizer->WXCreate(mpPage));
   ASSERT_NE(optimWindow, nullptr);
   mpPage->AddWindow(optimWindow);
   wxTextCtrl* count = TextControlOf(&optimWindow->GetTrialCountField());
   // Far more trials than can finish during the test, so the run goes on until it is stopped.
   TypeInto(count, "2000000000");
   PressEnter(count);
   // Both helpers below share this number, so each wait asks for a drawing newer than the last one
   // taken.
   unsigned long generation = 0;
   mpWindow->GetScene().TakeNewer(generation);
   const auto newDrawing = [&]
   {
      const auto start = std::chrono::steady_clock::now();
      // TakeNewer returns null while nothing newer has come. Pumping goes on meanwhile, and after
      // 30 seconds the wait counts as failed.
      while (mpWindow->GetScene().TakeNewer(generation) == nullptr)
      {
         if (std::chrono::steady_clock::now() - start > std::chrono::seconds(30))
            return false;
         PumpEvents();
         wxMilliSleep(1);
      }
      // Not the drawing of the run's end.
      return GetOptimizationRunner().IsActive();
   };
   const auto newDrawingAfter = [&](Cmd c)
   {
      Command(c);
      return newDrawing();
   };
   CoutCapture quiet;
   SendMenuCommand(optimWindow, kIdRunOptimization.GetId());
   ASSERT_TRUE(GetOptimizationRunner().IsActive());
   // Well past the drawing of the run's first best configuration, at its first progress step.
   while (GetOptimizationRunner().IsActive() && optimizer->GetTrialCounter() < 30000)
      PumpEvents();
   // Marks the drawings so far as seen, so the next new one can be put down to the command.
   mpWindow->GetScene().TakeNewer(generation);
   EXPECT_TRUE(newDrawingAfter(Cmd::Update));
   {
      ScriptedDialogsScope d;
      d->Answer("0 0.5 0 1 0 1");
      EXPECT_TRUE(newDrawingAfter(Cmd::ChangeDisplayLimits));
      EXPECT_EQ(mpWindow->GetScene().GetBox().xMax, 0.5f);
   }
   for (const Cmd c : {Cmd::LoadFourierMap, Cmd::AddContourValue, Cmd::ChangeContourValue,
                       Cmd::ChangeFourierLimits})
   {
      ScriptedDialogsScope d;
      // A command that went ahead would take this answer in a dialog of its own; the refusal must
      // be the only dialog shown.
      d->Answer(kBlob);
      Command(c);
      ASSERT_EQ(d->GetShown().size(), 1u);
      EXPECT_EQ(d->GetShown()[0].message, "An optimization is running: stop it first !");
   }
   EXPECT_EQ(mpCanvas->GetNbContours(), 0u);
   SendMenuCommand(optimWindow, kIdStopOptimization.GetId());
   // The new name must reach the view at once only when no run is active, so the end of the run is
   // awaited first.
   while (GetOptimizationRunner().IsActive())
   {
      PumpEvents();
      wxMilliSleep(1);
   }
   PumpEvents();

   Commit(mpWindow->GetNameField(), "Renamed");
   EXPECT_EQ(mpCrystal->GetName(), "Renamed");
   // For a frame the label is its title.
   EXPECT_EQ(mpCanvas->GetParent()->GetLabel(), "Renamed");
}
