/*
 * Draws a molecule as spheres and bond cylinders, or as atom names alone. DrawMolecule collects
 * the fractional positions in atom order and converts them to Cartesian, either once as they stand
 * or for each copy that ForEachCopyInBox finds. Each set goes to DrawAtoms and, unless names are
 * wanted, to DrawBonds. Mirroring happens last, as a sign on x.
 */
#include <map>

#include "crystal/Crystal.h"
#include "gui/view3d/DrawingStyle.h"
#include "gui/view3d/SceneDrawing.h"
#include "molecule/Molecule.h"

namespace Varnex
{

using namespace DrawingStyle;

namespace
{
void DrawAtoms(const Molecule& molecule, DrawingSink& sink, const std::vector<Point>& p,
               float sign, bool labels)
{
   const Molecule::AtomList& atoms = molecule.GetAtomList();
   for (size_t i = 0; i < atoms.size(); ++i)
   {
      // Dummy atoms are not drawn but still hold their place in p, which must match the atom list
      // index for index.
      if (atoms[i]->IsDummy())
         continue;
      const ScatteringPower& power = *atoms[i]->GetScatteringPower();
      sink.PushMatrix();
      if (labels)
      {
         SetNameMaterial(sink, power);
         sink.RasterPosition(sign * p[i][0], p[i][1], p[i][2]);
         sink.Text(atoms[i]->GetName());
      }
      else
      {
         SetSphereMaterial(sink, power);
         // The sphere is centred on the current origin, so the origin moves to the atom; the
         // surrounding push and pop keep that move from adding to the next atom's.
         sink.Translate(sign * p[i][0], p[i][1], p[i][2]);
         sink.Sphere(power.GetRadius() / 3, kSphereSlices, kSphereStacks);
      }
      sink.PopMatrix();
   }
}

void DrawBonds(const Molecule& molecule, DrawingSink& sink, const std::vector<Point>& p,
               const std::map<const MolAtom*, size_t>& index, float sign)
{
   for (const MolBond* bond : molecule.GetBondList())
   {
      if (bond->GetAtom1().IsDummy() || bond->GetAtom2().IsDummy())
         continue;
      // index.at throws std::out_of_range for an unknown atom, so both ends of a bond must be in
      // the molecule's atom list.
      const Point& a = p[index.at(&bond->GetAtom1())];
      const Point& b = p[index.at(&bond->GetAtom2())];
      sink.Material(Face::FrontAndBack, MaterialParam::AmbientAndDiffuse, kBondColour);
      sink.Material(Face::Front, MaterialParam::Specular, kZero);
      sink.Material(Face::Front, MaterialParam::Emission, kZero);
      sink.Material(Face::Front, MaterialParam::Shininess, kZero);
      sink.PolygonMode(Face::Front, true);
      sink.PushMatrix();
      sink.Translate(sign * a[0], a[1], a[2]);
      // The difference stays unmirrored because DrawBondCylinder applies the sign itself; applying
      // it here too would cancel the mirroring of x.
      DrawBondCylinder(sink, {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, sign);
      sink.PopMatrix();
   }
}
} // namespace

void DrawMolecule(const Molecule& molecule, DrawingSink& sink, bool onlyIndependent,
                  const FractionalBox& box, bool mirror, bool labels)
{
   const Molecule::AtomList& atoms = molecule.GetAtomList();
   if (atoms.empty())
      return;
   const float sign = mirror ? -1.f : 1.f;
   const ScatteringComponentList& components = molecule.GetScatteringComponentList();
   std::vector<Point> fractional(atoms.size());
   std::map<const MolAtom*, size_t> index;
   for (size_t i = 0; i < atoms.size(); ++i)
   {
      // Component i is taken as the position of atom i, so both lists must have the same order.
      const ScatteringComponent& c = components(static_cast<long>(i));
      fractional[i] = {c.mX, c.mY, c.mZ};
      index.emplace(atoms[i], i);
   }
   const Crystal& crystal = molecule.GetCrystal();
   const auto draw = [&](const std::vector<Point>& orth) {
      DrawAtoms(molecule, sink, orth, sign, labels);
      if (!labels)
         DrawBonds(molecule, sink, orth, index, sign);
   };
   if (!onlyIndependent)
   {
      // The molecule is kept whole: its first atom, even a dummy, decides which copies are drawn.
      ForEachCopyInBox(crystal, fractional, box, draw);
      return;
   }
   // The independent molecule is drawn where its coordinates put it, neither folded into the cell
   // nor tested against the box.
   std::vector<Point> orth;
   for (const Point& p : fractional)
      orth.push_back(FracToOrth(crystal, p));
   draw(orth);
}

} // namespace Varnex
