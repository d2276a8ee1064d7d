#ifndef VARNEX_DIFFRACTION_POWDERPATTERNFILEFORMATS_H
#define VARNEX_DIFFRACTION_POWDERPATTERNFILEFORMATS_H

#include <string>
#include <vector>

#include "core/CrystVector.h"

namespace Varnex
{

// More points than any diffractometer records: a count beyond it is a corrupt file, refused
// before anything is allocated for it.
constexpr long kMaxPowderPatternPoints = 10000000;

// The contents of one observed powder-pattern file, read and checked in full, so that a pattern
// takes them only once the whole file proved sound.
struct PowderPatternFileData
{
   // The even grid, in degrees as the files give it.
   float m2ThetaMinDegree = 0;
   float m2ThetaStepDegree = 0;
   CrystVector<float> mObs;
   // Empty when the format carries no standard deviations.
   CrystVector<float> mSigma;
   // Points the instrument did not measure (LLB G42 cells counted by no detector): weight 0.
   std::vector<long> mUnmeasuredPoints;
};

// One reader per format. Each opens the file (raising VarnexException with the importer's
// "Error opening file for input:" message followed by the file name when it cannot), reads whole
// lines of any length and checks every value. A file that is short, malformed or truncated, that
// gives a grid with a step that is not positive, fewer than 2 points or more than
// kMaxPowderPatternPoints, a negative sigma, or lacks a line its format requires, raises
// VarnexException naming the file and the line.
//
// Fullprof: line 1 begins with 2theta min, step and max; n = trunc((max - min)/step + 1.001)
// intensities follow.
PowderPatternFileData ReadPowderPatternFullprof(const std::string& fileName);
// Fullprof 4: line 1 as Fullprof, n = trunc((max - min)/step + 1.0001); then lines of ten
// 8-character fields alternate between intensities and sigmas, the last pair possibly short. A
// blank field is 0.
PowderPatternFileData ReadPowderPatternFullprof4(const std::string& fileName);
// PSI DMC: two header lines; 2theta min, step and max ahead of the rest of line 3;
// n = trunc((max - min + 0.001)/step) + 1; n intensities, then n sigmas.
PowderPatternFileData ReadPowderPatternPSI_DMC(const std::string& fileName);
// ILL D1A/D2B: three header lines; the count leads line 4; 2theta min and step lead line 5
// (what follows them there, the last angle, is not used); n intensities, then n sigmas.
PowderPatternFileData ReadPowderPatternILL_D1AD2B(const std::string& fileName);
// Xdd: one header line; 2theta min, step, max and three numbers not used;
// n = trunc((max - min)/step + 1.001) intensities.
PowderPatternFileData ReadPowderPatternXdd(const std::string& fileName);
// Sietronics CPI: one header line; 2theta min, max and step; any words up to "SCANDATA", then
// n = trunc((max - min)/step + 1.001) intensities.
PowderPatternFileData ReadPowderPatternSietronicsCPI(const std::string& fileName);
// LLB G42 multi-detector: one header line; eleven numbers (the 3rd the step, the 7th 2theta min)
// ahead of the rest of their line; then lines of 8-character fields "aabbbbbb" (a detectors, b
// the intensity, sigma = sqrt(|b|/a)), up to a line whose first number is negative. A point with
// a <= 0 is unmeasured.
PowderPatternFileData ReadPowderPatternMultiDetectorLLBG42(const std::string& fileName);
// Columns 2theta, intensity, sigma after nbSkip header lines, to the end of the file. The grid
// runs from the first 2theta to the last in n - 1 even steps; a 2theta off that grid by more
// than half a step is refused.
PowderPatternFileData ReadPowderPattern2ThetaObsSigma(const std::string& fileName, int nbSkip);
// The same with columns 2theta, intensity.
PowderPatternFileData ReadPowderPattern2ThetaObs(const std::string& fileName, int nbSkip);

} // namespace Varnex

#endif
