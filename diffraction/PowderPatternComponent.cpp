/*
 * Holds the two global registries and what the components share: an entry in the registry for the
 * object's lifetime, and default answers for components without integrated values or reflections.
 * A derived class that has integrated values overrides CalcPowderPatternIntegrated(), which the
 * two integrated getters call before handing out the cache.
 */
#include "diffraction/PowderPatternComponent.h"

#include "core/StartupOrder.h"
#include "diffraction/PowderPattern.h"

namespace Varnex
{

VARNEX_REGISTRY_STARTUP ObjRegistry<PowderPatternComponent>
    gAllPowderPatternComponents("List of all PowderPattern Components");
VARNEX_REGISTRY_STARTUP ObjRegistry<PowderPattern>
    gAllPowderPatterns("List of all PowderPattern objects");

PowderPatternComponent::PowderPatternComponent()
{
   // The derived part is not constructed yet, so code reached from here must not call the pure
   // virtual methods.
   gAllPowderPatternComponents.Register(*this);
}

PowderPatternComponent::~PowderPatternComponent()
{
   gAllPowderPatternComponents.Unregister(*this);
}

void PowderPatternComponent::GetGeneGroup(const RefinableObj& obj,
                                          CrystVector<unsigned int>& groupIndex,
                                          unsigned int& firstGroup) const
{
   GetOneGeneGroup(obj, groupIndex, firstGroup);
}

const std::string& PowderPatternComponent::GetClassName() const
{
   static const std::string name = "PowderPatternComponent";
   return name;
}

// The pair refers to the cache and its clock without copying, so later calculations show through
// it and it must not outlive the component.
std::pair<const CrystVector<float>&, const RefinableObjClock&>
PowderPatternComponent::GetPowderPatternIntegratedCalc() const
{
   CalcPowderPatternIntegrated();
   return {mPowderPatternIntegratedCalc, mClockPowderPatternIntegratedCalc};
}

std::pair<const CrystVector<float>&, const RefinableObjClock&>
PowderPatternComponent::GetPowderPatternIntegratedCalcVariance() const
{
   CalcPowderPatternIntegrated();
   return {mPowderPatternIntegratedCalcVariance, mClockPowderPatternIntegratedVariance};
}

void PowderPatternComponent::CalcPowderPatternIntegrated() const {}

void PowderPatternComponent::GetIntegrationLimits(const CrystVector<long>*& min,
                                                  const CrystVector<long>*& max) const
{
   min = nullptr;
   max = nullptr;
}

} // namespace Varnex
