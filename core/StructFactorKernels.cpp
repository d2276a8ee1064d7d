/*
 * Computes structure factors with vector code: cosine and sine sums over points for many
 * reflections, then symmetry factors, scattering factors, scaling and squared moduli. Each
 * operation is one always-inlined template, which a macro compiles once per instruction set; the
 * public functions pick a version at run time. The sums come first and overwrite their output, and
 * the later steps work on such arrays element by element. Reflections beyond the last full vector
 * or block get separate handling, so array lengths need not be multiples of the vector size.
 */
#include "core/StructFactorKernels.h"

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
// The sine is odd, so the fit covers sin(2 pi u)/u and the caller multiplies by u afterwards; the
// first term is therefore close to 2 pi.
constexpr float kSinExact[] = {6.283182819e+00f,  -4.134142140e+01f, 8.159618388e+01f,
                               -7.658010058e+01f, 4.120539508e+01f,  -1.227126265e+01f};
// Five terms instead of seven save two multiply-adds per vector and point, at the price of
// accuracy: at u = 0 this gives 0.99995998 rather than 1.
constexpr float kCosFast[] = {9.999597950e-01f, -1.973104169e+01f, 6.467343118e+01f,
                              -8.240355071e+01f, 4.564655729e+01f};
// One term shorter than the exact sine fit, and likewise still to be multiplied by u.
constexpr float kSinFast[] = {6.283055799e+00f, -4.133121431e+01f, 8.136681533e+01f,
                              -7.447800473e+01f, 3.278140114e+01f};

// Adding and removing 1.5 * 2^23 rounds a float of magnitude below 2^22 to the nearest integer.
constexpr float kRoundMagic = 12582912.f;

// Evaluates the polynomial from the highest term down: for three coefficients, p = (c[2] * x +
// c[1]) * x + c[0]. N is deduced from the array, so a table can change length without any other
// edit. The result goes out by reference because vectors are not passed by value here.
template <class Vec, int N>
inline __attribute__((always_inline)) void Horner(const float (&c)[N], const Vec& x, Vec& p)
{
   // Multiplying by zero and adding a scalar spreads the last coefficient over all lanes, whatever
   // the width of Vec.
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
   // Floats per vector: 4, 8 or 16.
   constexpr int kLanes = sizeof(Vec) / sizeof(float);
   Vec vh[kVecPerBlock], vk[kVecPerBlock], vl[kVecPerBlock];
   Vec va[kVecPerBlock], vb[kVecPerBlock];
#pragma GCC unroll 8
   for (int v = 0; v < kVecPerBlock; ++v)
   {
      // memcpy makes no demand on alignment, so the caller's arrays may start at any float; a cast
      // to Vec* would require vector alignment.
      std::memcpy(&vh[v], h + v * kLanes, sizeof(Vec));
      std::memcpy(&vk[v], k + v * kLanes, sizeof(Vec));
      std::memcpy(&vl[v], l + v * kLanes, sizeof(Vec));
      // A zero vector of the right width, the start of the running sums.
      va[v] = vh[v] * 0.f;
      vb[v] = va[v];
   }
   // The reflections stay in local vectors while the points go by, so each point costs four scalar
   // reads and no access to the output arrays.
   for (long j = 0; j < nbPoint; ++j)
   {
      const float xj = x[j], yj = y[j], zj = z[j], wj = w[j];
#pragma GCC unroll 8
      for (int v = 0; v < kVecPerBlock; ++v)
      {
         // The phase in turns, not radians: hx + ky + lz, where a whole number is a full circle.
         const Vec t = vh[v] * xj + vk[v] * yj + vl[v] * zj;
         // Removes the nearest whole number of turns, which changes neither cosine nor sine and
         // brings u into the range of the fits. For t = 2.75 the rounded value is 3 and u = -0.25,
         // giving cosine 0 and sine -1 as for 2.75. The brackets and the order matter: a build
         // that lets the compiler reassociate floats could cancel the constant and leave u = 0. It
         // holds for |t| below 2^22.
         const Vec u = t - ((t + kRoundMagic) - kRoundMagic);
         const Vec u2 = u * u;
         Vec c;
         if constexpr (kFast)
            Horner(kCosFast, u2, c);
         else
            Horner(kCosExact, u2, c);
         // Each point counts with its weight, here and in the sine sum.
         va[v] += wj * c;
         if constexpr (kWithSin)
         {
            Vec s;
            if constexpr (kFast)
               Horner(kSinFast, u2, s);
            else
               Horner(kSinExact, u2, s);
            vb[v] += wj * (u * s);
         }
      }
   }
#pragma GCC unroll 8
   // The sums replace what a and b held; nothing is added to earlier contents. With no points,
   // zeros are written.
   for (int v = 0; v < kVecPerBlock; ++v)
   {
      std::memcpy(a + v * kLanes, &va[v], sizeof(Vec));
      if constexpr (kWithSin)
         std::memcpy(b + v * kLanes, &vb[v], sizeof(Vec));
   }
}

// Group after group, each over every block of reflections: the loop over a group's points stays
// as lean as a lone call's (holding a block for all groups spilled it), while the call, the
// dispatch and the padded copy of the last block are paid once for all groups.
template <class Vec, int kVecPerBlock, bool kWithSin, bool kFast>
inline __attribute__((always_inline)) void SumAll(const float* h, const float* k, const float* l,
                                                  long nbRefl, const float* x, const float* y,
                                                  const float* z, const float* w, const long* first,
                                                  int nbGroup, float* const* a, float* const* b)
{
   // Reflections per block. The instantiations below use 4 x 4, 2 x 8 and 1 x 16 lanes, so it is
   // 16 for each of them.
   constexpr long kBlock = kVecPerBlock * sizeof(Vec) / sizeof(float);
   // For 37 reflections and blocks of 16, nbFull is 32 and rest is 5.
   const long nbFull = nbRefl - nbRefl % kBlock, rest = nbRefl - nbFull;
   // The last, partial block goes through padded copies so nothing is read or written beyond
   // the caller's arrays.
   float th[kBlock] = {}, tk[kBlock] = {}, tl[kBlock] = {}, ta[kBlock], tb[kBlock];
   // The lanes past rest keep index 0 from the initialisation; they are computed along with the
   // others and their results dropped. The copies are made once, since every group uses the same
   // reflections.
   if (rest > 0)
   {
      std::memcpy(th, h + nbFull, rest * sizeof(float));
      std::memcpy(tk, k + nbFull, rest * sizeof(float));
      std::memcpy(tl, l + nbFull, rest * sizeof(float));
   }
   for (int g = 0; g < nbGroup; ++g)
   {
      // first holds nbGroup + 1 offsets: with {0, 3, 7}, group 1 starts at point 3 and has 4
      // points. Two equal neighbours make an empty group, whose sums are zero.
      const long begin = first[g], nbPoint = first[g + 1] - begin;
      const float *gx = x + begin, *gy = y + begin, *gz = z + begin, *gw = w + begin;
      float* const ga = a[g];
      // Without sines, b itself may be null, so it must not be indexed.
      float* const gb = kWithSin ? b[g] : nullptr;
      for (long i = 0; i < nbFull; i += kBlock)
         SumBlock<Vec, kVecPerBlock, kWithSin, kFast>(h + i, k + i, l + i, gx, gy, gz, gw, nbPoint,
                                                      ga + i, kWithSin ? gb + i : nullptr);
      if (rest == 0)
         continue;
      // The whole padded block is summed into ta and tb, and just the first rest values are copied
      // out. Every group overwrites both buffers, except that tb stays unused without sines.
      SumBlock<Vec, kVecPerBlock, kWithSin, kFast>(th, tk, tl, gx, gy, gz, gw, nbPoint, ta, tb);
      std::memcpy(ga + nbFull, ta, rest * sizeof(float));
      if constexpr (kWithSin)
         std::memcpy(gb + nbFull, tb, rest * sizeof(float));
   }
}

// Picks the instantiation; always inlined so that each caller below compiles the kernel for its
// own instruction set.
template <class Vec, int kVecPerBlock>
inline __attribute__((always_inline)) void
SumAny(const float* h, const float* k, const float* l, long nbRefl, const float* x, const float* y,
       const float* z, const float* w, const long* first, int nbGroup, bool fast, float* const* a,
       float* const* b)
{
   // A null b means that no sines are wanted. This choice and the accuracy become template
   // arguments here, so the loops over points contain no test for them.
   if (b != nullptr)
   {
      if (fast)
         SumAll<Vec, kVecPerBlock, true, true>(h, k, l, nbRefl, x, y, z, w, first, nbGroup, a, b);
      else
         SumAll<Vec, kVecPerBlock, true, false>(h, k, l, nbRefl, x, y, z, w, first, nbGroup, a, b);
   }
   else if (fast)
      SumAll<Vec, kVecPerBlock, false, true>(h, k, l, nbRefl, x, y, z, w, first, nbGroup, a, b);
   else
      SumAll<Vec, kVecPerBlock, false, false>(h, k, l, nbRefl, x, y, z, w, first, nbGroup, a, b);
}

// Loads and stores of one vector at p (any alignment).
template <class Vec> inline __attribute__((always_inline)) void Load(Vec& v, const float* p)
{
   // A plain dereference of a Vec* would assume alignment that p need not have.
   std::memcpy(&v, p, sizeof(Vec));
}
template <class Vec> inline __attribute__((always_inline)) void Store(float* p, const Vec& v)
{
   std::memcpy(p, &v, sizeof(Vec));
}

// Works in place and turns sums over part of the symmetry operations into full ones. The two
// centric cases never read b, so it may hold anything on entry. The inversion arrays are used by
// CentricOffOrigin alone and may be null in the other cases. In each case a vector loop runs while
// a full vector fits, and a scalar loop continues from the same i with the same formula.
template <class Vec>
inline __attribute__((always_inline)) void
ApplyGeomSymmetryImpl(GeomSymmetry symmetry, const float* centring, const float* inversionCos,
                      const float* inversionSin, long n, float* a, float* b)
{
   constexpr long kLanes = sizeof(Vec) / sizeof(float);
   long i = 0;
   Vec va, vb, vc, vcos, vsin;
   switch (symmetry)
   {
   // Without a centre of inversion both parts are kept and take just the real centring factor.
   case GeomSymmetry::Acentric:
      for (; i + kLanes <= n; i += kLanes)
      {
         Load(va, a + i);
         Load(vb, b + i);
         Load(vc, centring + i);
         Store(a + i, va * vc);
         Store(b + i, vb * vc);
      }
      for (; i < n; ++i)
      {
         a[i] *= centring[i];
         b[i] *= centring[i];
      }
      return;
   // Each point has a partner at the opposite position: the cosines are equal and double, while
   // the sines cancel. So a = 3 with centring 2 gives a = 12 and b = 0.
   case GeomSymmetry::CentricAtOrigin:
      for (; i + kLanes <= n; i += kLanes)
      {
         Load(va, a + i);
         Load(vc, centring + i);
         Store(a + i, 2 * va * vc);
         Store(b + i, va * 0.f);
      }
      for (; i < n; ++i)
      {
         a[i] *= 2 * centring[i];
         b[i] = 0.f;
      }
      return;
   // The doubled real sum is turned by a phase given as its cosine and sine. With a = 3, centring
   // 2, cosine 0.6 and sine 0.8, the amplitude 12 becomes a = 7.2 and b = 9.6.
   case GeomSymmetry::CentricOffOrigin:
      for (; i + kLanes <= n; i += kLanes)
      {
         Load(va, a + i);
         Load(vc, centring + i);
         Load(vcos, inversionCos + i);
         Load(vsin, inversionSin + i);
         // Kept in a register because both outputs need it; a is overwritten by the first store.
         va = 2 * va * vc;
         Store(a + i, va * vcos);
         Store(b + i, va * vsin);
      }
      for (; i < n; ++i)
      {
         // Computed before a[i] is written, since b[i] needs the old a[i] as well.
         const float f = 2 * a[i] * centring[i];
         a[i] = f * inversionCos[i];
         b[i] = f * inversionSin[i];
      }
      return;
   }
}

// Multiplies the complex sum a + ib by the complex scattering factor f0 + i fs and by the real
// factor t, times m if present. With a = 2, b = 1, f0 = 10, fs = 3 and t = 0.5, the product is 17
// + 16i and the contribution 8.5 + 8i. fs is one number for all reflections, while f0, t and m
// vary with the reflection.
template <class Vec, bool kWithB, bool kWithM, bool kFirst>
inline __attribute__((always_inline)) void
AddPowerContributionLoop(const float* a, const float* b, const float* f0, const float* t,
                         const float* m, float fs, long n, float* re, float* im)
{
   constexpr long kLanes = sizeof(Vec) / sizeof(float);
   long i = 0;
   Vec va, vb, vf, vt, vm, vre, vim;
   for (; i + kLanes <= n; i += kLanes)
   {
      Load(va, a + i);
      Load(vf, f0 + i);
      Load(vt, t + i);
      // With no m the pointer is null and this code is not compiled in, so it is never read.
      if constexpr (kWithM)
      {
         Load(vm, m + i);
         vt *= vm;
      }
      // The part due to a alone, which is complete when the sine sum is absent and so counts as
      // zero.
      Vec dre = va * vf, dim = va * fs;
      if constexpr (kWithB)
      {
         Load(vb, b + i);
         dre -= vb * fs;
         dim += vb * vf;
      }
      // The first contribution is stored rather than added, so re and im need no clearing
      // beforehand and are not read.
      if constexpr (kFirst)
      {
         Store(re + i, dre * vt);
         Store(im + i, dim * vt);
      }
      else
      {
         Load(vre, re + i);
         Load(vim, im + i);
         Store(re + i, vre + dre * vt);
         Store(im + i, vim + dim * vt);
      }
   }
   // The remaining reflections, fewer than one vector, with the same arithmetic. The conditions
   // are compile-time constants, so m[i] is not read without m, nor re[i] and im[i] for the first
   // contribution.
   for (; i < n; ++i)
   {
      const float tm = kWithM ? t[i] * m[i] : t[i];
      float dre = a[i] * f0[i], dim = a[i] * fs;
      if constexpr (kWithB)
      {
         dre -= b[i] * fs;
         dim += b[i] * f0[i];
      }
      re[i] = (kFirst ? 0.f : re[i]) + dre * tm;
      im[i] = (kFirst ? 0.f : im[i]) + dim * tm;
   }
}

template <class Vec, bool kWithB, bool kWithM>
inline __attribute__((always_inline)) void
AddPowerContributionFirst(const float* a, const float* b, const float* f0, const float* t,
                          const float* m, float fs, long n, bool first, float* re, float* im)
{
   // Turns the run-time flag into a template argument, so the choice is made once per call and not
   // once per reflection.
   if (first)
      AddPowerContributionLoop<Vec, kWithB, kWithM, true>(a, b, f0, t, m, fs, n, re, im);
   else
      AddPowerContributionLoop<Vec, kWithB, kWithM, false>(a, b, f0, t, m, fs, n, re, im);
}

template <class Vec>
inline __attribute__((always_inline)) void
AddPowerContributionImpl(const float* a, const float* b, const float* f0, const float* t,
                         const float* m, float fs, long n, bool first, float* re, float* im)
{
   // A null b or m selects a loop without that factor. Together with first this gives eight loops
   // per vector type.
   if (b != nullptr)
   {
      if (m != nullptr)
         AddPowerContributionFirst<Vec, true, true>(a, b, f0, t, m, fs, n, first, re, im);
      else
         AddPowerContributionFirst<Vec, true, false>(a, b, f0, t, m, fs, n, first, re, im);
   }
   else if (m != nullptr)
      AddPowerContributionFirst<Vec, false, true>(a, b, f0, t, m, fs, n, first, re, im);
   else
      AddPowerContributionFirst<Vec, false, false>(a, b, f0, t, m, fs, n, first, re, im);
}

// Multiplies both parts by the same real factor in place, so a positive g changes the modulus and
// leaves the phase alone.
template <class Vec>
inline __attribute__((always_inline)) void ScaleComplexImpl(const float* g, long n, float* re,
                                                            float* im)
{
   constexpr long kLanes = sizeof(Vec) / sizeof(float);
   long i = 0;
   Vec vg, vre, vim;
   for (; i + kLanes <= n; i += kLanes)
   {
      Load(vg, g + i);
      Load(vre, re + i);
      Load(vim, im + i);
      Store(re + i, vre * vg);
      Store(im + i, vim * vg);
   }
   for (; i < n; ++i)
   {
      re[i] *= g[i];
      im[i] *= g[i];
   }
}

// Both parts of an index are read before its result is stored, so sq may be the same array as re
// or im. For 3 + 4i the result is 25.
template <class Vec>
inline __attribute__((always_inline)) void SquaredModulusImpl(const float* re, const float* im,
                                                              long n, float* sq)
{
   constexpr long kLanes = sizeof(Vec) / sizeof(float);
   long i = 0;
   Vec vre, vim;
   for (; i + kLanes <= n; i += kLanes)
   {
      Load(vre, re + i);
      Load(vim, im + i);
      Store(sq + i, vre * vre + vim * vim);
   }
   for (; i < n; ++i)
      sq[i] = re[i] * re[i] + im[i] * im[i];
}

// Each operation in one version per instruction set, dispatched below.
#define VARNEX_STRUCT_FACTOR_OPS(Suffix, Target, Vec, VecPerBlock)                                 \
   Target void SumGeom##Suffix(const float* h, const float* k, const float* l, long nbRefl,        \
                               const float* x, const float* y, const float* z, const float* w,     \
                               const long* first, int nbGroup, bool fast, float* const* a,         \
                               float* const* b)                                                    \
   {                                                                                               \
      SumAny<Vec, VecPerBlock>(h, k, l, nbRefl, x, y, z, w, first, nbGroup, fast, a, b);           \
   }                                                                                               \
   Target void ApplyGeomSymmetry##Suffix(GeomSymmetry symmetry, const float* centring,             \
                                         const float* inversionCos, const float* inversionSin,     \
                                         long n, float* a, float* b)                               \
   {                                                                                               \
      ApplyGeomSymmetryImpl<Vec>(symmetry, centring, inversionCos, inversionSin, n, a, b);         \
   }                                                                                               \
   Target void AddPowerContribution##Suffix(const float* a, const float* b, const float* f0,       \
                                            const float* t, const float* m, float fs, long n,      \
                                            bool first, float* re, float* im)                      \
   {                                                                                               \
      AddPowerContributionImpl<Vec>(a, b, f0, t, m, fs, n, first, re, im);                         \
   }                                                                                               \
   Target void ScaleComplex##Suffix(const float* g, long n, float* re, float* im)                  \
   {                                                                                               \
      ScaleComplexImpl<Vec>(g, n, re, im);                                                         \
   }                                                                                               \
   Target void SquaredModulus##Suffix(const float* re, const float* im, long n, float* sq)         \
   {                                                                                               \
      SquaredModulusImpl<Vec>(re, im, n, sq);                                                      \
   }

// The empty target leaves this version on the instruction set of the whole build, so it runs
// wherever the program does. Four vectors of four floats make the same block of 16 as the wider
// versions.
VARNEX_STRUCT_FACTOR_OPS(Generic, , Vec4, 4)

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VARNEX_HAVE_X86_PATHS 1
VARNEX_STRUCT_FACTOR_OPS(Avx2, __attribute__((target("avx2,fma"))), Vec8, 2)
VARNEX_STRUCT_FACTOR_OPS(Avx512, __attribute__((target("avx512f"))), Vec16, 1)
#endif

#undef VARNEX_STRUCT_FACTOR_OPS

} // namespace

// Tells whether this build contains the kernels of a set and the processor can run them. Where the
// x86 versions are not compiled, their sets fall through to the default and are refused.
bool IsKernelInstructionSetSupported(KernelInstructionSet set)
{
   switch (set)
   {
   case KernelInstructionSet::Generic:
      return true;
#ifdef VARNEX_HAVE_X86_PATHS
   case KernelInstructionSet::Avx2:
      // Both features are needed because the Avx2 functions are compiled for both; on a processor
      // without FMA they could stop at an illegal instruction.
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
   case KernelInstructionSet::Avx512:
      return __builtin_cpu_supports("avx512f");
#endif
   default:
      return false;
   }
}

// The processor is queried on the first call and the answer kept, as every dispatch asks for it.
// Initialisation of a local static is thread-safe, so first calls may come from several threads.
KernelInstructionSet BestKernelInstructionSet()
{
   static const KernelInstructionSet best = []
   {
      // The order is the preference: the widest vectors that are supported win.
      for (KernelInstructionSet set : {KernelInstructionSet::Avx512, KernelInstructionSet::Avx2})
         if (IsKernelInstructionSetSupported(set))
            return set;
      return KernelInstructionSet::Generic;
   }();
   return best;
}

void SumGeomStructFactor(const float* h, const float* k, const float* l, long nbRefl,
                         const float* x, const float* y, const float* z, const float* w,
                         long nbPoint, PhaseAccuracy accuracy, float* a, float* b)
{
   SumGeomStructFactor(BestKernelInstructionSet(), h, k, l, nbRefl, x, y, z, w, nbPoint, accuracy,
                       a, b);
}

void SumGeomStructFactorGroups(const float* h, const float* k, const float* l, long nbRefl,
                               const float* x, const float* y, const float* z, const float* w,
                               const long* first, int nbGroup, PhaseAccuracy accuracy,
                               float* const* a, float* const* b)
{
   SumGeomStructFactorGroups(BestKernelInstructionSet(), h, k, l, nbRefl, x, y, z, w, first,
                             nbGroup, accuracy, a, b);
}

namespace
{
// Lets a caller name any set: one that cannot run here becomes Generic instead of reaching code
// the processor lacks.
KernelInstructionSet Usable(KernelInstructionSet set)
{
   return IsKernelInstructionSetSupported(set) ? set : KernelInstructionSet::Generic;
}
} // namespace

#ifdef VARNEX_HAVE_X86_PATHS
// Each case returns from the enclosing function, so the macro belongs at the end of a void
// function. Each version needs the name Op plus the suffix of its set. The set must already be one
// the processor supports, as nothing is checked here.
#define VARNEX_DISPATCH(set, Op, ...)                                                              \
   switch (set)                                                                                    \
   {                                                                                               \
   case KernelInstructionSet::Avx512:                                                              \
      Op##Avx512(__VA_ARGS__);                                                                     \
      return;                                                                                      \
   case KernelInstructionSet::Avx2:                                                                \
      Op##Avx2(__VA_ARGS__);                                                                       \
      return;                                                                                      \
   default:                                                                                        \
      Op##Generic(__VA_ARGS__);                                                                    \
   }
#else
// Just the Generic versions exist in this build, so the set argument is dropped without being
// evaluated.
#define VARNEX_DISPATCH(set, Op, ...) Op##Generic(__VA_ARGS__);
#endif

namespace
{
// Expects a set that has passed through Usable.
void SumGeomWith(KernelInstructionSet set, const float* h, const float* k, const float* l,
                 long nbRefl, const float* x, const float* y, const float* z, const float* w,
                 const long* first, int nbGroup, bool fast, float* const* a, float* const* b)
{
   VARNEX_DISPATCH(set, SumGeom, h, k, l, nbRefl, x, y, z, w, first, nbGroup, fast, a, b)
}
} // namespace

void SumGeomStructFactor(KernelInstructionSet set, const float* h, const float* k, const float* l,
                         long nbRefl, const float* x, const float* y, const float* z,
                         const float* w, long nbPoint, PhaseAccuracy accuracy, float* a, float* b)
{
   // A lone list of points is handled as one group that spans offsets 0 to nbPoint.
   const long first[2] = {0, nbPoint};
   float* const pa[1] = {a};
   float* const pb[1] = {b};
   // A missing b has to arrive as a null array of pointers: the kernels test the outer pointer, so
   // an array holding one null would select the sine path and write through that null.
   SumGeomStructFactorGroups(set, h, k, l, nbRefl, x, y, z, w, first, 1, accuracy, pa,
                             b != nullptr ? pb : nullptr);
}

void SumGeomStructFactorGroups(KernelInstructionSet set, const float* h, const float* k,
                               const float* l, long nbRefl, const float* x, const float* y,
                               const float* z, const float* w, const long* first, int nbGroup,
                               PhaseAccuracy accuracy, float* const* a, float* const* b)
{
   // With no reflections the outputs are left untouched, unlike a group without points, which gets
   // zeros.
   if (nbRefl <= 0)
      return;
   // Any accuracy other than Fast uses the longer polynomials.
   const bool fast = accuracy == PhaseAccuracy::Fast;
   SumGeomWith(Usable(set), h, k, l, nbRefl, x, y, z, w, first, nbGroup, fast, a, b);
}

void ApplyGeomSymmetry(GeomSymmetry symmetry, const float* centring, const float* inversionCos,
                       const float* inversionSin, long n, float* a, float* b)
{
   // Here and in the functions below the set comes from BestKernelInstructionSet, which returns
   // supported sets, so it does not go through Usable.
   VARNEX_DISPATCH(BestKernelInstructionSet(), ApplyGeomSymmetry, symmetry, centring, inversionCos,
                   inversionSin, n, a, b)
}

void AddPowerContribution(const float* a, const float* b, const float* f0, const float* t,
                          const float* m, float fsecond, long n, bool first, float* re, float* im)
{
   // The caller passes first = true for one contribution and false for those that follow into the
   // same re and im; otherwise the earlier ones are lost or old contents are added.
   VARNEX_DISPATCH(BestKernelInstructionSet(), AddPowerContribution, a, b, f0, t, m, fsecond, n,
                   first, re, im)
}

void ScaleComplex(const float* g, long n, float* re, float* im)
{
   // With n of zero or less neither loop runs, so the arrays stay as they are.
   VARNEX_DISPATCH(BestKernelInstructionSet(), ScaleComplex, g, n, re, im)
}

void SquaredModulus(const float* re, const float* im, long n, float* sq)
{
   VARNEX_DISPATCH(BestKernelInstructionSet(), SquaredModulus, re, im, n, sq)
}

#undef VARNEX_DISPATCH

} // namespace Varnex
