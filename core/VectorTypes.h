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

} // namespace Varnex

#endif
