#ifndef VARNEX_DIFFRACTION_POINTLOOPS_H
#define VARNEX_DIFFRACTION_POINTLOOPS_H

#include "core/VectorTypes.h"

// The loops over the points of a powder pattern that every trial runs, four floats at a time, or
// eight.
namespace Varnex::PointLoops
{

// Eight floats at a time where the processor has AVX2: the same operations on each point (no
// fused multiply-add), so the results do not depend on the path.
void SetScaledAvx2(float* out, const float* in, float a, long n);
void AddScaledAvx2(float* out, const float* in, float a, long n);
extern const bool gHasAvx2;

// out[i] = a * in[i] for i < n.
inline void SetScaled(float* out, const float* in, float a, long n)
{
   if (n >= 8 && gHasAvx2)
      return SetScaledAvx2(out, in, a, n);
   long i = 0;
   for (; i + 4 <= n; i += 4)
      Store(out + i, a * Load(in + i));
   for (; i < n; ++i)
      out[i] = a * in[i];
}

// out[i] += a * in[i] for i < n.
inline void AddScaled(float* out, const float* in, float a, long n)
{
   if (n >= 8 && gHasAvx2)
      return AddScaledAvx2(out, in, a, n);
   long i = 0;
   for (; i + 4 <= n; i += 4)
      Store(out + i, Load(out + i) + a * Load(in + i));
   for (; i < n; ++i)
      out[i] += a * in[i];
}

// The sum over ranges of points (members begin and end, end excluded) of terms computed in
// float, four at a time by term4(i) (points i ... i + 3) and one at a time by term1(i). Runs of
// 32 points are summed in float lanes, and these partial sums in double.
template <class Ranges, class Term4, class Term1>
double Sum(const Ranges& ranges, Term4 term4, Term1 term1)
{
   Double4 total = {0, 0, 0, 0};
   double tail = 0;
   for (const auto& range : ranges)
   {
      long i = range.begin;
      for (; i + 32 <= range.end; i += 32)
      {
         Float4 a = term4(i), b = term4(i + 4);
         for (int j = 8; j < 32; j += 8)
         {
            a += term4(i + j);
            b += term4(i + j + 4);
         }
         total += __builtin_convertvector(a + b, Double4);
      }
      for (; i < range.end; ++i)
         tail += term1(i);
   }
   return (total[0] + total[1]) + (total[2] + total[3]) + tail;
}

} // namespace Varnex::PointLoops

#endif
