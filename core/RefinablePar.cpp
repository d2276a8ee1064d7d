/*
 * Reads and changes a float that lives outside the parameter, through a pointer, so a change is
 * seen at once by whoever else reads that float. The setters of the value tick the attached clock,
 * write, and then bring the result into the limits or the period. Changing limits, period or the
 * used flag ticks the clock but leaves the value alone until its next change. The parameter also
 * owns at most one window field, made on request and deleted with it.
 */
#include "core/RefinablePar.h"

#include <cmath>
#include <iostream>

#include "core/VarnexException.h"
#include "core/WindowFactories.h"

namespace Varnex
{

// The initial move step is 1% of the range, so limits 0 and 2 give 0.02. The driven float is not
// bounded here.
RefinablePar::RefinablePar(const std::string& name, float* value, float min, float max,
                           const RefParType* type, int derivStepModel, bool isLimited, bool isFixed,
                           bool isUsed, bool isPeriodic, float displayScale, float period)
    : Restraint(type), mName(name), mpValue(value), mMin(min), mMax(max), mIsLimited(isLimited),
      mIsFixed(isFixed), mIsUsed(isUsed), mIsPeriodic(isPeriodic), mPeriod(period),
      mMoveStep(static_cast<float>((max - min) * 0.01)), mDerivStep(1e-5f),
      mDerivStepModel(derivStepModel), mDisplayScale(displayScale)
{
}

RefinablePar::RefinablePar(const RefinablePar& old)
    : Restraint(old), mName(old.mName), mpValue(old.mpValue), mMin(old.mMin), mMax(old.mMax),
      mIsLimited(old.mIsLimited), mIsFixed(old.mIsFixed), mIsUsed(old.mIsUsed),
      mIsPeriodic(old.mIsPeriodic), mPeriod(old.mPeriod), mMoveStep(old.mMoveStep),
      mDerivStep(old.mDerivStep), mDerivStepModel(old.mDerivStepModel),
      mDisplayScale(old.mDisplayScale), mpClock(old.mpClock), mpWXField(nullptr)
{
}

RefinablePar::~RefinablePar()
{
   WXDestroy();
}

// Limits take precedence over the period; the period wraps once in each direction only. A value
// that is not a number becomes max when limited.
void RefinablePar::ApplyBounds()
{
   float& v = *mpValue;
   if (mIsLimited)
   {
      // The negated test also catches NaN, for which every comparison is false; v > mMax would let
      // it through.
      if (!(mMax >= v))
         v = mMax;
      if (mMin > v)
         v = mMin;
   }
   else if (mIsPeriodic)
   {
      // With period 1, 1.25 becomes 0.25 and -0.25 becomes 0.75, while 2.5 becomes 1.5; a value
      // equal to the period stays as it is.
      if (v > mPeriod)
         v -= mPeriod;
      if (!(v >= 0))
         v += mPeriod;
   }
}

void RefinablePar::SetValue(float value)
{
   TickClock();
   *mpValue = value;
   ApplyBounds();
}

void RefinablePar::SetDisplayValue(float value)
{
   TickClock();
   *mpValue = value / mDisplayScale;
   ApplyBounds();
}

void RefinablePar::ShiftBy(float delta)
{
   if (mIsFixed)
      return;
   TickClock();
   *mpValue += delta;
   ApplyBounds();
}

void RefinablePar::ShiftTo(float value)
{
   // The comparison uses the value before bounding: with a maximum of 1 and a value of 1, a shift
   // to 2 still ticks the clock although the value ends at 1 again.
   if (mIsFixed || *mpValue == value)
      return;
   TickClock();
   *mpValue = value;
   ApplyBounds();
}

void RefinablePar::SetDisplayMin(float min)
{
   mMin = min / mDisplayScale;
   TickClock();
}

void RefinablePar::SetDisplayMax(float max)
{
   mMax = max / mDisplayScale;
   TickClock();
}

void RefinablePar::SetLimitsAroundValue(float a, float b)
{
   // Both offsets are in internal units: around a value of 5, a = -1 and b = 1 give the limits 4
   // and 6.
   mMin = *mpValue + a;
   mMax = *mpValue + b;
   SetLimited(true);
}

void RefinablePar::SetLimited(bool isLimited)
{
   mIsLimited = isLimited;
   TickClock();
}

void RefinablePar::SetUsed(bool isUsed)
{
   mIsUsed = isUsed;
   TickClock();
}

void RefinablePar::SetPeriodic(bool isPeriodic, float period)
{
   mIsPeriodic = isPeriodic;
   mPeriod = period;
   TickClock();
}

// A relative step carries the sign of the value; a zero or undefined step would make a
// derivative divide by zero, so it becomes 1e-8.
float RefinablePar::GetDerivStep() const
{
   if (mDerivStepModel == 0)
      return mDerivStep;
   // A step of 1e-5 on a value of -200 gives -0.002; on a value of 0 the product is 0 and the
   // fallback below applies.
   const float p = mDerivStep * *mpValue;
   if (p == 0 || std::isnan(p))
      return 1e-8f;
   return p;
}

void RefinablePar::SetDerivStep(float step)
{
   TickClock();
   mDerivStep = step;
}

void RefinablePar::CopyAttributes(const RefinablePar& old)
{
   mName = old.mName;
   mMin = old.mMin;
   mMax = old.mMax;
   mIsLimited = old.mIsLimited;
   mIsFixed = old.mIsFixed;
   mIsUsed = old.mIsUsed;
   mIsPeriodic = old.mIsPeriodic;
   mPeriod = old.mPeriod;
   mMoveStep = old.mMoveStep;
   // The step and its model must travel together, since the model decides whether the number is
   // absolute or relative.
   mDerivStep = old.mDerivStep;
   mDerivStepModel = old.mDerivStepModel;
   mDisplayScale = old.mDisplayScale;
}

void RefinablePar::Print() const
{
   std::cout << mName << " : " << GetDisplayValue() << " Fixed:" << mIsFixed
             << " Periodic:" << mIsPeriodic << " Limited:" << mIsLimited
             << " Min:" << GetDisplayMin() << " Max:" << GetDisplayMax() << " Step:" << mMoveStep
             << std::endl;
}

ModelWindow* RefinablePar::WXCreate(ModelWindow* parent)
{
   return WXCreate(parent, mName, 50, true, true);
}

ModelWindow* RefinablePar::WXCreate(ModelWindow* parent, const std::string& label, int width,
                                    bool hasRefineBox, bool hasLimitBox)
{
   if (mpWXField != nullptr)
      throw VarnexException("RefinablePar::WXCreate():" + mName +
                            " WXFieldRefPar already exists !");
   // mpWXField stays null here, so a later call can still create the field once a factory is
   // installed.
   if (gWindowFactories.refinablePar == nullptr)
      return nullptr;
   mpWXField =
       gWindowFactories.refinablePar(parent, label, *this, width, hasRefineBox, hasLimitBox);
   return mpWXField;
}

void RefinablePar::WXDestroy()
{
   // The member is cleared before the delete, so a field whose destructor calls WXDetach finds
   // nothing left to reset. With no field, the delete acts on null and does nothing.
   ModelWindow* field = mpWXField;
   mpWXField = nullptr;
   delete field;
}

} // namespace Varnex
