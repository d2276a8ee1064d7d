/*
 * Pins down the contracts of the vector, matrix and 3D array containers and of the free functions
 * that work on them: sorting, products and inversion. The two helpers turn literal lists into
 * containers through the flat index, so the matrix cases also rely on row-by-row storage. Each
 * test builds its own data and shares no state with the others. Beyond results, several tests
 * check what callers may lean on: when a buffer survives a resize, that inputs stay unchanged, and
 * how empty or refused input is answered.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "core/CrystVector.h"
#include "support/TestSupport.h"

using namespace Varnex;

namespace
{
CrystVector<float> MakeVector(std::initializer_list<float> values)
{
   CrystVector<float> v(static_cast<long>(values.size()));
   long i = 0;
   for (float x : values)
      v(i++) = x;
   return v;
}

// Values are given row by row, the last index running fastest. The list must hold exactly rows *
// cols values, as the count is not checked here.
CrystMatrix<float> MakeMatrix(long rows, long cols, std::initializer_list<float> values)
{
   CrystMatrix<float> m(rows, cols);
   long i = 0;
   for (float x : values)
      m(i++) = x;
   return m;
}
} // namespace

TEST(CrystVector, ResizeToSameCountKeepsDataAndOtherCountReallocates)
{
   CrystVector<float> v = MakeVector({1, 2, 3});
   const float* before = v.GetData();
   // An equal count must keep the same buffer, so pointers from GetData() stay good; for another
   // count only the new size is checked, not the contents.
   v.Resize(3);
   EXPECT_EQ(before, v.GetData());
   EXPECT_EQ(2.f, v(1));
   v.Resize(7);
   EXPECT_EQ(7, v.GetNbElement());
   v.Resize(0);
   EXPECT_EQ(0, v.GetNbElement());
   EXPECT_EQ(nullptr, v.GetData());
}

TEST(CrystVector, ResizeKeepContentsGrowsAndShrinks)
{
   CrystVector<float> v = MakeVector({1, 2, 3});
   v.ResizeKeepContents(5);
   ASSERT_EQ(5, v.GetNbElement());
   EXPECT_EQ(1.f, v(0));
   EXPECT_EQ(2.f, v(1));
   EXPECT_EQ(3.f, v(2));
   v.ResizeKeepContents(2);
   ASSERT_EQ(2, v.GetNbElement());
   EXPECT_EQ(1.f, v(0));
   EXPECT_EQ(2.f, v(1));
   // A negative count is taken as zero and empties the vector.
   v.ResizeKeepContents(-4);
   EXPECT_EQ(0, v.GetNbElement());
}

TEST(CrystVector, CopiesAreIndependentValues)
{
   CrystVector<float> a = MakeVector({1, 2});
   CrystVector<float> b(a);
   CrystVector<float> c;
   c = a;
   // Changed only after both the copy constructor and the assignment have run, so a shared buffer
   // would show up as 9 in b or c.
   a(0) = 9;
   EXPECT_EQ(1.f, b(0));
   EXPECT_EQ(1.f, c(0));
}

// The values run {1, -4, 2} to {3, -7, 5}, then {1.5, -3.5, 2.5}. Subtracting, multiplying by and
// adding a vector of ones brings them back to the same numbers, from which the reductions below
// are taken.
TEST(CrystVector, ArithmeticAndReductions)
{
   CrystVector<float> v = MakeVector({1, -4, 2});
   v *= 2.f;
   v += 1.f;
   EXPECT_EQ(3.f, v(0));
   EXPECT_EQ(-7.f, v(1));
   v /= 2.f;
   EXPECT_EQ(1.5f, v(0));
   CrystVector<float> w = MakeVector({1, 1, 1});
   v -= w;
   v *= w;
   v += w;
   EXPECT_FLOAT_EQ(2.5f, v(2));
   EXPECT_FLOAT_EQ(-3.5f, v.GetMin());
   EXPECT_FLOAT_EQ(2.5f, v.GetMax());
   EXPECT_FLOAT_EQ(0.5f, v.GetSum());
   // The largest magnitude belongs to the negative element, -3.5, so the plain maximum of 2.5
   // would be wrong here.
   EXPECT_FLOAT_EQ(3.5f, LargestAbsValue(v));
   EXPECT_EQ(0.f, CrystVector<float>().GetSum());
}

TEST(CrystVector, LargestAbsDifferenceOfIntegers)
{
   CrystVector<long> a(3), b(3);
   a = 0;
   b = 0;
   a(1) = -5;
   b(1) = 2;
   // |-5 - 2| = 7, at the only position where the two differ; two empty vectors give 0.
   EXPECT_EQ(7.f, LargestAbsDifference(a, b));
   EXPECT_EQ(0.f, LargestAbsDifference(CrystVector<long>(), CrystVector<long>()));
}

TEST(CrystVector, ElementwiseFunctions)
{
   CrystVector<float> v = MakeVector({0, 4});
   EXPECT_FLOAT_EQ(1.f, ElementwiseCos(v)(0));
   EXPECT_FLOAT_EQ(0.f, ElementwiseSin(v)(0));
   EXPECT_FLOAT_EQ(2.f, ElementwiseSqrt(v)(1));
}

TEST(CrystVector, BoolVectorPrintsOneLinePerElement)
{
   CrystVector<bool> v(3);
   v(0) = true;
   v(1) = false;
   v(2) = true;
   std::ostringstream os;
   os << v;
   EXPECT_EQ("1\n0\n1\n", os.str());
}

// The result lists positions, not values: idx(i) is where the i-th smallest element sits in v.
// Equal values may come in any order, hence the "less or equal" check.
TEST(GetSortedIndices, OrdersPositionsByAscendingValue)
{
   const std::vector<std::vector<float>> cases = {
       {3, 1, 2}, {5}, {}, {2, 2, 2, 1}, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, {0.5f, -1, 3, -1, 2}};
   for (const auto& values : cases)
   {
      CrystVector<float> v(static_cast<long>(values.size()));
      for (std::size_t i = 0; i < values.size(); ++i)
         v(static_cast<long>(i)) = values[i];
      const CrystVector<long> idx = GetSortedIndices(v);
      ASSERT_EQ(v.GetNbElement(), idx.GetNbElement());
      // Ordered values alone would let one position appear twice; with equal lengths, every
      // position being seen proves that idx is a permutation.
      std::vector<bool> seen(values.size(), false);
      for (long i = 0; i < idx.GetNbElement(); ++i)
      {
         seen[idx(i)] = true;
         if (i > 0)
         {
            EXPECT_LE(v(idx(i - 1)), v(idx(i)));
         }
      }
      for (bool s : seen)
         EXPECT_TRUE(s);
      for (std::size_t i = 0; i < values.size(); ++i)
         EXPECT_EQ(values[i], v(static_cast<long>(i))) << "argument unchanged";
   }
   // The smallest value, 1, sits at position 1, then 2 at position 2 and 3 at position 0.
   const CrystVector<long> idx = GetSortedIndices(MakeVector({3, 1, 2}));
   EXPECT_EQ(1, idx(0));
   EXPECT_EQ(2, idx(1));
   EXPECT_EQ(0, idx(2));
}

TEST(CrystMatrix, FillAndListInitialiser)
{
   CrystMatrix<float> m(3, 3);
   // A single assigned value fills the whole matrix, whereas a comma-separated list, as for n
   // below, sets successive elements row by row.
   m = 0;
   for (long i = 0; i < 9; ++i)
      EXPECT_EQ(0.f, m(i));
   CrystMatrix<long> n(2, 2);
   n = 1, 2, 3, 4;
   EXPECT_EQ(1, n(0, 0));
   EXPECT_EQ(2, n(0, 1));
   EXPECT_EQ(3, n(1, 0));
   EXPECT_EQ(4, n(1, 1));
}

TEST(CrystMatrix, ResizeKeepsDataWhenCountUnchanged)
{
   CrystMatrix<float> m = MakeMatrix(2, 3, {1, 2, 3, 4, 5, 6});
   const float* before = m.GetData();
   // Six elements before and after, so the buffer stays and only the indexing changes: flat
   // element 2, formerly (0, 2), is now (1, 0).
   m.Resize(3, 2);
   EXPECT_EQ(before, m.GetData());
   EXPECT_EQ(3.f, m(1, 0));
   // Keeps the first four elements in flat order, 1 to 4, not a block of the old rows and columns.
   m.ResizeKeepContents(1, 4);
   EXPECT_EQ(4, m.GetNbElement());
   EXPECT_EQ(4.f, m(0, 3));
}

// Row by column: 1*1 + 2*0 - 3*1 = -2 and 4*1 + 5*0 - 6*1 = -2.
TEST(CrystMatrix, ProductShapeAndValues)
{
   const CrystMatrix<float> a = MakeMatrix(2, 3, {1, 2, 3, 4, 5, 6});
   const CrystMatrix<float> b = MakeMatrix(3, 1, {1, 0, -1});
   const CrystMatrix<float> c = MatrixProduct(a, b);
   ASSERT_EQ(2, c.GetNbRow());
   ASSERT_EQ(1, c.GetNbCol());
   EXPECT_EQ(-2.f, c(0, 0));
   EXPECT_EQ(-2.f, c(1, 0));
}

// In a 2 x 3 x 4 array, element (i, j, k) lies at 12i + 4j + k, so (1, 2, 3) is 12 + 8 + 3 = 23,
// the last one.
TEST(CrystArray3D, LastIndexFastest)
{
   CrystArray3D<float> a;
   a.Resize(2, 3, 4);
   for (long i = 0; i < a.GetNbElement(); ++i)
      a.GetData()[i] = static_cast<float>(i);
   EXPECT_EQ(1.f, a(0, 0, 1));
   EXPECT_EQ(4.f, a(0, 1, 0));
   EXPECT_EQ(12.f, a(1, 0, 0));
   CrystArray3D<float> b(a);
   EXPECT_EQ(23.f, b(1, 2, 3));
}

TEST(MatrixInverse, InvertsRegularMatrices)
{
   struct Case
   {
      CrystMatrix<float> m;
      CrystMatrix<float> expected;
   };
   // The first matrix has zeros on its diagonal and so cannot be inverted without exchanging rows
   // or columns. The second has determinant 10, the last one determinant 1, which makes its
   // inverse all integers.
   const std::vector<Case> cases = {
       {MakeMatrix(2, 2, {0, 1, 1, 0}), MakeMatrix(2, 2, {0, 1, 1, 0})},
       {MakeMatrix(2, 2, {4, 7, 2, 6}), MakeMatrix(2, 2, {0.6f, -0.7f, -0.2f, 0.4f})},
       {MakeMatrix(3, 3, {2, 0, 0, 0, 4, 0, 0, 0, 0.5f}),
        MakeMatrix(3, 3, {0.5f, 0, 0, 0, 0.25f, 0, 0, 0, 2})},
       {MakeMatrix(3, 3, {1, 2, 3, 0, 1, 4, 5, 6, 0}),
        MakeMatrix(3, 3, {-24, 18, 5, 20, -15, -4, -5, 4, 1})},
   };
   for (const Case& c : cases)
   {
      const CrystMatrix<float> copy(c.m);
      const CrystMatrix<float> inv = MatrixInverse(c.m);
      for (long i = 0; i < c.m.GetNbElement(); ++i)
      {
         EXPECT_NEAR(c.expected(i), inv(i), 1e-4f);
         EXPECT_EQ(copy(i), c.m(i)) << "input unchanged";
      }
   }
}

// A refused shape prints a message and reports column 0, while a small pivot prints nothing and
// reports the column where elimination stopped.
TEST(MatrixInverse, RefusesShapesAndSingularMatrices)
{
   struct Case
   {
      CrystMatrix<float> m;
      MatrixInversionError::Kind kind;
      long column;
      std::string output;
   };
   const std::string refused = "Matrix inversion: Cannot invert matrix !\n";
   // The 1 x 1 matrix is refused for its shape although 2 has an inverse. In {1, 2, 2, 4} the rows
   // are proportional, so the pivot vanishes only in column 1. The 1e-9 diagonal is regular in
   // exact arithmetic, but its pivots count as too small.
   const std::vector<Case> cases = {
       {MakeMatrix(2, 3, {1, 2, 3, 4, 5, 6}), MatrixInversionError::Kind::RefusedShape, 0, refused},
       {MakeMatrix(1, 1, {2}), MatrixInversionError::Kind::RefusedShape, 0, refused},
       {MakeMatrix(2, 2, {0, 0, 0, 0}), MatrixInversionError::Kind::SmallPivot, 0, ""},
       {MakeMatrix(2, 2, {1, 2, 2, 4}), MatrixInversionError::Kind::SmallPivot, 1, ""},
       {MakeMatrix(2, 2, {1e-9f, 0, 0, 1e-9f}), MatrixInversionError::Kind::SmallPivot, 0, ""},
   };
   for (const Case& c : cases)
   {
      VarnexTest::CoutCapture out;
      try
      {
         MatrixInverse(c.m);
         ADD_FAILURE() << "no failure raised";
      }
      catch (const MatrixInversionError& e)
      {
         EXPECT_EQ(c.kind, e.GetKind());
         EXPECT_EQ(c.column, e.GetColumn());
      }
      EXPECT_EQ(c.output, out.str());
   }
}
