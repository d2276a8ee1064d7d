#include "diffraction/PointLoops.h"

namespace Varnex::PointLoops
{

namespace
{
typedef float Float8 __attribute__((vector_size(32)));

bool DetectAvx2()
{
   __builtin_cpu_init();
   return __builtin_cpu_supports("avx2");
}
} // namespace

const bool gHasAvx2 = DetectAvx2();

// Only AVX2: with FMA enabled the compiler would fuse a * in + out and round differently from
// the four-float path.
__attribute__((target("avx2"))) void SetScaledAvx2(float* out, const float* in, float a, long n)
{
   long i = 0;
   for (; i + 8 <= n; i += 8)
   {
      Float8 v;
      std::memcpy(&v, in + i, sizeof(v));
      v = a * v;
      std::memcpy(out + i, &v, sizeof(v));
   }
   for (; i < n; ++i)
      out[i] = a * in[i];
}

__attribute__((target("avx2"))) void AddScaledAvx2(float* out, const float* in, float a, long n)
{
   long i = 0;
   for (; i + 8 <= n; i += 8)
   {
      Float8 v, o;
      std::memcpy(&v, in + i, sizeof(v));
      std::memcpy(&o, out + i, sizeof(o));
      o = o + a * v;
      std::memcpy(out + i, &o, sizeof(o));
   }
   for (; i < n; ++i)
      out[i] += a * in[i];
}

} // namespace Varnex::PointLoops
