#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "crystal/Atom.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"
#include "crystal/ZScatterer.h"
#include "gui/view3d/DrawingStyle.h"
#include "gui/view3d/RecordingSink.h"
#include "gui/view3d/SceneDrawing.h"
#include "molecule/Molecule.h"
#include "SceneReader.h"
#include "support/TestSupport.h"

using namespace Varnex;
using namespace VarnexTest;

namespace
{
// A cubic 10 A P1 crystal with a carbon power; the standard box is centred on (5, 5, 5) A.
class SceneDrawingTest : public ::testing::Test
{
protected:
   SceneDrawingTest() : mCrystal(10, 10, 10, "P1"), mC(new ScatteringPowerAtom("C", "C"))
   {
      mCrystal.AddScatteringPower(mC);
   }

   Atom& AddAtom(float x, float y, float z, const std::string& name = "C1")
   {
      Atom* atom = new Atom(x, y, z, name, mC);
      mCrystal.AddScatterer(atom);
      return *atom;
   }

   DrawnScene Draw(bool labels, const FractionalBox& box = kStandardDisplayBox)
   {
      RecordingSink sink;
      DrawCrystal(mCrystal, sink, false, box, labels);
      const DrawnScene scene = ReadScene(sink);
      EXPECT_EQ(scene.depth, 0);
      EXPECT_FALSE(scene.popBelowZero);
      return scene;
   }

   void ShowEnantiomer()
   {
      for (long i = 0; i < mCrystal.GetNbOption(); ++i)
         if (mCrystal.GetOption(i).GetName() == "Display Enantiomer")
            mCrystal.GetOption(i).SetChoice(1);
   }

   Crystal mCrystal;
   ScatteringPowerAtom* mC;
   CoutCapture mQuiet;
};

std::vector<Vec3> SortedCentres(const DrawnScene& scene)
{
   std::vector<Vec3> c;
   for (const auto& s : scene.spheres)
      c.push_back({std::round(s.centre[0] * 1e4) / 1e4, std::round(s.centre[1] * 1e4) / 1e4,
                   std::round(s.centre[2] * 1e4) / 1e4});
   std::sort(c.begin(), c.end());
   return c;
}

void ExpectNear(const Vec3& a, const Vec3& b, double tolerance = 1e-4)
{
   for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(a[i], b[i], tolerance) << i;
}
} // namespace

TEST_F(SceneDrawingTest, AtomAtTheOriginIsDrawnAtTheEightCorners)
{
   mC->SetColourRGB(0.2f, 0.4f, 0.6f);
   AddAtom(0, 0, 0);
   const DrawnScene scene = Draw(false);
   std::vector<Vec3> corners;
   for (double x : {-5., 5.})
      for (double y : {-5., 5.})
         for (double z : {-5., 5.})
            corners.push_back({x, y, z});
   EXPECT_EQ(SortedCentres(scene), corners);
   for (const auto& s : scene.spheres)
   {
      EXPECT_FLOAT_EQ(s.radius, mC->GetRadius() / 3);
      EXPECT_EQ(s.colour, (Rgba{0.2f, 0.4f, 0.6f, 1}));
   }
   EXPECT_EQ(scene.labels.size(), 3u); // only the axis letters
   EXPECT_EQ(Draw(true).labels.size(), 8u);
}

// Copies are drawn strictly inside the box; on a special position each distinct position once.
TEST_F(SceneDrawingTest, CopiesStrictlyInsideTheBoxAreDrawn)
{
   const struct
   {
      const char* group;
      float x, yz;
      FractionalBox box;
      size_t spheres;
   } cases[] = {{"P1", 0.05f, 0.5f, kStandardDisplayBox, 2},
                {"P1", 0.5f, 0.5f, kStandardDisplayBox, 1},
                {"P1", 0.1f, 0.5f, kStandardDisplayBox, 1}, // 1.1 is on the limit
                {"P1", 0.f, 0.5f, {0, 1, 0, 1, 0, 1}, 0},
                // The origin is its own inverse: one position, not two.
                {"P-1", 0.f, 0.f, {-0.1f, 1.1f, -0.6f, 0.6f, -0.6f, 0.6f}, 2},
                {"P-1", 0.2f, 0.f, {-0.1f, 1.1f, -0.6f, 0.6f, -0.6f, 0.6f}, 2}};
   for (const auto& c : cases)
   {
      Crystal crystal(10, 10, 10, c.group);
      auto* power = new ScatteringPowerAtom("C", "C");
      crystal.AddScatteringPower(power);
      crystal.AddScatterer(new Atom(c.x, c.yz, c.yz, "C1", power));
      RecordingSink sink;
      DrawCrystal(crystal, sink, false, c.box, false);
      EXPECT_EQ(ReadScene(sink).spheres.size(), c.spheres) << c.group << " x=" << c.x;
   }
}

TEST_F(SceneDrawingTest, DummyAtomDrawsNothing)
{
   Atom dummy(0.5f, 0.5f, 0.5f, "X", nullptr);
   dummy.SetCrystal(mCrystal);
   for (bool labels : {false, true})
   {
      RecordingSink sink;
      DrawAtom(dummy, sink, false, kStandardDisplayBox, false, labels);
      DrawAtom(dummy, sink, true, kStandardDisplayBox, false, labels);
      EXPECT_TRUE(sink.GetCalls().empty());
   }
}

// The cell: 12 lit edges whose normals point away from the cell's centre, and the letters a, b
// and c at 1.2 along their axes.
TEST_F(SceneDrawingTest, CellIsTwelveEdgesAndTheAxisLetters)
{
   const DrawnScene scene = Draw(false);
   ASSERT_EQ(scene.lines.size(), 12u);
   for (const auto& [normal, from, to] : scene.lines)
   {
      double dot = 0;
      for (int c = 0; c < 3; ++c)
         dot += normal[c] * (from[c] + to[c]) / 2;
      EXPECT_GT(dot, 0);
   }
   ASSERT_EQ(scene.labels.size(), 3u);
   ExpectNear(scene.labels[0].position, {7, -5, -5});
   ExpectNear(scene.labels[1].position, {-5, 7, -5});
   ExpectNear(scene.labels[2].position, {-5, -5, 7});
   EXPECT_EQ(scene.labels[0].text + scene.labels[1].text + scene.labels[2].text, "abc");
   EXPECT_EQ(scene.labels[0].emission, (Rgba{1, 1, 1, 1}));
}

// The label pass: names only, grey for a light atom, '?' for bytes the font lacks.
TEST_F(SceneDrawingTest, LabelPassDrawsOnlyNames)
{
   auto* light = new ScatteringPowerAtom("H", "H");
   light->SetColourRGB(0.9f, 0.85f, 0.81f);
   mCrystal.AddScatteringPower(light);
   mC->SetColourRGB(0.5f, 0.9f, 0.9f);
   AddAtom(0.5f, 0.5f, 0.5f, "C\xCE\xB1");
   mCrystal.AddScatterer(new Atom(0.3f, 0.5f, 0.5f, "H1", light));
   const DrawnScene scene = Draw(true);
   EXPECT_TRUE(scene.spheres.empty());
   EXPECT_TRUE(scene.lines.empty());
   EXPECT_TRUE(scene.cylinders.empty());
   ASSERT_EQ(scene.labels.size(), 2u);
   EXPECT_EQ(scene.labels[0].text, "C??");
   EXPECT_EQ(scene.labels[0].emission, (Rgba{1, 1, 1, 1}));
   EXPECT_EQ(scene.labels[1].text, "H1");
   EXPECT_EQ(scene.labels[1].emission, (Rgba{0.5f, 0.5f, 0.5f, 1}));
   ExpectNear(scene.labels[1].position, {-2, 0, 0});
}

// Each symmetric copy of a Z-matrix scatterer is kept whole, chosen by its first row; bonds run
// to the bond row unless that row is a dummy, and dummies are not drawn.
TEST_F(SceneDrawingTest, ZScattererCopiesFollowTheirFirstRow)
{
   auto* z = new ZScatterer("Z", mCrystal, 0.05f, 0.5f, 0.5f);
   z->AddAtom("C1", mC, 0, 0, 0, 0, 0, 0, 1);
   z->AddAtom("C2", mC, 0, 1.5f, 0, 0, 0, 0, 1);
   z->AddAtom("X3", nullptr, 1, 1.5f, 0, 1.9f, 0, 0, 1);
   z->AddAtom("C4", mC, 2, 1.5f, 1, 1.9f, 0, 1.f, 1);
   mCrystal.AddScatterer(z);
   const DrawnScene scene = Draw(false);
   ASSERT_EQ(scene.spheres.size(), 6u);
   ASSERT_EQ(scene.cylinders.size(), 2u);
   for (int copy = 0; copy < 2; ++copy)
   {
      const auto at = [&](int row) {
         return Vec3{z->GetAtomX(row) + 10. * copy - 5, z->GetAtomY(row) - 5., z->GetAtomZ(row) - 5.};
      };
      ExpectNear(scene.spheres[3 * copy].centre, at(0));
      ExpectNear(scene.spheres[3 * copy + 1].centre, at(1));
      ExpectNear(scene.spheres[3 * copy + 2].centre, at(3));
      ExpectNear(scene.cylinders[copy].from, at(1));
      ExpectNear(scene.cylinders[copy].to, at(0));
   }
   const DrawnScene labels = Draw(true);
   ASSERT_EQ(labels.labels.size(), 6u);
   EXPECT_EQ(labels.labels[2].text, "C4");
}

TEST_F(SceneDrawingTest, EmptyOrGlobalZScattererDrawsNothing)
{
   ZScatterer empty("E", mCrystal);
   RecordingSink sink;
   DrawZScatterer(empty, sink, false, kStandardDisplayBox, false, false);
   ZScatterer global("G", mCrystal, 0.5f, 0.5f, 0.5f);
   global.AddAtom("C1", mC, 0, 0, 0, 0, 0, 0, 1);
   global.AddAtom("C2", mC, 0, 1.5f, 0, 0, 0, 0, 1);
   global.SetUseGlobalScatteringPower(true);
   DrawZScatterer(global, sink, false, kStandardDisplayBox, false, false);
   EXPECT_TRUE(sink.GetCalls().empty());
}

// A molecule's copy is kept or dropped by its first atom alone: the first atom at x = 0.05 gives
// two copies, at 0.5 one, and a drawn copy may reach outside the box. Dummies get no sphere and
// no bond but lead the shift when they come first.
TEST_F(SceneDrawingTest, MoleculeCopiesFollowTheirFirstAtom)
{
   const struct
   {
      float firstX;
      size_t copies;
   } cases[] = {{0.05f, 2}, {0.5f, 1}};
   for (const auto& c : cases)
   {
      auto* molecule = new Molecule(mCrystal, "M");
      MolAtom& x = molecule->AddAtom(0, 0, 0, nullptr, "X0");
      MolAtom& a = molecule->AddAtom(-1.5f, 0, 0, mC, "C1");
      MolAtom& b = molecule->AddAtom(-1.5f, 1.5f, 0, mC, "C2");
      molecule->AddBond(a, b, 1.5f, 0.01f, 0.05f);
      molecule->AddBond(x, a, 1.5f, 0.01f, 0.05f);
      // The centre is the mean of the atoms: (-1, 0.5, 0) A from the first.
      molecule->SetX(c.firstX - 0.1f);
      molecule->SetY(0.55f);
      molecule->SetZ(0.5f);
      mCrystal.AddScatterer(molecule);
      const DrawnScene scene = Draw(false);
      ASSERT_EQ(scene.spheres.size(), 2 * c.copies) << c.firstX;
      ASSERT_EQ(scene.cylinders.size(), c.copies);
      ExpectNear(scene.spheres[0].centre, {10 * c.firstX - 1.5 - 5, 0, 0});
      ExpectNear(scene.cylinders[0].from, scene.spheres[0].centre);
      ExpectNear(scene.cylinders[0].to, scene.spheres[1].centre);
      const DrawnScene labels = Draw(true);
      ASSERT_EQ(labels.labels.size(), 2 * c.copies);
      EXPECT_EQ(labels.labels[1].text, "C2");
      ExpectNear(labels.labels[1].position, scene.spheres[1].centre);
      mCrystal.RemoveScatterer(molecule);
   }
   Molecule empty(mCrystal, "E");
   RecordingSink sink;
   DrawMolecule(empty, sink, false, kStandardDisplayBox, false, false);
   EXPECT_TRUE(sink.GetCalls().empty());
}

// "Display Enantiomer": the whole picture (cell, letters, atoms, bonds, names) is its mirror
// image through x = 0.
TEST_F(SceneDrawingTest, EnantiomerMirrorsEverythingInX)
{
   mCrystal.Init(9, 10, 11, 1.7f, 1.5f, 1.9f, "P1", "C");
   AddAtom(0.2f, 0.3f, 0.4f);
   auto* z = new ZScatterer("Z", mCrystal, 0.6f, 0.3f, 0.7f, 0.3f, 0.2f, 0.1f);
   z->AddAtom("C1", mC, 0, 0, 0, 0, 0, 0, 1);
   z->AddAtom("C2", mC, 0, 1.5f, 0, 0, 0, 0, 1);
   z->AddAtom("C3", mC, 1, 1.5f, 0, 1.9f, 0, 0, 1);
   mCrystal.AddScatterer(z);
   auto* molecule = new Molecule(mCrystal, "M");
   MolAtom& a = molecule->AddAtom(0, 0, 0, mC, "O1");
   MolAtom& b = molecule->AddAtom(1.2f, 0.7f, -0.3f, mC, "O2");
   molecule->AddBond(a, b, 1.5f, 0.01f, 0.05f);
   molecule->SetX(0.7f);
   molecule->SetY(0.6f);
   molecule->SetZ(0.2f);
   mCrystal.AddScatterer(molecule);
   const DrawnScene plain = Draw(false), plainLabels = Draw(true);
   ShowEnantiomer();
   const DrawnScene mirror = Draw(false), mirrorLabels = Draw(true);
   const auto mirrored = [](Vec3 v) {
      v[0] = -v[0];
      return v;
   };
   ASSERT_EQ(mirror.spheres.size(), plain.spheres.size());
   ASSERT_EQ(mirror.cylinders.size(), plain.cylinders.size());
   ASSERT_EQ(mirror.lines.size(), 12u);
   ASSERT_EQ(mirrorLabels.labels.size(), plainLabels.labels.size());
   EXPECT_EQ(plain.cylinders.size(), 3u);
   for (size_t i = 0; i < plain.spheres.size(); ++i)
      ExpectNear(mirror.spheres[i].centre, mirrored(plain.spheres[i].centre));
   for (size_t i = 0; i < plain.cylinders.size(); ++i)
   {
      ExpectNear(mirror.cylinders[i].from, mirrored(plain.cylinders[i].from));
      ExpectNear(mirror.cylinders[i].to, mirrored(plain.cylinders[i].to));
   }
   for (size_t i = 0; i < 12; ++i)
      for (int p = 0; p < 3; ++p)
         ExpectNear(mirror.lines[i][p], mirrored(plain.lines[i][p]));
   for (size_t i = 0; i < plain.labels.size(); ++i)
      ExpectNear(mirror.labels[i].position, mirrored(plain.labels[i].position));
   for (size_t i = 0; i < plainLabels.labels.size(); ++i)
      ExpectNear(mirrorLabels.labels[i].position, mirrored(plainLabels.labels[i].position));
}

// A bond cylinder runs from the atom to its bond atom whatever the direction, also straight
// along -z, where the half-turn axis of the other directions vanishes.
TEST_F(SceneDrawingTest, BondCylinderReachesItsBondAtom)
{
   const DrawingStyle::Point directions[] = {{0, 0, -2}, {0, 0, 2}, {1, 2, -3}, {3, 0, 0},
                                             {0, -1e-4f, -1.5f}};
   for (float sign : {1.f, -1.f})
      for (const auto& d : directions)
      {
         RecordingSink sink;
         sink.Translate(1, 2, 3);
         DrawingStyle::DrawBondCylinder(sink, d, sign);
         const DrawnScene scene = ReadScene(sink);
         ASSERT_EQ(scene.cylinders.size(), 1u);
         ExpectNear(scene.cylinders[0].from, {1, 2, 3});
         ExpectNear(scene.cylinders[0].to, {1 + sign * d[0], 2. + d[1], 3. + d[2]});
      }
}

// A recording replayed into another sink is the same drawing: what a worker hands over is what
// the main thread compiles.
TEST_F(SceneDrawingTest, ReplayReproducesTheRecording)
{
   AddAtom(0.2f, 0.3f, 0.4f);
   RecordingSink original, copy;
   DrawCrystal(mCrystal, original, false, kStandardDisplayBox, false);
   original.Replay(copy);
   ASSERT_EQ(copy.GetCalls().size(), original.GetCalls().size());
   EXPECT_EQ(SortedCentres(ReadScene(copy)), SortedCentres(ReadScene(original)));
}
