/*
 * Picks out the points of a periodic grid that lie within a box around a reference point, and
 * lists their indices in increasing order. One scalar loop and two vector loops do the same test
 * on blocks of 1, 8 or 16 points. Both public overloads end in Dispatch, which maps an instruction
 * set to a loop; they differ only in where the set comes from. The loops share no state and write
 * only to the caller's array.
 */
#include "core/NearImageKernels.h"

#include <cstdlib>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// The vector loops carry their own target attributes, so the rest of the program can be built for
// a plain x86-64 processor. Without this macro Dispatch knows only the scalar loop.
#define VARNEX_HAVE_X86_PATHS 1
#endif

namespace Varnex
{
namespace
{
// 16383 is 2^14 - 1, so a bitwise AND with it reduces modulo the 16384 units of the cell, for
// negative two's complement numbers too.
constexpr int kFixedMask = 16383;
constexpr int kFixedHalf = 8192;

// The difference p - r taken to the nearest image: -8192..8191.
inline int FoldedDifference(int p, int r)
{
   // Example: p = 16380 and r = 5 give 16375 + 8192 = 24567, masked to 8183, less 8192 = -9: the
   // short way round the cell edge.
   return ((p - r + kFixedHalf) & kFixedMask) - kFixedHalf;
}

// Stores unconditionally so that the loop has no branch to mispredict.
long SelectGeneric(const int* x, const int* y, const int* z, long n, const int reference[3],
                   const int reach[3], int* selected)
{
   long nbSelected = 0;
   for (long p = 0; p < n; ++p)
   {
      // A rejected index is overwritten by the next one. nbSelected never exceeds p, so n places
      // are enough; n itself must fit in an int.
      selected[nbSelected] = static_cast<int>(p);
      // The bitwise & evaluates all three axis tests and adds 0 or 1; && could bring back the
      // branches.
      nbSelected += (std::abs(FoldedDifference(x[p], reference[0])) <= reach[0]) &
                    (std::abs(FoldedDifference(y[p], reference[1])) <= reach[1]) &
                    (std::abs(FoldedDifference(z[p], reference[2])) <= reach[2]);
   }
   return nbSelected;
}

#ifdef VARNEX_HAVE_X86_PATHS
// |folded difference| of 8 coordinates: ((v + 8192 - r) & 16383) - 8192, then abs; only the
// lanes of `valid` are read.
__attribute__((target("avx2"))) inline __m256i FoldedDistance8(const int* p, __m256i valid,
                                                               __m256i offset)
{
   // The masked load gives zero in the unused lanes without touching their memory, so the last
   // block may reach past the end of the array.
   const __m256i v = _mm256_maskload_epi32(p, valid);
   const __m256i folded =
       _mm256_and_si256(_mm256_add_epi32(v, offset), _mm256_set1_epi32(kFixedMask));
   return _mm256_abs_epi32(_mm256_sub_epi32(folded, _mm256_set1_epi32(kFixedHalf)));
}

__attribute__((target("avx2"))) long SelectAvx2(const int* x, const int* y, const int* z, long n,
                                                const int reference[3], const int reach[3],
                                                int* selected)
{
   // The 8192 of the folding and the reference are merged into one constant per axis, which leaves
   // a single addition per coordinate.
   const __m256i ox = _mm256_set1_epi32(kFixedHalf - reference[0]),
                 oy = _mm256_set1_epi32(kFixedHalf - reference[1]),
                 oz = _mm256_set1_epi32(kFixedHalf - reference[2]);
   const __m256i ex = _mm256_set1_epi32(reach[0]), ey = _mm256_set1_epi32(reach[1]),
                 ez = _mm256_set1_epi32(reach[2]);
   const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
   long nbSelected = 0;
   for (long p = 0; p < n; p += 8)
   {
      // The last block's lanes beyond n are neither read nor selected.
      const int nbLane = n - p >= 8 ? 8 : static_cast<int>(n - p);
      // With 3 points left, lanes 0, 1 and 2 compare greater and are set to all ones; the other
      // five stay zero.
      const __m256i valid = _mm256_cmpgt_epi32(_mm256_set1_epi32(nbLane), lanes);
      // AVX2 compares signed integers only for "greater" or "equal", so the test is turned round:
      // a lane is far when any axis exceeds its reach.
      const __m256i far = _mm256_or_si256(
          _mm256_or_si256(_mm256_cmpgt_epi32(FoldedDistance8(x + p, valid, ox), ex),
                          _mm256_cmpgt_epi32(FoldedDistance8(y + p, valid, oy), ey)),
          _mm256_cmpgt_epi32(FoldedDistance8(z + p, valid, oz), ez));
      // Keeps the lanes that are valid and not far. The mask is needed here again, since the zeros
      // loaded in unused lanes could pass as near points.
      unsigned near = static_cast<unsigned>(
          _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_andnot_si256(far, valid))));
      // Takes the set bits from the lowest up, which keeps the indices increasing: near = 10010 in
      // binary gives p + 1, then p + 4.
      for (; near != 0; near &= near - 1)
         selected[nbSelected++] = static_cast<int>(p + __builtin_ctz(near));
   }
   // GCC leaves the upper halves dirty: the caller's SSE code would then stall on every
   // instruction.
   _mm256_zeroupper();
   return nbSelected;
}

// The folded difference shifted by the reach, ((v + 8192 - r) & 16383) - 8192 + e: within the
// reach exactly when it lies in 0..2e as an unsigned number.
__attribute__((target("avx512f"))) inline __m512i ShiftedDifference16(const int* p, __mmask16 valid,
                                                                      __m512i offset, __m512i shift)
{
   const __m512i v = _mm512_maskz_loadu_epi32(valid, p);
   const __m512i folded =
       _mm512_and_si512(_mm512_add_epi32(v, offset), _mm512_set1_epi32(kFixedMask));
   // With a reach e of 10, differences -10 and 10 become 0 and 20. -11 becomes -1, a huge unsigned
   // number, so one comparison checks both ends.
   return _mm512_add_epi32(folded, shift);
}

__attribute__((target("avx512f"))) long SelectAvx512(const int* x, const int* y, const int* z,
                                                     long n, const int reference[3],
                                                     const int reach[3], int* selected)
{
   const __m512i ox = _mm512_set1_epi32(kFixedHalf - reference[0]),
                 oy = _mm512_set1_epi32(kFixedHalf - reference[1]),
                 oz = _mm512_set1_epi32(kFixedHalf - reference[2]);
   // Joins the final -8192 of the folding with the +e of the shift. The unsigned bound 2e below
   // relies on a reach that is not negative.
   const __m512i sx = _mm512_set1_epi32(reach[0] - kFixedHalf),
                 sy = _mm512_set1_epi32(reach[1] - kFixedHalf),
                 sz = _mm512_set1_epi32(reach[2] - kFixedHalf);
   const __m512i wx = _mm512_set1_epi32(2 * reach[0]), wy = _mm512_set1_epi32(2 * reach[1]),
                 wz = _mm512_set1_epi32(2 * reach[2]);
   const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
   long nbSelected = 0;
   for (long p = 0; p < n; p += 16)
   {
      // The last block's lanes beyond n are neither read nor selected.
      const __mmask16 valid = n - p >= 16 ? 0xffff : static_cast<__mmask16>((1u << (n - p)) - 1);
      __mmask16 near =
          _mm512_mask_cmple_epu32_mask(valid, ShiftedDifference16(x + p, valid, ox, sx), wx);
      // The previous result is the mask of the next comparison, so a lane stays set only if it
      // passed every axis so far.
      near = _mm512_mask_cmple_epu32_mask(near, ShiftedDifference16(y + p, valid, oy, sy), wy);
      near = _mm512_mask_cmple_epu32_mask(near, ShiftedDifference16(z + p, valid, oz, sz), wz);
      if (near == 0)
         continue;
      const __m512i index = _mm512_add_epi32(lanes, _mm512_set1_epi32(static_cast<int>(p)));
      // Packs the chosen indices together in lane order and writes only those, so the store stays
      // within the caller's n places.
      _mm512_mask_compressstoreu_epi32(selected + nbSelected, near, index);
      nbSelected += __builtin_popcount(near);
   }
   return nbSelected;
}
#endif

} // namespace

namespace
{
long Dispatch(KernelInstructionSet set, const int* x, const int* y, const int* z, long n,
              const int reference[3], const int reach[3], int* selected)
{
   switch (set)
   {
#ifdef VARNEX_HAVE_X86_PATHS
   case KernelInstructionSet::Avx512:
      return SelectAvx512(x, y, z, n, reference, reach, selected);
   case KernelInstructionSet::Avx2:
      return SelectAvx2(x, y, z, n, reference, reach, selected);
#endif
   default:
      return SelectGeneric(x, y, z, n, reference, reach, selected);
   }
}
} // namespace

long SelectNearImages(const int* x, const int* y, const int* z, long n, const int reference[3],
                      const int reach[3], int* selected)
{
   // The set is used as returned, without the support test made by the other overload.
   return Dispatch(BestKernelInstructionSet(), x, y, z, n, reference, reach, selected);
}

long SelectNearImages(KernelInstructionSet set, const int* x, const int* y, const int* z, long n,
                      const int reference[3], const int reach[3], int* selected)
{
   // Code for a missing instruction set would stop the program with an illegal instruction, so the
   // request falls back to the scalar loop.
   if (!IsKernelInstructionSetSupported(set))
      set = KernelInstructionSet::Generic;
   return Dispatch(set, x, y, z, n, reference, reach, selected);
}

} // namespace Varnex
