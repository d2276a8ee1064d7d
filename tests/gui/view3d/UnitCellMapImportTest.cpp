#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <algorithm>
#include <functional>
#include <set>
#include <tuple>
#include <sstream>
#include <string>

#include "crystal/Crystal.h"
#include "gui/view3d/RecordingSink.h"
#include "gui/view3d/UnitCellMapImport.h"
#include "support/TestSupport.h"

using namespace Varnex;
using VarnexTest::CoutCapture;

namespace
{
constexpr FractionalBox kUnset = {0, 0, 0, 0, 0, 0};

// A map file whose value at node (i, j, k) is f(i, j, k).
std::string GrdText(int nx, int ny, int nz, const std::function<double(int, int, int)>& f,
                    const std::string& title = "title")
{
   std::ostringstream os;
   os << title << "\n10 10 10 90 90 90\n" << nx << " " << ny << " " << nz << "\n";
   for (int i = 0; i < nx; ++i)
      for (int j = 0; j < ny; ++j)
         for (int k = 0; k < nz; ++k)
            os << f(i, j, k) << "\n";
   return os.str();
}

bool Import(UnitCellMapImport& map, const std::string& text, const std::string& name,
            std::string* printed = nullptr)
{
   std::istringstream is(text);
   CoutCapture out;
   const bool ok = map.ImportGrd(is, name);
   if (printed != nullptr)
      *printed = out.str();
   return ok;
}

// Distance from the point to the centre of the cell, in angstrom, in a cubic 10 A cell.
double DistanceToCentre(const float p[3])
{
   return std::sqrt((p[0] - 5.) * (p[0] - 5.) + (p[1] - 5.) * (p[1] - 5.) + (p[2] - 5.) * (p[2] - 5.));
}
} // namespace

// z varies fastest in the file: the fifth value is node (x = 0, y = 1/4, z = 0).
TEST(UnitCellMapImportTest, ValuesAreReadWithZFastest)
{
   Crystal crystal(10, 10, 10, "P1");
   UnitCellMapImport map(crystal);
   ASSERT_TRUE(Import(map, GrdText(4, 4, 4, [](int i, int j, int k) { return (i * 4 + j) * 4 + k; }),
                      "order.grd"));
   const CrystArray3D<float>& grid = map.GetGrid();
   EXPECT_EQ(grid.GetNbCol(), 4);
   EXPECT_EQ(grid(0, 1, 0), 4.f);
   EXPECT_EQ(map.GetValue(0, 0.25f, 0), 4.f);
   for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
         for (int k = 0; k < 4; ++k)
            ASSERT_EQ(grid(k, j, i), float((i * 4 + j) * 4 + k));
}

TEST(UnitCellMapImportTest, NameIsTheFileNameWithoutItsDirectory)
{
   const struct
   {
      std::string file, name;
      bool printed;
   } cases[] = {{"C:\\maps\\rho.grd", "rho.grd", true},
                {"/data/maps/rho.grd", "rho.grd", true},
                {"rho.grd", "rho.grd", false},
                {"maps:rho.grd", "rho.grd", true}};
   Crystal crystal(10, 10, 10, "P1");
   for (const auto& c : cases)
   {
      UnitCellMapImport map(crystal);
      std::string out;
      ASSERT_TRUE(Import(map, GrdText(1, 1, 1, [](int, int, int) { return 1; }), c.file, &out));
      EXPECT_EQ(map.GetName(), c.name);
      EXPECT_EQ(out, c.printed ? "name=" + c.name + "\n" : "") << c.file;
   }
}

// Every refusal says "Error reading file: " and leaves the map as it was; a short file is
// refused rather than giving undefined values.
TEST(UnitCellMapImportTest, MalformedFilesAreRefusedAndChangeNothing)
{
   const auto one = [](int, int, int) { return 1.0; };
   const std::string fewer = GrdText(2, 2, 2, one);
   const struct
   {
      const char* what;
      std::string text;
   } cases[] = {
       {"empty file", ""},
       {"title of 100 characters", GrdText(1, 1, 1, one, std::string(100, 't'))},
       {"five numbers then text", "t\n1 2 3 4 5 x 1 1 1\n1\n"},
       {"counts not integers", "t\n1 2 3 4 5 6\n4.0 4 4\n1\n"},
       {"zero count", "t\n1 2 3 4 5 6\n0 4 4\n"},
       {"negative count", "t\n1 2 3 4 5 6\n-3 4 4\n1\n"},
       {"too many nodes", "t\n1 2 3 4 5 6\n100000 100000 100000\n1 2 3\n"},
       {"count beyond int", "t\n1 2 3 4 5 6\n99999999999 1 1\n1\n"},
       {"fewer values", fewer.substr(0, fewer.rfind("1\n"))},
       {"a word among the values", "t\n1 2 3 4 5 6\n2 1 1\n1 abc\n"},
   };
   Crystal crystal(10, 10, 10, "P1");
   UnitCellMapImport map(crystal);
   ASSERT_TRUE(Import(map, GrdText(3, 3, 3, [](int i, int, int) { return i; }), "/m/good.grd"));
   for (const auto& c : cases)
   {
      std::string out;
      EXPECT_FALSE(Import(map, c.text, "/m/bad.grd", &out)) << c.what;
      EXPECT_EQ(out, "Error reading file: /m/bad.grd\n") << c.what;
      EXPECT_EQ(map.GetName(), "good.grd") << c.what;
      EXPECT_EQ(map.GetGrid().GetNbElement(), 27) << c.what;
      EXPECT_EQ(map.GetValue(2.f / 3, 0, 0), 2.f) << c.what;
   }
}

TEST(UnitCellMapImportTest, TitleOfNinetyNineCharactersIsAccepted)
{
   Crystal crystal(10, 10, 10, "P1");
   UnitCellMapImport map(crystal);
   EXPECT_TRUE(Import(map, GrdText(1, 1, 1, [](int, int, int) { return 1; }, std::string(99, 't')),
                      "t.grd"));
   EXPECT_TRUE(Import(map, GrdText(1, 1, 1, [](int, int, int) { return 1; }, std::string(99, 't') + "\r"),
                      "t.grd"));
}

TEST(UnitCellMapImportTest, MissingFileIsReported)
{
   Crystal crystal(10, 10, 10, "P1");
   UnitCellMapImport map(crystal);
   CoutCapture out;
   EXPECT_FALSE(map.ImportGrdFile("/nonexistent/rho.grd"));
   EXPECT_EQ(out.str(), "Error opening file: /nonexistent/rho.grd\n");
   EXPECT_EQ(map.GetName(), "");
   EXPECT_EQ(map.GetValue(0.5f, 0.5f, 0.5f), 0.f);
}

// The node is reached by truncation toward zero and taken periodically, so a negative
// coordinate gives the node above it.
TEST(UnitCellMapImportTest, LookupTruncatesAndWraps)
{
   Crystal crystal(10, 10, 10, "P1");
   UnitCellMapImport map(crystal);
   ASSERT_TRUE(Import(map, GrdText(50, 1, 1, [](int i, int, int) { return i; }), "x.grd"));
   const struct
   {
      float x;
      float node;
   } cases[] = {{0, 0}, {1.f, 0}, {0.019f, 0}, {0.02f, 1}, {0.98f, 49}, {-0.11f, 45},
                {-0.001f, 0}, {-1.f, 0}, {3.03f, 1}, {1234.5f, 25}};
   for (const auto& c : cases)
      EXPECT_EQ(map.GetValue(c.x, 0.3f, -7.2f), c.node) << c.x;
   EXPECT_TRUE(std::isnan(map.GetValue(std::nanf(""), 0, 0)));
}

// The numpy blob: every vertex of the contour at 1 lies within 0.2 A of the analytic sphere of
// radius 1.766 A, and the normals and the winding both face out.
TEST(UnitCellMapImportTest, BlobContourIsTheAnalyticSphere)
{
   Crystal crystal(10, 10, 10, "P1");
   UnitCellMapImport map(crystal);
   CoutCapture quiet;
   ASSERT_TRUE(map.ImportGrdFile(VARNEX_TEST_DATA_DIR "/gui/view3d/blob.grd"));
   const auto triangles = map.BuildIsosurface(1.f, kUnset, kStandardDisplayBox);
   ASSERT_GT(triangles.size(), 100u);
   const double radius = 10 * 0.15 * std::sqrt(2 * std::log(2.));
   for (const IsoTriangle& t : triangles)
   {
      float centre[3], geometric[3];
      for (int c = 0; c < 3; ++c)
         centre[c] = (t.vertex[0][c] + t.vertex[1][c] + t.vertex[2][c]) / 3 - 5.f;
      const float e1[3] = {t.vertex[1][0] - t.vertex[0][0], t.vertex[1][1] - t.vertex[0][1],
                           t.vertex[1][2] - t.vertex[0][2]};
      const float e2[3] = {t.vertex[2][0] - t.vertex[0][0], t.vertex[2][1] - t.vertex[0][1],
                           t.vertex[2][2] - t.vertex[0][2]};
      geometric[0] = e1[1] * e2[2] - e1[2] * e2[1];
      geometric[1] = e1[2] * e2[0] - e1[0] * e2[2];
      geometric[2] = e1[0] * e2[1] - e1[1] * e2[0];
      EXPECT_GT(geometric[0] * centre[0] + geometric[1] * centre[1] + geometric[2] * centre[2], 0);
      for (int v = 0; v < 3; ++v)
      {
         ASSERT_NEAR(DistanceToCentre(t.vertex[v]), radius, 0.2);
         const float* n = t.normal[v];
         const float r[3] = {t.vertex[v][0] - 5, t.vertex[v][1] - 5, t.vertex[v][2] - 5};
         EXPECT_GT(n[0] * r[0] + n[1] * r[1] + n[2] * r[2], 0);
      }
   }
}

// A blob round a Cartesian point of a triclinic cell: the surface is a Cartesian sphere, and
// its normals are radial, which gradients taken in the frame of the grid would not be.
TEST(UnitCellMapImportTest, NormalsAreRadialInATriclinicCell)
{
   const float deg = 3.14159265f / 180;
   Crystal crystal(8, 11, 9, 75 * deg, 110 * deg, 100 * deg, "P1");
   const int n = 36;
   float cx = 0.5f, cy = 0.5f, cz = 0.5f;
   crystal.FracToOrthCoords(cx, cy, cz);
   const auto blob = [&](int i, int j, int k) {
      float x = float(i) / n, y = float(j) / n, z = float(k) / n;
      crystal.FracToOrthCoords(x, y, z);
      const double r2 = (x - cx) * (x - cx) + (y - cy) * (y - cy) + (z - cz) * (z - cz);
      return 2 * std::exp(-r2 / (2 * 1.2 * 1.2));
   };
   UnitCellMapImport map(crystal);
   ASSERT_TRUE(Import(map, GrdText(n, n, n, blob), "triclinic.grd"));
   const auto triangles = map.BuildIsosurface(1.f, {0, 1, 0, 1, 0, 1}, kStandardDisplayBox);
   ASSERT_GT(triangles.size(), 100u);
   double worst = 1;
   for (const IsoTriangle& t : triangles)
      for (int v = 0; v < 3; ++v)
      {
         const float* p = t.vertex[v];
         const double r[3] = {p[0] - cx, p[1] - cy, p[2] - cz};
         const float* g = t.normal[v];
         const double cosine = (g[0] * r[0] + g[1] * r[1] + g[2] * r[2]) /
                               std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]) /
                               std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
         worst = std::min(worst, cosine);
      }
   EXPECT_GT(worst, std::cos(8 * deg));
}

// The surface repeats across the cell edges: a blob at the origin shows at all eight corners of
// the display box's nodes (-5 to 55 of 50 along each axis), at one corner of the Fourier box.
TEST(UnitCellMapImportTest, IsosurfaceCoversTheFourierOrTheDisplayBox)
{
   Crystal crystal(10, 10, 10, "P1");
   const auto blob = [](int i, int j, int k) {
      const auto d = [](int m) { return std::min(m, 50 - m) / 50.0; };
      return 2 * std::exp(-(d(i) * d(i) + d(j) * d(j) + d(k) * d(k)) / (2 * 0.04 * 0.04));
   };
   UnitCellMapImport map(crystal);
   ASSERT_TRUE(Import(map, GrdText(50, 50, 50, blob), "origin.grd"));
   const auto corners = [](const std::vector<IsoTriangle>& triangles) {
      std::set<int> seen;
      float lo = 1e9f, hi = -1e9f;
      for (const IsoTriangle& t : triangles)
         for (const auto& v : t.vertex)
         {
            seen.insert((v[0] > 5) * 4 + (v[1] > 5) * 2 + (v[2] > 5));
            lo = std::min({lo, v[0], v[1], v[2]});
            hi = std::max({hi, v[0], v[1], v[2]});
         }
      return std::make_tuple(seen.size(), lo, hi);
   };
   const auto [all, lo, hi] = corners(map.BuildIsosurface(1.f, kUnset, kStandardDisplayBox));
   EXPECT_EQ(all, 8u);
   EXPECT_GE(lo, -1.f);
   EXPECT_LE(hi, 11.f);
   const auto [one, lo1, hi1] = corners(map.BuildIsosurface(1.f, {-0.1f, 0.5f, -0.1f, 0.5f, -0.1f, 0.5f},
                                                            kStandardDisplayBox));
   EXPECT_EQ(one, 1u);
   (void)lo1;
   (void)hi1;
   // A box far larger than the cell is not built, with a message naming the map and the size.
   CoutCapture out;
   EXPECT_TRUE(map.BuildIsosurface(1.f, {-100, 100, -100, 100, -100, 100}, kStandardDisplayBox).empty());
   EXPECT_NE(out.str().find("The iso-surface of \"origin.grd\" over this box would take "),
             std::string::npos)
       << out.str();
}

TEST(UnitCellMapImportTest, ContourListIsOneBatchOfTriangles)
{
   Crystal crystal(10, 10, 10, "P1");
   UnitCellMapImport map(crystal);
   CoutCapture quiet;
   ASSERT_TRUE(map.ImportGrdFile(VARNEX_TEST_DATA_DIR "/gui/view3d/blob.grd"));
   RecordingSink sink;
   map.BuildIsosurfaceList(1.f, kUnset, kStandardDisplayBox, sink);
   ASSERT_EQ(sink.GetCalls().size(), 1u);
   const auto* batch = std::get_if<DrawCall::Triangles>(&sink.GetCalls()[0]);
   ASSERT_NE(batch, nullptr);
   EXPECT_EQ(batch->triangles.size(), map.BuildIsosurface(1.f, kUnset, kStandardDisplayBox).size());
}

// The whole iso-surface is bounded, nodes and triangles: past the bound nothing is built, the
// refusal names the map and the size, and it comes at once.
TEST(UnitCellMapImportTest, AnIsosurfaceLargerThanTheBoundIsRefusedAtOnce)
{
   Crystal crystal(10, 10, 10, "P1");
   const auto checker = [](int i, int j, int k) { return (i + j + k) % 2; };
   struct Case
   {
      int n;
      FractionalBox box;
      std::string message;
   };
   const Case cases[] = {
       // 201^3 nodes: the 16 KB map over ten cells a side.
       {20,
        {-5, 5, -5, 5, -5, 5},
        "The iso-surface of \"checker.grd\" over this box would take 124 MB for its nodes alone, "
        "more than the 64 MB allowed: choose a smaller box\n"},
       // 101^3 nodes fit, but every cell is cut: four million triangles.
       {100,
        {0, 1, 0, 1, 0, 1},
        "The iso-surface of \"checker.grd\" at 0.5 over this box would take more than the 64 MB "
        "allowed: choose a smaller box or another contour value\n"},
   };
   for (const Case& c : cases)
   {
      UnitCellMapImport map(crystal);
      ASSERT_TRUE(Import(map, GrdText(c.n, c.n, c.n, checker), "checker.grd"));
      EXPECT_EQ(map.RefuseIsosurfaceBox(c.box, kStandardDisplayBox).empty(), c.n == 100);
      CoutCapture out;
      const auto start = std::chrono::steady_clock::now();
      EXPECT_TRUE(map.BuildIsosurface(0.5f, c.box, kStandardDisplayBox).empty());
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
      EXPECT_EQ(out.str(), c.message);
   }
   // Within the bound the same map builds whole.
   UnitCellMapImport small(crystal);
   ASSERT_TRUE(Import(small, GrdText(20, 20, 20, checker), "checker.grd"));
   EXPECT_EQ(small.BuildIsosurface(0.5f, {0, 1, 0, 1, 0, 1}, kStandardDisplayBox).size(),
             4u * 20 * 20 * 20);
}
