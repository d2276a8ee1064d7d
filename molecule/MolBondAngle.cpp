/*
 * Supplies what is particular to a bond angle: the angle at the middle atom, its cost, its panel
 * and the clock of the angle list, while the base class does the rest.
 */
#include "molecule/MolBondAngle.h"

#include "core/WindowFactories.h"
#include "molecule/MolGeometry.h"
#include "molecule/Molecule.h"
#include "molecule/RestraintCost.h"

namespace Varnex
{

MolBondAngle::MolBondAngle(MolAtom& atom1, MolAtom& apex, MolAtom& atom3, float angle, float sigma,
                           float delta, Molecule& molecule)
    : MolRestraint("MolBondAngle::MolBondAngle():", {&atom1, &apex, &atom3}, angle, sigma, delta,
                   molecule)
{
}

float MolBondAngle::GetLogLikelihood() const
{
   // No wrapping is needed here, because the angle lies between 0 and pi and cannot jump by a
   // turn.
   return FlatBottomCost(ActualAngle(), mIdeal, mDelta, mSigma);
}

ModelWindow* MolBondAngle::WXCreate(ModelWindow* parent)
{
   if (gWindowFactories.molBondAngle == nullptr)
      return nullptr;
   mpWXPanel = gWindowFactories.molBondAngle(parent, *this);
   return mpWXPanel;
}

float MolBondAngle::ActualAngle() const
{
   return BondAngle(Atom(0), Atom(1), Atom(2));
}

RefinableObjClock& MolBondAngle::ListClock()
{
   return mpMol->GetBondAngleListClock();
}

} // namespace Varnex
