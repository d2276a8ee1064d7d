/*
 * Draws the axis letters, the cell and the scatterers into a DrawingSink, with the centre of the
 * box at the origin. DrawCrystal does one pass per call: without labels it draws the cell and the
 * bodies, with labels only the scatterers' labels. The enantiomer choice becomes a sign on x that
 * every part of the scene has to follow, or the parts would no longer fit together.
 */
#include <string>
#include <vector>

#include "crystal/Atom.h"
#include "crystal/Crystal.h"
#include "crystal/ZScatterer.h"
#include "gui/view3d/DrawingStyle.h"
#include "gui/view3d/SceneDrawing.h"
#include "molecule/Molecule.h"

namespace Varnex
{

using namespace DrawingStyle;

namespace
{
void DrawAxisLetters(const Crystal& crystal, DrawingSink& sink, const Point& centre, float sign)
{
   SetMaterial(sink, Face::Front, {1, 1, 1, 1}, kZero, kZero, {1, 1, 1, 1});
   const char* letters[3] = {"a", "b", "c"};
   for (int axis = 0; axis < 3; ++axis)
   {
      // The letters are drawn before any translation, so the centre is subtracted here. With a
      // centre of (0.5, 0.5, 0.5), "a" goes to the fractional point (0.7, -0.5, -0.5), which is
      // 1.2 along the axis from the cell's origin and so just past its end.
      Point p = {-centre[0], -centre[1], -centre[2]};
      p[axis] += 1.2f;
      p = FracToOrth(crystal, p);
      sink.RasterPosition(sign * p[0], p[1], p[2]);
      sink.Text(letters[axis]);
   }
}

// The 12 edges, each with a normal from the cell's centre through it.
void DrawCellEdges(const Crystal& crystal, DrawingSink& sink, float sign)
{
   // Fractional corners of the cell; the two ends of an edge differ in exactly one coordinate.
   static const int kEdges[12][2][3] = {
       {{1, 1, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 1, 1}}, {{0, 1, 1}, {1, 1, 1}},
       {{1, 1, 1}, {1, 1, 0}}, {{1, 0, 1}, {0, 0, 1}}, {{0, 0, 1}, {0, 0, 0}},
       {{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 0, 1}}, {{1, 0, 1}, {1, 1, 1}},
       {{0, 0, 1}, {0, 1, 1}}, {{0, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}}};
   const Point far = FracToOrth(crystal, {1, 1, 1});
   std::vector<LineSegment> segments;
   for (const auto& edge : kEdges)
   {
      const Point a = FracToOrth(crystal, {float(edge[0][0]), float(edge[0][1]), float(edge[0][2])});
      const Point b = FracToOrth(crystal, {float(edge[1][0]), float(edge[1][1]), float(edge[1][2])});
      LineSegment s;
      for (int c = 0; c < 3; ++c)
      {
         const float m = c == 0 ? sign : 1.f;
         // This is twice the vector from the cell's centre, far/2, to the edge's middle, (a+b)/2.
         // In a unit cube the edge from (0, 0, 0) to (1, 0, 0) gets (0, -1, -1); the length is not
         // brought to 1.
         s.normal[c] = m * (a[c] + b[c] - far[c]);
         s.from[c] = m * a[c];
         s.to[c] = m * b[c];
      }
      segments.push_back(s);
   }
   sink.Lines(segments);
}
} // namespace

// The option is found by its name, so this text has to match the crystal's exactly. A crystal
// without the option is drawn unmirrored.
bool ShowsEnantiomer(const Crystal& crystal)
{
   for (long i = 0; i < crystal.GetNbOption(); ++i)
      if (crystal.GetOption(i).GetName() == "Display Enantiomer")
         return crystal.GetOption(i).GetChoice() == 1;
   return false;
}

void DrawCrystal(const Crystal& crystal, DrawingSink& sink, bool onlyIndependent,
                 const FractionalBox& box, bool labels)
{
   const float sign = ShowsEnantiomer(crystal) ? -1.f : 1.f;
   const Point centre = {(box.xMin + box.xMax) / 2, (box.yMin + box.yMax) / 2,
                         (box.zMin + box.zMax) / 2};
   const Point c = FracToOrth(crystal, centre);
   if (!labels)
   {
      sink.PushMatrix();
      DrawAxisLetters(crystal, sink, centre, sign);
      SetMaterial(sink, Face::Front, {0.5f, 0.5f, 0.5f, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, kZero);
      // The shift is mirrored along with the points. With sign -1, a point at x = 2 and a centre
      // at 3 give -2 + 3 = 1, the mirror image of 2 - 3 = -1.
      sink.Translate(-sign * c[0], -c[1], -c[2]);
      DrawCellEdges(crystal, sink, sign);
      sink.PopMatrix();
   }
   sink.PushMatrix();
   sink.Translate(-sign * c[0], -c[1], -c[2]);
   for (long i = 0; i < crystal.GetNbScatterer(); ++i)
      DrawScatterer(crystal.GetScatterer(i), sink, onlyIndependent, box, sign < 0, labels);
   sink.PopMatrix();
}

// Picks the drawing function by the scatterer's dynamic type; a scatterer of another type draws
// nothing.
void DrawScatterer(const Scatterer& scatterer, DrawingSink& sink, bool onlyIndependent,
                   const FractionalBox& box, bool mirror, bool labels)
{
   if (const auto* atom = dynamic_cast<const Atom*>(&scatterer))
      DrawAtom(*atom, sink, onlyIndependent, box, mirror, labels);
   else if (const auto* z = dynamic_cast<const ZScatterer*>(&scatterer))
      DrawZScatterer(*z, sink, onlyIndependent, box, mirror, labels);
   else if (const auto* molecule = dynamic_cast<const Molecule*>(&scatterer))
      DrawMolecule(*molecule, sink, onlyIndependent, box, mirror, labels);
}

} // namespace Varnex
