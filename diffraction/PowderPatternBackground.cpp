/*
 * Turns a short list of points (2theta, intensity) into a background value at each point of the
 * parent pattern's grid, and sums those values over the parent's integration intervals. Points
 * enter through SetInterpPoints(), directly or from a text file, and their intensities become
 * refinable parameters. The getters call CalcPowderPattern(), which recomputes the curve when the
 * points, the model, the parent's parameters or the grid size have changed. Clocks decide this, so
 * a change to the points or the model has to tick mClockBackgroundPoint.
 */
#include "diffraction/PowderPatternBackground.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "core/Angles.h"
#include "core/InformUser.h"
#include "core/RefParType.h"
#include "core/VarnexException.h"
#include "diffraction/PowderPattern.h"
#include "diffraction/TextDataReader.h"

namespace Varnex
{

PowderPatternBackground::PowderPatternBackground() = default;

PowderPatternBackground::~PowderPatternBackground() = default;

const std::string& PowderPatternBackground::GetClassName() const
{
   static const std::string name = "PowderPatternBackground";
   return name;
}

void PowderPatternBackground::SetParentPowderPattern(PowderPattern& pattern)
{
   mpParentPowderPattern = &pattern;
}

const CrystVector<float>& PowderPatternBackground::GetPowderPatternCalc() const
{
   CalcPowderPattern();
   return mPowderPatternCalc;
}

// CalcPowderPattern() does not write this vector; since HasPowderPatternCalcVariance() is false,
// the parent skips it when it builds its weights.
const CrystVector<float>& PowderPatternBackground::GetPowderPatternCalcVariance() const
{
   CalcPowderPattern();
   return mPowderPatternCalcVariance;
}

// Values other than 1 are computed as straight lines. Without the tick the getters would go on
// returning the curve of the previous model.
void PowderPatternBackground::SetInterpolationModel(int model)
{
   mInterpolationModel = model;
   mClockBackgroundPoint.Tick();
}

void PowderPatternBackground::SetInterpPoints(const CrystVector<float>& ttheta,
                                              const CrystVector<float>& intensity)
{
   if (ttheta.GetNbElement() != intensity.GetNbElement())
      throw VarnexException("PowderPatternBackground::SetInterpPoints(): " + GetName() +
                            ": as many 2theta values as intensities are needed.");
   mBackgroundNbPoint = static_cast<int>(ttheta.GetNbElement());
   mBackgroundInterpPoint2Theta = ttheta;
   mBackgroundInterpPointIntensity = intensity;
   // Has to follow the assignments above: the parameters hold addresses inside
   // mBackgroundInterpPointIntensity, and their number follows mBackgroundNbPoint.
   InitRefParList();
   mClockBackgroundPoint.Tick();
}

void PowderPatternBackground::InitRefParList()
{
   ResetParList();
   for (int i = 0; i < mBackgroundNbPoint; ++i)
   {
      RefinablePar par("Background_Point_" + std::to_string(i),
                       mBackgroundInterpPointIntensity.GetData() + i, 0.f, 1000.f,
                       gParTypeBackground, 1, false, true, true, false, 1.f, 1.f);
      par.SetDerivStep(0.001f);
      // Ties the parameter to the clock that CalcPowderPattern() tests, so that a refined
      // intensity leads to a new curve.
      par.AttachClock(mClockBackgroundPoint);
      AddPar(par);
   }
}

void PowderPatternBackground::ImportUserBackground(const std::string& fileName)
{
   const std::string context = "PowderPatternBackground::ImportUserBackground()";
   TextDataReader reader(fileName, context, context + " : Error opening file for input:");
   // A text that is not a number refuses the file, as the pattern importers do: the points in
   // use stay. A lone number at the end (a pair cut short) is dropped.
   std::vector<float> ttheta, intensity;
   float t = 0, y = 0;
   while (reader.TryNextFloat(t) && reader.TryNextFloat(y))
   {
      ttheta.push_back(t * kDegToRadF);
      intensity.push_back(y);
   }
   if (ttheta.empty())
      reader.Fail("no background point (pairs of 2theta and intensity)");
   CrystVector<float> tthetaPoints(static_cast<long>(ttheta.size()));
   CrystVector<float> intensityPoints(static_cast<long>(ttheta.size()));
   std::copy(ttheta.begin(), ttheta.end(), tthetaPoints.GetData());
   std::copy(intensity.begin(), intensity.end(), intensityPoints.GetData());
   // Imported points start as straight lines. The model is set before SetInterpPoints() so that
   // its tick covers both changes.
   mInterpolationModel = 0;
   SetInterpPoints(tthetaPoints, intensityPoints);
   char text[64];
   std::snprintf(text, sizeof(text), "Imported %d background points", mBackgroundNbPoint);
   gInformUserHook(text);
   UpdateDisplay();
}

void PowderPatternBackground::CalcPowderPattern() const
{
   if (mpParentPowderPattern == nullptr)
      return;
   const PowderPattern& parent = *mpParentPowderPattern;
   const long nbPoint = parent.GetNbPoint();
   if (mClockPowderPatternCalc > mClockBackgroundPoint &&
       mClockPowderPatternCalc > parent.GetClockPowderPatternPar() &&
       mPowderPatternCalc.GetNbElement() == nbPoint)
      return;
   mPowderPatternCalc.Resize(nbPoint);
   const double t0 = parent.GetTThetaMin();
   const double step = parent.GetTThetaStep();
   if (mBackgroundNbPoint < 2)
   {
      gInformUserHook("PowderPatternBackground: " + GetName() +
                      ": fewer than 2 background points, the background is zero.");
      mPowderPatternCalc = 0.f;
   }
   else if (mInterpolationModel == 1)
   {
      const float* x = mBackgroundInterpPoint2Theta.GetData();
      // Searches for neighbours with x[i] >= x[i + 1]; reaching the end means strictly ascending
      // points. With 0.1, 0.2, 0.2 the equal pair is found and the spline, which divides by the
      // spacing, is not used.
      if (std::adjacent_find(x, x + mBackgroundNbPoint, std::greater_equal<float>()) ==
          x + mBackgroundNbPoint)
         CalcSpline(t0, step, nbPoint);
      else
      {
         gInformUserHook("PowderPatternBackground: " + GetName() +
                         ": the spline needs points in strictly ascending 2theta; the "
                         "background is interpolated linearly.");
         CalcLinear(t0, step, nbPoint);
      }
   }
   else
      CalcLinear(t0, step, nbPoint);
   // Ticked for the zero curve too, so the messages above appear once per change and not at each
   // call.
   mClockPowderPatternCalc.Tick();
}

// Walks the grid and the points together: j is the right end of the current segment and only moves
// forward, which relies on ascending points and a positive step. At least two points are needed. j
// stays within 1 to last, so the end segments also serve beyond the ends. For points (0.1, 10) and
// (0.2, 20), t = 0.15 gives 15 and t = 0.3 gives 30.
void PowderPatternBackground::CalcLinear(double t0, double step, long nbPoint) const
{
   const float* x = mBackgroundInterpPoint2Theta.GetData();
   const float* y = mBackgroundInterpPointIntensity.GetData();
   const int last = mBackgroundNbPoint - 1;
   int j = 1;
   for (long i = 0; i < nbPoint; ++i)
   {
      const double t = t0 + static_cast<double>(i) * step;
      while (t >= x[j] && j < last)
         ++j;
      const double xl = x[j - 1], xr = x[j];
      // Two points at the same 2theta: the later one holds from there on.
      mPowderPatternCalc(i) =
          xr != xl ? static_cast<float>((y[j - 1] * (xr - t) + y[j] * (t - xl)) / (xr - xl)) : y[j];
   }
}

// Needs at least two points in strictly ascending 2theta, which CalcPowderPattern() checks before
// the call. Points (0, 0), (1, 1), (2, 0) give d2 = 0, -3, 0, slope0 = 1.5 and the value 0.6875 at
// t = 0.5. With two points d2 stays zero and the curve is a straight line.
void PowderPatternBackground::CalcSpline(double t0, double step, long nbPoint) const
{
   const float* x = mBackgroundInterpPoint2Theta.GetData();
   const float* y = mBackgroundInterpPointIntensity.GetData();
   const int n = mBackgroundNbPoint;
   // Second derivatives of the natural spline (zero at both ends), by the tridiagonal sweep.
   std::vector<double> d2(n, 0.), u(n, 0.);
   for (int i = 1; i < n - 1; ++i)
   {
      const double sig = (x[i] - x[i - 1]) / static_cast<double>(x[i + 1] - x[i - 1]);
      const double p = sig * d2[i - 1] + 2.;
      d2[i] = (sig - 1.) / p;
      const double slopes = (y[i + 1] - y[i]) / static_cast<double>(x[i + 1] - x[i]) -
                            (y[i] - y[i - 1]) / static_cast<double>(x[i] - x[i - 1]);
      u[i] = (6. * slopes / (x[i + 1] - x[i - 1]) - sig * u[i - 1]) / p;
   }
   // Until here d2[i] holds the factor that links the second derivative at i to the one at i + 1;
   // going backwards from d2[n - 1] = 0 replaces it by the derivative itself.
   for (int i = n - 2; i >= 0; --i)
      d2[i] = d2[i] * d2[i + 1] + u[i];
   const double h0 = x[1] - x[0];
   const double hn = x[n - 1] - x[n - 2];
   // First derivatives of the spline at its two ends, used to continue it straight without a kink.
   const double slope0 = (y[1] - y[0]) / h0 - h0 * d2[1] / 6.;
   const double slopeN = (y[n - 1] - y[n - 2]) / hn + hn * d2[n - 2] / 6.;
   int j = 0;
   for (long i = 0; i < nbPoint; ++i)
   {
      const double t = t0 + static_cast<double>(i) * step;
      double value;
      if (t <= x[0])
         value = y[0] + slope0 * (t - x[0]);
      else if (t >= x[n - 1])
         value = y[n - 1] + slopeN * (t - x[n - 1]);
      else
      {
         // Here t < x[n - 1], so j + 1 stays a valid index.
         while (t > x[j + 1])
            ++j;
         const double h = x[j + 1] - x[j];
         const double a = (x[j + 1] - t) / h;
         const double b = 1. - a;
         value = a * y[j] + b * y[j + 1] +
                 ((a * a * a - a) * d2[j] + (b * b * b - b) * d2[j + 1]) * h * h / 6.;
      }
      mPowderPatternCalc(i) = static_cast<float>(value);
   }
}

void PowderPatternBackground::CalcPowderPatternIntegrated() const
{
   CalcPowderPattern();
   if (mpParentPowderPattern == nullptr)
      return;
   const PowderPattern& parent = *mpParentPowderPattern;
   if (mClockPowderPatternIntegratedCalc > mClockPowderPatternCalc &&
       mClockPowderPatternIntegratedCalc > parent.GetClockIntegrationIntervals())
      return;
   const CrystVector<long>& min = parent.GetIntegrationIntervalMin();
   const CrystVector<long>& max = parent.GetIntegrationIntervalMax();
   const long nbInterval = min.GetNbElement();
   const long last = mPowderPatternCalc.GetNbElement() - 1;
   mPowderPatternIntegratedCalc.Resize(nbInterval);
   for (long k = 0; k < nbInterval; ++k)
   {
      double sum = 0.;
      // Both limits are inclusive and are cut to the grid: an interval from -2 to 3 sums points 0
      // to 3, and one wholly outside gives 0.
      for (long p = std::max(min(k), 0L); p <= std::min(max(k), last); ++p)
         sum += mPowderPatternCalc(p);
      mPowderPatternIntegratedCalc(k) = static_cast<float>(sum);
   }
   mClockPowderPatternIntegratedCalc.Tick();
}

} // namespace Varnex
