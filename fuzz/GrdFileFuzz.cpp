// libFuzzer target for the ".grd" Fourier-map reader: any input must be read or refused without
// a crash, a leak or undefined behaviour, and a map that was read must give lookups anywhere and
// an iso-surface over the cell.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>

#include "crystal/Crystal.h"
#include "gui/view3d/UnitCellMapImport.h"

using namespace Varnex;

namespace
{
// The reader reports on standard output; the fuzzer does not need to see it.
class NullBuffer : public std::streambuf
{
protected:
   int overflow(int c) override { return c; }
};

const Crystal& TriclinicCrystal()
{
   static const Crystal crystal(7, 8, 9, 1.4f, 1.7f, 1.9f, "P1");
   return crystal;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
   static NullBuffer null;
   std::cout.rdbuf(&null);
   TriclinicCrystal();
   return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
   std::istringstream is(std::string(reinterpret_cast<const char*>(data), size));
   UnitCellMapImport map(TriclinicCrystal());
   if (!map.ImportGrd(is, "fuzz/input.grd"))
      return 0;
   const CrystArray3D<float>& grid = map.GetGrid();
   if (grid.GetNbElement() != grid.GetNbCol() * grid.GetNbRow() * grid.GetNbLayer() ||
       grid.GetNbElement() < 1)
      __builtin_trap();
   for (float x : {-1.7f, -0.11f, 0.f, 0.49f, 1.f, 12345.6f})
      map.GetValue(x, -x, 0.5f * x);
   const float contour = std::isfinite(grid.GetData()[0]) ? grid.GetData()[0] : 0.f;
   const FractionalBox unset = {0, 0, 0, 0, 0, 0};
   const auto triangles = map.BuildIsosurface(contour, unset, {-0.1f, 1.1f, 0, 1, -0.3f, 0.2f});
   const long nodes = (grid.GetNbCol() + 2) * (grid.GetNbRow() + 1) * (grid.GetNbLayer() + 1);
   if (static_cast<long>(triangles.size()) > 5 * nodes)
      __builtin_trap();
   return 0;
}
