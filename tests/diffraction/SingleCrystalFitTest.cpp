#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "diffraction/SingleCrystalFit.h"
#include "diffraction/TwinGroups.h"

using Varnex::CrystVector;

namespace
{
CrystVector<float> Vec(const std::vector<float>& values)
{
   CrystVector<float> v(static_cast<long>(values.size()));
   for (std::size_t i = 0; i < values.size(); ++i)
      v(static_cast<long>(i)) = values[i];
   return v;
}
} // namespace

// Hand calculation, first three entries used (the fourth must be ignored):
// calc 2 4 6, obs 3 3 9, w 1 2 0.5.
//   sum w (c-o)^2 = 1 + 2 + 4.5 = 7.5; sum w o^2 = 9 + 18 + 40.5 = 67.5
//   sum (c-o)^2 = 1 + 1 + 9 = 11; sum o^2 = 9 + 9 + 81 = 99
//   Rw = sqrt(7.5 / 67.5) = 1/3; R = sqrt(11 / 99) = 1/3
//   sum w c o = 6 + 24 + 27 = 57; sum w c^2 = 4 + 32 + 18 = 54: k_w = 57/54 = 19/18
//   sum c o = 6 + 12 + 54 = 72; sum c^2 = 4 + 16 + 36 = 56: k = 72/56 = 9/7
TEST(SingleCrystalFit, AgreementFactorsAndScalesAgainstHandCalculation)
{
   const CrystVector<float> calc = Vec({2, 4, 6, 100}), obs = Vec({3, 3, 9, 1}),
                            w = Vec({1, 2, 0.5f, 1});
   EXPECT_FLOAT_EQ(Varnex::WeightedChi2(calc, obs, w, 3), 7.5f);
   EXPECT_FLOAT_EQ(Varnex::WeightedRFactor(calc, obs, w, 3), 1.f / 3);
   EXPECT_FLOAT_EQ(Varnex::RFactor(calc, obs, 3), 1.f / 3);
   EXPECT_FLOAT_EQ(Varnex::ScaleFactorForRw(calc, obs, w, 3).value(), 19.f / 18);
   EXPECT_FLOAT_EQ(Varnex::ScaleFactorForR(calc, obs, 3).value(), 9.f / 7);
}

TEST(SingleCrystalFit, NoScaleFromZeroCalculatedIntensities)
{
   const CrystVector<float> calc = Vec({0, 0}), obs = Vec({3, 3}), w = Vec({1, 1});
   EXPECT_FALSE(Varnex::ScaleFactorForRw(calc, obs, w, 2).has_value());
   EXPECT_FALSE(Varnex::ScaleFactorForR(calc, obs, 2).has_value());
   EXPECT_FALSE(Varnex::ScaleFactorForR(calc, obs, 0).has_value());
}

TEST(TwinGroups, GroupsRunWithinOneTenThousandthOfTheirFirstReflection)
{
   struct Case
   {
      std::vector<float> s;
      long nbUsed;
      std::vector<long> ends;
   };
   const Case cases[] = {
       {{}, 0, {}},
       {{0.3f}, 1, {1}},
       // A chain 0.00006 apart: the third is 0.00012 from the first and opens a new group.
       {{0.2f, 0.20006f, 0.20012f, 0.20018f, 0.20024f}, 5, {2, 4, 5}},
       {{0.1f, 0.1f, 0.2f, 0.3f, 0.30005f}, 5, {2, 3, 5}},
       // Only the used reflections are grouped.
       {{0.1f, 0.1f, 0.2f, 0.3f, 0.30005f}, 3, {2, 3}},
   };
   for (const Case& c : cases)
   {
      const CrystVector<long> ends =
          Varnex::GroupMetricallyEquivalentReflections(Vec(c.s), c.nbUsed);
      ASSERT_EQ(ends.GetNbElement(), static_cast<long>(c.ends.size()));
      for (std::size_t g = 0; g < c.ends.size(); ++g)
         EXPECT_EQ(ends(static_cast<long>(g)), c.ends[g]);
   }
}
