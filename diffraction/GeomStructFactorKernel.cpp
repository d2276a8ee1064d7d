/*
 * Computes, for each reflection, the weighted sums over all points of cos(2 pi t) into a and sin(2
 * pi t) into b, with t = hx + ky + lz. A public call picks an instruction set, falls back to the
 * generic one where the CPU or build lacks it, and enters a function built for that set. From
 * there SumAny turns the run-time options into template parameters, SumAll cuts the reflections
 * into blocks, and SumBlock runs one block over the points. Results overwrite a and b rather than
 * adding to them, and a null b skips the sine work.
 */
#include "diffraction/GeomStructFactorKernel.h"

#include <cstring>
#include <initializer_list>

namespace Varnex
{
namespace
{

// Vectors of 4, 8 or 16 floats, each used where it matches the registers of the instruction set
// the calling function is built for (4 for SSE or NEON, 8 for AVX2, 16 for AVX-512). They only
// ever live inside the always-inlined functions below, never passed by value between
// functions, so no vector calling convention is involved.
typedef float Vec4 __attribute__((vector_size(16)));
typedef float Vec8 __attribute__((vector_size(32)));
typedef float Vec16 __attribute__((vector_size(64)));

// Minimax fits on |u| <= 1/2 of cos(2 pi u) in u^2 and sin(2 pi u)/u in u^2, constant term
// first (tools/fit_sincos_polynomials.py).
constexpr float kCosExact[] = {9.999999892e-01f,  -1.973920453e+01f, 6.493911898e+01f,
                               -8.545016555e+01f, 6.016783173e+01f,  -2.596831329e+01f,
                               6.529610392e+00f};
// This fit gives sin(2 pi u) / u, which stays finite at u = 0, where it is about 2 pi; SumBlock
// multiplies the missing u back in.
constexpr float kSinExact[] = {6.283182819e+00f,  -4.134142140e+01f, 8.159618388e+01f,
                               -7.658010058e+01f, 4.120539508e+01f,  -1.227126265e+01f};
// Two terms fewer than kCosExact. At u = 0 it gives 0.99996 instead of 1, an error of about 4e-5
// for each point, scaled by that point's weight.
constexpr float kCosFast[] = {9.999597950e-01f, -1.973104169e+01f, 6.467343118e+01f,
                              -8.240355071e+01f, 4.564655729e+01f};
constexpr float kSinFast[] = {6.283055799e+00f, -4.133121431e+01f, 8.136681533e+01f,
                              -7.447800473e+01f, 3.278140114e+01f};

// Adding and removing 1.5 * 2^23 rounds a float of magnitude below 2^22 to the nearest integer.
constexpr float kRoundMagic = 12582912.f;

template <class Vec, int N>
inline __attribute__((always_inline)) void Horner(const float (&c)[N], const Vec& x, Vec& p)
{
   // Multiplying by zero and adding spreads the scalar coefficient over all lanes, since a vector
   // of this kind cannot be assigned from a scalar. The highest coefficient comes first, and each
   // pass of the loop then multiplies by x and adds the next lower one.
   p = x * 0.f + c[N - 1];
   for (int n = N - 2; n >= 0; --n)
      p = p * x + c[n];
}

// One block of kVecPerBlock vectors of reflections against every point; h, k, l, a and b hold
// a block's values. Several vectors per block give the multiply-add units independent chains.
template <class Vec, int kVecPerBlock, bool kWithSin, bool kFast>
inline __attribute__((always_inline)) void
SumBlock(const float* h, const float* k, const float* l, const float* x, const float* y,
         const float* z, const float* w, long nbPoint, float* a, float* b)
{
   // 4, 8 or 16 floats per vector, depending on Vec.
   constexpr int kLanes = sizeof(Vec) / sizeof(float);
   Vec vh[kVecPerBlock], vk[kVecPerBlock], vl[kVecPerBlock];
   Vec va[kVecPerBlock], vb[kVecPerBlock];
#pragma GCC unroll 8
   for (int v = 0; v < kVecPerBlock; ++v)
   {
      // Copied with memcpy because h + v * kLanes need not have the alignment a Vec requires.
      std::memcpy(&vh[v], h + v * kLanes, sizeof(Vec));
      std::memcpy(&vk[v], k + v * kLanes, sizeof(Vec));
      std::memcpy(&vl[v], l + v * kLanes, sizeof(Vec));
      // Gives a zero vector for finite indices, so with no points at all the block's sums come out
      // as 0.
      va[v] = vh[v] * 0.f;
      vb[v] = va[v];
   }
   for (long j = 0; j < nbPoint; ++j)
   {
      const float xj = x[j], yj = y[j], zj = z[j], wj = w[j];
#pragma GCC unroll 8
      for (int v = 0; v < kVecPerBlock; ++v)
      {
         const Vec t = vh[v] * xj + vk[v] * yj + vl[v] * zj;
         // Removes whole turns, which change neither sine nor cosine, to bring u into the range of
         // the fits. For t = 2.75 the bracket gives 3 and u = -0.25. The additions have to stay in
         // this order: under options that let the compiler regroup them, such as -ffast-math, the
         // constant cancels and u becomes 0.
         const Vec u = t - ((t + kRoundMagic) - kRoundMagic);
         const Vec u2 = u * u;
         Vec c;
         if constexpr (kFast)
            Horner(kCosFast, u2, c);
         else
            Horner(kCosExact, u2, c);
         va[v] += wj * c;
         if constexpr (kWithSin)
         {
            Vec s;
            if constexpr (kFast)
               Horner(kSinFast, u2, s);
            else
               Horner(kSinExact, u2, s);
            // For u = 0.25, s is about 4 and u * s about 1, which is sin(pi / 2).
            vb[v] += wj * (u * s);
         }
      }
   }
#pragma GCC unroll 8
   for (int v = 0; v < kVecPerBlock; ++v)
   {
      std::memcpy(a + v * kLanes, &va[v], sizeof(Vec));
      if constexpr (kWithSin)
         std::memcpy(b + v * kLanes, &vb[v], sizeof(Vec));
   }
}

template <class Vec, int kVecPerBlock, bool kWithSin, bool kFast>
inline __attribute__((always_inline)) void
SumAll(const float* h, const float* k, const float* l, long nbRefl, const float* x, const float* y,
       const float* z, const float* w, long nbPoint, float* a, float* b)
{
   // The three callers use 4 vectors of 4, 2 of 8 and 1 of 16 floats, so a block is 16 reflections
   // in each case.
   constexpr long kBlock = kVecPerBlock * sizeof(Vec) / sizeof(float);
   long i = 0;
   for (; i + kBlock <= nbRefl; i += kBlock)
      SumBlock<Vec, kVecPerBlock, kWithSin, kFast>(h + i, k + i, l + i, x, y, z, w, nbPoint, a + i,
                                                   kWithSin ? b + i : nullptr);
   if (i == nbRefl)
      return;
   // The last, partial block goes through padded copies so nothing is read or written beyond
   // the caller's arrays.
   float th[kBlock] = {}, tk[kBlock] = {}, tl[kBlock] = {}, ta[kBlock], tb[kBlock];
   // With 35 reflections the loop handles 0 to 31 and leaves i = 32 and rest = 3. The 13 padding
   // lanes are computed as reflection 0 0 0 and never copied back.
   const long rest = nbRefl - i;
   std::memcpy(th, h + i, rest * sizeof(float));
   std::memcpy(tk, k + i, rest * sizeof(float));
   std::memcpy(tl, l + i, rest * sizeof(float));
   SumBlock<Vec, kVecPerBlock, kWithSin, kFast>(th, tk, tl, x, y, z, w, nbPoint, ta, tb);
   std::memcpy(a + i, ta, rest * sizeof(float));
   if constexpr (kWithSin)
      std::memcpy(b + i, tb, rest * sizeof(float));
}

// Picks the instantiation; always inlined so that each caller below compiles the kernel for its
// own instruction set.
template <class Vec, int kVecPerBlock>
inline __attribute__((always_inline)) void
SumAny(const float* h, const float* k, const float* l, long nbRefl, const float* x, const float* y,
       const float* z, const float* w, long nbPoint, bool fast, float* a, float* b)
{
   // Both choices are made once here, outside the loops, so the inner loop carries no run-time
   // test for them.
   if (b != nullptr)
   {
      if (fast)
         SumAll<Vec, kVecPerBlock, true, true>(h, k, l, nbRefl, x, y, z, w, nbPoint, a, b);
      else
         SumAll<Vec, kVecPerBlock, true, false>(h, k, l, nbRefl, x, y, z, w, nbPoint, a, b);
   }
   else if (fast)
      SumAll<Vec, kVecPerBlock, false, true>(h, k, l, nbRefl, x, y, z, w, nbPoint, a, b);
   else
      SumAll<Vec, kVecPerBlock, false, false>(h, k, l, nbRefl, x, y, z, w, nbPoint, a, b);
}

// Has no target attribute, so it uses just what the build's own compiler settings allow and can
// run wherever the program does.
void SumGeneric(const float* h, const float* k, const float* l, long nbRefl, const float* x,
                const float* y, const float* z, const float* w, long nbPoint, bool fast, float* a,
                float* b)
{
   SumAny<Vec4, 4>(h, k, l, nbRefl, x, y, z, w, nbPoint, fast, a, b);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VARNEX_HAVE_X86_PATHS 1
// May contain AVX2 and FMA instructions, which fault on a CPU without them, so it must be reached
// only after IsKernelInstructionSetSupported has said yes.
__attribute__((target("avx2,fma"))) void SumAvx2(const float* h, const float* k, const float* l,
                                                 long nbRefl, const float* x, const float* y,
                                                 const float* z, const float* w, long nbPoint,
                                                 bool fast, float* a, float* b)
{
   SumAny<Vec8, 2>(h, k, l, nbRefl, x, y, z, w, nbPoint, fast, a, b);
}

__attribute__((target("avx512f"))) void SumAvx512(const float* h, const float* k, const float* l,
                                                  long nbRefl, const float* x, const float* y,
                                                  const float* z, const float* w, long nbPoint,
                                                  bool fast, float* a, float* b)
{
   SumAny<Vec16, 1>(h, k, l, nbRefl, x, y, z, w, nbPoint, fast, a, b);
}

#endif

KernelInstructionSet BestInstructionSet()
{
   // The CPU is queried once, on the first call; initialization of a local static is thread-safe.
   // The list is in order of preference, widest vectors first.
   static const KernelInstructionSet best = []
   {
      for (KernelInstructionSet set : {KernelInstructionSet::Avx512, KernelInstructionSet::Avx2})
         if (IsKernelInstructionSetSupported(set))
            return set;
      return KernelInstructionSet::Generic;
   }();
   return best;
}

} // namespace

bool IsKernelInstructionSetSupported(KernelInstructionSet set)
{
   switch (set)
   {
   case KernelInstructionSet::Generic:
      return true;
#ifdef VARNEX_HAVE_X86_PATHS
   case KernelInstructionSet::Avx2:
      // Both features are needed because SumAvx2 is compiled for both.
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
   case KernelInstructionSet::Avx512:
      return __builtin_cpu_supports("avx512f");
#endif
   // In a build without the x86 paths, Avx2 and Avx512 end up here as well.
   default:
      return false;
   }
}

void SumGeomStructFactor(const float* h, const float* k, const float* l, long nbRefl,
                         const float* x, const float* y, const float* z, const float* w,
                         long nbPoint, PhaseAccuracy accuracy, float* a, float* b)
{
   SumGeomStructFactor(BestInstructionSet(), h, k, l, nbRefl, x, y, z, w, nbPoint, accuracy, a, b);
}

// h, k, l and a must hold nbRefl floats, as must b unless it is null; x, y, z and w must hold
// nbPoint.
void SumGeomStructFactor(KernelInstructionSet set, const float* h, const float* k, const float* l,
                         long nbRefl, const float* x, const float* y, const float* z,
                         const float* w, long nbPoint, PhaseAccuracy accuracy, float* a, float* b)
{
   // Leaves a and b untouched, unlike a call without points, which sets them to 0.
   if (nbRefl <= 0)
      return;
   const bool fast = accuracy == PhaseAccuracy::Fast;
   // Has to come before the switch, which would otherwise run instructions the CPU may not have.
   if (!IsKernelInstructionSetSupported(set))
      set = KernelInstructionSet::Generic;
   switch (set)
   {
#ifdef VARNEX_HAVE_X86_PATHS
   case KernelInstructionSet::Avx512:
      SumAvx512(h, k, l, nbRefl, x, y, z, w, nbPoint, fast, a, b);
      return;
   case KernelInstructionSet::Avx2:
      SumAvx2(h, k, l, nbRefl, x, y, z, w, nbPoint, fast, a, b);
      return;
#endif
   default:
      SumGeneric(h, k, l, nbRefl, x, y, z, w, nbPoint, fast, a, b);
   }
}

} // namespace Varnex
