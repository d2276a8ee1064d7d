/*
 * Reads a density grid from text, looks up single values in it, and builds iso-surfaces from it.
 * An import parses and checks everything into a temporary list before it touches the stored map.
 * For a surface, IsosurfaceNodes turns the chosen box into node ranges, RefuseIsosurfaceBox checks
 * the memory for the nodes, and BuildIsosurface fills the points and runs MarchingCubes within
 * what is left of the budget. Node indices may lie outside the cell; they are wrapped only when
 * the grid is read.
 */
#include "gui/view3d/UnitCellMapImport.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <locale>

#include "core/InformUser.h"
#include "crystal/Crystal.h"
#include "gui/view3d/DrawingSink.h"

namespace Varnex
{

namespace
{
constexpr size_t kMaxTitleLength = 99;

bool ReadTitle(std::istream& is)
{
   std::string title;
   if (!std::getline(is, title))
      return false;
   // A file with CRLF line ends leaves '\r' after getline; it must not count towards the title
   // length.
   if (!title.empty() && title.back() == '\r')
      title.pop_back();
   return title.size() <= kMaxTitleLength;
}

// The values in file order; false when the stream ends or fails before all are read. The
// vector grows with the values actually read, so a short file never costs the announced size.
bool ReadValues(std::istream& is, long count, std::vector<float>& values)
{
   // At most 1048576 floats are reserved up front, even if the header announces the full 134217728
   // nodes.
   values.reserve(static_cast<size_t>(std::min(count, 1L << 20)));
   float v;
   for (long n = 0; n < count; ++n)
   {
      if (!(is >> v))
         return false;
      values.push_back(v);
   }
   return true;
}

// The % operator keeps the sign of i, so -1 % 10 is -1 and becomes 9 here, while -10 gives 0. n
// must be positive.
long PositiveModulo(long i, long n)
{
   const long r = i % n;
   return r < 0 ? r + n : r;
}

// The nodes from trunc(n min) to trunc(n max); false for a box that is not finite.
bool NodeRange(long n, float min, float max, long& first, long& count)
{
   // With n = 10 and a box from -0.1 to 1.1, the nodes run from -1 to 11, so first is -1 and count
   // is 13.
   const double lo = std::trunc(double(float(n) * min)), hi = std::trunc(double(float(n) * max));
   // The 1e9 limit keeps the casts in range and the count at 2000000001 or less, which fits even a
   // 32-bit long. An inverted box can give a count of zero or less and is turned down below.
   if (!std::isfinite(lo) || !std::isfinite(hi) || std::fabs(lo) > 1e9 || std::fabs(hi) > 1e9)
      return false;
   first = static_cast<long>(lo);
   count = static_cast<long>(hi) - first + 1;
   return count > 0;
}
} // namespace

// The crystal is held by reference, so it must outlive this object.
UnitCellMapImport::UnitCellMapImport(const Crystal& crystal) : mCrystal(crystal) {}

bool UnitCellMapImport::ImportGrdFile(const std::string& fileName)
{
   std::ifstream file(fileName);
   if (!file)
   {
      gInformUserHook("Error opening file: " + fileName);
      return false;
   }
   return ImportGrd(file, fileName);
}

bool UnitCellMapImport::ImportGrd(std::istream& is, const std::string& fileName)
{
   // A stream starts with the global locale, which may expect a decimal comma; the classic locale
   // always reads "0.5" with a point.
   is.imbue(std::locale::classic());
   float ignored;
   bool ok = ReadTitle(is);
   for (int n = 0; ok && n < 6; ++n)
      ok = static_cast<bool>(is >> ignored);
   int counts[3] = {0, 0, 0};
   ok = ok && is >> counts[0] >> counts[1] >> counts[2];
   const long nx = counts[0], ny = counts[1], nz = counts[2];
   // Checked factor by factor, so that no product overflows.
   ok = ok && nx >= 1 && ny >= 1 && nz >= 1 && nx <= kMaxGridPoints &&
        ny <= kMaxGridPoints / nx && nz <= kMaxGridPoints / (nx * ny);
   // Filled apart from mGrid, so a file that breaks off halfway leaves the previous map in place.
   std::vector<float> values;
   ok = ok && ReadValues(is, nx * ny * nz, values);
   if (!ok)
   {
      gInformUserHook("Error reading file: " + fileName);
      return false;
   }
   mGrid.Resize(nz, ny, nx);
   // The loops follow the file order, z fastest, while the grid is indexed (z, y, x). For 2 x 3 x
   // 4 nodes, the value with n = 5 has i = 0, j = 1, k = 1 and goes to mGrid(1, 1, 0).
   long n = 0;
   for (long i = 0; i < nx; ++i)
      for (long j = 0; j < ny; ++j)
         for (long k = 0; k < nz; ++k)
            mGrid(k, j, i) = values[n++];
   const size_t separator = fileName.find_last_of("/\\:");
   mName = separator == std::string::npos ? fileName : fileName.substr(separator + 1);
   if (separator != std::string::npos)
      std::cout << "name=" << mName << std::endl;
   return true;
}

float UnitCellMapImport::GetValue(float x, float y, float z) const
{
   // Before a map is read the counts are 0, and fmod by 0 would give NaN.
   const long n[3] = {mGrid.GetNbCol(), mGrid.GetNbRow(), mGrid.GetNbLayer()};
   if (n[0] == 0)
      return 0.f;
   const float f[3] = {x, y, z};
   long node[3];
   for (int a = 0; a < 3; ++a)
   {
      // The product in single precision (so that a node's own coordinate reaches it), truncated
      // and reduced in double, so that any finite product is safe.
      const double t = std::fmod(std::trunc(double(float(n[a]) * f[a])), double(n[a]));
      // An infinite or NaN coordinate ends here, because casting such a value to long is
      // undefined.
      if (!std::isfinite(t))
         return std::nanf("");
      // With 10 nodes, 0.37 gives node 3, 1.25 gives 12 and then 2, and -0.25 gives -2 and then 8.
      node[a] = PositiveModulo(static_cast<long>(t), n[a]);
   }
   return mGrid(node[2], node[1], node[0]);
}

bool UnitCellMapImport::IsosurfaceNodes(const FractionalBox& fourierBox,
                                        const FractionalBox& displayBox, long first[3],
                                        long count[3]) const
{
   const long nx = mGrid.GetNbCol(), ny = mGrid.GetNbRow(), nz = mGrid.GetNbLayer();
   if (nx == 0)
      return false;
   const FractionalBox& box = fourierBox.xMin == fourierBox.xMax ? displayBox : fourierBox;
   // Evaluation stops at the first axis that fails, so first and count are complete only when the
   // result is true.
   return NodeRange(nx, box.xMin, box.xMax, first[0], count[0]) &&
          NodeRange(ny, box.yMin, box.yMax, first[1], count[1]) &&
          NodeRange(nz, box.zMin, box.zMax, first[2], count[2]);
}

std::string UnitCellMapImport::RefuseIsosurfaceBox(const FractionalBox& fourierBox,
                                                   const FractionalBox& displayBox) const
{
   long first[3], count[3];
   // A box without nodes is not refused: there is nothing to build, and BuildIsosurface returns an
   // empty list for it.
   if (!IsosurfaceNodes(fourierBox, displayBox, first, count))
      return {};
   // In doubles: a box of 2e9 nodes a side must not overflow the count.
   const double bytes = double(count[0]) * double(count[1]) * double(count[2]) * sizeof(GridPoint);
   if (bytes <= double(kMaxIsosurfaceBytes))
      return {};
   return "The iso-surface of \"" + mName + "\" over this box would take " +
          std::to_string(std::lround(bytes / (1 << 20))) + " MB for its nodes alone, more than the " +
          std::to_string(kMaxIsosurfaceBytes >> 20) + " MB allowed: choose a smaller box";
}

std::vector<IsoTriangle> UnitCellMapImport::BuildIsosurface(float c,
                                                            const FractionalBox& fourierBox,
                                                            const FractionalBox& displayBox) const
{
   long first[3], count[3];
   if (!IsosurfaceNodes(fourierBox, displayBox, first, count))
      return {};
   // This must come before the points are allocated. It also bounds the product of the counts, so
   // the size below cannot overflow.
   if (const std::string refusal = RefuseIsosurfaceBox(fourierBox, displayBox); !refusal.empty())
   {
      gInformUserHook(refusal);
      return {};
   }
   const long nx = mGrid.GetNbCol(), ny = mGrid.GetNbRow(), nz = mGrid.GetNbLayer();
   const float sx = 1.f / nx, sy = 1.f / ny, sz = 1.f / nz;
   std::vector<GridPoint> points(static_cast<size_t>(count[0] * count[1] * count[2]));
   size_t p = 0;
   for (long i = first[0]; i < first[0] + count[0]; ++i)
      for (long j = first[1]; j < first[1] + count[1]; ++j)
         for (long k = first[2]; k < first[2] + count[2]; ++k)
         {
            GridPoint& point = points[p++];
            // The position uses the unwrapped index and the value the wrapped one, so the map
            // repeats across cells: with nx = 10, i = 11 lies at x = 1.1 and takes the value of
            // node 1.
            point.x = i * sx;
            point.y = j * sy;
            point.z = k * sz;
            mCrystal.FracToOrthCoords(point.x, point.y, point.z);
            point.value = mGrid(PositiveModulo(k, nz), PositiveModulo(j, ny), PositiveModulo(i, nx));
         }
   // The nodes have passed the check above, so the unsigned subtraction cannot wrap. Nodes that
   // take 16 MB leave 48 MB for triangles.
   const std::size_t maxTriangles =
       (kMaxIsosurfaceBytes - points.size() * sizeof(GridPoint)) / sizeof(IsoTriangle);
   std::vector<IsoTriangle> triangles =
       MarchingCubes(static_cast<int>(count[0] - 1), static_cast<int>(count[1] - 1),
                     static_cast<int>(count[2] - 1), c, points, maxTriangles);
   // A longer list means the budget is exceeded; it is dropped whole, so no partial surface is
   // returned.
   if (triangles.size() <= maxTriangles)
      return triangles;
   char contour[32];
   std::snprintf(contour, sizeof contour, "%g", double(c));
   gInformUserHook("The iso-surface of \"" + mName + "\" at " + contour +
                   " over this box would take more than the " +
                   std::to_string(kMaxIsosurfaceBytes >> 20) +
                   " MB allowed: choose a smaller box or another contour value");
   return {};
}

void UnitCellMapImport::BuildIsosurfaceList(float c, const FractionalBox& fourierBox,
                                            const FractionalBox& displayBox,
                                            DrawingSink& sink) const
{
   // The sink gets its Triangles call even when the list is empty.
   sink.Triangles(BuildIsosurface(c, fourierBox, displayBox));
}

} // namespace Varnex
