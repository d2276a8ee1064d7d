// Time per trial of a run started from the Monte-Carlo window (on the worker thread, with the
// windows following it and the main thread waiting in its event loop), once with the object
// windows only and once with the powder pattern's graph and the crystal's 3-D view open too,
// against the batch road (the same search on the calling thread, no window), alternating on the
// PbSO4 example. Needs a display: scripts/bench-window-run.sh runs it under Xvfb.
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "app/TarkelMain.h"
#include "crystal/Crystal.h"
#include "diffraction/PowderPattern.h"
#include "gui/OptimizationRunner.h"
#include "gui/WXMonteCarloObj.h"
#include "gui/WXScrolledPage.h"
#include "gui/WindowIds.h"
#include "gui/canvas/WXGLCrystalCanvas.h"
#include "gui/objects/WXCrystal.h"
#include "gui/objects/WXPowderPattern.h"
#include "gui/objects/WXPowderPatternGraph.h"
#include "gui/program/InstallWindows.h"
#include "optim/MonteCarloObj.h"
#include "xml/EnvironmentFile.h"

namespace
{
using namespace Varnex;
using Clock = std::chrono::steady_clock;

// Wall-clock and processor time (all threads) of one run, per trial, and the processor time of
// the thread that ran the search: the main thread on the batch road, the others from a window
// (the worker; the script has the 3-D view's software renderer draw on the main thread).
struct TrialTimes
{
   double wall = 0, cpu = 0, search = 0;
};

double CpuSeconds(clockid_t clock)
{
   timespec t{};
   clock_gettime(clock, &t);
   return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Starts the clocks; Stop gives the times per trial of what ran since.
class RunClock
{
public:
   TrialTimes Stop(long nbTrialMade, bool searchOnMainThread) const
   {
      const std::chrono::duration<double> wall = Clock::now() - mWall;
      const double n = static_cast<double>(nbTrialMade);
      const double cpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - mCpu;
      const double main = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - mMainCpu;
      return {wall.count() / n, cpu / n, (searchOnMainThread ? main : cpu - main) / n};
   }

private:
   Clock::time_point mWall = Clock::now();
   double mCpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
   double mMainCpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
};

class BenchApp : public wxApp
{
public:
   bool OnInit() override { return true; }
};

// One run of nbTrial trials on the calling thread.
TrialTimes BatchRun(MonteCarloObj& optimizer, long nbTrial)
{
   const RunClock clock;
   optimizer.RunSearch(nbTrial, false, 0);
   return clock.Stop(optimizer.GetTrialCounter(), true);
}

// The same from the window: the count typed in, "Run Optimization", the event loop until the
// run has ended.
TrialTimes WindowRun(wxEventLoopBase& loop, MonteCarloObj& optimizer, WXMonteCarloObj& window,
                     long nbTrial)
{
   auto* trials = dynamic_cast<wxTextCtrl*>(window.GetTrialCountField().FindWindow(kIdEditControl));
   trials->SetValue(std::to_string(nbTrial));
   ValidatePendingInput();
   wxCommandEvent run(wxEVT_MENU, kIdRunOptimization.GetId());
   const RunClock clock;
   window.ProcessWindowEvent(run);
   while (GetOptimizationRunner().IsActive())
   {
      loop.DispatchTimeout(100);
      wxTheApp->ProcessPendingEvents();
   }
   return clock.Stop(optimizer.GetTrialCounter(), false);
}

// Opens the pattern's graph and the crystal's 3-D view beside the windows, or closes them.
void ShowViews(wxEventLoopBase& loop, bool show)
{
   auto* crystal = dynamic_cast<WXCrystal*>(gAllCrystals.GetObject(0).WXGet());
   auto* pattern = dynamic_cast<WXPowderPattern*>(gAllPowderPatterns.GetObject(0).WXGet());
   if (show)
   {
      crystal->Open3DView();
      crystal->GetGLCanvas()->GetParent()->SetSize(710, 0, 500, 500);
      wxCommandEvent showGraph(wxEVT_MENU,
                               WXPowderPattern::GetId(WXPowderPattern::Command::ShowGraph));
      pattern->ProcessWindowEvent(showGraph);
      pattern->GetGraph()->GetParent()->SetSize(0, 520, 700, 400);
   }
   else
   {
      crystal->GetGLCanvas()->GetParent()->Destroy();
      pattern->GetGraph()->GetParent()->Destroy();
   }
   while (loop.Pending())
      loop.Dispatch();
   wxTheApp->ProcessPendingEvents();
}

// The median and the fastest run: on a shared machine the fastest is the closest to what a
// trial costs.
std::pair<double, double> MedianAndFastest(const std::vector<TrialTimes>& runs,
                                           double TrialTimes::*time)
{
   std::vector<double> values;
   for (const TrialTimes& run : runs)
      values.push_back(run.*time);
   std::sort(values.begin(), values.end());
   return {values[values.size() / 2], values.front()};
}
} // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
   const long nbTrial = argc > 1 ? std::atol(argv[1]) : 200000;
   const int nbRepeat = argc > 2 ? std::atoi(argv[2]) : 5;
   if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
   {
      std::fprintf(stderr, "bench_window_run needs a display (run it under xvfb-run).\n");
      return 2;
   }
   std::setlocale(LC_NUMERIC, "C");
   InstallWindowFactories();
   std::vector<TrialTimes> batch, windowed, viewed;
   {
      wxEventLoop loop;
      const wxEventLoopActivator activate(&loop);
      auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(700, 500));
      auto* page = new WXScrolledPage(frame);
      frame->Show();
      // The runs' own output is not what is measured.
      std::ostringstream sink;
      std::streambuf* console = std::cout.rdbuf(sink.rdbuf());
      if (!XMLCrystFileLoadAll(std::string(VARNEX_EXAMPLES_DIR) + "/PbSO4.xml").IsOk())
         return 2;
      page->AddWindow(dynamic_cast<wxWindow*>(gAllOptimizationObjs.WXCreate(page)));
      page->AddWindow(dynamic_cast<wxWindow*>(gAllCrystals.WXCreate(page)));
      page->AddWindow(dynamic_cast<wxWindow*>(gAllPowderPatterns.WXCreate(page)));
      auto& optimizer = dynamic_cast<MonteCarloObj&>(gAllOptimizationObjs.GetObject(0));
      auto& window = *dynamic_cast<WXMonteCarloObj*>(optimizer.WXGet());
      // The first window run also fixes what an interactive run fixes, for both roads.
      WindowRun(loop, optimizer, window, nbTrial / 10);
      for (int i = 0; i < nbRepeat; ++i)
      {
         optimizer.RandomStart();
         batch.push_back(BatchRun(optimizer, nbTrial));
         optimizer.RandomStart();
         windowed.push_back(WindowRun(loop, optimizer, window, nbTrial));
         ShowViews(loop, true);
         optimizer.RandomStart();
         viewed.push_back(WindowRun(loop, optimizer, window, nbTrial));
         ShowViews(loop, false);
         std::cout.rdbuf(console);
         std::printf("run %d, us/trial (wall, cpu, search thread): batch %.2f %.2f %.2f, "
                     "window %.2f %.2f %.2f, window with views %.2f %.2f %.2f\n",
                     i + 1, 1e6 * batch.back().wall, 1e6 * batch.back().cpu,
                     1e6 * batch.back().search, 1e6 * windowed.back().wall,
                     1e6 * windowed.back().cpu, 1e6 * windowed.back().search,
                     1e6 * viewed.back().wall, 1e6 * viewed.back().cpu, 1e6 * viewed.back().search);
         std::fflush(stdout);
         std::cout.rdbuf(sink.rdbuf());
      }
      DeleteEnvironment();
      std::cout.rdbuf(console);
      frame->Destroy();
      wxTheApp->ProcessPendingEvents();
   }
   for (auto [name, time] : {std::pair{"wall-clock", &TrialTimes::wall},
                             std::pair{"processor (all threads)", &TrialTimes::cpu},
                             std::pair{"search thread's processor", &TrialTimes::search}})
   {
      const auto [b, bFastest] = MedianAndFastest(batch, time);
      for (const auto& [road, runs] : {std::pair{"window", &windowed},
                                       std::pair{"window with views", &viewed}})
      {
         const auto [w, wFastest] = MedianAndFastest(*runs, time);
         std::printf("%s time, us/trial, %d runs of %ld trials: median batch %.2f %s %.2f "
                     "(%s/batch %.3f), fastest batch %.2f %s %.2f (%s/batch %.3f)\n",
                     name, nbRepeat, nbTrial, 1e6 * b, road, 1e6 * w, road, w / b,
                     1e6 * bFastest, road, 1e6 * wFastest, road, wFastest / bFastest);
      }
   }
   wxTheApp->OnExit();
   wxEntryCleanup();
   return 0;
}
