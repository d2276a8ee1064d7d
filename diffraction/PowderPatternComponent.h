#ifndef VARNEX_DIFFRACTION_POWDERPATTERNCOMPONENT_H
#define VARNEX_DIFFRACTION_POWDERPATTERNCOMPONENT_H

#include <string>
#include <utility>

#include "core/CrystVector.h"
#include "core/ObjRegistry.h"
#include "core/RefinableObj.h"
#include "core/RefinableObjClock.h"

namespace Varnex
{

class PowderPattern;

// One contribution to a powder pattern (a background, a crystalline phase), calculated on the
// points of its parent pattern and, for the integrated costs, on the pattern's integration
// intervals. The pattern owns its components, adds them up (scalable ones multiplied by a fitted
// scale factor) and reaches them through this interface only. The calculations are const, as
// the costs that call them are: what they compute is cache, kept behind change clocks.
class PowderPatternComponent : virtual public RefinableObj
{
public:
   PowderPatternComponent();
   PowderPatternComponent(const PowderPatternComponent&) = delete;
   PowderPatternComponent& operator=(const PowderPatternComponent&) = delete;
   ~PowderPatternComponent() override;

   const std::string& GetClassName() const override;
   virtual void SetParentPowderPattern(PowderPattern& pattern) = 0;
   // The component's unscaled pattern on every point of the parent, brought up to date.
   virtual const CrystVector<float>& GetPowderPatternCalc() const = 0;
   // The values per integration interval of the parent, and their clock.
   virtual std::pair<const CrystVector<float>&, const RefinableObjClock&>
   GetPowderPatternIntegratedCalc() const;
   // The model variance of each point; empty when the component has none.
   virtual const CrystVector<float>& GetPowderPatternCalcVariance() const = 0;
   virtual std::pair<const CrystVector<float>&, const RefinableObjClock&>
   GetPowderPatternIntegratedCalcVariance() const;
   virtual bool HasPowderPatternCalcVariance() const = 0;
   virtual void CalcPowderPattern() const = 0;
   // A component without integrated values leaves them empty.
   virtual void CalcPowderPatternIntegrated() const;
   // The first and last point of each reflection's range, or two null pointers for a component
   // without reflections.
   virtual void GetIntegrationLimits(const CrystVector<long>*& min,
                                     const CrystVector<long>*& max) const;
   virtual void SetMaxSinThetaOvLambda(float max) = 0;
   void Prepare() override = 0;
   // All the component's own parameters (a phase's, the background's point intensities) move
   // together as one gene.
   void GetGeneGroup(const RefinableObj& obj, CrystVector<unsigned int>& groupIndex,
                     unsigned int& firstGroup) const override;

   bool IsScalable() const { return mIsScalable; }
   const RefinableObjClock& GetClockPowderPatternCalc() const { return mClockPowderPatternCalc; }
   const RefinableObjClock& GetClockIntegrationIntervals() const { return mClockIntegrationLimits; }

protected:
   mutable CrystVector<float> mPowderPatternCalc;
   mutable CrystVector<float> mPowderPatternIntegratedCalc;
   mutable CrystVector<float> mPowderPatternCalcVariance;
   mutable CrystVector<float> mPowderPatternIntegratedCalcVariance;
   bool mIsScalable = false;
   mutable RefinableObjClock mClockPowderPatternCalc;
   mutable RefinableObjClock mClockPowderPatternIntegratedCalc;
   mutable RefinableObjClock mClockPowderPatternIntegratedVariance;
   // Not owned: the parent owns its components. Null until the component is added to a pattern.
   const PowderPattern* mpParentPowderPattern = nullptr;
   mutable RefinableObjClock mClockIntegrationLimits;
};

extern ObjRegistry<PowderPatternComponent> gAllPowderPatternComponents;
extern ObjRegistry<PowderPattern> gAllPowderPatterns;

} // namespace Varnex

#endif
