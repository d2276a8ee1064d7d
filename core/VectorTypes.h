#ifndef VARNEX_CORE_VECTORTYPES_H
#define VARNEX_CORE_VECTORTYPES_H

#include <cstring>

// The compiler's vector types, for the loops that every trial runs: the default optimisation
// level does not vectorise loops of unknown length by itself. The same operations on each lane
// as the scalar code (no fused multiply-add), so the results do not depend on the path.
namespace Varnex
{

typedef float Float4 __attribute__((vector_size(16)));
typedef int Int4 __attribute__((vector_size(16)));
typedef double Double4 __attribute__((vector_size(32)));

inline Float4 Load(const float* p)
{
   Float4 v;
   std::memcpy(&v, p, sizeof(v));
   return v;
}

inline void Store(float* p, Float4 v)
{
   std::memcpy(p, &v, sizeof(v));
}

inline void Store(int* p, Int4 v)
{
   std::memcpy(p, &v, sizeof(v));
}

// Three floats, the fourth lane 0: a point's x, y, z.
inline Float4 Load3(const float* p)
{
   Float4 v = {0, 0, 0, 0};
   std::memcpy(&v, p, 3 * sizeof(float));
   return v;
}

inline void Store3(float* p, Float4 v)
{
   std::memcpy(p, &v, 3 * sizeof(float));
}

} // namespace Varnex

#endif
