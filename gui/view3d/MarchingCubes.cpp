/*
 * Builds the triangles of an iso-surface from a lattice of sampled values, cell by cell.
 * MarchingCubes checks the sizes, wraps the points in a Block and passes each cell to ProcessCell,
 * which finds the cut edges from the corner values and appends the triangles the tables give.
 * Block supplies the nodes and their negative gradients; InterpolateEdgeVertex places both
 * positions and normals on the cut edges.
 */
#include "gui/view3d/MarchingCubes.h"

#include <cmath>

namespace Varnex
{

namespace
{
// Corner n of cell (i, j, k) is node (i, j, k) + kCorner[n]; edge e joins corners kEdge[e].
constexpr int kCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1},
                               {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}};
constexpr int kEdge[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                              {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// Indexed view of the points, with the matrix that turns differences along the lattice into
// Cartesian gradients. It holds a reference, so the vector must outlive it and keep its size.
class Block
{
public:
   Block(int ncx, int ncy, int ncz, const std::vector<GridPoint>& points)
       : mN{ncx, ncy, ncz}, mZ1(ncz + 1), mYZ(long(ncy + 1) * (ncz + 1)), mPoints(points)
   {
      // Reads the nodes one step from the origin through At, so it needs the strides set and at
      // least one cell on each axis.
      InitGradientFrame();
   }

   // The last index runs fastest. With 2 x 3 x 4 cells, mZ1 is 5 and mYZ is 20, so node (1, 2, 3)
   // is at 20 + 10 + 3 = 33.
   const GridPoint& At(int i, int j, int k) const { return mPoints[i * mYZ + j * mZ1 + k]; }

   // Minus the Cartesian gradient at node (i, j, k), with the node's value as the fourth field.
   GridPoint Gradient(int i, int j, int k) const
   {
      const int node[3] = {i, j, k};
      float step[3]; // value decrease per lattice step along each axis
      for (int a = 0; a < 3; ++a)
      {
         // An inner node uses its neighbours on both sides, two steps apart; a node on a face of
         // the block uses itself and its one neighbour. Inner neighbours with values 5 and 1 give
         // (5 - 1) / 2 = 2, positive because the value falls along the axis.
         int lo[3] = {i, j, k}, hi[3] = {i, j, k};
         float span = 2.f;
         if (node[a] == 0)
         {
            span = 1.f;
            hi[a] = 1;
         }
         else if (node[a] == mN[a])
         {
            span = 1.f;
            lo[a] = mN[a] - 1;
         }
         else
         {
            --lo[a];
            ++hi[a];
         }
         step[a] = (At(lo[0], lo[1], lo[2]).value - At(hi[0], hi[1], hi[2]).value) / span;
      }
      GridPoint g;
      g.x = mInvT[0][0] * step[0] + mInvT[0][1] * step[1] + mInvT[0][2] * step[2];
      g.y = mInvT[1][0] * step[0] + mInvT[1][1] * step[1] + mInvT[1][2] * step[2];
      g.z = mInvT[2][0] * step[0] + mInvT[2][1] * step[1] + mInvT[2][2] * step[2];
      // Carrying the value lets InterpolateEdgeVertex blend two gradients with the same fraction
      // as the two corner positions.
      g.value = At(i, j, k).value;
      return g;
   }

private:
   // The step vectors e_a of the lattice are the columns of E, and the per-step differences d
   // satisfy E^T grad = d, so grad = E^-T d. A degenerate block keeps the lattice frame.
   void InitGradientFrame()
   {
      const GridPoint& o = At(0, 0, 0);
      const GridPoint* ends[3] = {&At(1, 0, 0), &At(0, 1, 0), &At(0, 0, 1)};
      double e[3][3]; // e[r][a]: component r of step vector a
      for (int a = 0; a < 3; ++a)
      {
         e[0][a] = double(ends[a]->x) - o.x;
         e[1][a] = double(ends[a]->y) - o.y;
         e[2][a] = double(ends[a]->z) - o.z;
      }
      const double det = e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) -
                         e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
                         e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
      double scale = 0;
      for (const auto& row : e)
         for (double v : row)
            scale = std::fmax(scale, std::fabs(v));
      // The cube of the largest component has the dimension of the determinant, so the test does
      // not depend on the unit of length. Written as a negation, it also catches a NaN
      // determinant.
      if (!(std::fabs(det) > 1e-9 * scale * scale * scale))
      {
         for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
               mInvT[r][c] = r == c ? 1.f : 0.f;
         return;
      }
      // (E^-1)^T is the cofactor matrix of E divided by the determinant.
      for (int r = 0; r < 3; ++r)
         for (int c = 0; c < 3; ++c)
         {
            // Cyclic indices bring in the cofactor's sign by themselves: r = 0, c = 1 gives
            // e[1][2] * e[2][0] - e[1][0] * e[2][2], already negated.
            const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            mInvT[r][c] = static_cast<float>((e[r1][c1] * e[r2][c2] - e[r1][c2] * e[r2][c1]) / det);
         }
   }

   int mN[3];
   long mZ1;
   long mYZ;
   const std::vector<GridPoint>& mPoints;
   float mInvT[3][3];
};

void ProcessCell(const Block& block, int i, int j, int k, float c,
                 std::vector<IsoTriangle>& triangles)
{
   GridPoint corner[8];
   int index = 0;
   for (int n = 0; n < 8; ++n)
   {
      corner[n] = block.At(i + kCorner[n][0], j + kCorner[n][1], k + kCorner[n][2]);
      // The same test as the one the tables are indexed by: if only corner 0 is at or below c,
      // index is 1 and the cut edges are the three that meet there, 0, 3 and 8.
      if (corner[n].value <= c)
         index |= 1 << n;
   }
   const int mask = gMarchingCubesEdgeTable[index];
   // No edge is cut when all corners are on the same side, so most of the work is skipped before
   // any gradient is taken.
   if (mask == 0)
      return;
   GridPoint gradient[8];
   // Up to three cut edges share a corner; the flag makes its gradient be computed once per cell.
   bool known[8] = {};
   float vertex[12][3], normal[12][3];
   for (int e = 0; e < 12; ++e)
   {
      if (!(mask & (1 << e)))
         continue;
      for (int n : kEdge[e])
         if (!known[n])
         {
            gradient[n] = block.Gradient(i + kCorner[n][0], j + kCorner[n][1], k + kCorner[n][2]);
            known[n] = true;
         }
      InterpolateEdgeVertex(corner[kEdge[e][0]], corner[kEdge[e][1]], c, vertex[e]);
      InterpolateEdgeVertex(gradient[kEdge[e][0]], gradient[kEdge[e][1]], c, normal[e]);
   }
   const int* row = gMarchingCubesTriangleTable[index];
   for (int t = 0; row[t] != -1; t += 3)
   {
      IsoTriangle& tri = triangles.emplace_back();
      for (int v = 0; v < 3; ++v)
      {
         const int e = row[t + 2 - v]; // reversed: the normals point to lower values
         for (int a = 0; a < 3; ++a)
         {
            tri.vertex[v][a] = vertex[e][a];
            tri.normal[v][a] = normal[e][a];
         }
      }
   }
}
} // namespace

void InterpolateEdgeVertex(const GridPoint& a, const GridPoint& b, float c, float out[3])
{
   // Keeps the division below away from a zero or tiny difference. With values 1 at a and 3 at b,
   // c = 1.5 gives f = 0.25, a quarter of the way to b.
   if (std::fabs(double(a.value) - double(b.value)) > 0.00001)
   {
      const float f = (c - a.value) / (b.value - a.value);
      out[0] = a.x + (b.x - a.x) * f;
      out[1] = a.y + (b.y - a.y) * f;
      out[2] = a.z + (b.z - a.z) * f;
      return;
   }
   out[0] = a.x;
   out[1] = a.y;
   out[2] = a.z;
}

std::vector<IsoTriangle> MarchingCubes(int ncx, int ncy, int ncz, float c,
                                       const std::vector<GridPoint>& points,
                                       std::size_t maxTriangles)
{
   std::vector<IsoTriangle> triangles;
   // The cast comes first so that the product is formed in size_t, not in int.
   if (ncx < 1 || ncy < 1 || ncz < 1 ||
       points.size() < static_cast<size_t>(ncx + 1) * (ncy + 1) * (ncz + 1))
      return triangles;
   const Block block(ncx, ncy, ncz, points);
   for (int i = 0; i < ncx; ++i)
      for (int j = 0; j < ncy; ++j)
      {
         for (int k = 0; k < ncz; ++k)
            ProcessCell(block, i, j, k, c, triangles);
         // Checked after each row of ncz cells, so the result can exceed the limit by up to five
         // triangles for each cell of that row.
         if (triangles.size() > maxTriangles)
            return triangles;
      }
   return triangles;
}

} // namespace Varnex
