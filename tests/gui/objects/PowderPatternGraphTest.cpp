/*
 * Tests how the powder graph is painted and how its window reacts. The drawing test paints a view
 * into a bitmap in memory and counts the pixels of each colour in narrow rectangles. The fixture
 * tests open the graph from the pattern window's menu, send it mouse events and read back the
 * visible range, the status bar or the title. A test that needs points runs the simulation before
 * it shows the graph.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/statusbr.h>

#include "GuiTestSupport.h"
#include "ScriptedDialogs.h"
#include "diffraction/PowderPattern.h"
#include "gui/WXScrolledPage.h"
#include "gui/objects/WXPowderPattern.h"
#include "gui/objects/WXPowderPatternGraph.h"

using namespace Varnex;
using namespace VarnexTest;

namespace
{
using Command = WXPowderPattern::Command;

const wxColour kCyan(0, 255, 255), kRed(255, 0, 0), kGrey(192, 192, 192);

wxImage DrawToImage(const PowderGraphView& view, const wxSize& size)
{
   wxBitmap bitmap(size);
   {
      // The inner block destroys the device context before the conversion: a bitmap should not be
      // read while it is still selected into a wxMemoryDC.
      wxMemoryDC dc(bitmap);
      WXPowderPatternGraph::Draw(dc, view, size);
   }
   return bitmap.ConvertToImage();
}

// The pixels of a colour within a rectangle.
long CountIn(const wxImage& image, const wxRect& r, const wxColour& c)
{
   // GetSubImage needs a rectangle that lies wholly inside the image, so callers derive theirs
   // from the width, the height and the margin.
   return CountColour(image.GetSubImage(r), c, 8);
}

// Delivers a mouse event without moving the real pointer. The position is in client coordinates,
// and leftDown is what tells a drag from a plain move. The handler has finished when this returns.
void SendMouse(wxWindow* window, wxEventType type, wxPoint p, bool leftDown)
{
   wxMouseEvent event(type);
   event.SetPosition(p);
   event.m_leftDown = leftDown;
   event.SetEventObject(window);
   window->GetEventHandler()->ProcessEvent(event);
}

class PowderGraphWindow : public GuiTest
{
protected:
   void SetUp() override
   {
      GuiTest::SetUp();
      mPattern.SetName("Anglesite");
      mpWindow = dynamic_cast<WXPowderPattern*>(dynamic_cast<wxWindow*>(mPattern.WXCreate(mpPage)));
      mpPage->AddWindow(mpWindow);
   }
   // Inside the class this method hides the alias of the same name, so the parameter type is
   // written out in full. Command::Simulate still compiles, because a name before :: is looked up
   // among types and namespaces only.
   void Command(WXPowderPattern::Command c)
   {
      SendMenuCommand(mpWindow, WXPowderPattern::GetId(c));
   }
   void Simulate()
   {
      // Replies in the order of the dialogs: minimum, maximum, number of points. The grid then has
      // 999 steps of 100/999 degree.
      mDialogs->Answer("0");
      mDialogs->Answer("100");
      mDialogs->Answer("1000");
      Command(Command::Simulate);
   }
   WXPowderPatternGraph* ShowGraph()
   {
      Command(Command::ShowGraph);
      // Pending events are handled before the pointer is read, so the new frame is ready for mouse
      // events and for being grabbed.
      PumpEvents();
      return mpWindow->GetGraph();
   }

   PowderPattern mPattern;
   WXPowderPattern* mpWindow = nullptr;
   ScriptedDialogsScope mDialogs;
};
} // namespace

TEST(PowderGraphDrawing, AxesTicksLabelsErrorBarsAndBothLines)
{
   // Observed 100 with sigma 40, calculated 50 (its one negative point sets the bottom of the
   // range to 0): three horizontal features.
   PowderGraphView view;
   RefinableObjClock clock;
   // 2000 points on fewer than 500 pixel columns put at least four points in each column, so lines
   // and error bars have no gaps and pixels can be counted.
   const std::vector<float> obs(2000, 100.f), sigma(2000, 40.f);
   std::vector<float> calc(2000, 50.f);
   calc.back() = -10;
   view.SetData(obs, calc, 0.1f, 1e-3f, sigma, clock);
   // The top is the largest value itself: the error bars, which would reach 120, do not widen the
   // range.
   ASSERT_EQ(view.GetRange().yMax, 100);
   ASSERT_EQ(view.GetRange().yMin, 0);

   const int w = 500, h = 300, m = kGraphMargin;
   const wxImage image = DrawToImage(view, wxSize(w, h));
   std::filesystem::create_directories("screenshots");
   EXPECT_TRUE(image.SaveFile("screenshots/powder-graph-memory.png", wxBITMAP_TYPE_PNG));
   EXPECT_GT(CountColour(image, *wxWHITE), w * h / 2);
   // The axes: the vertical one up to the top margin, the horizontal one to the right edge.
   EXPECT_GE(CountIn(image, wxRect(m, m, 1, h - 2 * m), *wxBLACK), h - 2 * m - 2);
   EXPECT_GE(CountIn(image, wxRect(m, h - m, w - m, 1), *wxBLACK), w - m - 2);
   // The column of the vertical axis must be free of black above the top margin; the row just next
   // to the margin is not counted.
   EXPECT_EQ(CountIn(image, wxRect(m, 0, 1, m - 1), *wxBLACK), 0);
   // Tick marks on both sides of each axis, labels left of and below them.
   EXPECT_GT(CountIn(image, wxRect(m - 3, m, 3, h - 2 * m), *wxBLACK), 8);
   EXPECT_GT(CountIn(image, wxRect(m, h - m + 1, w - m, 3), *wxBLACK), 8);
   // The label strips begin beyond the tick marks, so that a tick cannot pass for text: marks were
   // counted in columns m - 3 to m - 1, and this strip ends at m - 5. It reaches 8 pixels past
   // both ends of the axis for labels centred there.
   EXPECT_GT(CountIn(image, wxRect(0, m - 8, m - 4, h - 2 * m + 16), *wxBLACK), 20);
   EXPECT_GT(CountIn(image, wxRect(m, h - m + 8, w - m, m - 8), *wxBLACK), 20);
   // Observed line on the top of the plot, calculated at mid-height, error bars from the
   // observed line down to obs - sigma/2 = 80.
   EXPECT_GE(CountIn(image, wxRect(m + 1, m, w - m - 1, 1), kCyan), w - m - 4);
   EXPECT_GE(CountIn(image, wxRect(m + 1, view.YOfIntensity(50, h), w - m - 2, 1), kRed),
             w - m - 4);
   const int y80 = view.YOfIntensity(80, h);
   // The band between the observed line and the lower end of the error bars, less two rows at each
   // end, must be at least nine tenths grey.
   EXPECT_GT(CountIn(image, wxRect(m + 1, m + 2, w - m - 1, y80 - m - 4), kGrey),
             (w - m - 2) * (y80 - m - 4) * 9 / 10);
   // From three rows below the bars down to three rows above the axis no grey may appear. The
   // calculated line crosses this area, but it is red.
   EXPECT_EQ(CountIn(image, wxRect(m + 1, y80 + 3, w - m - 1, h - m - y80 - 6), kGrey), 0);
}

TEST_F(PowderGraphWindow, AfterASimulationShowsTheWholeGridOnScreen)
{
   Simulate();
   WXPowderPatternGraph* graph = ShowGraph();
   ASSERT_NE(graph, nullptr);
   const PowderGraphView view = graph->GetView();
   ASSERT_EQ(view.GetNbPoint(), 1000);
   // The simulated observed intensity is 1 everywhere, which gives a range from 0 to 1.
   EXPECT_EQ(view.GetRange().yMin, 0);
   EXPECT_EQ(view.GetRange().yMax, 1);
   EXPECT_NEAR(view.GetRange().xMax, 100, 1e-3);

   const wxImage shot = GrabWindow(graph);
   // The flat observed line crosses the plot, so it alone needs about one cyan pixel per column;
   // the missing quarter leaves room for the margin.
   EXPECT_GT(CountColour(shot, kCyan), shot.GetWidth() * 3 / 4);
   EXPECT_GT(CountColour(shot, *wxWHITE), shot.GetWidth() * shot.GetHeight() / 2);
   SaveScreenshot(graph->GetParent(), "powder-graph-simulation");
}

TEST_F(PowderGraphWindow, WithoutPointsOnlyTheAxes)
{
   WXPowderPatternGraph* graph = ShowGraph();
   ASSERT_NE(graph, nullptr);
   EXPECT_FALSE(graph->GetView().HasRange());
   const wxImage image = DrawToImage(graph->GetView(), wxSize(300, 200));
   // More black pixels than the horizontal axis is long: the axes are drawn even though the view
   // has no range to scale by.
   EXPECT_GT(CountColour(image, *wxBLACK), 300 - kGraphMargin);
   EXPECT_EQ(CountColour(image, kCyan) + CountColour(image, kRed), 0);
}

TEST_F(PowderGraphWindow, StatusTextDragZoomAndDoubleClick)
{
   Simulate();
   WXPowderPatternGraph* graph = ShowGraph();
   ASSERT_NE(graph, nullptr);
   auto* frame = dynamic_cast<wxFrame*>(graph->GetParent());
   ASSERT_NE(frame->GetStatusBar(), nullptr);
   EXPECT_EQ(frame->GetStatusBar()->GetFieldsCount(), 2);
   const wxSize size = graph->GetClientSize();
   // A copy, so that the positions computed from it keep the full-range scale after the graph
   // itself has been zoomed.
   const PowderGraphView view = graph->GetView();
   const wxPoint at(view.XOfTTheta(40, size.x), view.YOfIntensity(0.5f, size.y));
   SendMouse(graph, wxEVT_MOTION, at, false);
   const std::string status = frame->GetStatusBar()->GetStatusText(0).utf8_string();
   EXPECT_EQ(status.substr(0, 12), "2Theta= 40.0") << status;
   EXPECT_NE(status.find(",I=        0.5"), std::string::npos) << status;
   // 40 degrees divided by the step of 100/999 gives 399.6, which is cut to 399.
   EXPECT_NE(status.find("pixel=#399"), std::string::npos) << status;

   // Cleared first, so that text left by the previous move cannot be mistaken for a new one.
   frame->GetStatusBar()->SetStatusText("", 0);
   SendMouse(graph, wxEVT_MOTION, wxPoint(size.x + 5, 10), false);
   EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "") << "outside the window";

   const wxPoint to(view.XOfTTheta(60, size.x), view.YOfIntensity(0.9f, size.y));
   // No press event is sent: the first move with the button held marks the starting corner, the
   // second extends the drag, and the release applies the zoom.
   SendMouse(graph, wxEVT_MOTION, at, true);
   SendMouse(graph, wxEVT_MOTION, to, true);
   SendMouse(graph, wxEVT_LEFT_UP, to, false);
   PowderGraphView::Range r = graph->GetView().GetRange();
   EXPECT_NEAR(r.xMin, 40, 0.5);
   EXPECT_NEAR(r.xMax, 60, 0.5);
   EXPECT_NEAR(r.yMax, 0.9, 0.02);
   // The step is about 0.1 degree, so index 400 lies near 40 degrees; the tolerance of 6 points
   // absorbs the rounding to pixels.
   EXPECT_NEAR(r.first, 400, 6);

   // A new calculation keeps the zoom; a double click shows everything again.
   mpWindow->SyncFromModel();
   EXPECT_EQ(graph->GetView().GetRange().first, r.first);
   SendMouse(graph, wxEVT_LEFT_DCLICK, at, false);
   r = graph->GetView().GetRange();
   EXPECT_EQ(r.first, 0);
   EXPECT_EQ(r.last, 999);
   EXPECT_EQ(r.yMax, 1);
}

TEST_F(PowderGraphWindow, OneGraphAtATimeTitledWithThePatternName)
{
   Simulate();
   WXPowderPatternGraph* graph = ShowGraph();
   ASSERT_NE(graph, nullptr);
   EXPECT_EQ(graph->GetParent()->GetLabel(), "Anglesite");
   EXPECT_EQ(graph->GetParent()->GetSize(), wxSize(500, 300));
   // The command on an open graph must give back the same window, not a second one.
   EXPECT_EQ(ShowGraph(), graph);
   mPattern.SetName("PbSO4");
   mpWindow->SyncFromModel();
   EXPECT_EQ(graph->GetParent()->GetLabel(), "PbSO4");

   // Zoomed, closed, opened again: a fresh graph at full range.
   const wxSize size = graph->GetClientSize();
   const PowderGraphView view = graph->GetView();
   SendMouse(graph, wxEVT_MOTION, {view.XOfTTheta(10, size.x), view.YOfIntensity(0, size.y)}, true);
   const wxPoint to(view.XOfTTheta(50, size.x), view.YOfIntensity(0.5f, size.y));
   SendMouse(graph, wxEVT_MOTION, to, true);
   SendMouse(graph, wxEVT_LEFT_UP, to, false);
   ASSERT_GT(graph->GetView().GetRange().first, 0);
   graph->GetParent()->Close(true);
   // wxWidgets destroys a closed frame later, from the event loop, so events must run before the
   // pattern window can report that its graph is gone. The old pointer must not be used from here
   // on.
   PumpEvents();
   EXPECT_EQ(mpWindow->GetGraph(), nullptr);
   WXPowderPatternGraph* again = ShowGraph();
   ASSERT_NE(again, nullptr);
   EXPECT_EQ(again->GetView().GetRange().first, 0);
}
