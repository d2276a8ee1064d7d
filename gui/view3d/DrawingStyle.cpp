/*
 * Provides the materials and geometry that the scatterer drawings share, all issued through a
 * DrawingSink. ForEachCopyInBox does the main work: it expands a group of atoms by symmetry and
 * lattice translations, filters the copies by their first atom and passes each to a callback in
 * Cartesian coordinates. Mirroring is not applied there; drawing code applies it through a sign on
 * x.
 */
#include "gui/view3d/DrawingStyle.h"

#include <cmath>

#include "crystal/Crystal.h"
#include "crystal/ScatteringPower.h"
#include "crystal/UnitCell.h"

namespace Varnex::DrawingStyle
{

void SetMaterial(DrawingSink& sink, Face face, const Rgba& ambient, const Rgba& diffuse,
                 const Rgba& specular, const Rgba& emission)
{
   sink.Material(face, MaterialParam::Ambient, ambient);
   sink.Material(face, MaterialParam::Diffuse, diffuse);
   sink.Material(face, MaterialParam::Specular, specular);
   sink.Material(face, MaterialParam::Emission, emission);
   sink.Material(face, MaterialParam::Shininess, kZero);
}

Rgba LabelColour(const ScatteringPower& power)
{
   const float* rgb = power.GetColourRGB();
   if (rgb[0] > 0.8f && rgb[1] > 0.8f && rgb[2] > 0.8f)
      return {0.5f, 0.5f, 0.5f, 1};
   return {1, 1, 1, 1};
}

Rgba PowerColour(const ScatteringPower& power)
{
   const float* rgb = power.GetColourRGB();
   return {rgb[0], rgb[1], rgb[2], 1};
}

void SetNameMaterial(DrawingSink& sink, const ScatteringPower& power)
{
   SetMaterial(sink, Face::Front, kZero, kZero, kZero, LabelColour(power));
}

void SetSphereMaterial(DrawingSink& sink, const ScatteringPower& power)
{
   sink.Material(Face::Front, MaterialParam::AmbientAndDiffuse, PowerColour(power));
   sink.Material(Face::Front, MaterialParam::Specular, kZero);
   sink.Material(Face::Front, MaterialParam::Emission, kZero);
   sink.Material(Face::Front, MaterialParam::Shininess, kZero);
   sink.PolygonMode(Face::Front, true);
}

float Fold(float x)
{
   // fmod keeps the sign of its argument, so negatives need the added 1: 1.25 gives 0.25, while
   // -0.25 stays -0.25 and becomes 0.75.
   x = std::fmod(x, 1.f);
   return x < 0 ? x + 1.f : x;
}

Point FracToOrth(const UnitCell& cell, Point p)
{
   cell.FracToOrthCoords(p[0], p[1], p[2]);
   return p;
}

const std::vector<Point>& LatticeTranslations()
{
   // Built on the first call and shared afterwards; C++ makes this initialisation safe when
   // several threads draw.
   static const std::vector<Point> translations = [] {
      std::vector<Point> t;
      for (int x = -1; x <= 1; ++x)
         for (int y = -1; y <= 1; ++y)
            for (int z = -1; z <= 1; ++z)
               t.push_back({float(x), float(y), float(z)});
      return t;
   }();
   return translations;
}

void DrawBondCylinder(DrawingSink& sink, const Point& d, float sign)
{
   const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
   // A half turn about the bisector of +z and the bond turns one onto the other; the bisector
   // vanishes for a bond along -z, where a half turn about x does it.
   Point axis = {sign * d[0], d[1], d[2] + length};
   // The limit scales with the length, so it does not depend on the units. For d = (2, 0, 0) the
   // axis is (2, 0, 2) and +z turns onto +x; for d = (0, 0, -2) the sum is zero and the x axis
   // steps in.
   if (std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]) <= 1e-6f * length)
      axis = {1, 0, 0};
   sink.Rotate(180.f, axis[0], axis[1], axis[2]);
   sink.Cylinder(kBondRadius, kBondRadius, length, kBondSlices, kBondStacks);
}

void ForEachCopyInBox(const Crystal& crystal, const std::vector<Point>& fractional,
                      const FractionalBox& box,
                      const std::function<void(const std::vector<Point>& orth)>& draw)
{
   // The code below reads positions[0] and copy[0], so it needs at least one atom.
   if (fractional.empty())
      return;
   // Every atom's positions in the same order of symmetry operations, duplicates kept, so that
   // row r of each atom belongs to the same copy.
   std::vector<CrystMatrix<float>> positions;
   for (const Point& p : fractional)
      positions.push_back(crystal.GetSpaceGroup().GetSymmetricPositions(p[0], p[1], p[2]));
   const size_t n = fractional.size();
   std::vector<Point> copy(n), orth(n);
   for (long r = 0; r < positions[0].GetNbRow(); ++r)
   {
      // A whole number of cells per axis, taken from the first atom and added to every atom, so
      // the group is not torn at a cell face. If the first atom is at x = 1.25 and another at 1.5,
      // the shift is -1 and they land at 0.25 and 0.5.
      Point shift;
      for (int c = 0; c < 3; ++c)
         shift[c] = Fold(positions[0](r, c)) - positions[0](r, c);
      for (size_t i = 0; i < n; ++i)
         for (int c = 0; c < 3; ++c)
            copy[i][c] = positions[i](r, c) + shift[c];
      for (const Point& t : LatticeTranslations())
      {
         // With x limits of -0.1 and 1.1, a first atom at x = 0.05 passes with translations 0 and
         // 1 (0.05 and 1.05) but not with -1. The other atoms may lie outside the box.
         if (!box.Contains(copy[0][0] + t[0], copy[0][1] + t[1], copy[0][2] + t[2]))
            continue;
         for (size_t i = 0; i < n; ++i)
            orth[i] = FracToOrth(crystal, {copy[i][0] + t[0], copy[i][1] + t[1], copy[i][2] + t[2]});
         // The same buffer is refilled for the next copy, so the callback must not keep a
         // reference to it.
         draw(orth);
      }
   }
}

} // namespace Varnex::DrawingStyle
