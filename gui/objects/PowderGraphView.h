#ifndef VARNEX_GUI_OBJECTS_POWDERGRAPHVIEW_H
#define VARNEX_GUI_OBJECTS_POWDERGRAPHVIEW_H

#include <utility>
#include <vector>

#include "core/RefinableObjClock.h"

namespace Varnex
{

// The space left of the vertical axis, below the horizontal one and above the plot (pixels).
inline constexpr int kGraphMargin = 50;

// The values of one axis where ticks go: start + k * step, with step 1 to 9 times a power of 10
// and about ten ticks over the range. The first may lie below the minimum. A range that is not
// positive or not finite has none; there are never more than 101.
std::vector<float> AxisTicks(float min, float max);

// What the powder-pattern graph shows, and the shown range, without any toolkit: the data are
// the graph's own copies, the range is the part of them on screen.
class PowderGraphView
{
public:
   struct Range
   {
      float xMin = -1, xMax = -1; // 2theta, degrees
      float yMin = -1, yMax = -1; // intensity
      long first = 0, last = -1;  // indices of the first and last point drawn
   };

   // Copies the data (2theta of the first point and step in radians). The range is reset when
   // there is none yet, when the number of points changed, or when the pattern's grid or
   // observed data are newer than the range (patternClock later than the range's clock); a new
   // calculated pattern alone keeps the zoom.
   void SetData(const std::vector<float>& obs, const std::vector<float>& calc, float tthetaMin,
                float tthetaStep, const std::vector<float>& sigma,
                const RefinableObjClock& patternClock);
   // The whole data; no range while there are no points. A flat pattern or a single point gets
   // a range one unit wide, so that every coordinate stays finite.
   void ResetRange();
   // Zooms on the rectangle between two data points (2theta in degrees, intensity). Refused,
   // returning false, when it is narrower than 0.1 degree, lower than 2 % of the top of the
   // range, entirely below zero intensity, or holds fewer than two points.
   bool Zoom(float ttheta0, float intensity0, float ttheta1, float intensity1);

   bool HasRange() const { return mRange.last >= 0; }
   const Range& GetRange() const { return mRange; }
   long GetNbPoint() const { return static_cast<long>(mTTheta.size()); }
   // The calculated line has only the points both vectors have.
   long GetNbCalcPoint() const;
   const std::vector<float>& GetObs() const { return mObs; }
   const std::vector<float>& GetCalc() const { return mCalc; }
   const std::vector<float>& GetSigma() const { return mSigma; }
   const std::vector<float>& GetTTheta() const { return mTTheta; }

   // Window coordinates of a width x height window.
   int XOfPoint(long i, int width) const;
   int YOfIntensity(float v, int height) const;
   int XOfTTheta(float ttheta, int width) const;
   // 2theta (degrees) and intensity under a pixel.
   std::pair<float, float> DataAt(int x, int y, int width, int height) const;

private:
   std::vector<float> mObs, mCalc, mSigma, mTTheta;
   Range mRange;
   RefinableObjClock mRangeClock;
};

} // namespace Varnex

#endif
