/*
 * Supplies what is particular to a dihedral angle: the signed torsion of four atoms, its cost, its
 * panel and the clock of the dihedral list.
 */
#include "molecule/MolDihedralAngle.h"

#include "core/WindowFactories.h"
#include "molecule/MolGeometry.h"
#include "molecule/Molecule.h"
#include "molecule/RestraintCost.h"

namespace Varnex
{

MolDihedralAngle::MolDihedralAngle(MolAtom& atom1, MolAtom& atom2, MolAtom& atom3, MolAtom& atom4,
                                   float angle, float sigma, float delta, Molecule& molecule)
    : MolRestraint("MolDihedralAngle::MolDihedralAngle():", {&atom1, &atom2, &atom3, &atom4}, angle,
                   sigma, delta, molecule)
{
}

float MolDihedralAngle::GetLogLikelihood() const
{
   // The torsion jumps between -pi and pi, so the plain cost would not do: with an ideal of 178
   // degrees and an actual -178, the deviation is 4 degrees, not 356.
   return FlatBottomTorsionCost(ActualAngle(), mIdeal, mDelta, mSigma);
}

ModelWindow* MolDihedralAngle::WXCreate(ModelWindow* parent)
{
   if (gWindowFactories.molDihedralAngle == nullptr)
      return nullptr;
   mpWXPanel = gWindowFactories.molDihedralAngle(parent, *this);
   return mpWXPanel;
}

float MolDihedralAngle::ActualAngle() const
{
   return DihedralAngle(Atom(0), Atom(1), Atom(2), Atom(3));
}

RefinableObjClock& MolDihedralAngle::ListClock()
{
   return mpMol->GetDihedralAngleListClock();
}

} // namespace Varnex
