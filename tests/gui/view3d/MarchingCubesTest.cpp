#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <utility>

#include "gui/view3d/MarchingCubes.h"

using namespace Varnex;

namespace
{
constexpr int kCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1},
                               {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}};
constexpr int kEdge[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                              {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// A block of n x n x n cells whose node (i, j, k) sits at i a + j b + k c.
std::vector<GridPoint> Block(int n, const std::function<float(float, float, float)>& value,
                             const std::array<float, 9>& frame = {1, 0, 0, 0, 1, 0, 0, 0, 1})
{
   std::vector<GridPoint> points;
   for (int i = 0; i <= n; ++i)
      for (int j = 0; j <= n; ++j)
         for (int k = 0; k <= n; ++k)
         {
            GridPoint p;
            p.x = i * frame[0] + j * frame[3] + k * frame[6];
            p.y = i * frame[1] + j * frame[4] + k * frame[7];
            p.z = i * frame[2] + j * frame[5] + k * frame[8];
            p.value = value(p.x, p.y, p.z);
            points.push_back(p);
         }
   return points;
}

std::array<float, 3> Unit(const float v[3])
{
   const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
   return {v[0] / l, v[1] / l, v[2] / l};
}
} // namespace

// The tables belong to this corner and edge numbering: an edge is cut exactly when its corners
// differ, every row triangulates exactly its cut edges with at most five triangles, and within
// a row no edge is walked twice the same way (one consistent winding).
TEST(MarchingCubesTest, TablesMatchTheCornerNumbering)
{
   for (int index = 0; index < 256; ++index)
   {
      int mask = 0;
      for (int e = 0; e < 12; ++e)
         if (((index >> kEdge[e][0]) & 1) != ((index >> kEdge[e][1]) & 1))
            mask |= 1 << e;
      ASSERT_EQ(gMarchingCubesEdgeTable[index], mask) << index;
      const int* row = gMarchingCubesTriangleTable[index];
      int used = 0, t = 0;
      std::map<std::pair<int, int>, int> walked;
      for (; row[t] != -1; t += 3)
         for (int v = 0; v < 3; ++v)
         {
            used |= 1 << row[t + v];
            ++walked[{row[t + v], row[t + (v + 1) % 3]}];
         }
      EXPECT_EQ(used, mask) << index;
      EXPECT_LE(t, 15) << index;
      // An edge shared by two triangles walked twice the same way would count 2.
      for (const auto& entry : walked)
         EXPECT_EQ(entry.second, 1) << index;
   }
}

TEST(MarchingCubesTest, BlockOnOneSideHasNoSurface)
{
   const auto above = Block(3, [](float, float, float) { return 2.f; });
   const auto at = Block(3, [](float, float, float) { return 1.f; });
   EXPECT_TRUE(MarchingCubes(3, 3, 3, 1.5f, above).empty());
   EXPECT_TRUE(MarchingCubes(3, 3, 3, 1.f, at).empty()); // at the contour counts as inside
   EXPECT_TRUE(MarchingCubes(3, 3, 3, 0.5f, at).empty());
}

// Only corner 0 inside: table row {0, 8, 3}, emitted as edges 3, 8, 0 at the crossings; the
// normals point towards the low corner.
TEST(MarchingCubesTest, SingleLowCornerGivesOneReversedTriangle)
{
   const auto points = Block(1, [](float x, float y, float z) { return x + y + z == 0 ? 0.f : 1.f; });
   const auto triangles = MarchingCubes(1, 1, 1, 0.25f, points);
   ASSERT_EQ(triangles.size(), 1u);
   const float expected[3][3] = {{0, 0, 0.25f}, {0, 0.25f, 0}, {0.25f, 0, 0}};
   for (int v = 0; v < 3; ++v)
   {
      for (int c = 0; c < 3; ++c)
         EXPECT_NEAR(triangles[0].vertex[v][c], expected[v][c], 1e-6) << v << c;
      for (float n : triangles[0].normal[v])
         EXPECT_LT(n, 0.f);
   }
}

TEST(MarchingCubesTest, CloseValuesGiveTheFirstCorner)
{
   GridPoint a{1, 2, 3, 0.5f}, b{4, 5, 6, 0.500005f}, c{4, 5, 6, 0.5001f};
   float out[3];
   InterpolateEdgeVertex(a, b, 0.500002f, out);
   EXPECT_EQ(out[0], 1.f);
   EXPECT_EQ(out[2], 3.f);
   InterpolateEdgeVertex(a, c, 0.50005f, out);
   EXPECT_NEAR(out[0], 2.5f, 1e-3);
}

// Normals are Cartesian gradients: a field that varies along Cartesian x only, sampled on an
// oblique lattice, gives the plane x = const with normals along -x, at the block's faces too.
TEST(MarchingCubesTest, NormalsAreCartesianInAnObliqueLattice)
{
   const std::array<float, 9> frames[] = {{1, 0, 0, 0, 1, 0, 0, 0, 1},
                                          {1.2f, 0, 0, 0.5f, 0.9f, 0, -0.3f, 0.4f, 1.1f},
                                          {0.5f, 0, 0, 0, 2, 0, 0, 0, 1}};
   for (const auto& frame : frames)
   {
      const auto points = Block(6, [](float x, float, float) { return x; }, frame);
      const auto triangles = MarchingCubes(6, 6, 6, 2.05f, points);
      ASSERT_FALSE(triangles.empty());
      for (const IsoTriangle& t : triangles)
         for (int v = 0; v < 3; ++v)
         {
            EXPECT_NEAR(t.vertex[v][0], 2.05f, 1e-4);
            const auto n = Unit(t.normal[v]);
            EXPECT_NEAR(n[0], -1.f, 1e-5);
         }
   }
}

// A checkerboard makes every cell emit four triangles, more than a store sized for three per
// cell holds; all of them must come out, on the midpoints of the edges.
TEST(MarchingCubesTest, CheckerboardEmitsFourTrianglesPerCell)
{
   const auto points =
       Block(20, [](float x, float y, float z) { return float((int(x) + int(y) + int(z)) % 2); });
   const auto triangles = MarchingCubes(20, 20, 20, 0.5f, points);
   EXPECT_EQ(triangles.size(), 4u * 20 * 20 * 20);
   std::set<float> fractions;
   for (const IsoTriangle& t : triangles)
      for (const auto& v : t.vertex)
         for (float c : v)
            fractions.insert(c - std::floor(c));
   EXPECT_EQ(fractions, (std::set<float>{0.f, 0.5f}));
}

TEST(MarchingCubesTest, ShortOrEmptyBlockGivesNothing)
{
   const auto points = Block(2, [](float x, float, float) { return x; });
   EXPECT_TRUE(MarchingCubes(3, 3, 3, 0.5f, points).empty());
   EXPECT_TRUE(MarchingCubes(0, 2, 2, 0.5f, points).empty());
}
