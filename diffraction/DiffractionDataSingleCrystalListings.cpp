/*
 * Prints a crystal's reflection list to the console, with or without calculated intensities, and
 * writes it to a text file. The two listings that need calculated values call CalcIcalc before
 * they read mIcalc, the structure factors or the angles. Console output goes through a guard that
 * puts the stream's settings back, and columns that may be shorter than the reflection count are
 * padded with zeros. The file version hands its formatting to WriteFileSafely as a callback and
 * turns a failed write into an exception.
 */
#include <fstream>
#include <iostream>

#include "core/Angles.h"
#include "core/Format.h"
#include "core/SaveAll.h"
#include "core/VarnexException.h"
#include "diffraction/DiffractionDataSingleCrystal.h"

namespace Varnex
{

namespace
{
// The listings' formatters leave fixed-point settings on the stream; later output must not
// depend on which listing ran before.
class FormatRestorer
{
public:
   // Takes its snapshot on construction, so it has to be created before the first formatted output
   // it is meant to undo.
   explicit FormatRestorer(std::ostream& os)
       : mStream(os), mFlags(os.flags()), mPrecision(os.precision())
   {
   }
   ~FormatRestorer()
   {
      mStream.flags(mFlags);
      mStream.precision(mPrecision);
   }
   // A copy would put the old settings back a second time, at its own, possibly later,
   // destruction.
   FormatRestorer(const FormatRestorer&) = delete;
   FormatRestorer& operator=(const FormatRestorer&) = delete;

private:
   // Held by reference, so the stream has to outlive the restorer.
   std::ostream& mStream;
   std::ios::fmtflags mFlags;
   std::streamsize mPrecision;
};

// n values: the vector's own, 0 where it has none (a list set without observations).
template <class T> CrystVector<float> Column(const CrystVector<T>& v, long n)
{
   // With n = 3 and v holding 5 and 7, the column is 5, 7, 0; elements of v beyond n are dropped.
   CrystVector<float> c(n);
   for (long i = 0; i < n; ++i)
      c(i) = i < v.GetNbElement() ? static_cast<float>(v(i)) : 0.f;
   return c;
}

CrystVector<float> Degrees(const CrystVector<float>& theta)
{
   // Scales a copy because the caller's angles have to stay in radians.
   CrystVector<float> deg = theta;
   deg *= kRadToDegF;
   return deg;
}
} // namespace

void DiffractionDataSingleCrystal::PrintObsData() const
{
   const CrystVector<float>& s = GetSinThetaOverLambda();
   FormatRestorer restorer(std::cout);
   std::cout << "DiffractionData : " << GetName() << std::endl;
   std::cout << "Number of observed reflections : " << mNbRefl << std::endl;
   std::cout << "       H        K        L     Iobs        Sigma       sin(theta)/lambda)"
             << std::endl;
   // These are the vectors' own lengths, taken before Column pads them, so a list without
   // observations shows up here as 0 even though its rows below print zeros.
   std::cout << mH.GetNbElement() << std::endl
             << mK.GetNbElement() << std::endl
             << mL.GetNbElement() << std::endl
             << mIobs.GetNbElement() << std::endl
             << mSigma.GetNbElement() << std::endl
             << s.GetNbElement() << std::endl;
   std::cout << FormatVertVectorHKLFloats<float>(mH, mK, mL, Column(mIobs, mNbRefl),
                                                 Column(mSigma, mNbRefl), s, 12, 4);
}

void DiffractionDataSingleCrystal::PrintObsCalcData() const
{
   // Runs before the first output, so an exception from it leaves no half-printed listing.
   CalcIcalc();
   FormatRestorer restorer(std::cout);
   std::cout << "DiffractionData : " << GetName() << std::endl;
   std::cout << " Scale Factor : " << mScaleFactor << std::endl;
   std::cout << "Number of observed reflections : " << mNbRefl << std::endl;
   std::cout << "       H        K        L     Iobs        Sigma       Icalc  "
             << "      multiplicity     Theta      SiThSL       Re(F)     Im(F)    Weight"
             << std::endl;
   std::cout << FormatVertVectorHKLFloats<float>(
       mH, mK, mL, Column(mIobs, mNbRefl), Column(mSigma, mNbRefl), mIcalc,
       Column(mMultiplicity, mNbRefl), Degrees(GetTheta()), GetSinThetaOverLambda(),
       GetFhklCalcReal(), GetFhklCalcImag(), Column(mWeight, mNbRefl), 12, 4);
}

void DiffractionDataSingleCrystal::SaveHKLIobsIcalc(const std::string& fileName) const
{
   CalcIcalc();
   const CrystVector<float> theta = Degrees(GetTheta());
   const SaveResult written = WriteFileSafely(
       fileName,
       [&](std::ostream& os)
       {
          // Without observations the Iobs column is left out rather than filled with zeros, so
          // rows have eight columns instead of nine and a reader of the file has to go by the
          // header line.
          if (mHasObservedData)
          {
             os << "#    H        K        L      Iobs   Icalc    theta"
                << " sin(theta)/lambda  Re(F)   Im(F)" << std::endl;
             os << FormatVertVectorHKLFloats<float>(mH, mK, mL, mIobs, mIcalc, theta,
                                                    GetSinThetaOverLambda(), GetFhklCalcReal(),
                                                    GetFhklCalcImag(), 12, 4);
          }
          else
          {
             os << "#    H        K        L      Icalc    theta  sin(theta)/lambda"
                << "  Re(F)   Im(F)" << std::endl;
             os << FormatVertVectorHKLFloats<float>(mH, mK, mL, mIcalc, theta,
                                                    GetSinThetaOverLambda(), GetFhklCalcReal(),
                                                    GetFhklCalcImag(), 12, 4);
          }
       });
   if (!written)
      throw VarnexException("DiffractionDataSingleCrystal::SaveHKLIobsIcalc() : Error opening "
                            "file for output:" +
                            fileName + " (" + written.GetReason() + ")");
}

} // namespace Varnex
