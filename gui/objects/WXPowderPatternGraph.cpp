/*
 * Draws the observed and calculated curves of a powder pattern with error bars, and handles
 * zooming, the status text and a popup menu. Data come in through SetGraphData(), which may run on
 * a worker thread: it leaves a bundle in mpHandedOver under mMutex and posts a redraw request. The
 * main thread moves that bundle into mView with TakeHandedOver() before it paints or answers the
 * mouse. mView and mBeingRefined have no lock of their own, so they must stay with the main
 * thread.
 */
#include "gui/objects/WXPowderPatternGraph.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/graphics.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/statusbr.h>

#include "core/Angles.h"
#include "diffraction/PowderPattern.h"
#include "gui/NumberText.h"
#include "gui/WindowIds.h"
#include "gui/objects/WXPowderPattern.h"

namespace Varnex
{

namespace
{
// An id of its own keeps the redraw requests apart from the update events wxWidgets sends for
// other ids.
const WindowIdCounter kIdRedraw;

std::string FormatTick(float v)
{
   return FormatNumber("%g", static_cast<double>(v));
}

// Each bar spans the observed value plus and minus half of sigma: 100 with sigma 10 runs from 95
// to 105. Pixel y grows downwards, so top is the smaller y. If two neighbouring points share
// column 10 with y ranges 50 to 60 and 40 to 55, a single line from 60 to 40 is drawn.
void DrawErrorBars(wxDC& dc, const PowderGraphView& view, int width, int height)
{
   const PowderGraphView::Range& r = view.GetRange();
   const std::vector<float>& obs = view.GetObs();
   const std::vector<float>& sigma = view.GetSigma();
   // Bars falling on one pixel column are drawn as one bar over all of them.
   int column = 0, top = 0, bottom = 0;
   bool open = false;
   for (long i = r.first; i <= r.last; ++i)
   {
      const int x = view.XOfPoint(i, width);
      const int y0 = view.YOfIntensity(obs[i] - sigma[i] / 2, height);
      const int y1 = view.YOfIntensity(obs[i] + sigma[i] / 2, height);
      if (open && x == column)
      {
         top = std::min({top, y0, y1});
         bottom = std::max({bottom, y0, y1});
         continue;
      }
      if (open)
         dc.DrawLine(column, bottom, column, top);
      column = x;
      top = std::min(y0, y1);
      bottom = std::max(y0, y1);
      open = true;
   }
   // The loop draws a bar only when the next column starts, so the last one is still pending here.
   if (open)
      dc.DrawLine(column, bottom, column, top);
}

// The tick marks of both axes, or their labels.
void DrawTicks(wxDC& dc, const PowderGraphView& view, int width, int height, bool labels)
{
   const PowderGraphView::Range& r = view.GetRange();
   const int m = kGraphMargin;
   wxCoord w = 0, h = 0;
   for (const float v : AxisTicks(r.yMin, r.yMax))
   {
      const int y = view.YOfIntensity(v, height);
      const wxString label = FormatTick(v);
      if (!labels)
         dc.DrawLine(m - 3, y, m + 3, y);
      else
      {
         // Right-aligns the label against the axis and centres it on the tick's height.
         dc.GetTextExtent(label, &w, &h);
         dc.DrawText(label, m - w, y - h / 2);
      }
   }
   for (const float v : AxisTicks(r.xMin, r.xMax))
   {
      const int x = view.XOfTTheta(v, width);
      const wxString label = FormatTick(v);
      if (!labels)
         dc.DrawLine(x, height - m - 3, x, height - m + 3);
      else
      {
         // Centres the label under its tick: one 30 pixels wide at x = 200 starts at 185.
         dc.GetTextExtent(label, &w, &h);
         dc.DrawText(label, x - w / 2, height - m + h);
      }
   }
}

// A DC without a graphics context has no smoothing to set and is left alone.
void SetSmoothing(wxDC& dc, bool smooth)
{
   if (wxGraphicsContext* gc = dc.GetGraphicsContext())
      gc->SetAntialiasMode(smooth ? wxANTIALIAS_DEFAULT : wxANTIALIAS_NONE);
}

void DrawCurve(wxDC& dc, const PowderGraphView& view, const std::vector<float>& values, long last,
               int width, int height)
{
   const long first = view.GetRange().first;
   // A line needs two points, so a single point, or a curve that ends before the visible range,
   // draws nothing.
   if (last <= first)
      return;
   std::vector<wxPoint> points;
   points.reserve(static_cast<size_t>(last - first + 1));
   for (long i = first; i <= last; ++i)
      points.emplace_back(view.XOfPoint(i, width), view.YOfIntensity(values[i], height));
   dc.DrawLines(static_cast<int>(points.size()), points.data());
}
} // namespace

const CommandTable<WXPowderPatternGraph, WXPowderPatternGraph::Command>&
WXPowderPatternGraph::Commands()
{
   static const CommandTable<WXPowderPatternGraph, Command> table(
       {{0, "&Update", &WXPowderPatternGraph::OnUpdateMenu, Command::Update}});
   return table;
}

int WXPowderPatternGraph::GetUpdateMenuId()
{
   return Commands().GetId(Command::Update);
}

WXPowderPatternGraph::WXPowderPatternGraph(wxFrame* frame, WXPowderPattern* owner)
    : wxWindow(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxRETAINED | wxBORDER_NONE),
      mpOwner(owner), mpFrame(frame), mpPopupMenu(new wxMenu("Crystal"))
{
   // wxAutoBufferedPaintDC requires this style, which leaves the whole background to OnPaint().
   SetBackgroundStyle(wxBG_STYLE_PAINT);
   Commands().AddTo(*mpPopupMenu);
   Bind(wxEVT_PAINT, &WXPowderPatternGraph::OnPaint, this);
   for (const auto& type :
        {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
         wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MOTION,
         wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW})
      Bind(type, &WXPowderPatternGraph::OnMouse, this);
   Commands().Bind(*this);
   Bind(wxEVT_UPDATE_UI, &WXPowderPatternGraph::OnRedraw, this, kIdRedraw.GetId());
   if (mpOwner != nullptr)
      mpOwner->SyncFromModel();
}

WXPowderPatternGraph::~WXPowderPatternGraph()
{
   // The owner is told first, so that it no longer feeds a window being destroyed. The popup menu
   // belongs to no menu bar, so it is deleted here.
   if (mpOwner != nullptr)
      mpOwner->ForgetGraph();
   delete mpPopupMenu;
}

void WXPowderPatternGraph::SetGraphData(const std::vector<float>& obs,
                                        const std::vector<float>& calc, float tthetaMin,
                                        float tthetaStep, const std::vector<float>& sigma,
                                        const RefinableObjClock& patternClock, bool beingRefined)
{
   // The vectors are copied before the lock is taken, which is then held only for a pointer swap.
   // The newest bundle wins: of two that arrive before a paint, just the second is shown.
   auto data = std::make_unique<HandedOver>(
      HandedOver{obs, calc, sigma, tthetaMin, tthetaStep, patternClock, beingRefined});
   {
      const std::lock_guard<std::mutex> lock(mMutex);
      std::swap(mpHandedOver, data);
   }
   // A hand-over the main thread has not taken yet is freed here, out of the lock.
   data.reset();
   PostRedraw();
}

// With wait false it gives up at once if the mutex is held, and the bundle stays for a later call.
// The pointer is moved out under the lock, while the costlier SetData() runs after its release.
// With nothing new, mView stays as it is.
void WXPowderPatternGraph::TakeHandedOver(bool wait)
{
   std::unique_ptr<HandedOver> data;
   {
      std::unique_lock<std::mutex> lock(mMutex, std::defer_lock);
      if (wait)
         lock.lock();
      else if (!lock.try_lock())
         return;
      data = std::move(mpHandedOver);
   }
   if (data == nullptr)
      return;
   mView.SetData(data->obs, data->calc, data->tthetaMin, data->tthetaStep, data->sigma,
                 data->patternClock);
   mBeingRefined = data->beingRefined;
}

void WXPowderPatternGraph::ResetGraphRange()
{
   // Pending data go in first, so that the reset applies to the newest grid.
   TakeHandedOver(true);
   mView.ResetRange();
}

PowderGraphView WXPowderPatternGraph::GetView()
{
   TakeHandedOver(true);
   return mView;
}

void WXPowderPatternGraph::PostRedraw()
{
   // One request in the queue at a time: a fast worker does not flood the main thread.
   if (mRedrawPosted.exchange(true))
      return;
   wxQueueEvent(this, new wxUpdateUIEvent(kIdRedraw.GetId()));
}

void WXPowderPatternGraph::OnRedraw(wxUpdateUIEvent&)
{
   // Cleared before the repaint is requested, so that a hand-over arriving from now on can queue
   // its own event.
   mRedrawPosted = false;
   mPacer.Request();
}

// Later strokes cover earlier ones: grey error bars, axes, ticks, the observed curve, then the
// calculated one on top. Without a range just the empty axes are drawn.
void WXPowderPatternGraph::Draw(wxDC& dc, const PowderGraphView& view, const wxSize& size)
{
   const int width = size.GetWidth(), height = size.GetHeight(), m = kGraphMargin;
   // Lines one pixel wide on a pixel grid: smoothing them only costs time. Text is smoothed.
   SetSmoothing(dc, false);
   dc.DestroyClippingRegion();
   dc.SetBackground(*wxWHITE_BRUSH);
   dc.Clear();
   dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
   dc.SetTextForeground(*wxBLACK);
   if (view.HasRange())
   {
      dc.SetPen(wxPen(wxColour(192, 192, 192), 1, wxPENSTYLE_SOLID));
      DrawErrorBars(dc, view, width, height);
   }
   dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_SOLID));
   dc.DrawLine(m, height - m, m, m);
   dc.DrawLine(m, height - m, width, height - m);
   if (!view.HasRange())
      return;
   DrawTicks(dc, view, width, height, false);
   dc.SetPen(wxPen(wxColour(0, 255, 255), 1, wxPENSTYLE_SOLID));
   DrawCurve(dc, view, view.GetObs(), view.GetRange().last, width, height);
   dc.SetPen(wxPen(wxColour(255, 0, 0), 1, wxPENSTYLE_SOLID));
   // The calculated curve may be shorter than the observed one: with a range of 100 to 500 and 300
   // calculated points it stops at 299. With none, last is -1 and DrawCurve() returns.
   DrawCurve(dc, view, view.GetCalc(), std::min(view.GetRange().last, view.GetNbCalcPoint() - 1),
             width, height);
   SetSmoothing(dc, true);
   DrawTicks(dc, view, width, height, true);
}

void WXPowderPatternGraph::OnPaint(wxPaintEvent&)
{
   wxAutoBufferedPaintDC dc(this);
   // While the worker hands data over, what was shown is drawn again; its redraw request
   // brings the new data right after.
   TakeHandedOver(false);
   Draw(dc, mView, GetClientSize());
}

void WXPowderPatternGraph::ShowStatus(float ttheta, float intensity)
{
   wxStatusBar* bar = mpFrame != nullptr ? mpFrame->GetStatusBar() : nullptr;
   if (bar == nullptr)
      return;
   long pixel = 0;
   // The angle is in degrees here, while the model is asked in radians.
   if (mpOwner != nullptr && !mBeingRefined)
      pixel = mpOwner->GetPowderPattern().Get2ThetaCorrPixel(ttheta * kDegToRadF);
   else
   {
      // During a run the model belongs to the worker: the point of the shown grid instead.
      const std::vector<float>& tt = mView.GetTTheta();
      // Index of the first grid point not below the angle, which needs an ascending grid: for 10,
      // 20, 30 and an angle of 25 it is 2. Beyond the last point it equals the number of points.
      pixel = static_cast<long>(std::lower_bound(tt.begin(), tt.end(), ttheta) - tt.begin());
   }
   const std::string text =
       "2Theta=" + FormatNumber("%6.2f", static_cast<double>(ttheta)) +
       "    ,I=" + FormatNumber("%12.2f", static_cast<double>(intensity)) +
       ".   pixel=#" + FormatFieldValue(pixel);
   // Under GTK the status bar may repaint this window at once: no lock is held here.
   bar->SetStatusText(text, 0);
}

// A zoom starts at the first drag movement with the left button down, which stores one corner, and
// ends at the release, which gives the other. A click without movement never sets mDragging and so
// does not zoom. Positions outside the window are ignored.
void WXPowderPatternGraph::OnMouse(wxMouseEvent& event)
{
   const wxPoint p = event.GetPosition();
   const wxSize size = GetClientSize();
   TakeHandedOver(true);
   if (p.x < 0 || p.y < 0 || p.x > size.GetWidth() || p.y > size.GetHeight() || !mView.HasRange())
      return;
   const auto [ttheta, intensity] = mView.DataAt(p.x, p.y, size.GetWidth(), size.GetHeight());
   ShowStatus(ttheta, intensity);
   if (event.Dragging() && event.LeftIsDown() && !mDragging)
   {
      mDragging = true;
      mDragTTheta = ttheta;
      mDragIntensity = intensity;
      return;
   }
   bool redraw = false;
   if (event.LeftUp() && mDragging)
   {
      mDragging = false;
      redraw = mView.Zoom(mDragTTheta, mDragIntensity, ttheta, intensity);
   }
   else
   {
      // Any other event that is not a drag abandons the zoom, for instance movement with the
      // buttons up after a release outside the window.
      if (!event.Dragging())
         mDragging = false;
      if (event.LeftDClick())
      {
         mView.ResetRange();
         redraw = true;
      }
   }
   if (redraw)
      PostRedraw();
   else if (event.RightDown())
      PopupMenu(mpPopupMenu, p);
}

void WXPowderPatternGraph::OnUpdateMenu(wxCommandEvent&)
{
   // Brings mBeingRefined up to date before it is tested below.
   TakeHandedOver(true);
   // During a run the worker computes the pattern; its next hand-over brings fresh data.
   if (mpOwner != nullptr && !mBeingRefined)
      mpOwner->SyncFromModel();
}

} // namespace Varnex
