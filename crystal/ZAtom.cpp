/*
 * Holds one Z-matrix row that reports changes of its scattering power to the owning scatterer and
 * manages the lifetime of an optional GUI panel.
 */
#include "crystal/ZAtom.h"

#include "crystal/ZScatterer.h"
#include "core/WindowFactories.h"

namespace Varnex
{

ZAtom::ZAtom(ZScatterer& owner, const ScatteringPower* power, int bondAtom, float bondLength,
             int angleAtom, float bondAngle, int dihedAtom, float dihedralAngle, float occupancy,
             const std::string& name)
    : mpScattPow(power), mBondAtom(bondAtom), mAngleAtom(angleAtom), mDihedAtom(dihedAtom),
      mBondLength(bondLength), mBondAngle(bondAngle), mDihedralAngle(dihedralAngle),
      mOccupancy(occupancy), mName(name), mOwner(owner)
{
}

ZAtom::~ZAtom()
{
   // The panel was given a reference to this row, so it must not outlive it.
   WXDestroy();
}

const std::string& ZAtom::GetClassName() const
{
   static const std::string className = "ZAtom";
   return className;
}

void ZAtom::SetScatteringPower(const ScatteringPower* power)
{
   // Stored before the owner is told, so the owner finds the new power if it reads the row.
   mpScattPow = power;
   mOwner.OnRowScatteringPowerChange();
}

ModelWindow* ZAtom::WXCreate(ModelWindow* parent)
{
   if (gWindowFactories.zAtom == nullptr)
      return nullptr;
   mpWXZAtom = gWindowFactories.zAtom(parent, *this);
   return mpWXZAtom;
}

void ZAtom::WXDestroy()
{
   // The member is cleared before the delete because a panel being destroyed calls back into
   // WXDetach; with no panel, deleting null does nothing.
   ModelWindow* window = mpWXZAtom;
   mpWXZAtom = nullptr;
   delete window;
}

} // namespace Varnex
