/*
 * Chooses a window class by the run-time type of the object: the casts are tried in turn, the
 * first that succeeds decides, and the new window receives the object as its concrete type.
 */
#include "gui/objects/DiffractionWindows.h"

#include "diffraction/DiffractionDataSingleCrystal.h"
#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternBackground.h"
#include "diffraction/PowderPatternDiffraction.h"
#include "diffraction/Radiation.h"
#include "gui/objects/WXDiffractionSingleCrystal.h"
#include "gui/objects/WXPowderPattern.h"
#include "gui/objects/WXPowderPatternBackground.h"
#include "gui/objects/WXPowderPatternDiffraction.h"
#include "gui/objects/WXRadiation.h"

namespace Varnex
{

ModelWindow* MakeDiffractionWindow(wxWindow* parent, RefinableObj& obj)
{
   // A cast of a pointer gives null on a mismatch instead of throwing, so another kind falls
   // through to the next test.
   if (auto* pattern = dynamic_cast<PowderPattern*>(&obj))
      return new WXPowderPattern(parent, pattern);
   if (auto* data = dynamic_cast<DiffractionDataSingleCrystal*>(&obj))
      return new WXDiffractionSingleCrystal(parent, data);
   if (auto* radiation = dynamic_cast<Radiation*>(&obj))
      return new WXRadiation(parent, radiation);
   if (auto* background = dynamic_cast<PowderPatternBackground*>(&obj))
      return new WXPowderPatternBackground(parent, background);
   if (auto* phase = dynamic_cast<PowderPatternDiffraction*>(&obj))
      return new WXPowderPatternDiffraction(parent, phase);
   return nullptr;
}

} // namespace Varnex
