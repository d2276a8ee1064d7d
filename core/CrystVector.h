/*
 * Provides the one-, two- and three-dimensional arrays that hold the model's numbers, and declares
 * the helpers that work on them. Each array keeps a flat heap block, its element count and a flag
 * that stops it from deleting memory it does not own. Copies are deep, and resizing reallocates
 * only when the total count changes, so new elements hold no defined value until written.
 * Assigning a number to a vector fills it at once, while a matrix hands back a temporary that
 * either fills it at the end of the statement or takes a comma-separated list of values.
 */
#ifndef VARNEX_CORE_CRYSTVECTOR_H
#define VARNEX_CORE_CRYSTVECTOR_H

#include <ostream>
#include <utility>

#include "core/MatrixInversionError.h"

namespace Varnex
{

// One-dimensional array of the model. Element access is unchecked: these run in the inner loops.
template <class T> class CrystVector
{
public:
   CrystVector() = default;
   // For arithmetic types the elements are left uninitialised, so the caller must fill them. A
   // zero or negative count gives an empty vector with a null pointer.
   explicit CrystVector(long nbElement) : mNumElements(nbElement)
   {
      if (nbElement > 0)
         mpData = new T[nbElement];
      else
         mNumElements = 0;
   }
   // The new vector owns its block, even when the source is marked as a reference.
   CrystVector(const CrystVector& old) : CrystVector(old.mNumElements) { CopyFrom(old.mpData); }
   // Takes over the block together with its ownership flag, then empties the source so that its
   // destructor has nothing to delete.
   CrystVector(CrystVector&& old) noexcept
       : mpData(old.mpData), mNumElements(old.mNumElements), mIsAreference(old.mIsAreference)
   {
      old.mpData = nullptr;
      old.mNumElements = 0;
      old.mIsAreference = false;
   }
   ~CrystVector() { Free(); }

   CrystVector& operator=(const CrystVector& old)
   {
      if (this == &old)
         return *this;
      // With equal counts the present block is reused and overwritten, so pointers from GetData
      // stay valid.
      Resize(old.mNumElements);
      CopyFrom(old.mpData);
      return *this;
   }
   CrystVector& operator=(CrystVector&& old) noexcept
   {
      if (this != &old)
      {
         // Once freed, this vector is empty, so the swaps below leave the source empty as well.
         Free();
         std::swap(mpData, old.mpData);
         std::swap(mNumElements, old.mNumElements);
         std::swap(mIsAreference, old.mIsAreference);
      }
      return *this;
   }

   // Keeps the data when the count is unchanged, so per-calculation resizes cost nothing.
   void Resize(long newNbElement)
   {
      if (newNbElement < 0)
         newNbElement = 0;
      if (newNbElement == mNumElements)
         return;
      Free();
      mNumElements = newNbElement;
      if (newNbElement > 0)
         mpData = new T[newNbElement];
   }
   // Keeps the leading elements and leaves added ones unset: going from 3 to 5 preserves 0 to 2,
   // and 3 and 4 must be written before they are read.
   void ResizeKeepContents(long newNbElement)
   {
      if (newNbElement < 0)
         newNbElement = 0;
      if (newNbElement == mNumElements)
         return;
      // The new block is made before Free, since the old elements are still to be copied.
      T* newData = newNbElement > 0 ? new T[newNbElement] : nullptr;
      const long kept = newNbElement < mNumElements ? newNbElement : mNumElements;
      for (long i = 0; i < kept; ++i)
         newData[i] = mpData[i];
      Free();
      mpData = newData;
      mNumElements = newNbElement;
   }

   long GetNbElement() const { return mNumElements; }
   T* GetData() { return mpData; }
   const T* GetData() const { return mpData; }

   T operator()(long i) const { return mpData[i]; }
   T& operator()(long i) { return mpData[i]; }

   // Fills the existing elements; the count does not change, so an empty vector stays empty.
   CrystVector& operator=(const T value)
   {
      for (long i = 0; i < mNumElements; ++i)
         mpData[i] = value;
      return *this;
   }
   CrystVector& operator*=(const T value)
   {
      for (long i = 0; i < mNumElements; ++i)
         mpData[i] *= value;
      return *this;
   }
   CrystVector& operator/=(const T value)
   {
      for (long i = 0; i < mNumElements; ++i)
         mpData[i] /= value;
      return *this;
   }
   CrystVector& operator+=(const T value)
   {
      for (long i = 0; i < mNumElements; ++i)
         mpData[i] += value;
      return *this;
   }
   // Element-wise: the left vector's count governs.
   CrystVector& operator*=(const CrystVector& v)
   {
      // The count of v is not checked: it must be at least that of this vector.
      for (long i = 0; i < mNumElements; ++i)
         mpData[i] *= v.mpData[i];
      return *this;
   }
   CrystVector& operator+=(const CrystVector& v)
   {
      for (long i = 0; i < mNumElements; ++i)
         mpData[i] += v.mpData[i];
      return *this;
   }
   CrystVector& operator-=(const CrystVector& v)
   {
      for (long i = 0; i < mNumElements; ++i)
         mpData[i] -= v.mpData[i];
      return *this;
   }

   // Adds up in T itself, so the total of an integer vector must fit its element type. An empty
   // vector gives 0.
   T GetSum() const
   {
      T sum = 0;
      for (long i = 0; i < mNumElements; ++i)
         sum += mpData[i];
      return sum;
   }
   // Empty vectors give the value-initialised T instead of reading past the end.
   T GetMin() const
   {
      if (mNumElements == 0)
         return T();
      T m = mpData[0];
      for (long i = 1; i < mNumElements; ++i)
         if (mpData[i] < m)
            m = mpData[i];
      return m;
   }
   T GetMax() const
   {
      if (mNumElements == 0)
         return T();
      T m = mpData[0];
      for (long i = 1; i < mNumElements; ++i)
         if (mpData[i] > m)
            m = mpData[i];
      return m;
   }

   bool IsAReference() const { return mIsAreference; }

private:
   // Resets the members to an empty, owning state, so a second call does nothing and a new block
   // can be attached directly.
   void Free()
   {
      if (!mIsAreference)
         delete[] mpData;
      mpData = nullptr;
      mNumElements = 0;
      mIsAreference = false;
   }
   // The caller sizes this vector first; src must then supply mNumElements values.
   void CopyFrom(const T* src)
   {
      for (long i = 0; i < mNumElements; ++i)
         mpData[i] = src[i];
   }

   T* mpData = nullptr;
   long mNumElements = 0;
   // When true, the block belongs to someone else and Free only forgets it.
   bool mIsAreference = false;
};

// Two-dimensional row-major array: element (row, col) lies at col + row * nbCol.
template <class T> class CrystMatrix
{
public:
   // What assigning one number returns: fills every element unless a comma list follows.
   class ListInitializer
   {
   public:
      explicit ListInitializer(T* next) : mpNext(next) {}
      // Writes one value and returns a writer for the next position, so a list is stored left to
      // right in row-major order. The list must not hold more values than the matrix has elements.
      ListInitializer operator,(const T x)
      {
         *mpNext = x;
         return ListInitializer(mpNext + 1);
      }

   private:
      T* mpNext;
   };
   // Decides between filling and listing. Comma binds more loosely than assignment, so m = 1, 0,
   // 0, 1 on a 2 x 2 matrix first builds this object with 1; the first comma stores 1 and 0 at
   // positions 0 and 1, and the writer it returns stores the remaining 0 and 1 at 2 and 3.
   class ListInitializerSwitch
   {
   public:
      ListInitializerSwitch(T* data, T value, long nbElement)
          : mpData(data), mValue(value), mNumElements(nbElement)
      {
      }
      // Not copyable, because the destructor does the fill and a copy would repeat it.
      ListInitializerSwitch(const ListInitializerSwitch&) = delete;
      ListInitializerSwitch& operator=(const ListInitializerSwitch&) = delete;
      // Runs at the end of the full statement, so after a plain m = 0; the elements are set before
      // the next statement begins.
      ~ListInitializerSwitch()
      {
         if (mFill)
            for (long i = 0; i < mNumElements; ++i)
               mpData[i] = mValue;
      }
      ListInitializer operator,(const T x)
      {
         // This temporary outlives the whole list; without clearing the flag its destructor would
         // overwrite the listed values with the first one.
         mFill = false;
         mpData[0] = mValue;
         mpData[1] = x;
         return ListInitializer(mpData + 2);
      }

   private:
      T* mpData;
      T mValue;
      long mNumElements;
      bool mFill = true;
   };

   CrystMatrix() = default;
   CrystMatrix(long nbRow, long nbCol) { Resize(nbRow, nbCol); }
   // The constructor takes rows before columns, hence mYSize first.
   CrystMatrix(const CrystMatrix& old) : CrystMatrix(old.mYSize, old.mXSize)
   {
      for (long i = 0; i < mNumElements; ++i)
         mpData[i] = old.mpData[i];
   }
   // The members start out empty through their initialisers, so the swap leaves the source empty.
   CrystMatrix(CrystMatrix&& old) noexcept { Swap(old); }
   ~CrystMatrix() { Free(); }

   CrystMatrix& operator=(const CrystMatrix& old)
   {
      if (this == &old)
         return *this;
      Resize(old.mYSize, old.mXSize);
      for (long i = 0; i < mNumElements; ++i)
         mpData[i] = old.mpData[i];
      return *this;
   }
   CrystMatrix& operator=(CrystMatrix&& old) noexcept
   {
      if (this != &old)
      {
         Free();
         Swap(old);
      }
      return *this;
   }
   // Only the pointer and count are captured here, so the matrix must not be resized or destroyed
   // within the same statement. The result is not the matrix, so this assignment cannot be chained
   // like the others.
   ListInitializerSwitch operator=(const T value)
   {
      return ListInitializerSwitch(mpData, value, mNumElements);
   }

   // Keeps the data whenever rows x columns is unchanged (reinterpreted in the new shape).
   void Resize(long nbRow, long nbCol)
   {
      if (nbRow < 0)
         nbRow = 0;
      if (nbCol < 0)
         nbCol = 0;
      const long n = nbRow * nbCol;
      if (n != mNumElements)
      {
         Free();
         if (n > 0)
            mpData = new T[n];
         mNumElements = n;
      }
      // Set even when the block was kept: changing 2 x 6 to 3 x 4 retains 12 elements, and the one
      // at (1, 0), position 6, is then found at (1, 2).
      mYSize = nbRow;
      mXSize = nbCol;
   }
   // Keeps the flat order, not the row and column of each element. A 2 x 2 matrix 1 2 3 4 resized
   // to 2 x 3 has 1 2 3 in its first row and 4 at (1, 0); the last two elements are unset.
   void ResizeKeepContents(long nbRow, long nbCol)
   {
      if (nbRow < 0)
         nbRow = 0;
      if (nbCol < 0)
         nbCol = 0;
      const long n = nbRow * nbCol;
      if (n != mNumElements)
      {
         T* newData = n > 0 ? new T[n] : nullptr;
         const long kept = n < mNumElements ? n : mNumElements;
         for (long i = 0; i < kept; ++i)
            newData[i] = mpData[i];
         Free();
         mpData = newData;
         mNumElements = n;
      }
      mYSize = nbRow;
      mXSize = nbCol;
   }

   long GetNbRow() const { return mYSize; }
   long GetNbCol() const { return mXSize; }
   long GetNbElement() const { return mNumElements; }
   T* GetData() { return mpData; }
   const T* GetData() const { return mpData; }

   T operator()(long row, long col) const { return mpData[col + row * mXSize]; }
   T& operator()(long row, long col) { return mpData[col + row * mXSize]; }
   // Flat access in row-major order, for loops that do not care about the shape.
   T operator()(long i) const { return mpData[i]; }
   T& operator()(long i) { return mpData[i]; }

   CrystMatrix& operator+=(const T value)
   {
      for (long i = 0; i < mNumElements; ++i)
         mpData[i] += value;
      return *this;
   }

   bool IsAReference() const { return mIsAreference; }

private:
   void Free()
   {
      if (!mIsAreference)
         delete[] mpData;
      mpData = nullptr;
      mNumElements = 0;
      mIsAreference = false;
   }
   void Swap(CrystMatrix& old) noexcept
   {
      std::swap(mpData, old.mpData);
      std::swap(mNumElements, old.mNumElements);
      std::swap(mXSize, old.mXSize);
      std::swap(mYSize, old.mYSize);
      std::swap(mIsAreference, old.mIsAreference);
   }

   T* mpData = nullptr;
   long mNumElements = 0;
   long mXSize = 0; // columns
   long mYSize = 0; // rows
   bool mIsAreference = false;
};

// Three-dimensional array, the last index fastest; used for Fourier-map grids (z, y, x).
template <class T> class CrystArray3D
{
public:
   CrystArray3D() = default;
   // Assignment resizes this array first, which relies on the member initialisers: the null
   // pointer makes the first delete harmless. The declared copy operations and destructor also
   // mean there is no implicit move, so moving from an array copies its elements.
   CrystArray3D(const CrystArray3D& old) { *this = old; }
   ~CrystArray3D()
   {
      if (!mIsAreference)
         delete[] mpData;
   }
   CrystArray3D& operator=(const CrystArray3D& old)
   {
      if (this == &old)
         return *this;
      Resize(old.mZSize, old.mYSize, old.mXSize);
      for (long i = 0; i < mNumElements; ++i)
         mpData[i] = old.mpData[i];
      return *this;
   }
   void Resize(long nbLayer, long nbRow, long nbCol)
   {
      // One negative size empties the array in all three directions, so the stored shape agrees
      // with the zero count.
      if (nbLayer < 0 || nbRow < 0 || nbCol < 0)
         nbLayer = nbRow = nbCol = 0;
      const long n = nbLayer * nbRow * nbCol;
      // An equal total keeps the block and its values, which are then read in the new shape.
      if (n != mNumElements)
      {
         if (!mIsAreference)
            delete[] mpData;
         mpData = n > 0 ? new T[n] : nullptr;
         mNumElements = n;
         mIsAreference = false;
      }
      mZSize = nbLayer;
      mYSize = nbRow;
      mXSize = nbCol;
   }
   long GetNbLayer() const { return mZSize; }
   long GetNbRow() const { return mYSize; }
   long GetNbCol() const { return mXSize; }
   long GetNbElement() const { return mNumElements; }
   T* GetData() { return mpData; }
   const T* GetData() const { return mpData; }
   T operator()(long layer, long row, long col) const
   {
      // For 2 layers of 3 rows and 4 columns, (1, 2, 3) is 3 + 4 * (2 + 1 * 3) = 23, the last of
      // 24 elements.
      return mpData[col + mXSize * (row + layer * mYSize)];
   }
   T& operator()(long layer, long row, long col)
   {
      return mpData[col + mXSize * (row + layer * mYSize)];
   }

private:
   T* mpData = nullptr;
   long mNumElements = 0;
   long mXSize = 0;
   long mYSize = 0;
   long mZSize = 0;
   bool mIsAreference = false;
};

using CrystVector_float = CrystVector<float>;
using CrystVector_long = CrystVector<long>;
using CrystVector_int = CrystVector<int>;
using CrystVector_uint = CrystVector<unsigned int>;
using CrystVector_bool = CrystVector<bool>;
using CrystMatrix_float = CrystMatrix<float>;
using CrystMatrix_long = CrystMatrix<long>;
using CrystMatrix_int = CrystMatrix<int>;
using CrystArray3D_float = CrystArray3D<float>;

std::ostream& operator<<(std::ostream& os, const CrystVector<bool>& v);

float LargestAbsValue(const CrystVector<float>& v);
// Instantiated for long and int only; for float vectors there is no definition to link.
template <class T> float LargestAbsDifference(const CrystVector<T>& a, const CrystVector<T>& b);

// Positions 0..n-1 ordered so that the values they point to ascend (not a stable sort).
template <class T> CrystVector<long> GetSortedIndices(const CrystVector<T>& v);

CrystVector<float> ElementwiseCos(const CrystVector<float>& v);
CrystVector<float> ElementwiseSin(const CrystVector<float>& v);
CrystVector<float> ElementwiseSqrt(const CrystVector<float>& v);

// Returns a new matrix with the rows of a and the columns of b.
template <class T> CrystMatrix<T> MatrixProduct(const CrystMatrix<T>& a, const CrystMatrix<T>& b);
template <class T> void SwapRows(CrystMatrix<T>& m, long r1, long r2);

// Gauss-Jordan inversion with partial pivoting in single precision; raises MatrixInversionError.
CrystMatrix<float> MatrixInverse(const CrystMatrix<float>& m);

} // namespace Varnex

#endif
