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
   float mDistance = 0; // A
};

struct StructureComparison
{
   OriginChoice mOrigin;
   // In the order of the solution's atoms.
   std::vector<AtomDistance> mvAtom;
   float mMaxDistance = 0;
   std::string mMaxLabel;
};

// How far each atom of the solution lies from the published atom of the same label (A, in the
// published cell), modulo the published crystal's symmetry and lattice translations, under the
// allowed origin choice that brings the farthest atom closest. Labels must be unique in each
// crystal, and every label of the solution must be in the published one: VarnexException
// otherwise.
StructureComparison CompareStructures(const Crystal& published, const Crystal& solution);

} // namespace Varnex

#endif
