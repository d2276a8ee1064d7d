#ifndef VARNEX_CORE_REFINABLEPAR_H
#define VARNEX_CORE_REFINABLEPAR_H

#include <iosfwd>
#include <string>

#include "core/ModelWindow.h"
#include "core/RefinableObjClock.h"
#include "core/Restraint.h"

namespace Varnex
{

class RefinablePar;
class XMLCrystTag;

// One refinable parameter. It drives a float owned by its object, in internal units (radians,
// fractional coordinates, angstrom), and adds limits or a period, the fixed and used flags, the
// steps of random moves and derivatives, and the factor to display units.
class RefinablePar : public Restraint
{
public:
   // derivStepModel 0: the derivative step is absolute; any other value: relative to the value.
   RefinablePar(const std::string& name, float* value, float min, float max, const RefParType* type,
                int derivStepModel, bool isLimited, bool isFixed, bool isUsed, bool isPeriodic,
                float displayScale, float period);
   // A copy drives the same float and ticks the same clock, but never takes the window field:
   // the field belongs to the original.
   RefinablePar(const RefinablePar& old);
   RefinablePar& operator=(const RefinablePar&) = delete;
   ~RefinablePar() override;

   float GetValue() const { return *mpValue; }
   const float* GetPointer() const { return mpValue; }
   // Sets even a fixed parameter.
   void SetValue(float value);
   float GetDisplayValue() const { return *mpValue * mDisplayScale; }
   void SetDisplayValue(float value);
   // The operation of random moves and derivatives: nothing when fixed.
   void ShiftBy(float delta);
   // Nothing when fixed or when the value already equals x.
   void ShiftTo(float value);

   float GetMin() const { return mMin; }
   float GetMax() const { return mMax; }
   float GetDisplayMin() const { return mMin * mDisplayScale; }
   float GetDisplayMax() const { return mMax * mDisplayScale; }
   // Neither moves the current value into the new range.
   void SetDisplayMin(float min);
   void SetDisplayMax(float max);
   // min = value + a, max = value + b, then limited; the value itself is not clamped now.
   void SetLimitsAroundValue(float a, float b);

   bool IsLimited() const { return mIsLimited; }
   void SetLimited(bool isLimited);
   bool IsUsed() const { return mIsUsed; }
   void SetUsed(bool isUsed);
   bool IsPeriodic() const { return mIsPeriodic; }
   void SetPeriodic(bool isPeriodic, float period);
   float GetPeriod() const { return mPeriod; }
   bool IsFixed() const { return mIsFixed; }
   void SetFixed(bool isFixed) { mIsFixed = isFixed; }

   float GetMoveStep() const { return mMoveStep; }
   void SetMoveStep(float step) { mMoveStep = step; }
   float GetDerivStep() const;
   void SetDerivStep(float step);
   float GetDisplayScale() const { return mDisplayScale; }

   const std::string& GetName() const { return mName; }
   void SetName(const std::string& name) { mName = name; }
   // Name, limits, flags, period, steps, step model and display scale; not the type, the driven
   // float, the clock or the field. No tick.
   void CopyAttributes(const RefinablePar& old);

   void Print() const;

   // The "Par" element on one line, without line end: the caller adds it. Limits and value are
   // in display units, with 9 significant digits so that they read back unchanged.
   void XMLOutput(std::ostream& os, const std::string& name, int indent) const;
   void XMLOutput(std::ostream& os, int indent) const;
   // Reads the element whose opening tag the parent read (and chose this parameter by its
   // "Name"), up to and including its end tag.
   void XMLInput(std::istream& is, const XMLCrystTag& tag);

   // Several parameters may share one clock; the clock is owned elsewhere.
   void AttachClock(RefinableObjClock& clock) { mpClock = &clock; }
   void TickClock()
   {
      if (mpClock != nullptr)
         mpClock->Tick();
   }

   // Creates the parameter's field under the parent; null when no GUI is present. The field is
   // the parameter's from then on: it goes when the parameter goes.
   ModelWindow* WXCreate(ModelWindow* parent);
   // The same with a label of the window's own, a width and the refine and limit boxes.
   ModelWindow* WXCreate(ModelWindow* parent, const std::string& label, int width,
                         bool hasRefineBox, bool hasLimitBox);
   ModelWindow* WXGet() const { return mpWXField; }
   void WXDestroy();
   // Forgets the field without deleting it (the field calls this when it is destroyed first).
   void WXDetach() { mpWXField = nullptr; }

private:
   void ApplyBounds();
   // The limits of a "Par" element, in display units; refused when the minimum lies above the
   // maximum.
   void ApplyReadLimits(bool hasMin, float displayMin, bool hasMax, float displayMax);

   std::string mName;
   float* mpValue;
   float mMin;
   float mMax;
   bool mIsLimited;
   bool mIsFixed;
   bool mIsUsed;
   bool mIsPeriodic;
   float mPeriod;
   float mMoveStep;
   float mDerivStep;
   int mDerivStepModel;
   float mDisplayScale;
   RefinableObjClock* mpClock = nullptr;
   ModelWindow* mpWXField = nullptr;
};

} // namespace Varnex

#endif
