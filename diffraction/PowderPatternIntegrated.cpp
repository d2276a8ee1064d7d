#include "core/VarnexException.h"
#include "diffraction/PowderPattern.h"

namespace Varnex
{

namespace
{
[[noreturn]] void RefuseIntegratedCost(const std::string& function)
{
   throw VarnexException("PowderPattern::" + function +
                         ": the integrated cost is not available in this version; set the "
                         "option \"Use Integrated Profiles\" to \"No\".");
}
} // namespace

void PowderPattern::FitScaleFactorForIntegratedRw() const
{
   RefuseIntegratedCost("FitScaleFactorForIntegratedRw()");
}

float PowderPattern::GetChi2Integrated() const
{
   RefuseIntegratedCost("GetChi2()");
}

} // namespace Varnex
