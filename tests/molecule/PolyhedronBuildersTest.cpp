/*
 * Builds coordination polyhedra and checks their atoms, restraints and geometry. A table of Shape
 * rows drives the general test, which relies on a fixed layout: atom 0 is the centre, the corners
 * follow, and centre-to-corner bonds come before edges. The other tests use the same layout to
 * pick out edges by index, and also check edge lengths and the order of restraints.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <set>
#include <string>

#include "MoleculeTestSupport.h"
#include "molecule/MolGeometry.h"
#include "molecule/PolyhedronBuilders.h"

using namespace Varnex;
using namespace VarnexTest;

namespace
{
using Builder = std::function<std::unique_ptr<Molecule>(
    Crystal&, const std::string&, const ScatteringPower&, const ScatteringPower&, float)>;
// One row of expectations. The tetrahedron, octahedron and planar shapes are held by angles at the
// centre (nbAngle), the cage shapes by bonds between corners (nbEdge). The value of angleDegrees
// is not looked at when nbAngle is 0.
struct Shape
{
   const char* name;
   Builder build;
   unsigned long nbCorner, nbEdge, nbAngle;
   double angleDegrees;
   // Relative error of the corner distances (three-digit constants for the tetrahedron).
   double tolerance;
};
} // namespace

TEST(PolyhedronBuilders, CornersRestraintsAndNames)
{
   MoleculeCrystal c;
   // Opposite corners get no angle restraint: the octahedron has 15 pairs of corners, less 3
   // opposite ones, which leaves 12, and the square has 6 less 2, which leaves 4.
   const Shape shapes[] = {
       {"tetrahedron", BuildTetrahedron, 4, 0, 6, 109.5, 1e-3},
       {"octahedron", BuildOctahedron, 6, 0, 12, 90, 1e-6},
       {"triangle", BuildTrianglePlane, 3, 0, 3, 120, 1e-6},
       {"square", BuildSquarePlane, 4, 0, 4, 90, 1e-6},
       {"cube", BuildCube, 8, 12, 0, 0, 1e-6},
       {"antiprism", BuildTetragonalAntiprism, 8, 16, 0, 0, 1e-6},
       {"prism", BuildTrigonalPrism, 6, 9, 0, 0, 1e-6},
       {"icosahedron", BuildIcosahedron, 12, 30, 0, 0, 1e-6},
   };
   // The distance matters for the zero cost expected below. The antiprism's slanted edges start
   // about 0.038 r too long, with r = 2.1 / sqrt(3) = 1.212, so by 0.046, just inside the delta of
   // 0.05; at a distance of 2.3 they would be outside.
   const float d = 2.1f;
   for (const Shape& s : shapes)
   {
      SCOPED_TRACE(s.name);
      std::unique_ptr<Molecule> mol = s.build(*c.crystal, s.name, *c.Power("C"), *c.Power("O"), d);
      EXPECT_EQ(mol->GetName(), s.name);
      ASSERT_EQ(mol->GetAtomList().size(), s.nbCorner + 1);
      ASSERT_EQ(mol->GetBondList().size(), s.nbCorner + s.nbEdge);
      ASSERT_EQ(mol->GetBondAngleList().size(), s.nbAngle);
      EXPECT_TRUE(mol->GetDihedralAngleList().empty());
      // Eight parameters belong to the molecule (position, occupancy, quaternion) and three to
      // each atom: the tetrahedron has 8 + 3 * 5 = 23.
      EXPECT_EQ(mol->GetNbPar(), static_cast<long>(8 + 3 * (s.nbCorner + 1)));
      const MolAtom& centre = mol->GetAtom(0L);
      EXPECT_EQ(centre.GetName(), "C");
      EXPECT_EQ(centre.GetScatteringPower(), c.Power("C"));
      EXPECT_EQ(centre.GetX(), 0.f);
      for (unsigned long j = 1; j <= s.nbCorner; ++j)
      {
         const MolAtom& corner = mol->GetAtom(static_cast<long>(j));
         EXPECT_EQ(corner.GetName(), "O" + std::to_string(j));
         EXPECT_EQ(corner.GetScatteringPower(), c.Power("O"));
         EXPECT_NEAR(BondLength(centre, corner), d, s.tolerance * d) << j;
      }
      std::set<std::pair<const MolAtom*, const MolAtom*>> pairs;
      for (unsigned long i = 0; i < mol->GetBondList().size(); ++i)
      {
         const MolBond& bond = *mol->GetBondList()[i];
         EXPECT_EQ(bond.GetLengthSigma(), 0.01f);
         EXPECT_EQ(bond.GetLengthDelta(), 0.05f);
         EXPECT_EQ(bond.GetBondOrder(), 1.f);
         if (i < s.nbCorner)
         {
            EXPECT_EQ(&bond.GetAtom1(), &centre);
            EXPECT_EQ(&bond.GetAtom2(), &mol->GetAtom(static_cast<long>(i + 1)));
            EXPECT_EQ(bond.GetIdealLength(), d);
         }
         // Each pair of corners at most once.
         const MolAtom* a = &bond.GetAtom1();
         const MolAtom* b = &bond.GetAtom2();
         // Ordering the two pointers makes A-B and B-A the same key, so a pair bonded twice in
         // either direction fails to insert.
         EXPECT_TRUE(pairs.emplace(std::min(a, b), std::max(a, b)).second) << bond.GetName();
      }
      for (const MolBondAngle* angle : mol->GetBondAngleList())
      {
         EXPECT_EQ(&angle->GetAtom2(), &centre);
         EXPECT_FLOAT_EQ(angle->GetIdealAngle(),
                         static_cast<float>(s.angleDegrees * std::numbers::pi / 180));
         EXPECT_EQ(angle->GetAngleSigma(), 0.01f);
         EXPECT_EQ(angle->GetAngleDelta(), 0.05f);
      }
      // The shapes are built within their restraints.
      EXPECT_EQ(mol->GetLogLikelihood(), 0.f);
   }
}

TEST(PolyhedronBuilders, EdgeLengthsOfTheCageShapes)
{
   MoleculeCrystal c;
   // Corner distance sqrt(3): the cube's corners are at (+-1, +-1, +-1) with edges of 2.
   auto cube = BuildCube(*c.crystal, "cube", *c.Power("C"), *c.Power("O"), std::sqrt(3.f));
   for (unsigned long j = 1; j <= 8; ++j)
   {
      const MolAtom& corner = cube->GetAtom(static_cast<long>(j));
      for (const float v : {corner.GetX(), corner.GetY(), corner.GetZ()})
         EXPECT_NEAR(std::fabs(v), 1, 1e-6);
   }
   // Bonds 0 to 7 run from the centre to the corners; the 12 edges start at index 8.
   for (unsigned long i = 8; i < cube->GetBondList().size(); ++i)
   {
      const MolBond& edge = *cube->GetBondList()[i];
      EXPECT_NEAR(edge.GetIdealLength(), 2, 1e-6);
      EXPECT_NEAR(edge.ActualLength(), 2, 1e-6) << edge.GetName();
   }
   // The icosahedron's and the prism's edges are all as long as built.
   for (const auto& build : {Builder(BuildIcosahedron), Builder(BuildTrigonalPrism)})
   {
      auto mol = build(*c.crystal, "cage", *c.Power("C"), *c.Power("O"), 2.f);
      for (const MolBond* bond : mol->GetBondList())
         EXPECT_NEAR(bond->ActualLength(), bond->GetIdealLength(), 1e-5) << bond->GetName();
   }
   // The antiprism's slanted edges start a little longer than their ideal sqrt(5) r.
   auto antiprism =
       BuildTetragonalAntiprism(*c.crystal, "antiprism", *c.Power("C"), *c.Power("O"), 2.f);
   const float r = 2 / std::sqrt(3.f);
   // The 8 slanted edges come after 8 bonds to the centre and 8 edges within the two squares.
   for (unsigned long i = 16; i < 24; ++i)
   {
      const MolBond& edge = *antiprism->GetBondList()[i];
      EXPECT_NEAR(edge.GetIdealLength(), std::sqrt(5.f) * r, 1e-5);
      // Two squares of side 2r, set 2r apart and turned by 45 degrees, have nearest corners
      // sqrt(0.414^2 + 1 + 4) r = 2.274 r apart, against the ideal 2.236 r.
      EXPECT_NEAR(edge.ActualLength(), 2.274 * r, 1e-3 * r) << edge.GetName();
   }
}

TEST(PolyhedronBuilders, TetrahedronAndOctahedronRestraintOrder)
{
   MoleculeCrystal c;
   auto tetra = BuildTetrahedron(*c.crystal, "SiO4", *c.Power("C"), *c.Power("O"), 1.6f);
   std::vector<std::string> names;
   for (const MolBond* bond : tetra->GetBondList())
      names.push_back(bond->GetName());
   for (const MolBondAngle* angle : tetra->GetBondAngleList())
      names.push_back(angle->GetName());
   // Angles follow the bonds and run over the corner pairs in ascending order.
   EXPECT_EQ(names, (std::vector<std::string>{"C-O1", "C-O2", "C-O3", "C-O4", "O1-C-O2", "O1-C-O3",
                                              "O1-C-O4", "O2-C-O3", "O2-C-O4", "O3-C-O4"}));
   EXPECT_FLOAT_EQ(tetra->GetBondAngleList().front()->GetIdealAngle(), 1.9111356f);

   auto octa = BuildOctahedron(*c.crystal, "MO6", *c.Power("C"), *c.Power("O"), 2.f);
   for (const MolBondAngle* angle : octa->GetBondAngleList())
   {
      // A set ignores which end comes first. Opposite corners stand at 180 degrees, so restraining
      // such a pair to the octahedron's 90 would work against the shape.
      const std::set<std::string> ends{angle->GetAtom1().GetName(), angle->GetAtom3().GetName()};
      for (const std::set<std::string>& opposite :
           {std::set<std::string>{"O1", "O6"}, std::set<std::string>{"O2", "O4"},
            std::set<std::string>{"O3", "O5"}})
         EXPECT_NE(ends, opposite) << angle->GetName();
   }
}
