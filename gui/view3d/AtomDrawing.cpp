/*
 * Draws one atom into a DrawingSink, either as a sphere or as its name. DrawAtom finds the
 * positions in fractional coordinates and converts them with FracToOrth; DrawMark then mirrors,
 * places and draws each one.
 */
#include "crystal/Atom.h"
#include "crystal/Crystal.h"
#include "gui/view3d/DrawingStyle.h"
#include "gui/view3d/SceneDrawing.h"

namespace Varnex
{

using namespace DrawingStyle;

namespace
{
void DrawMark(const Atom& atom, DrawingSink& sink, const Point& p, float sign, bool labels)
{
   const ScatteringPower& power = *atom.GetScatteringPower();
   sink.PushMatrix();
   // Mirroring negates x after the change to orthogonal axes: with sign -1 the point (2, 3, 4) is
   // drawn at (-2, 3, 4). The pushed matrix keeps the shift to this one mark.
   sink.Translate(sign * p[0], p[1], p[2]);
   if (labels)
   {
      SetNameMaterial(sink, power);
      sink.RasterPosition(0, 0, 0);
      sink.Text(atom.GetName());
   }
   else
   {
      const Rgba colour = PowerColour(power);
      sink.Material(Face::FrontAndBack, MaterialParam::Ambient, colour);
      sink.Material(Face::FrontAndBack, MaterialParam::Diffuse, colour);
      sink.Material(Face::Front, MaterialParam::Specular, kZero);
      sink.Material(Face::Front, MaterialParam::Emission, kZero);
      sink.Material(Face::Front, MaterialParam::Shininess, kZero);
      sink.PolygonMode(Face::Front, true);
      sink.Sphere(atom.GetRadius() / 3, kSphereSlices, kSphereStacks);
   }
   sink.PopMatrix();
}
} // namespace

void DrawAtom(const Atom& atom, DrawingSink& sink, bool onlyIndependent,
              const FractionalBox& box, bool mirror, bool labels)
{
   if (atom.IsDummy())
      return;
   const float sign = mirror ? -1.f : 1.f;
   const Crystal& crystal = atom.GetCrystal();
   // The box plays no part in this branch: one mark is drawn whatever its limits are.
   if (onlyIndependent)
   {
      const Point p = {Fold(atom.GetX()), Fold(atom.GetY()), Fold(atom.GetZ())};
      DrawMark(atom, sink, FracToOrth(crystal, p), sign, labels);
      return;
   }
   const CrystMatrix<float> positions =
       crystal.GetSpaceGroup().GetSymmetricPositions(atom.GetX(), atom.GetY(), atom.GetZ(),
                                                     false, false, true);
   for (long r = 0; r < positions.GetNbRow(); ++r)
   {
      const Point folded = {Fold(positions(r, 0)), Fold(positions(r, 1)), Fold(positions(r, 2))};
      // The box may reach into neighbouring cells, so each image is tried at every listed
      // translation. A folded x of 0.1 moved by 1 becomes 1.1 and is drawn only if the box
      // contains it.
      for (const Point& t : LatticeTranslations())
      {
         const Point p = {folded[0] + t[0], folded[1] + t[1], folded[2] + t[2]};
         if (box.Contains(p[0], p[1], p[2]))
            DrawMark(atom, sink, FracToOrth(crystal, p), sign, labels);
      }
   }
}

} // namespace Varnex
