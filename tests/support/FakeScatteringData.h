/*
 * Stands in for real diffraction data by returning fixed values through the ScatteringDataView
 * interface. The constructor copies its lists into CrystVectors, and the getters hand these back
 * unchanged.
 */
#ifndef VARNEX_TESTS_FAKESCATTERINGDATA_H
#define VARNEX_TESTS_FAKESCATTERINGDATA_H

#include <vector>

#include "core/CrystVector.h"
#include "crystal/ScatteringDataView.h"

namespace VarnexTest
{

// Reflections given directly by their sin(theta)/lambda (and indices, zero unless given), with
// one radiation type and wavelength.
class FakeScatteringData : public Varnex::ScatteringDataView
{
public:
   // The length of stol sets the number of reflections, and the index lists are fitted to it.
   FakeScatteringData(const std::vector<float>& stol, int radiationType, float wavelength,
                      const std::vector<float>& h = {}, const std::vector<float>& k = {},
                      const std::vector<float>& l = {})
       : mStol(Vector(stol, stol.size())), mH(Vector(h, stol.size())), mK(Vector(k, stol.size())),
         mL(Vector(l, stol.size())), mRadiationType(radiationType), mWavelength(1)
   {
      // The initialiser gave the vector its length of one; the value goes in here.
      mWavelength(0) = wavelength;
   }
   const Varnex::CrystVector<float>& GetSinThetaOverLambda() const override { return mStol; }
   const Varnex::CrystVector<float>& GetH() const override { return mH; }
   const Varnex::CrystVector<float>& GetK() const override { return mK; }
   const Varnex::CrystVector<float>& GetL() const override { return mL; }
   int GetRadiationType() const override { return mRadiationType; }
   Varnex::CrystVector<float> GetWavelength() const override { return mWavelength; }

private:
   // Copies exactly nb values, filling a short list with zeros and ignoring what goes beyond nb:
   // {1} with nb = 3 gives 1, 0, 0.
   static Varnex::CrystVector<float> Vector(const std::vector<float>& values, std::size_t nb)
   {
      Varnex::CrystVector<float> v(static_cast<long>(nb));
      for (std::size_t i = 0; i < nb; ++i)
         v(static_cast<long>(i)) = i < values.size() ? values[i] : 0.f;
      return v;
   }

   Varnex::CrystVector<float> mStol, mH, mK, mL;
   int mRadiationType;
   Varnex::CrystVector<float> mWavelength;
};

} // namespace VarnexTest

#endif
