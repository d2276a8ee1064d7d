// Painting the powder-pattern graph of a long measured pattern: the whole range of 20000 points
// with error bars, both lines, axes and labels, into a memory context of a large window. Needs a
// display (run under xvfb-run).
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include "gui/objects/PowderGraphView.h"
#include "gui/objects/WXPowderPatternGraph.h"

namespace
{
bool StartToolkit()
{
   static int argc = 1;
   static char name[] = "bench_powder_graph";
   static char* argv[] = {name, nullptr};
   wxApp::SetInstance(new wxApp);
   return wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
}

// A pattern like a measured one: a falling background, sharp peaks and Poisson noise bars.
Varnex::PowderGraphView MakeView(long n)
{
   std::vector<float> obs(n), calc(n), sigma(n);
   for (long i = 0; i < n; ++i)
   {
      const double t = 5 + 0.0075 * i;
      double peak = 0;
      for (double centre = 12; centre < 155; centre += 2.7)
         peak += 5000 / (1 + std::pow((t - centre) / 0.05, 2));
      calc[i] = static_cast<float>(400 * std::exp(-t / 80) + peak);
      obs[i] = calc[i] + static_cast<float>(std::sqrt(calc[i]) * std::sin(i * 1.7));
      sigma[i] = std::sqrt(obs[i]);
   }
   Varnex::PowderGraphView view;
   view.SetData(obs, calc, static_cast<float>(5 * M_PI / 180),
                static_cast<float>(0.0075 * M_PI / 180), sigma, Varnex::RefinableObjClock());
   return view;
}

void BM_PaintGraph(benchmark::State& state)
{
   static const bool started = StartToolkit();
   if (!started)
   {
      state.SkipWithError("no display");
      return;
   }
   const Varnex::PowderGraphView view = MakeView(state.range(0));
   const wxSize size(1200, 700);
   wxBitmap bitmap(size);
   wxMemoryDC dc(bitmap);
   for (auto _ : state)
      Varnex::WXPowderPatternGraph::Draw(dc, view, size);
}
BENCHMARK(BM_PaintGraph)->Arg(20000)->Unit(benchmark::kMillisecond);
} // namespace
