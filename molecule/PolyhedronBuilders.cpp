/*
 * Builds idealised coordination polyhedra as molecules: a central atom with corner atoms at
 * distance d, held in shape by restraints. Each public builder computes its corner coordinates and
 * passes them to BuildCentred, which creates the atoms and the centre-corner bonds; AddAngles or
 * AddEdges then adds the restraints between corners. The order of the corner list matters, because
 * the pair tables refer to corners by their place in it. The caller owns the returned molecule.
 */
#include "molecule/PolyhedronBuilders.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "core/Angles.h"
#include "crystal/ScatteringPower.h"
#include "molecule/Molecule.h"

namespace Varnex
{

namespace
{
// The same two values go to each bond and each angle restraint made here.
constexpr float kSigma = 0.01f;
constexpr float kDelta = 0.05f;

struct Corner
{
   float x, y, z;
};

// A restraint between two corners (numbered from 1): an angle at the centre, or an edge bond.
struct Pair
{
   // The centre is atom 0 and the corners follow it, so a corner number is also the atom's index
   // in the molecule.
   int a, b;
};

// The centre, the corners in order, the centre bonds, then the angles at the centre (or none).
std::unique_ptr<Molecule> BuildCentred(Crystal& crystal, const std::string& name,
                                       const ScatteringPower& centre, const ScatteringPower& corner,
                                       float d, const std::vector<Corner>& corners)
{
   auto molecule = std::make_unique<Molecule>(crystal, name);
   molecule->AddAtom(0, 0, 0, &centre, centre.GetName());
   // Corner atoms get the name of their scattering power with a number from 1, while the centre
   // keeps the bare name; this keeps them apart even when both use the same scattering power.
   for (unsigned long j = 0; j < corners.size(); ++j)
      molecule->AddAtom(corners[j].x, corners[j].y, corners[j].z, &corner,
                        corner.GetName() + std::to_string(j + 1));
   for (unsigned long j = 1; j <= corners.size(); ++j)
      molecule->AddBond(molecule->GetAtom(0), molecule->GetAtom(static_cast<long>(j)), d, kSigma,
                        kDelta, 1);
   return molecule;
}

void AddAngles(Molecule& molecule, const std::vector<Pair>& pairs, float angle)
{
   // The centre is the middle atom of each angle. The angle is in radians.
   for (const Pair& p : pairs)
      molecule.AddBondAngle(molecule.GetAtom(p.a), molecule.GetAtom(0), molecule.GetAtom(p.b),
                            angle, kSigma, kDelta);
}

void AddEdges(Molecule& molecule, const std::vector<Pair>& pairs, float length)
{
   for (const Pair& p : pairs)
      molecule.AddBond(molecule.GetAtom(p.a), molecule.GetAtom(p.b), length, kSigma, kDelta, 1);
}

} // namespace

std::unique_ptr<Molecule> BuildTetrahedron(Crystal& crystal, const std::string& name,
                                           const ScatteringPower& centre,
                                           const ScatteringPower& corner, float d)
{
   // One corner points up z and the other three sit a third of d below the centre, spaced 120
   // degrees apart around the axis. The factors are rounded: 0.943 is 2 sqrt(2) / 3, 0.817 is
   // sqrt(2 / 3) and 0.472 is sqrt(2) / 3. The cosine between corners 1 and 2 is -0.333, which
   // matches the restraint of 109.5 degrees.
   auto molecule = BuildCentred(crystal, name, centre, corner, d,
                                {{0, 0, d},
                                 {0, 0.943f * d, -0.333f * d},
                                 {0.817f * d, -0.472f * d, -0.333f * d},
                                 {-0.817f * d, -0.472f * d, -0.333f * d}});
   AddAngles(*molecule, {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}},
             static_cast<float>(109.5 * std::numbers::pi / 180));
   return molecule;
}

std::unique_ptr<Molecule> BuildOctahedron(Crystal& crystal, const std::string& name,
                                          const ScatteringPower& centre,
                                          const ScatteringPower& corner, float d)
{
   auto molecule =
       BuildCentred(crystal, name, centre, corner, d,
                    {{0, 0, d}, {d, 0, 0}, {0, d, 0}, {-d, 0, 0}, {0, -d, 0}, {0, 0, -d}});
   // Of the 15 corner pairs the 12 at right angles are restrained. The opposite pairs 1-6, 2-4 and
   // 3-5 are left out, since they stand at 180 degrees and not at the angle shared by this list.
   AddAngles(*molecule,
             {{1, 2},
              {1, 3},
              {1, 4},
              {1, 5},
              {6, 2},
              {6, 3},
              {6, 4},
              {6, 5},
              {2, 3},
              {3, 4},
              {4, 5},
              {5, 2}},
             kHalfPiF);
   return molecule;
}

std::unique_ptr<Molecule> BuildTrianglePlane(Crystal& crystal, const std::string& name,
                                             const ScatteringPower& centre,
                                             const ScatteringPower& corner, float d)
{
   // With d = 2, h is 1.732 and corners 2 and 3 lie at (-1, +-1.732, 0), again at distance 2 from
   // the centre.
   const float h = d * std::sqrt(3.f) / 2;
   auto molecule =
       BuildCentred(crystal, name, centre, corner, d, {{d, 0, 0}, {-d / 2, h, 0}, {-d / 2, -h, 0}});
   // The three angles add up to 360 degrees, which is possible only with the centre in the plane
   // of the corners, so they also keep the molecule flat.
   AddAngles(*molecule, {{1, 2}, {1, 3}, {2, 3}}, static_cast<float>(120 * std::numbers::pi / 180));
   return molecule;
}

std::unique_ptr<Molecule> BuildSquarePlane(Crystal& crystal, const std::string& name,
                                           const ScatteringPower& centre,
                                           const ScatteringPower& corner, float d)
{
   auto molecule = BuildCentred(crystal, name, centre, corner, d,
                                {{d, 0, 0}, {0, d, 0}, {-d, 0, 0}, {0, -d, 0}});
   // The corners go round the centre in order, so each pair is a neighbouring one and 4-1 closes
   // the ring.
   AddAngles(*molecule, {{1, 2}, {2, 3}, {3, 4}, {4, 1}}, kHalfPiF);
   return molecule;
}

std::unique_ptr<Molecule> BuildCube(Crystal& crystal, const std::string& name,
                                    const ScatteringPower& centre, const ScatteringPower& corner,
                                    float d)
{
   // A corner at (r, r, r) lies sqrt(3) r from the centre, hence the division. With d = 1.732, r
   // is 1 and the cube edge 2 r is 2.
   const float r = d / std::sqrt(3.f);
   auto molecule = BuildCentred(crystal, name, centre, corner, d,
                                {{r, -r, r},
                                 {r, r, r},
                                 {-r, r, r},
                                 {-r, -r, r},
                                 {r, -r, -r},
                                 {r, r, -r},
                                 {-r, r, -r},
                                 {-r, -r, -r}});
   // The shape is held by its 12 edges instead of angles at the centre: four around the upper
   // face, four around the lower one, then the four uprights, each joining corner i to corner i +
   // 4.
   AddEdges(*molecule,
            {{1, 2},
             {2, 3},
             {3, 4},
             {4, 1},
             {5, 6},
             {6, 7},
             {7, 8},
             {8, 5},
             {1, 5},
             {2, 6},
             {3, 7},
             {4, 8}},
            2 * r);
   return molecule;
}

std::unique_ptr<Molecule> BuildTetragonalAntiprism(Crystal& crystal, const std::string& name,
                                                   const ScatteringPower& centre,
                                                   const ScatteringPower& corner, float d)
{
   const float r = d / std::sqrt(3.f);
   // Half the diagonal of a square of side 2 r. Corners placed on the x and y axes at this
   // distance form a lower square of the same size as the upper one, turned by 45 degrees, and
   // stay at distance d: 2 r^2 + r^2 = 3 r^2 = d^2.
   const float q = std::sqrt(2.f) * r;
   auto molecule = BuildCentred(crystal, name, centre, corner, d,
                                {{r, -r, r},
                                 {r, r, r},
                                 {-r, r, r},
                                 {-r, -r, r},
                                 {q, 0, -r},
                                 {0, q, -r},
                                 {-q, 0, -r},
                                 {0, -q, -r}});
   AddEdges(*molecule, {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7}, {7, 8}, {8, 5}}, 2 * r);
   AddEdges(*molecule, {{5, 1}, {5, 2}, {6, 2}, {6, 3}, {7, 3}, {7, 4}, {8, 4}, {8, 1}},
            std::sqrt(5.f) * r);
   return molecule;
}

std::unique_ptr<Molecule> BuildTrigonalPrism(Crystal& crystal, const std::string& name,
                                             const ScatteringPower& centre,
                                             const ScatteringPower& corner, float d)
{
   // Here h is half the height and s the distance of a corner from the prism axis. They are chosen
   // so that the triangle side s sqrt(3) equals the height 2 h, which lets one length serve all
   // nine edges. With d = 2.646 (the root of 7), h is 1.732, s is 2 and each edge is 3.464; s^2 +
   // h^2 = 4 + 3 gives back d^2.
   const float h = d * std::sqrt(3.f / 7.f);
   const float s = 2 * h / std::sqrt(3.f);
   const float y = s * std::sqrt(3.f) / 2;
   auto molecule = BuildCentred(
       crystal, name, centre, corner, d,
       {{s, 0, h}, {-s / 2, y, h}, {-s / 2, -y, h}, {s, 0, -h}, {-s / 2, y, -h}, {-s / 2, -y, -h}});
   AddEdges(*molecule, {{1, 2}, {1, 3}, {2, 3}, {4, 5}, {4, 6}, {5, 6}, {1, 4}, {2, 5}, {3, 6}},
            2 * h);
   return molecule;
}

std::unique_ptr<Molecule> BuildIcosahedron(Crystal& crystal, const std::string& name,
                                           const ScatteringPower& centre,
                                           const ScatteringPower& corner, float d)
{
   // The corners are the cyclic permutations of (0, +-s, +-r) with s / r equal to the golden ratio
   // g, the proportion that makes all edges equal to 2 r. With d = 1.902, r is 1, s is 1.618 and
   // the edge is 2: corners 1 and 5 differ by (1, -1.618, 0.618), whose squares add up to 4.
   const float g = (std::sqrt(5.f) + 1) / 2;
   const float r = d / std::sqrt(g * g + 1);
   const float s = g * r;
   auto molecule = BuildCentred(crystal, name, centre, corner, d,
                                {{0, s, r},
                                 {0, s, -r},
                                 {0, -s, r},
                                 {0, -s, -r},
                                 {r, 0, s},
                                 {-r, 0, s},
                                 {r, 0, -s},
                                 {-r, 0, -s},
                                 {s, r, 0},
                                 {s, -r, 0},
                                 {-s, r, 0},
                                 {-s, -r, 0}});
   // Each of the 30 edges is listed once, five meeting at every corner. The numbers depend on the
   // corner order above, so reordering the corners means rewriting this table.
   AddEdges(*molecule, {{1, 2},  {1, 11}, {1, 6},  {1, 5},  {1, 9},  {2, 11}, {11, 6}, {6, 5},
                        {5, 9},  {9, 2},  {4, 3},  {4, 12}, {4, 8},  {4, 7},  {4, 10}, {3, 12},
                        {12, 8}, {8, 7},  {7, 10}, {10, 3}, {3, 5},  {3, 6},  {12, 6}, {12, 11},
                        {8, 11}, {8, 2},  {7, 2},  {7, 9},  {10, 9}, {10, 5}},
            2 * r);
   return molecule;
}

} // namespace Varnex
