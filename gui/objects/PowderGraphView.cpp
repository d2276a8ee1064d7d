/*
 * Holds the graph's data and shown range, and converts between data values and pixels. SetData
 * copies a pattern and either keeps the zoom or calls ResetRange, which fits the range to the
 * data; Zoom narrows it. ResetRange and an accepted Zoom both tick mRangeClock, which SetData
 * compares with the pattern's clock. The coordinate methods divide by the extent of the range, so
 * they need HasRange() to be true.
 */
#include "gui/objects/PowderGraphView.h"

#include <algorithm>
#include <cmath>

#include "core/Angles.h"

namespace Varnex
{

namespace
{
constexpr int kMaxNbTick = 100;

// A pixel coordinate from any value: NaN gives 0, far values are held where the toolkit still
// draws them.
int ToPixel(double v)
{
   // std::clamp lets NaN through, and converting NaN to int is undefined, so it is caught first.
   if (std::isnan(v))
      return 0;
   return static_cast<int>(std::clamp(v, -1e6, 1e6));
}

void Widen(float& min, float& max)
{
   // ResetRange can pass a maximum below the minimum: a pattern wholly under zero arrives as 0
   // and, say, -2, and becomes 0 to 1.
   if (!(max > min))
      max = min + 1;
}
} // namespace

std::vector<float> AxisTicks(float min, float max)
{
   std::vector<float> ticks;
   const double range = static_cast<double>(max) - min;
   if (!(range > 0) || !std::isfinite(range))
      return ticks;
   // For 3 to 50 the range is 47, the unit 1 and the step 4; the start rounds down to 0, and the
   // ticks run 0, 4, up to 48.
   const double unit = std::pow(10., std::floor(std::log10(range * 0.1)));
   const double step = std::floor(range / unit * 0.1) * unit;
   if (!(step > 0))
      return ticks;
   const double start = std::floor(min / step) * step;
   for (int k = 0; k <= kMaxNbTick; ++k)
   {
      const double v = start + k * step;
      if (v >= max)
         break;
      ticks.push_back(static_cast<float>(v));
   }
   return ticks;
}

void PowderGraphView::SetData(const std::vector<float>& obs, const std::vector<float>& calc,
                              float tthetaMin, float tthetaStep, const std::vector<float>& sigma,
                              const RefinableObjClock& patternClock)
{
   // Compared before mObs is overwritten, as the old size is lost afterwards.
   const bool sizeChanged = obs.size() != mObs.size();
   mObs = obs;
   mCalc = calc;
   mSigma = sigma;
   // Missing sigmas become 0 and surplus ones are cut, so mSigma can be indexed like mObs.
   mSigma.resize(mObs.size(), 0.f);
   mTTheta.resize(mObs.size());
   // Each angle is computed from its index in double precision, so rounding errors do not add up
   // along the pattern.
   for (size_t i = 0; i < mTTheta.size(); ++i)
      mTTheta[i] =
          static_cast<float>((tthetaMin + static_cast<double>(i) * tthetaStep) * kRadToDeg);
   if (!HasRange() || sizeChanged || patternClock > mRangeClock)
      ResetRange();
}

void PowderGraphView::ResetRange()
{
   // The default range has last = -1, so HasRange() stays false if the function returns early for
   // want of points.
   mRange = Range();
   mRangeClock.Tick();
   if (mObs.empty())
      return;
   const long nCalc = GetNbCalcPoint();
   const auto [obsMin, obsMax] = std::minmax_element(mObs.begin(), mObs.end());
   mRange.yMin = *obsMin;
   mRange.yMax = *obsMax;
   if (nCalc > 0)
   {
      const auto [calcMin, calcMax] = std::minmax_element(mCalc.begin(), mCalc.begin() + nCalc);
      mRange.yMin = std::min(mRange.yMin, *calcMin);
      mRange.yMax = std::max(mRange.yMax, *calcMax);
   }
   mRange.yMin = std::max(mRange.yMin, 0.f);
   Widen(mRange.yMin, mRange.yMax);
   mRange.xMin = *std::min_element(mTTheta.begin(), mTTheta.end());
   mRange.xMax = *std::max_element(mTTheta.begin(), mTTheta.end());
   Widen(mRange.xMin, mRange.xMax);
   mRange.first = 0;
   mRange.last = GetNbPoint() - 1;
}

bool PowderGraphView::Zoom(float ttheta0, float intensity0, float ttheta1, float intensity1)
{
   // NaN would slip through the size tests below, since its comparisons are false.
   for (const float v : {ttheta0, intensity0, ttheta1, intensity1})
      if (!std::isfinite(v))
         return false;
   // With the top of the range at 1000, the rectangle must be at least 20 high.
   if (!HasRange() || std::fabs(ttheta1 - ttheta0) < 0.1f ||
       std::fabs(intensity0 - intensity1) < std::fabs(0.02f * mRange.yMax))
      return false;
   Range zoom = mRange;
   zoom.yMin = std::min(intensity0, intensity1);
   zoom.yMax = std::max(intensity0, intensity1);
   if (zoom.yMax < 0)
      return false;
   zoom.xMin = std::min(ttheta0, ttheta1);
   zoom.xMax = std::max(ttheta0, ttheta1);
   // The binary search needs ascending angles, hence a positive step. With points at 10, 10.5, 11
   // and 11.5, a zoom from 10.2 to 11.2 gives first = 1 and last = 3, the first point at or beyond
   // each edge.
   const auto lowest = [this](float t)
   {
      return static_cast<long>(std::lower_bound(mTTheta.begin(), mTTheta.end(), t) -
                               mTTheta.begin());
   };
   zoom.first = lowest(zoom.xMin);
   zoom.last = std::min(lowest(zoom.xMax), GetNbPoint() - 1);
   zoom.xMin = std::max(zoom.xMin, mTTheta.front());
   if (mTTheta.back() < zoom.xMax)
      zoom.xMax = mTTheta.back();
   // This also refuses a rectangle wholly beside the data: on the left the clipped edges cross, on
   // the right first passes last.
   if (zoom.last - zoom.first < 1 || !(zoom.xMax > zoom.xMin))
      return false;
   mRange = zoom;
   mRangeClock.Tick();
   return true;
}

long PowderGraphView::GetNbCalcPoint() const
{
   return static_cast<long>(std::min(mObs.size(), mCalc.size()));
}

int PowderGraphView::XOfPoint(long i, int width) const
{
   // Dividing by the number of points leaves one step free at the right: 100 points in a width of
   // 450 are 4 pixels apart, and the last is at 446.
   const double n = static_cast<double>(mRange.last - mRange.first + 1);
   return ToPixel(kGraphMargin +
                  static_cast<double>(i - mRange.first) * (width - kGraphMargin) / n);
}

int PowderGraphView::YOfIntensity(float v, int height) const
{
   // Pixel rows grow downwards: at height 300, yMin lies at 250 and yMax at 50.
   return ToPixel((height - kGraphMargin) - (static_cast<double>(v) - mRange.yMin) *
                                                (height - 2 * kGraphMargin) /
                                                (static_cast<double>(mRange.yMax) - mRange.yMin));
}

int PowderGraphView::XOfTTheta(float ttheta, int width) const
{
   return ToPixel(kGraphMargin + (static_cast<double>(ttheta) - mRange.xMin) *
                                     (width - kGraphMargin) /
                                     (static_cast<double>(mRange.xMax) - mRange.xMin));
}

// Inverts XOfTTheta and YOfIntensity. Pixels in the margins give values outside the range, as
// nothing is clamped.
std::pair<float, float> PowderGraphView::DataAt(int x, int y, int width, int height) const
{
   const double ttheta = static_cast<double>(x - kGraphMargin) * (mRange.xMax - mRange.xMin) /
                             (width - kGraphMargin) +
                         mRange.xMin;
   const double intensity = static_cast<double>(height - kGraphMargin - y) *
                                (mRange.yMax - mRange.yMin) / (height - 2 * kGraphMargin) +
                            mRange.yMin;
   return {static_cast<float>(ttheta), static_cast<float>(intensity)};
}

} // namespace Varnex
