/*
 * Loads a pattern file into a PowderPattern. Each importer hands its file to the matching reader
 * and passes the finished result to SetPowderPatternFromFile, the one place that changes the
 * pattern. As the reader runs first, an exception it raises leaves the previous pattern untouched.
 * The shared step converts the grid to radians, takes the observed data, sets the weights, and
 * then marks dependent results as out of date.
 */
#include <cstdio>
#include <utility>

#include "core/Angles.h"
#include "core/InformUser.h"
#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternFileFormats.h"

namespace Varnex
{

void PowderPattern::SetPowderPatternFromFile(PowderPatternFileData data)
{
   // Taken before the intensities are moved out of data below.
   const long nb = data.mObs.GetNbElement();
   m2ThetaMin = static_cast<float>(data.m2ThetaMinDegree * kDegToRad);
   m2ThetaStep = static_cast<float>(data.m2ThetaStepDegree * kDegToRad);
   mNbPoint = static_cast<unsigned int>(nb);
   mPowderPatternObs = std::move(data.mObs);
   mPowderPatternWeight.Resize(nb);
   // Formats without sigmas leave this array empty, so its size differs from nb and the sigmas are
   // derived from the intensities instead.
   if (data.mSigma.GetNbElement() == nb)
      mPowderPatternObsSigma = std::move(data.mSigma);
   else
      SetSigmaToSqrtIobs();
   SetWeightToInvSigma2(0.001f);
   // Must follow the weighting above, which would otherwise overwrite these zeros.
   for (const long i : data.mUnmeasuredPoints)
   {
      mPowderPatternObsSigma(i) = 0.f;
      mPowderPatternWeight(i) = 0.f;
   }
   mClockPowderPatternPar.Tick();
   // The integrated observed values are sums of these points: rebuild them even when the grid
   // and the reflections stay where they were.
   mClockIntegrationIntervals.Reset();
   UpdateDisplay();
   char text[160];
   // The last angle is nb - 1 steps from the first: 201 points from 10 by 0.05 end at 20. snprintf
   // cuts the text to the buffer if needed.
   std::snprintf(text, sizeof(text),
                 "Imported powder pattern: %d points, 2theta=%7.3f -> %7.3f, step=%6.3f",
                 static_cast<int>(nb), m2ThetaMin * kRadToDeg,
                 (m2ThetaMin + static_cast<float>(nb - 1) * m2ThetaStep) * kRadToDeg,
                 m2ThetaStep * kRadToDeg);
   gInformUserHook(text);
}

void PowderPattern::ImportPowderPatternFullprof(const std::string& fileName)
{
   SetPowderPatternFromFile(ReadPowderPatternFullprof(fileName));
}

void PowderPattern::ImportPowderPatternFullprof4(const std::string& fileName)
{
   SetPowderPatternFromFile(ReadPowderPatternFullprof4(fileName));
}

void PowderPattern::ImportPowderPatternPSI_DMC(const std::string& fileName)
{
   SetPowderPatternFromFile(ReadPowderPatternPSI_DMC(fileName));
}

void PowderPattern::ImportPowderPatternILL_D1AD2B(const std::string& fileName)
{
   SetPowderPatternFromFile(ReadPowderPatternILL_D1AD2B(fileName));
}

void PowderPattern::ImportPowderPatternXdd(const std::string& fileName)
{
   SetPowderPatternFromFile(ReadPowderPatternXdd(fileName));
}

void PowderPattern::ImportPowderPatternSietronicsCPI(const std::string& fileName)
{
   SetPowderPatternFromFile(ReadPowderPatternSietronicsCPI(fileName));
}

void PowderPattern::ImportPowderPatternMultiDetectorLLBG42(const std::string& fileName)
{
   // Of the readers used here, this is the only one that fills mUnmeasuredPoints.
   SetPowderPatternFromFile(ReadPowderPatternMultiDetectorLLBG42(fileName));
}

void PowderPattern::ImportPowderPattern2ThetaObsSigma(const std::string& fileName, int nbSkip)
{
   SetPowderPatternFromFile(ReadPowderPattern2ThetaObsSigma(fileName, nbSkip));
}

void PowderPattern::ImportPowderPattern2ThetaObs(const std::string& fileName, int nbSkip)
{
   SetPowderPatternFromFile(ReadPowderPattern2ThetaObs(fileName, nbSkip));
}

} // namespace Varnex
