/*
 * Compares kernels that sum w*cos and w*sin of 2*pi*(h*x + k*y + l*z) over points with plain
 * reference loops. MakePoints and MakeIndices give the same input on every run, and the two tests
 * that use them go through the instruction sets the processor supports. The single sum is measured
 * against a double-precision loop; the group test then takes the single sum as its reference, so
 * when both fail, start with the single sum. The last test covers the steps that combine, scale
 * and square such sums. In the sum tests the outputs start from marker values, so that a missing
 * write and an unwanted one both show up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/StructFactorKernels.h"
#include "support/UpperStateCheck.h"

using namespace Varnex;

namespace
{
// One array per quantity, as the kernels take them. Entry j of all four arrays belongs to one
// point, so the arrays must keep equal lengths.
struct Points
{
   std::vector<float> x, y, z, w;
};

// Deterministic, irregular values: coordinates partly outside [-1/2, 1/2] and one weight
// negative, indices up to 60 in magnitude.
Points MakePoints(long n)
{
   Points p;
   for (long j = 0; j < n; ++j)
   {
      // fmod keeps x in [-0.9, 1.5), y in [0, 1) and z in [-0.2, 1.5). Point 0 is about (-0.85,
      // 0.31, 0.57) with weight 0.25.
      p.x.push_back(std::fmod(0.1373f * j + 0.05f, 2.4f) - 0.9f);
      p.y.push_back(std::fmod(0.2917f * j + 0.31f, 1.f));
      p.z.push_back(std::fmod(0.3771f * j + 0.77f, 1.7f) - 0.2f);
      p.w.push_back(j == 3 ? -0.5f : 0.25f + 0.01f * j);
   }
   return p;
}

// Appends, so the vectors must come in empty. The indices are whole numbers held as floats: h runs
// over -60..60, k over -8..8 and l over -12..12. For i = 20, 140 % 121 - 60 gives h = -41, 100 %
// 17 - 8 gives k = 7 and 60 % 25 - 12 gives l = -2.
void MakeIndices(long n, std::vector<float>& h, std::vector<float>& k, std::vector<float>& l)
{
   for (long i = 0; i < n; ++i)
   {
      h.push_back(static_cast<float>((i * 7) % 121 - 60));
      k.push_back(static_cast<float>((i * 5) % 17 - 8));
      l.push_back(static_cast<float>((i * 3) % 25 - 12));
   }
}
} // namespace

// Every block length and its tail, both accuracies, with and without the sine sum, against a
// double-precision sum; the tolerance is the stated trig bound plus the float rounding of the
// phase, which grows with the indices. Each call leaves the vector registers' upper halves clean.
TEST(StructFactorKernels, MatchesDirectSumWithinStatedBounds)
{
   const Points p = MakePoints(37);
   double sumW = 0;
   // An error in one cosine reaches the sum multiplied by |w|, so the tolerance needs absolute
   // weights. For the 37 points they add up to 16.13; with the sign of the weight -0.5 kept it
   // would be 15.13, which is too tight.
   for (float w : p.w)
      sumW += std::fabs(w);
   for (KernelInstructionSet set :
        {KernelInstructionSet::Generic, KernelInstructionSet::Avx2, KernelInstructionSet::Avx512})
   {
      // Running instructions the processor lacks would end the whole test program, so such a set
      // is passed over.
      if (!IsKernelInstructionSetSupported(set))
         continue;
      SCOPED_TRACE(static_cast<int>(set));
      // The lengths lie around 16, the number of floats in an AVX-512 register: below it, exactly
      // on it, one above, 33 = 2 * 16 + 1 and 250 = 15 * 16 + 10.
      for (long n : {1L, 7L, 15L, 16L, 17L, 33L, 250L})
      {
         std::vector<float> h, k, l;
         MakeIndices(n, h, k, l);
         for (PhaseAccuracy accuracy : {PhaseAccuracy::Exact, PhaseAccuracy::Fast})
            for (bool withSin : {false, true})
            {
               // The marker 99 must be replaced, not added to, in a. In b it must survive when a
               // null pointer is passed for the sine sum.
               std::vector<float> a(n, 99.f), b(n, 99.f);
               SumGeomStructFactor(set, h.data(), k.data(), l.data(), n, p.x.data(), p.y.data(),
                                   p.z.data(), p.w.data(), static_cast<long>(p.w.size()), accuracy,
                                   a.data(), withSin ? b.data() : nullptr);
               // Checked straight after the call, before other code can change the register state.
               // Where the state cannot be read, the condition is false and the check passes.
               EXPECT_FALSE(Testing::CanReadUpperState() && Testing::UpperStateDirty());
               const bool fast = accuracy == PhaseAccuracy::Fast;
               for (long i = 0; i < n; ++i)
               {
                  double refA = 0, refB = 0;
                  for (std::size_t j = 0; j < p.w.size(); ++j)
                  {
                     // The reference starts from the same float coordinates as the kernel, so
                     // rounding of the input cancels out and only the kernel's own arithmetic is
                     // measured.
                     const double phase =
                         2 * M_PI *
                         (h[i] * static_cast<double>(p.x[j]) + k[i] * static_cast<double>(p.y[j]) +
                          l[i] * static_cast<double>(p.z[j]));
                     refA += p.w[j] * std::cos(phase);
                     refB += p.w[j] * std::sin(phase);
                  }
                  // 1.2e-7 is about the relative spacing of floats, 2^-23. For i = 0 the indices
                  // are -60, -8 and -12, so the phase error is 2*pi * 80 * 1.2e-7, about 6e-5;
                  // times the weight sum 16.13 this allows about 1e-3.
                  const double phaseError =
                      2 * M_PI * (std::fabs(h[i]) + std::fabs(k[i]) + std::fabs(l[i])) * 1.2e-7;
                  // The fast mode has separate bounds for cosine and sine, while the exact mode
                  // shares one, hence two tolerances.
                  const double tolCos =
                      sumW * ((fast ? kFastCosError : kExactTrigError) + phaseError);
                  const double tolSin =
                      sumW * ((fast ? kFastSinError : kExactTrigError) + phaseError);
                  EXPECT_NEAR(refA, a[i], tolCos) << "n=" << n << " i=" << i << " fast=" << fast;
                  if (withSin)
                     EXPECT_NEAR(refB, b[i], tolSin) << "n=" << n << " i=" << i << " fast=" << fast;
                  else
                     EXPECT_EQ(99.f, b[i]);
               }
            }
      }
   }
}

// Zero points is valid input even with null coordinate pointers, and the outputs must then be set
// to 0 rather than left at 5. This test uses the overload that takes no instruction set.
TEST(StructFactorKernels, NoPointsGiveZeroAndNoReflectionsTouchNothing)
{
   std::vector<float> h{1, 2, 3}, k{0, 1, 0}, l{0, 0, 1}, a(3, 5.f), b(3, 5.f);
   SumGeomStructFactor(h.data(), k.data(), l.data(), 3, nullptr, nullptr, nullptr, nullptr, 0,
                       PhaseAccuracy::Exact, a.data(), b.data());
   for (long i = 0; i < 3; ++i)
   {
      EXPECT_EQ(0.f, a[i]);
      EXPECT_EQ(0.f, b[i]);
   }
   const float x = 0.1f, w = 1.f;
   // With zero reflections the outputs must stay as they were. The point given is a real one: had
   // reflection (1, 0, 0) been summed, a[0] would be cos(2*pi * 0.1), about 0.81, instead of the 0
   // left by the first call.
   SumGeomStructFactor(h.data(), k.data(), l.data(), 0, &x, &x, &x, &w, 1, PhaseAccuracy::Exact,
                       a.data(), b.data());
   EXPECT_EQ(0.f, a[0]);
}

// Groups summed in one pass give each group's own sum bit for bit, empty groups and more groups
// than one pass takes included, at every instruction set and with a partial last block.
TEST(StructFactorKernels, GroupsInOnePassEqualOneCallPerGroup)
{
   const Points p = MakePoints(300);
   // Group g owns the points from first[g] up to, but not including, first[g + 1], so 70 groups
   // need 71 entries. The list begins 0, 1, 3, 3, 7, 12: group 2 is empty, as is every fifth group
   // after it. The last entry is 224, within the 300 points made.
   std::vector<long> first{0};
   for (int g = 0; g < 70; ++g)
      first.push_back(first.back() + (g % 5 == 2 ? 0 : g % 7 + 1));
   const int nbGroup = static_cast<int>(first.size()) - 1;
   for (KernelInstructionSet set :
        {KernelInstructionSet::Generic, KernelInstructionSet::Avx2, KernelInstructionSet::Avx512})
   {
      if (!IsKernelInstructionSetSupported(set))
         continue;
      SCOPED_TRACE(static_cast<int>(set));
      for (long n : {5L, 33L, 250L})
      {
         std::vector<float> h, k, l;
         MakeIndices(n, h, k, l);
         for (PhaseAccuracy accuracy : {PhaseAccuracy::Exact, PhaseAccuracy::Fast})
            for (bool withSin : {false, true})
            {
               // One output array per group. The pointers collected below stay valid only while
               // these vectors are not resized.
               std::vector<std::vector<float>> a(nbGroup, std::vector<float>(n, 99.f)), b = a;
               std::vector<float*> pa, pb;
               for (int g = 0; g < nbGroup; ++g)
               {
                  pa.push_back(a[g].data());
                  pb.push_back(b[g].data());
               }
               SumGeomStructFactorGroups(set, h.data(), k.data(), l.data(), n, p.x.data(),
                                         p.y.data(), p.z.data(), p.w.data(), first.data(), nbGroup,
                                         accuracy, pa.data(), withSin ? pb.data() : nullptr);
               EXPECT_FALSE(Testing::CanReadUpperState() && Testing::UpperStateDirty());
               for (int g = 0; g < nbGroup; ++g)
               {
                  // Without the sine sum oneB keeps its marker, so comparing it with b[g] also
                  // proves that the group call left b alone.
                  std::vector<float> oneA(n, 99.f), oneB(n, 99.f);
                  const long j = first[g];
                  SumGeomStructFactor(set, h.data(), k.data(), l.data(), n, p.x.data() + j,
                                      p.y.data() + j, p.z.data() + j, p.w.data() + j,
                                      first[g + 1] - j, accuracy, oneA.data(),
                                      withSin ? oneB.data() : nullptr);
                  // Exact equality is intended: adding the points of a group in another order
                  // could change the last bits and would fail here. ASSERT stops at the first
                  // difference.
                  ASSERT_EQ(oneA, a[g]) << "n=" << n << " group " << g;
                  ASSERT_EQ(oneB, b[g]) << "n=" << n << " group " << g;
               }
            }
      }
   }
}

// The streaming steps around the sum, against their formulas, for lengths with and without a
// partial last vector.
TEST(StructFactorKernels, CombinationStepsMatchFormulas)
{
   for (long n : {1L, 5L, 16L, 17L, 37L})
   {
      SCOPED_TRACE(n);
      std::vector<float> v[8];
      for (int q = 0; q < 8; ++q)
         for (long i = 0; i < n; ++i)
            v[q].push_back(std::sin(1.7f * i + q) + (q == 3 ? 1.5f : 0.f));
      const std::vector<float>&a = v[0], &b = v[1], &f0 = v[2], &t = v[3], &m = v[4], &c = v[5],
            &cs = v[6], &sn = v[7];
      const float fs = 0.37f;
      for (bool withB : {false, true})
         for (bool withM : {false, true})
            for (bool first : {false, true})
            {
               // Non-zero start values tell the two modes apart: with first set they must be
               // overwritten, otherwise added to.
               std::vector<float> re(n, 0.25f), im(n, -0.5f);
               // The step adds (a + i*b) * (f0 + i*fs) * t * m. A null b stands for an imaginary
               // part of zero and a null m for a factor of one, as bi and tm spell out below.
               AddPowerContribution(a.data(), withB ? b.data() : nullptr, f0.data(), t.data(),
                                    withM ? m.data() : nullptr, fs, n, first, re.data(), im.data());
               for (long i = 0; i < n; ++i)
               {
                  const float bi = withB ? b[i] : 0.f;
                  const float tm = withM ? t[i] * m[i] : t[i];
                  EXPECT_NEAR((first ? 0.f : 0.25f) + (a[i] * f0[i] - bi * fs) * tm, re[i], 1e-5f);
                  EXPECT_NEAR((first ? 0.f : -0.5f) + (bi * f0[i] + a[i] * fs) * tm, im[i], 1e-5f);
               }
            }
      for (GeomSymmetry sym :
           {GeomSymmetry::Acentric, GeomSymmetry::CentricAtOrigin, GeomSymmetry::CentricOffOrigin})
      {
         // The symmetry step works in place, so it gets copies; a and b are still needed for the
         // expected values.
         std::vector<float> pa = a, pb = b;
         ApplyGeomSymmetry(sym, c.data(), cs.data(), sn.data(), n, pa.data(), pb.data());
         for (long i = 0; i < n; ++i)
         {
            // The rows are picked by the enum's integer value, so reordering GeomSymmetry breaks
            // this table. In both centric rows b is ignored and the real part doubled; off the
            // origin, the result is also turned by (cs, sn).
            const float e[3][2] = {{a[i] * c[i], b[i] * c[i]},
                                   {2 * a[i] * c[i], 0.f},
                                   {2 * a[i] * c[i] * cs[i], 2 * a[i] * c[i] * sn[i]}};
            EXPECT_NEAR(e[static_cast<int>(sym)][0], pa[i], 1e-5f);
            EXPECT_NEAR(e[static_cast<int>(sym)][1], pb[i], 1e-5f);
         }
      }
      std::vector<float> re = a, im = b, sq(n);
      ScaleComplex(c.data(), n, re.data(), im.data());
      // Must follow ScaleComplex, since it squares the scaled values. The check below uses the
      // returned re and im, so a scaling error is not counted against the modulus.
      SquaredModulus(re.data(), im.data(), n, sq.data());
      for (long i = 0; i < n; ++i)
      {
         EXPECT_NEAR(a[i] * c[i], re[i], 1e-6f);
         EXPECT_NEAR(b[i] * c[i], im[i], 1e-6f);
         EXPECT_NEAR(re[i] * re[i] + im[i] * im[i], sq[i], 1e-6f);
      }
   }
}
