#ifndef VARNEX_DIFFRACTION_HKLFILEREADER_H
#define VARNEX_DIFFRACTION_HKLFILEREADER_H

#include <string>

#include "core/CrystVector.h"
#include "diffraction/TextDataReader.h"

namespace Varnex
{

// Observed reflections as read from a file, before they replace a data set's contents.
struct HklObservations
{
   CrystVector<long> mH, mK, mL;
   CrystVector<float> mIobs;
   // Empty when the file holds no sigmas.
   CrystVector<float> mSigma;
};

// Reads single-crystal reflection files: whitespace-separated records "h k l Iobs" or
// "h k l Iobs sigma", in free format (line breaks do not matter), lines of any length, or lines
// as SHELX writes them (HKLF 4: 3I4, 2F8.2, where the numbers may touch). A record 0 0 0 ends
// the list, as in SHELX files. Every value is checked: the indices must be whole numbers and
// the intensities and sigmas finite numbers. A failure raises VarnexException naming the caller,
// the file and the line; nothing is returned then, so the data set the caller fills stays as it
// was.
class HklFileReader
{
public:
   // Opens the file; a file that cannot be opened raises VarnexException with
   // caller + " : Error opening file for input:" + file name.
   HklFileReader(const std::string& fileName, const std::string& caller);

   // Discards whole lines (the header).
   void SkipLines(long nbLine);
   // The first nbRefl records, fewer when a 0 0 0 record ends the list first; anything after
   // them is not read.
   HklObservations Read(long nbRefl, bool withSigma);

private:
   // One record of blank-separated numbers, which may run over several lines.
   void ReadFreeRecord(long n, long nbRefl, int nbColumn, float* values);

   TextDataReader mReader;
};

} // namespace Varnex

#endif
