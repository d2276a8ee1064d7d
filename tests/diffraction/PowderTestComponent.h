/*
 * Serves a powder pattern stored curves in place of computed ones. SetPattern fills the vectors
 * and ticks the calculation clock, the getters hand those vectors back, and CalcPowderPattern has
 * nothing to do. What the pattern does to the component is recorded in public members for the test
 * to read.
 */
#ifndef VARNEX_TESTS_POWDERTESTCOMPONENT_H
#define VARNEX_TESTS_POWDERTESTCOMPONENT_H

#include <string>
#include <vector>

#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternComponent.h"

namespace VarnexTest
{

// A component whose pattern (and model variance) the test sets point by point; it counts how
// often the pattern reads it, to show what the caches spare.
class PowderTestComponent : public Varnex::PowderPatternComponent
{
public:
   PowderTestComponent(const std::string& name, bool scalable, bool declaresVariance = false)
       : mDeclaresVariance(declaresVariance)
   {
      SetName(name);
      mIsScalable = scalable;
   }
   void SetPattern(const std::vector<float>& values, const std::vector<float>& variance = {})
   {
      mPowderPatternCalc.Resize(static_cast<long>(values.size()));
      for (std::size_t i = 0; i < values.size(); ++i)
         mPowderPatternCalc(static_cast<long>(i)) = values[i];
      // Called without a variance, this empties the vector, even if the constructor declared one.
      mPowderPatternCalcVariance.Resize(static_cast<long>(variance.size()));
      for (std::size_t i = 0; i < variance.size(); ++i)
         mPowderPatternCalcVariance(static_cast<long>(i)) = variance[i];
      // Ticked last, once both vectors hold their new values.
      mClockPowderPatternCalc.Tick();
   }
   void SetParentPowderPattern(Varnex::PowderPattern& pattern) override
   {
      mpParentPowderPattern = &pattern;
   }
   const Varnex::CrystVector<float>& GetPowderPatternCalc() const override
   {
      ++mNbRead;
      return mPowderPatternCalc;
   }
   const Varnex::CrystVector<float>& GetPowderPatternCalcVariance() const override
   {
      return mPowderPatternCalcVariance;
   }
   // Follows the constructor flag and not the stored vector, so a test sets the two independently.
   bool HasPowderPatternCalcVariance() const override { return mDeclaresVariance; }
   void CalcPowderPattern() const override {}
   void SetMaxSinThetaOvLambda(float max) override { mMaxSinThetaOvLambda = max; }
   void Prepare() override { ++mNbPrepare; }

   const Varnex::PowderPattern* GetParent() const { return mpParentPowderPattern; }
   // Mutable because the const getter GetPowderPatternCalc counts in it; reads of the variance are
   // not counted.
   mutable int mNbRead = 0;
   int mNbPrepare = 0;
   float mMaxSinThetaOvLambda = 0.f;

private:
   bool mDeclaresVariance;
};

} // namespace VarnexTest

#endif
