#ifndef TARKEL_APP_SOLUTIONCOMPARISON_H
#define TARKEL_APP_SOLUTIONCOMPARISON_H

#include <string>
#include <vector>

namespace Varnex
{

class Crystal;
class SpaceGroup;

// One atom of a crystal as a comparison sees it.
struct LabelledPosition
{
   std::string mLabel;
   std::string mSymbol;          // of the element
   float mX = 0, mY = 0, mZ = 0; // fractional
};

// Every scattering atom of the crystal's scatterers, dummies left out, in the order of the
// crystal's component list: a free atom is labelled with its name, an atom of a molecule with
// the molecule atom's name, a component of any other scatterer with the scatterer's name, "#" and
// the component's index.
std::vector<LabelledPosition> GetLabelledPositions(const Crystal& crystal);

// A change of origin, and of hand, x -> mSign x + mShift, that maps a space group onto itself:
// the structure it gives describes the same crystal.
struct OriginChoice
{
   int mSign = 1;
   float mShift[3] = {0, 0, 0};
};

// The identity first, then every other shift by quarters of the cell edges, with and without
// inversion through the origin, that maps the group onto itself. A continuous origin freedom
// (along a polar axis) is not among them.
std::vector<OriginChoice> GetAllowedOriginChoices(const SpaceGroup& group);

// "(0, 1/2, 0)", with " and inversion" for a change of hand.
std::string OriginChoiceText(const OriginChoice& choice);

struct AtomDistance
{
   std::string mLabel;
   std::string mSymbol;
   std::string mPublishedLabel; // of the published atom it was matched with
   float mDistance = 0;         // A
};

struct StructureComparison
{
   OriginChoice mOrigin;
   // In the order of the solution's atoms.
   std::vector<AtomDistance> mvAtom;
   float mMaxDistance = 0;
   std::string mMaxLabel;
};

// How far each atom of the solution lies from a published atom of the same element (A, in the
// published cell), modulo the published crystal's symmetry and lattice translations. Atoms of one
// element may trade places (a search moves atoms and swaps them), so each element's atoms are
// matched one to one so that the farthest lies closest; the allowed origin choice is the one
// that brings the farthest atom of all closest. Both crystals must hold as many atoms of each
// element: std::invalid_argument otherwise.
StructureComparison CompareStructures(const Crystal& published, const Crystal& solution);

} // namespace Varnex

#endif
