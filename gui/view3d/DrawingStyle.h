#ifndef VARNEX_VIEW3D_DRAWINGSTYLE_H
#define VARNEX_VIEW3D_DRAWINGSTYLE_H

#include <array>
#include <functional>
#include <vector>

#include "gui/view3d/DrawingSink.h"
#include "gui/view3d/FractionalBox.h"

namespace Varnex
{

class Crystal;
class ScatteringPower;
class UnitCell;

// Materials, sizes and small geometry shared by the drawings of the scatterers.
namespace DrawingStyle
{
inline constexpr Rgba kZero = {0, 0, 0, 0};
inline constexpr Rgba kBondColour = {0.5f, 0.5f, 0.5f, 1};
inline constexpr int kSphereSlices = 10, kSphereStacks = 10;
inline constexpr float kBondRadius = 0.1f;
inline constexpr int kBondSlices = 10, kBondStacks = 1;

using Point = std::array<float, 3>;

// Ambient, diffuse, specular, emission and a shininess of 0 on one face.
void SetMaterial(DrawingSink& sink, Face face, const Rgba& ambient, const Rgba& diffuse,
                 const Rgba& specular, const Rgba& emission);
// White, or grey for a light atom (all three components above 0.8).
Rgba LabelColour(const ScatteringPower& power);
// The power's colour, opaque.
Rgba PowerColour(const ScatteringPower& power);
// Emission only, in the label colour of the power.
void SetNameMaterial(DrawingSink& sink, const ScatteringPower& power);
// Front ambient and diffuse in the power's colour, no highlight; front faces filled.
void SetSphereMaterial(DrawingSink& sink, const ScatteringPower& power);
// Into [0, 1).
float Fold(float x);
Point FracToOrth(const UnitCell& cell, Point p);
// The 27 translations with components -1, 0 and 1, the last fastest.
const std::vector<Point>& LatticeTranslations();
// From the current origin to the point d away (unmirrored difference), turning +z onto the
// mirrored d; a bond along -z turns about x.
void DrawBondCylinder(DrawingSink& sink, const Point& d, float sign);
// For a group of atoms kept whole (fractional positions, the first leading): every symmetric copy,
// shifted so that its first atom lies in the cell, and each of the 27 translations of it whose
// first atom lies strictly inside the box, handed over in Cartesian coordinates.
void ForEachCopyInBox(const Crystal& crystal, const std::vector<Point>& fractional,
                      const FractionalBox& box,
                      const std::function<void(const std::vector<Point>& orth)>& draw);
} // namespace DrawingStyle

} // namespace Varnex

#endif
