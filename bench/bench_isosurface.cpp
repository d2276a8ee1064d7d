// The iso-surface of a 128^3 Fourier map at one contour, rebuilt whenever the contour, the box
// or the map changes: the goal is well under a second. The map is a triply periodic wave whose
// zero contour runs through the whole cell (a large surface, about 1.2 x 10^5 triangles).
#include <benchmark/benchmark.h>

#include <cmath>
#include <iostream>
#include <numbers>
#include <sstream>

#include "crystal/Crystal.h"
#include "gui/view3d/MarchingCubes.h"
#include "gui/view3d/UnitCellMapImport.h"

using namespace Varnex;

namespace
{
constexpr int kN = 128;

float Wave(int i, int j, int k)
{
   const double t = 2 * std::numbers::pi / kN;
   return static_cast<float>(std::cos(t * i) + std::cos(t * j) + std::cos(t * k));
}

const Crystal& MonoclinicCrystal()
{
   static const Crystal crystal(10, 12, 14, 1.5708f, 1.8f, 1.5708f, "P1");
   return crystal;
}

const UnitCellMapImport& Map()
{
   static const UnitCellMapImport map = [] {
      std::ostringstream os;
      os << "wave\n10 12 14 90 103 90\n" << kN << " " << kN << " " << kN << "\n";
      for (int i = 0; i < kN; ++i)
         for (int j = 0; j < kN; ++j)
            for (int k = 0; k < kN; ++k)
               os << Wave(i, j, k) << "\n";
      UnitCellMapImport m(MonoclinicCrystal());
      std::istringstream is(os.str());
      if (!m.ImportGrd(is, "wave.grd"))
         std::abort();
      return m;
   }();
   return map;
}

// The triangulation alone, over 128^3 cells.
void BM_MarchingCubes128(benchmark::State& state)
{
   std::vector<GridPoint> points;
   for (int i = 0; i <= kN; ++i)
      for (int j = 0; j <= kN; ++j)
         for (int k = 0; k <= kN; ++k)
            points.push_back({float(i), float(j), float(k), Wave(i, j, k)});
   size_t triangles = 0;
   for (auto _ : state)
      triangles = MarchingCubes(kN, kN, kN, 0.f, points).size();
   state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_MarchingCubes128)->Unit(benchmark::kMillisecond);

// What the view builds: the nodes of the box in Cartesian coordinates, then the triangulation;
// over the cell, and over the standard display box (155^3 nodes).
void BM_BuildIsosurface128(benchmark::State& state, FractionalBox box)
{
   const UnitCellMapImport& map = Map();
   const FractionalBox unset = {0, 0, 0, 0, 0, 0};
   size_t triangles = 0;
   for (auto _ : state)
      triangles = map.BuildIsosurface(0.f, unset, box).size();
   state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK_CAPTURE(BM_BuildIsosurface128, cell, FractionalBox{0, 1, 0, 1, 0, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildIsosurface128, display_box, kStandardDisplayBox)
    ->Unit(benchmark::kMillisecond);
} // namespace
