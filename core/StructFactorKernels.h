#ifndef VARNEX_CORE_STRUCTFACTORKERNELS_H
#define VARNEX_CORE_STRUCTFACTORKERNELS_H

namespace Varnex
{

// How closely the kernel evaluates cos and sin of a phase. Both reduce the phase to the nearest
// turn first, so neither loses accuracy on large indices beyond the float rounding of the phase
// itself (about (|h|+|k|+|l|) * 3e-8 turns).
// - Exact: |error| <= 1e-6 on cos and sin, as good as the float phase allows.
// - Fast: |error| <= 5e-5 on cos and 1e-5 on sin; a few operations fewer per term, and still
//   far inside the 2*pi*1e-4*(|h|+|k|+|l|) of a phase quantised to 1/10000 of a turn.
enum class PhaseAccuracy
{
   Exact,
   Fast
};

// The bounds above, for tests and for callers that propagate them.
constexpr float kExactTrigError = 1e-6f;
constexpr float kFastCosError = 5e-5f;
constexpr float kFastSinError = 1e-5f;

// The instruction sets the kernel is built for; the best one the processor supports is used.
enum class KernelInstructionSet
{
   Generic,
   Avx2,
   Avx512
};
bool IsKernelInstructionSetSupported(KernelInstructionSet set);
// The widest one this processor supports (looked up once).
KernelInstructionSet BestKernelInstructionSet();

// For reflections i < nbRefl (h, k, l integral values stored as floats) and points j < nbPoint
// (fractional x, y, z and a weight w), stores
//    a[i] = sum_j w_j cos(2 pi (h_i x_j + k_i y_j + l_i z_j))
// and, when b is not null, b[i] = the same sum with sin. Coordinates taken to [-1/2, 1/2] by the
// caller keep the phase, and its rounding, smallest (|phase| must stay below 4e6 turns). The
// reflections are processed in blocks held in vector registers, so every point is read once per
// block; on x86-64 processors with AVX-512 the blocks are 16 floats wide, with AVX2 and FMA 8,
// elsewhere 4 (SSE, NEON).
void SumGeomStructFactor(const float* h, const float* k, const float* l, long nbRefl,
                         const float* x, const float* y, const float* z, const float* w,
                         long nbPoint, PhaseAccuracy accuracy, float* a, float* b);
// The same with a chosen instruction set (the generic code when the processor lacks it), so
// that tests and benchmarks reach every version.
void SumGeomStructFactor(KernelInstructionSet set, const float* h, const float* k, const float* l,
                         long nbRefl, const float* x, const float* y, const float* z,
                         const float* w, long nbPoint, PhaseAccuracy accuracy, float* a, float* b);

// The sums of several groups of points in one pass: group g holds the points first[g] to
// first[g + 1] - 1 and is summed into a[g] (and b[g] when b is not null), bit for bit as one call
// of the above per group, with the call and the set-up paid once for all the groups.
void SumGeomStructFactorGroups(const float* h, const float* k, const float* l, long nbRefl,
                               const float* x, const float* y, const float* z, const float* w,
                               const long* first, int nbGroup, PhaseAccuracy accuracy,
                               float* const* a, float* const* b);
void SumGeomStructFactorGroups(KernelInstructionSet set, const float* h, const float* k,
                               const float* l, long nbRefl, const float* x, const float* y,
                               const float* z, const float* w, const long* first, int nbGroup,
                               PhaseAccuracy accuracy, float* const* a, float* const* b);

// The streaming steps around the geometric sum, in the same vector code. Every array holds at
// least n values; none may overlap another unless said so.

// How the lattice centring and an inversion centre enter the geometric factors A and B.
enum class GeomSymmetry
{
   // No inversion centre: A *= C, B *= C.
   Acentric,
   // Centre at the origin (B was not summed): A *= 2 C, B = 0.
   CentricAtOrigin,
   // Centre off the origin (B was not summed): A' = 2 C A, then A = A' cos p, B = A' sin p.
   CentricOffOrigin
};
// centring is C per reflection; inversionCos and inversionSin (cos p, sin p) are read only for
// a centre off the origin.
void ApplyGeomSymmetry(GeomSymmetry symmetry, const float* centring, const float* inversionCos,
                       const float* inversionSin, long n, float* a, float* b);

// One scattering power's share of F: with T' = T * M (M omitted when null),
//    re += (A f0 - B f'') T',   im += (B f0 + A f'') T';
// b null stands for B = 0. With `first` the sums start from these terms instead of adding to
// what re and im hold.
void AddPowerContribution(const float* a, const float* b, const float* f0, const float* t,
                          const float* m, float fsecond, long n, bool first, float* re, float* im);

// re *= g, im *= g.
void ScaleComplex(const float* g, long n, float* re, float* im);

// sq = re^2 + im^2.
void SquaredModulus(const float* re, const float* im, long n, float* sq);

} // namespace Varnex

#endif
