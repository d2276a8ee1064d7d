#ifndef VARNEX_CORE_MATRIXINVERSIONERROR_H
#define VARNEX_CORE_MATRIXINVERSIONERROR_H

#include <stdexcept>

namespace Varnex
{

// Raised by MatrixInverse. Callers that can recover (scale-factor fits) catch it; it does not
// trigger the emergency save of VarnexException, since a singular fit is an ordinary event.
class MatrixInversionError : public std::runtime_error
{
public:
   enum class Kind
   {
      RefusedShape, // not square, or fewer than 2 rows
      SmallPivot    // a pivot below 1e-8 in the given column
   };
   MatrixInversionError(Kind kind, long column);
   Kind GetKind() const { return mKind; }
   // The column of the failed pivot; 0 for a refused shape.
   long GetColumn() const { return mColumn; }

private:
   Kind mKind;
   long mColumn;
};

} // namespace Varnex

#endif
