/*
 * Implements the numeric helpers for the model's arrays: element-wise functions, largest-value
 * searches, an index sort, matrix product and inversion. Sizes are left to the caller, as element
 * access is unchecked; the inversion alone tests its input and throws. The sort and the inversion
 * work on private copies, so their arguments stay unchanged. Templates are defined here and
 * instantiated at the end for a fixed set of element types.
 */
#include "core/CrystVector.h"

#include <cmath>
#include <iostream>
#include <string>

namespace Varnex
{

MatrixInversionError::MatrixInversionError(Kind kind, long column)
    : std::runtime_error(kind == Kind::RefusedShape
                             ? std::string("Matrix inversion: Cannot invert matrix !")
                             : "Matrix inversion: pivot too small in column " +
                                   std::to_string(column)),
      mKind(kind), mColumn(column)
{
}

std::ostream& operator<<(std::ostream& os, const CrystVector<bool>& v)
{
   for (long i = 0; i < v.GetNbElement(); ++i)
      os << (v(i) ? 1 : 0) << std::endl;
   return os;
}

float LargestAbsValue(const CrystVector<float>& v)
{
   if (v.GetNbElement() == 0)
      return 0;
   float m = std::fabs(v(0));
   for (long i = 1; i < v.GetNbElement(); ++i)
      if (std::fabs(v(i)) > m)
         m = std::fabs(v(i));
   return m;
}

// Walks the count of a, so b must hold at least as many elements. Values become float before the
// subtraction, so large integers are compared at float precision.
template <class T> float LargestAbsDifference(const CrystVector<T>& a, const CrystVector<T>& b)
{
   float m = 0;
   for (long i = 0; i < a.GetNbElement(); ++i)
   {
      const float d = std::fabs(static_cast<float>(a(i)) - static_cast<float>(b(i)));
      if (d > m)
         m = d;
   }
   return m;
}

namespace
{
// Sorts w between lo and hi, both inclusive, and repeats each swap on idx. With w = 3 1 2 and idx
// = 0 1 2, pivot 1 gives 1 3 2 and 1 0 2; the right part then gives 1 2 3 and 1 2 0.
template <class T> void QuickSortWithIndices(T* w, long* idx, long lo, long hi)
{
   // Copied by value, because the swaps below may move the pivot element.
   const T pivot = w[(lo + hi) / 2];
   long i = lo, j = hi;
   do
   {
      while (w[i] < pivot)
         ++i;
      while (w[j] > pivot)
         --j;
      // The test includes i == j so that both indices step past a shared element; otherwise the
      // loop would not end.
      if (i <= j)
      {
         std::swap(w[i], w[j]);
         std::swap(idx[i], idx[j]);
         ++i;
         --j;
      }
   } while (i <= j);
   if (lo < j)
      QuickSortWithIndices(w, idx, lo, j);
   if (i < hi)
      QuickSortWithIndices(w, idx, i, hi);
}
} // namespace

template <class T> CrystVector<long> GetSortedIndices(const CrystVector<T>& v)
{
   const long n = v.GetNbElement();
   CrystVector<long> idx(n);
   for (long i = 0; i < n; ++i)
      idx(i) = i;
   if (n < 2)
      return idx;
   CrystVector<T> w(v);
   QuickSortWithIndices(w.GetData(), idx.GetData(), 0, n - 1);
   return idx;
}

namespace
{
template <class F> CrystVector<float> Elementwise(const CrystVector<float>& v, F f)
{
   CrystVector<float> r(v.GetNbElement());
   for (long i = 0; i < v.GetNbElement(); ++i)
      r(i) = f(v(i));
   return r;
}
} // namespace

CrystVector<float> ElementwiseCos(const CrystVector<float>& v)
{
   return Elementwise(v, [](float x) { return std::cos(x); });
}
CrystVector<float> ElementwiseSin(const CrystVector<float>& v)
{
   return Elementwise(v, [](float x) { return std::sin(x); });
}
CrystVector<float> ElementwiseSqrt(const CrystVector<float>& v)
{
   return Elementwise(v, [](float x) { return std::sqrt(x); });
}

// The inner sum runs over the rows of b, so a needs at least that many columns.
template <class T> CrystMatrix<T> MatrixProduct(const CrystMatrix<T>& a, const CrystMatrix<T>& b)
{
   CrystMatrix<T> r(a.GetNbRow(), b.GetNbCol());
   for (long i = 0; i < a.GetNbRow(); ++i)
      for (long j = 0; j < b.GetNbCol(); ++j)
      {
         T sum = 0;
         for (long k = 0; k < b.GetNbRow(); ++k)
            sum += a(i, k) * b(k, j);
         r(i, j) = sum;
      }
   return r;
}

template <class T> void SwapRows(CrystMatrix<T>& m, long r1, long r2)
{
   if (r1 == r2)
      return;
   for (long c = 0; c < m.GetNbCol(); ++c)
      std::swap(m(r1, c), m(r2, c));
}

CrystMatrix<float> MatrixInverse(const CrystMatrix<float>& m)
{
   // Empty and 1 x 1 matrices are refused along with those that are not square.
   if (m.GetNbRow() != m.GetNbCol() || m.GetNbRow() < 2)
   {
      std::cout << "Matrix inversion: Cannot invert matrix !" << std::endl;
      throw MatrixInversionError(MatrixInversionError::Kind::RefusedShape, 0);
   }
   const long n = m.GetNbRow();
   CrystMatrix<float> a(m);
   CrystMatrix<float> inv(n, n);
   inv = 0;
   for (long i = 0; i < n; ++i)
      inv(i, i) = 1;

   auto subtractRow = [n](CrystMatrix<float>& x, long target, long source, float f)
   {
      for (long c = 0; c < n; ++c)
         x(target, c) -= f * x(source, c);
   };

   // Forward pass: leaves a upper triangular. For rows (2 1) and (1 1), f is 0.5, a becomes (2 1)
   // (0 0.5) and inv becomes (1 0) (-0.5 1).
   for (long p = 0; p < n; ++p)
   {
      long r = p;
      float best = std::fabs(a(p, p));
      for (long i = p + 1; i < n; ++i)
         if (std::fabs(a(i, p)) > best)
         {
            r = i;
            best = std::fabs(a(i, p));
         }
      // Written as a negated comparison so that a NaN pivot is refused too. The limit is absolute,
      // so the scale of the matrix matters.
      if (!(best >= 1e-8f))
         throw MatrixInversionError(MatrixInversionError::Kind::SmallPivot, p);
      if (r != p)
      {
         SwapRows(a, p, r);
         // Both matrices take the same row operations, so the exchanges are already in inv and
         // need no undoing at the end.
         SwapRows(inv, p, r);
      }
      for (long i = p + 1; i < n; ++i)
      {
         const float f = a(i, p) / a(p, p);
         subtractRow(inv, i, p, f);
         subtractRow(a, i, p, f);
      }
   }
   // Backward pass: clears column i above the diagonal, then scales row i to a unit pivot. The
   // example above ends with inv = (1 -1) (-1 2).
   for (long i = 0; i < n; ++i)
   {
      for (long d = i - 1; d >= 0; --d)
      {
         const float f = a(d, i) / a(i, i);
         subtractRow(inv, d, i, f);
         subtractRow(a, d, i, f);
      }
      // Kept apart because the loop overwrites a(i, i) when c reaches i.
      const float pivot = a(i, i);
      for (long c = 0; c < n; ++c)
      {
         inv(i, c) /= pivot;
         a(i, c) /= pivot;
      }
   }
   return inv;
}

// Other files can link only against these element types; a new one needs its own line here.
template float LargestAbsDifference(const CrystVector<long>&, const CrystVector<long>&);
template float LargestAbsDifference(const CrystVector<int>&, const CrystVector<int>&);
template CrystVector<long> GetSortedIndices(const CrystVector<float>&);
template CrystVector<long> GetSortedIndices(const CrystVector<long>&);
template CrystVector<long> GetSortedIndices(const CrystVector<int>&);
template CrystMatrix<float> MatrixProduct(const CrystMatrix<float>&, const CrystMatrix<float>&);
template CrystMatrix<long> MatrixProduct(const CrystMatrix<long>&, const CrystMatrix<long>&);
template CrystMatrix<int> MatrixProduct(const CrystMatrix<int>&, const CrystMatrix<int>&);
template void SwapRows(CrystMatrix<float>&, long, long);
template void SwapRows(CrystMatrix<long>&, long, long);
template void SwapRows(CrystMatrix<int>&, long, long);

} // namespace Varnex
