/*
 * Prints a powder pattern as a text table, one row per point, with 2theta in degrees and the
 * stream's flags and precision put back afterwards.
 */
#include <ostream>

#include "core/Angles.h"
#include "core/Format.h"
#include "diffraction/PowderPattern.h"

namespace Varnex
{

void PowderPattern::PrintObsCalc(std::ostream& os) const
{
   CrystVector<float> ttheta(mNbPoint);
   // In radians at first: with a minimum of 0.1 and a step of 0.01, point 5 lies at 0.15, about
   // 8.594 degrees.
   for (long i = 0; i < ttheta.GetNbElement(); ++i)
      ttheta(i) = static_cast<float>(i) * m2ThetaStep + m2ThetaMin;
   ttheta *= kRadToDegF;
   const CrystVector<float>* columns[] = {&ttheta, &mPowderPatternObs, &mPowderPatternObsSigma,
                                          &mPowderPatternCalc, &mPowderPatternWeight};
   const std::ios::fmtflags flags = os.flags();
   const std::streamsize precision = os.precision();
   os << "PowderPattern : " << GetName() << std::endl;
   os << "      2Theta      Obs          Sigma        Calc        Weight" << std::endl;
   for (long i = 0; i < ttheta.GetNbElement(); ++i)
   {
      // A column shorter than the point list is padded with blanks, never read past its end.
      for (const CrystVector<float>* column : columns)
         if (i < column->GetNbElement())
            os << FormatFloat((*column)(i), 12, 4);
         else
            os << "             ";
      os << std::endl;
   }
   os.flags(flags);
   os.precision(precision);
}

} // namespace Varnex
