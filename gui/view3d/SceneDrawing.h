#ifndef VARNEX_VIEW3D_SCENEDRAWING_H
#define VARNEX_VIEW3D_SCENEDRAWING_H

#include "gui/view3d/FractionalBox.h"

namespace Varnex
{

class Atom;
class Crystal;
class DrawingSink;
class Molecule;
class Scatterer;
class ZScatterer;

// The drawing of a crystal in the 3-D view, in Cartesian angstrom centred on the box. With
// onlyIndependent each scatterer is drawn once, else every symmetric copy and lattice translation
// that falls strictly inside the box. The label pass draws only the atoms' names; the other pass
// everything else (cell, axis letters, spheres, bonds). With the crystal's "Display Enantiomer"
// the whole picture is mirrored through x = 0. Every push has its pop.
void DrawCrystal(const Crystal& crystal, DrawingSink& sink, bool onlyIndependent,
                 const FractionalBox& box, bool labels);
// Whether the crystal asks for its picture mirrored ("Display Enantiomer" = Yes).
bool ShowsEnantiomer(const Crystal& crystal);

// One scatterer of the crystal, mirrored in x when mirror is set; a kind of scatterer the view
// does not know draws nothing.
void DrawScatterer(const Scatterer& scatterer, DrawingSink& sink, bool onlyIndependent,
                   const FractionalBox& box, bool mirror, bool labels);
// A dummy draws nothing. Each distinct symmetric position is drawn.
void DrawAtom(const Atom& atom, DrawingSink& sink, bool onlyIndependent,
              const FractionalBox& box, bool mirror, bool labels);
// Each symmetric copy is kept whole, drawn when its first row lies inside the box; bonds run
// from each row to its bond row. Nothing under the global scattering power.
void DrawZScatterer(const ZScatterer& scatterer, DrawingSink& sink, bool onlyIndependent,
                    const FractionalBox& box, bool mirror, bool labels);
// Like a Z-matrix scatterer, the copies chosen by the first atom; bonds are the molecule's.
// onlyIndependent draws the molecule once where it stands.
void DrawMolecule(const Molecule& molecule, DrawingSink& sink, bool onlyIndependent,
                  const FractionalBox& box, bool mirror, bool labels);

} // namespace Varnex

#endif
