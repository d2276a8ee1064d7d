/*
 * Draws a Z-matrix scatterer row by row, as names or as spheres with bonds. DrawZScatterer
 * collects the Cartesian row positions and either draws them where they stand or makes them
 * fractional, so that ForEachCopyInBox can hand back Cartesian copies. DrawRows then draws one
 * copy, and mirroring is carried through as a sign on x.
 */
#include "crystal/Crystal.h"
#include "crystal/ZScatterer.h"
#include "gui/view3d/DrawingStyle.h"
#include "gui/view3d/SceneDrawing.h"

namespace Varnex
{

using namespace DrawingStyle;

namespace
{
void DrawRows(const ZScatterer& z, DrawingSink& sink, const std::vector<Point>& p, float sign,
              bool labels)
{
   const ObjRegistry<ZAtom>& rows = z.GetZAtomRegistry();
   for (int i = 0; i < z.GetNbAtom(); ++i)
   {
      const ScatteringPower* power = rows.GetObject(i).GetScatteringPower();
      // Skipped before PushMatrix, so pushes and pops stay balanced.
      if (power == nullptr)
         continue;
      sink.PushMatrix();
      sink.Translate(sign * p[i][0], p[i][1], p[i][2]);
      if (labels)
      {
         SetNameMaterial(sink, *power);
         sink.RasterPosition(0, 0, 0);
         sink.Text(rows.GetObject(i).GetName());
      }
      else
      {
         SetSphereMaterial(sink, *power);
         sink.Sphere(power->GetRadius() / 3, kSphereSlices, kSphereStacks);
         const int b = z.GetBondAtom(i);
         // Row 0 has no earlier row to bond to, and a bond to a row without scattering power is
         // left out.
         if (i > 0 && rows.GetObject(b).GetScatteringPower() != nullptr)
         {
            sink.Material(Face::Front, MaterialParam::AmbientAndDiffuse, kBondColour);
            sink.Colour(1, 1, 1);
            // The vector runs from this row to its bond row, because the origin already sits on
            // this row. It is passed unmirrored, with the sign beside it.
            DrawBondCylinder(sink, {p[b][0] - p[i][0], p[b][1] - p[i][1], p[b][2] - p[i][2]},
                             sign);
         }
      }
      sink.PopMatrix();
   }
}
} // namespace

void DrawZScatterer(const ZScatterer& z, DrawingSink& sink, bool onlyIndependent,
                    const FractionalBox& box, bool mirror, bool labels)
{
   if (z.GetNbAtom() == 0)
      return;
   z.UpdateComponentList();
   if (z.GetUseGlobalScatteringPower())
      return;
   const float sign = mirror ? -1.f : 1.f;
   std::vector<Point> atoms(z.GetNbAtom());
   for (int i = 0; i < z.GetNbAtom(); ++i)
      atoms[i] = {z.GetAtomX(i), z.GetAtomY(i), z.GetAtomZ(i)};
   if (onlyIndependent)
   {
      DrawRows(z, sink, atoms, sign, labels);
      return;
   }
   const Crystal& crystal = z.GetCrystal();
   // Converted in place: from here on atoms holds fractional coordinates.
   for (Point& p : atoms)
      crystal.OrthToFracCoords(p[0], p[1], p[2]);
   ForEachCopyInBox(crystal, atoms, box,
                    [&](const std::vector<Point>& orth) { DrawRows(z, sink, orth, sign, labels); });
}

} // namespace Varnex
