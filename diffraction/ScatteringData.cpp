/*
 * Keeps the reflection list of one data set and what follows from it, such as theta,
 * expected-intensity factors and multiplicities. A crystal must be assigned first; the indices
 * then come from SetHKL or from GenHKLFullSpace, which checks the request, fills a box of indices,
 * sorts and cuts it, and removes absent reflections, merging equivalents on request. Changes to
 * the list pass through PrepareHKLArrays, which resizes the dependent arrays and ticks the index
 * clock. Theta is recomputed on demand when that clock, the wavelength's or the lattice's is
 * newer.
 */
#include "diffraction/ScatteringData.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <ostream>
#include <string>

#include "core/Angles.h"
#include "core/Format.h"
#include "core/InformUser.h"
#include "core/VarnexException.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPower.h"
#include "crystal/SpaceGroup.h"
#include "diffraction/Radiation.h"

namespace Varnex
{

namespace
{
// The merge keeps the member with the largest (sign sum, h, k, l): the sign sum counts positive
// indices slightly below 1 and negative ones slightly above, so (1,0,0) beats (-1,0,0).
struct ReflectionKey
{
   // KeyOf fills these fields by position, so their order matters there.
   long signSum, h, k, l;
   // Compares field by field, the sign sum first. Two different index triples never tie, so the
   // member kept does not depend on the order in which a group is visited.
   bool operator>(const ReflectionKey& o) const
   {
      if (signSum != o.signSum)
         return signSum > o.signSum;
      if (h != o.h)
         return h > o.h;
      if (k != o.k)
         return k > o.k;
      return l > o.l;
   }
};

ReflectionKey KeyOf(long h, long k, long l)
{
   // The 0.001 avoids 0/0 for a zero index and decides how the sum truncates: (1,1,1) gives 2.997
   // and so 2, (1,1,0) gives 1, (1,0,0) and (1,-1,0) give 0, and (-1,0,0) gives -1.001 and so -1.
   const auto sign = [](long x) { return x / std::fabs(x + 0.001); };
   return {static_cast<long>(std::trunc(sign(h) + sign(k) + sign(l))), h, k, l};
}

// Restores a stream's format flags, precision and fill when a listing is done.
class StreamStateSaver
{
public:
   explicit StreamStateSaver(std::ostream& os)
       : mOs(os), mFlags(os.flags()), mPrecision(os.precision()), mFill(os.fill())
   {
   }
   // Runs on every way out of a listing, also when an exception passes through. The stream must
   // outlive this object, which holds only a reference to it.
   ~StreamStateSaver()
   {
      mOs.flags(mFlags);
      mOs.precision(mPrecision);
      mOs.fill(mFill);
   }
   StreamStateSaver(const StreamStateSaver&) = delete;
   StreamStateSaver& operator=(const StreamStateSaver&) = delete;

private:
   std::ostream& mOs;
   std::ios_base::fmtflags mFlags;
   std::streamsize mPrecision;
   char mFill;
};
} // namespace

ScatteringData::ScatteringData()
{
   InitGlobalBisoPar();
}

// The base is built empty, so the copy registers its own "Global Biso" parameter on its own value
// below. Derived arrays are rebuilt from the indices instead of copied, which needs the crystal: a
// source without one gives a copy without reflections.
ScatteringData::ScatteringData(const ScatteringData& old)
    : RefinableObj(), ScatteringDataView(), mNbRefl(0), mpCrystal(old.mpCrystal),
      mpCrystalObj(old.mpCrystalObj), mGlobalBiso(old.mGlobalBiso), mUseFastCalc(old.mUseFastCalc),
      mIgnoreImagScattFact(old.mIgnoreImagScattFact), mMaxSinThetaOvLambda(old.mMaxSinThetaOvLambda)
{
   if (mpCrystal != nullptr)
   {
      // A client, so that the copy too hears of the crystal's destruction.
      mpCrystal->RegisterClient(*this);
      ScatteringData::SetHKL(old.mH, old.mK, old.mL);
   }
   // The calculated intensities of a copy read the multiplicities too.
   mMultiplicity = old.mMultiplicity;
   InitGlobalBisoPar();
}

ScatteringData::~ScatteringData()
{
   // Without this the crystal would later notify a destroyed object.
   if (mpCrystal != nullptr)
      mpCrystal->UnregisterClient(*this);
}

// Recognises the crystal by comparing addresses only, through the base pointer stored in
// SetCrystal, and makes no call on the object being destroyed. The indices stay, but theta cannot
// be computed again until another crystal is set.
void ScatteringData::ForgetDestroyedObject(const RefinableObj& obj)
{
   if (mpCrystalObj == nullptr || &obj != mpCrystalObj)
      return;
   mpCrystal = nullptr;
   mpCrystalObj = nullptr;
   // Nothing computed from that crystal may be taken for current by the next one, which could
   // even reuse the addresses of its scattering powers.
   mpComponentList = nullptr;
   mLastComponentList.Reset();
   mPowerIndex.Resize(0);
   mNbDistinctPower = 0;
   mNeedResonant = mNeedTemperatureFactor = mNeedScattFactor = mNeedGeomStructFactor =
       mNeedStructFactor = true;
   mClockTheta.Reset();
   mClockGeomStructFactor.Reset();
   mClockStructFactor.Reset();
   mClockScattFactor.Reset();
   mClockSymmetryFactors.Reset();
   // A count that no reflection list can have.
   mNbReflSymmetryFactors = -1;
}

void ScatteringData::InitGlobalBisoPar()
{
   RefinablePar par("Global Biso", &mGlobalBiso, -1.f, 1.f, gParTypeIsotropic, 0, true, true, true,
                    false, 1.f, 1.f);
   par.SetDerivStep(1e-4f);
   par.AttachClock(mClockGlobalBiso);
   AddPar(par);
}

const Crystal& ScatteringData::GetCrystal() const
{
   if (mpCrystal == nullptr)
      throw VarnexException("ScatteringData::GetCrystal(): no crystal assigned yet to this "
                            "ScatteringData object.");
   return *mpCrystal;
}

// Shares the null check of the const overload; the cast is sound because mpCrystal points to a
// non-const Crystal.
Crystal& ScatteringData::GetCrystal()
{
   return const_cast<Crystal&>(static_cast<const ScatteringData*>(this)->GetCrystal());
}

void ScatteringData::SetHKL(const CrystVector<float>& h, const CrystVector<float>& k,
                            const CrystVector<float>& l)
{
   // The expected-intensity factors need the crystal's space group.
   if (mpCrystal == nullptr)
      throw VarnexException("ScatteringData::SetHKL(): no crystal assigned yet to this "
                            "ScatteringData object.");
   if (k.GetNbElement() != h.GetNbElement() || l.GetNbElement() != h.GetNbElement())
      throw VarnexException("ScatteringData::SetHKL(): the h, k and l vectors differ in length.");
   // Nothing is changed before this point, so a refused call leaves the old list in place.
   mNbRefl = h.GetNbElement();
   mH = h;
   mK = k;
   mL = l;
   mClockHKL.Tick();
   PrepareHKLArrays();
}

// Brings each array that depends on the indices to the length mNbRefl. Callers set mNbRefl, mH, mK
// and mL to matching lengths first. Calculated values are zeroed, as they belonged to the previous
// list.
void ScatteringData::PrepareHKLArrays()
{
   mFhklCalcReal.Resize(mNbRefl);
   mFhklCalcImag.Resize(mNbRefl);
   mFhklCalcSq.Resize(mNbRefl);
   mFhklCalcReal = 0.f;
   mFhklCalcImag = 0.f;
   mFhklCalcSq = 0.f;
   mIntH.Resize(mNbRefl);
   mIntK.Resize(mNbRefl);
   mIntL.Resize(mNbRefl);
   mTwoPiH.Resize(mNbRefl);
   mTwoPiK.Resize(mNbRefl);
   mTwoPiL.Resize(mNbRefl);
   for (long i = 0; i < mNbRefl; ++i)
   {
      // The cast cuts toward zero, so the indices are expected to hold whole numbers.
      mIntH(i) = static_cast<long>(mH(i));
      mIntK(i) = static_cast<long>(mK(i));
      mIntL(i) = static_cast<long>(mL(i));
      mTwoPiH(i) = mH(i) * kTwoPiF;
      mTwoPiK(i) = mK(i) * kTwoPiF;
      mTwoPiL(i) = mL(i) * kTwoPiF;
   }
   // Starts with the whole list in use; GetNbReflBelowMaxSinThetaOvLambda corrects the count at
   // its next call.
   mNbReflUsed = mNbRefl;
   mExpectedIntensityFactor.Resize(mNbRefl);
   // An empty list needs no space group, and so no crystal.
   if (mNbRefl > 0)
   {
      const SpaceGroup& sg = GetCrystal().GetSpaceGroup();
      for (long i = 0; i < mNbRefl; ++i)
         mExpectedIntensityFactor(i) = sg.GetExpectedIntensityFactor(mH(i), mK(i), mL(i));
   }
   // Makes theta older than the indices, so CalcSinThetaLambda recomputes it at the next request.
   mClockHKL.Tick();
}

void ScatteringData::SetCrystal(Crystal& crystal)
{
   // A data set belongs to one crystal: leaving the previous one keeps it from calling back.
   if (mpCrystal != nullptr && mpCrystal != &crystal)
   {
      RemoveSubObject(*mpCrystal);
      mpCrystal->UnregisterClient(*this);
   }
   mpCrystal = &crystal;
   mpCrystalObj = &crystal;
   AddSubObject(crystal);
   crystal.RegisterClient(*this);
   // Structure factors computed with the previous crystal must not pass for current.
   mClockGeomStructFactor.Reset();
   mClockStructFactor.Reset();
}

const CrystVector<float>& ScatteringData::GetReflX() const
{
   CalcSinThetaLambda();
   return mReflX;
}

const CrystVector<float>& ScatteringData::GetReflY() const
{
   CalcSinThetaLambda();
   return mReflY;
}

const CrystVector<float>& ScatteringData::GetReflZ() const
{
   CalcSinThetaLambda();
   return mReflZ;
}

const CrystVector<float>& ScatteringData::GetSinThetaOverLambda() const
{
   CalcSinThetaLambda();
   return mSinThetaOverLambda;
}

const CrystVector<float>& ScatteringData::GetTheta() const
{
   CalcSinThetaLambda();
   return mTheta;
}

CrystVector<float> ScatteringData::GetWavelength() const
{
   return GetRadiation().GetWavelength();
}

int ScatteringData::GetRadiationType() const
{
   return GetRadiation().GetRadiationType();
}

void ScatteringData::SetIgnoreImagScattFact(bool ignore)
{
   // The flag also decides which reflections MergeEquivalentReflections joins; a list that already
   // exists is not regrouped here.
   mIgnoreImagScattFact = ignore;
   mClockGeomStructFactor.Reset();
   mClockStructFactor.Reset();
}

void ScatteringData::SetMaxSinThetaOvLambda(float max)
{
   // No clock is ticked here: GetNbReflBelowMaxSinThetaOvLambda checks its cached count against
   // the new limit and ticks its clock only if the count changes.
   mMaxSinThetaOvLambda = max;
}

// Fills the Cartesian reciprocal coordinates, sin(theta)/lambda and theta together under one
// clock. It throws on an empty list, so callers that may have emptied the list test mNbRefl first.
void ScatteringData::CalcSinThetaLambda() const
{
   if (mpCrystal == nullptr)
      throw VarnexException(Described() + " has no crystal yet: sin(theta)/lambda cannot be "
                                          "computed");
   if (mNbRefl == 0)
      throw VarnexException(Described() + " holds no reflections: sin(theta)/lambda cannot be "
                                          "computed");
   const Radiation& radiation = GetRadiation();
   // The result must be strictly newer than all three inputs; a tie recomputes.
   if (mClockTheta > radiation.GetClockWavelength() && mClockTheta > mClockHKL &&
       mClockTheta > mpCrystal->GetClockLatticePar())
      return;
   // Checked before anything is recomputed, so that a failure leaves the previous values.
   const float lambda = radiation.GetWavelength()(0);
   if (!(lambda > 0))
      throw VarnexException("Wavelength not given in ScatteringData::CalcSinThetaLambda() !");
   mSinThetaOverLambda.Resize(mNbRefl);
   mReflX.Resize(mNbRefl);
   mReflY.Resize(mNbRefl);
   mReflZ.Resize(mNbRefl);
   const CrystMatrix<float>& b = mpCrystal->GetBMatrix();
   for (long i = 0; i < mNbRefl; ++i)
   {
      const float h = mH(i), k = mK(i), l = mL(i);
      mReflX(i) = b(0, 0) * h + b(0, 1) * k + b(0, 2) * l;
      mReflY(i) = b(1, 0) * h + b(1, 1) * k + b(1, 2) * l;
      mReflZ(i) = b(2, 0) * h + b(2, 1) * k + b(2, 2) * l;
      // Half the length of the reciprocal vector, 1/(2d), which equals sin(theta)/lambda by
      // Bragg's law.
      mSinThetaOverLambda(i) =
          0.5f * std::sqrt(mReflX(i) * mReflX(i) + mReflY(i) * mReflY(i) + mReflZ(i) * mReflZ(i));
   }
   mTheta.Resize(mNbRefl);
   for (long i = 0; i < mNbRefl; ++i)
   {
      const float sinTheta = mSinThetaOverLambda(i) * lambda;
      // A reflection out of reach at this wavelength gets theta = pi, where asin would give NaN.
      // At 1.54 A, 0.5 gives a sine of 0.77 and theta of about 0.879, while 0.7 gives 1.078 and
      // therefore pi.
      mTheta(i) = sinTheta > 1 ? kPiF : std::asin(sinTheta);
   }
   mClockTheta.Tick();
}

// Orders the list by rising sin(theta)/lambda, drops (0,0,0) and, for a positive maxTheta, cuts
// the list there. Multiplicities are not reordered, so BuildReflectionList sets them only after
// this call.
CrystVector<long> ScatteringData::SortReflections(float maxTheta)
{
   CalcSinThetaLambda();
   CrystVector<long> order = GetSortedIndices(mSinThetaOverLambda);
   // Copies, because the loop below overwrites the indices while it still reads them in sorted
   // order.
   const CrystVector<long> oldH = mIntH, oldK = mIntK, oldL = mIntL;
   // The origin has length zero and so sorts to the front.
   const long skip = mSinThetaOverLambda(order(0)) == 0 ? 1 : 0;
   mNbRefl -= skip;
   for (long j = 0; j < mNbRefl; ++j)
   {
      const long from = order(j + skip);
      mH(j) = static_cast<float>(oldH(from));
      mK(j) = static_cast<float>(oldK(from));
      mL(j) = static_cast<float>(oldL(from));
   }
   mH.ResizeKeepContents(mNbRefl);
   mK.ResizeKeepContents(mNbRefl);
   mL.ResizeKeepContents(mNbRefl);
   PrepareHKLArrays();
   // CalcSinThetaLambda would throw on an empty list.
   if (mNbRefl == 0)
      return order;
   CalcSinThetaLambda();
   if (maxTheta > 0)
   {
      // The cut is made in sin(theta)/lambda, the sorted quantity: 30 degrees at 1 A gives 0.5. A
      // reflection exactly at the limit is dropped.
      const float limit = std::sin(maxTheta) / GetRadiation().GetWavelength()(0);
      long i = 0;
      while (i < mNbRefl && mSinThetaOverLambda(i) < limit)
         ++i;
      if (i < mNbRefl)
      {
         mNbRefl = i;
         mH.ResizeKeepContents(i);
         mK.ResizeKeepContents(i);
         mL.ResizeKeepContents(i);
         order.ResizeKeepContents(i);
         PrepareHKLArrays();
      }
   }
   return order;
}

// Compacts the list in place: nb never passes i, so no entry is overwritten before it is read. The
// result holds the former positions of the kept reflections, followed by zeros up to the former
// length.
CrystVector<long> ScatteringData::RemoveExtinctReflections()
{
   const SpaceGroup& sg = GetCrystal().GetSpaceGroup();
   // Multiplicities move along only if they belong to this list, judged by their length; otherwise
   // they are left alone.
   const bool withMultiplicity = mMultiplicity.GetNbElement() == mNbRefl;
   CrystVector<long> kept(mNbRefl);
   kept = 0;
   long nb = 0;
   for (long i = 0; i < mNbRefl; ++i)
   {
      if (sg.IsSystematicallyAbsent(mH(i), mK(i), mL(i)))
         continue;
      kept(nb) = i;
      mH(nb) = mH(i);
      mK(nb) = mK(i);
      mL(nb) = mL(i);
      if (withMultiplicity)
         mMultiplicity(nb) = mMultiplicity(i);
      ++nb;
   }
   mNbRefl = nb;
   mH.ResizeKeepContents(nb);
   mK.ResizeKeepContents(nb);
   mL.ResizeKeepContents(nb);
   if (withMultiplicity)
      mMultiplicity.ResizeKeepContents(nb);
   PrepareHKLArrays();
   return kept;
}

std::string ScatteringData::Described() const
{
   return GetClassName() + " \"" + GetName() + "\"";
}

void ScatteringData::GenHKLFullSpace(float maxTheta, bool useMultiplicity)
{
   gInformUserHook("Generating Full HKL list...");
   // Must come first: the steps after it divide by the wavelength and use the crystal without
   // checking either. Both checks run before the old list is touched.
   CheckReflectionListRequest(maxTheta);
   const std::string refusal = ReflectionListRefusal(maxTheta, useMultiplicity);
   if (!refusal.empty())
      throw VarnexException(refusal);
   // By now the previous list has been replaced, so this failure leaves the data set without
   // reflections.
   if (!BuildReflectionList(maxTheta, useMultiplicity))
      throw VarnexException(Described() + ": no reflection of crystal \"" + mpCrystal->GetName() +
                            "\" lies below theta = " + std::to_string(maxTheta * kRadToDegF) +
                            " deg at the wavelength " +
                            std::to_string(GetRadiation().GetWavelength()(0)) +
                            " A; the angular range is empty or the cell is degenerate");
   char text[100];
   std::snprintf(text, sizeof(text), "Generating Full HKL list...Done (kept %d reflections)",
                 static_cast<int>(mNbRefl));
   gInformUserHook(text);
}

void ScatteringData::CheckReflectionListRequest(float maxTheta) const
{
   // The comparisons below are negated so that a NaN wavelength or theta limit is refused as well.
   const float lambda = GetRadiation().GetWavelength()(0);
   if (mpCrystal == nullptr)
      throw VarnexException(Described() + " has no crystal yet: no reflection list can be made");
   // Below 0.01 A no diffraction experiment exists, and the list would not fit in memory.
   if (!(lambda > 0.01f))
      throw VarnexException(Described() + ": the wavelength " + std::to_string(lambda) +
                            " A is too small for a reflection list (at least 0.01 A)");
   // Beyond pi/2 theta has no meaning, and at or below 0 nothing is left.
   if (!(maxTheta > 0) || maxTheta > kHalfPiF)
      throw VarnexException(Described() + ": the theta limit " +
                            std::to_string(maxTheta * kRadToDegF) +
                            " deg must lie above 0 and at most 90 deg");
}

// Finds how far each index must run to reach maxTheta. An index is at most the cell length times 2
// sin(theta)/lambda, and the added 1 keeps the truncation from cutting a reachable value: 5.43 A
// at 1.54 A and 90 degrees gives 8.05, so the index runs from -8 to 8.
ScatteringData::IndexBox ScatteringData::GetIndexBox(float maxTheta) const
{
   const float sinMax = std::sin(maxTheta);
   const float lambda = GetRadiation().GetWavelength()(0);
   IndexBox box;
   for (int i = 0; i < 3; ++i)
      box.max[i] = static_cast<long>(mpCrystal->LatticePar(i) * sinMax / lambda * 2 + 1);
   // Counted in floating point, since the product could overflow a long for a huge cell. With 8 on
   // each axis it is 17 * 17 * 17 = 4913.
   box.nbIndex = (2. * box.max[0] + 1) * (2. * box.max[1] + 1) * (2. * box.max[2] + 1);
   return box;
}

// Tests in order of cost: the box size is plain arithmetic, and the counting pass runs only if
// equivalents are to be merged and the box alone does not settle the matter. GenHKLFullSpace
// throws the text if there is one.
std::string ScatteringData::ReflectionListRefusal(float maxTheta, bool useMultiplicity) const
{
   // The box of indices is searched whole.
   const IndexBox box = GetIndexBox(maxTheta);
   if (box.nbIndex > kMaxNbReflectionSearched)
      return Described() +
             ": a reflection list up to theta = " + std::to_string(maxTheta * kRadToDegF) +
             " deg would search " + std::to_string(static_cast<long long>(box.nbIndex)) +
             " reflections, more than the " +
             std::to_string(static_cast<long long>(kMaxNbReflectionSearched)) +
             " that fit in memory; the cell of crystal \"" + mpCrystal->GetName() +
             "\" or the angular range is too large for the wavelength";
   // Grouping equivalent reflections compares each with its neighbours in theta: a list this
   // long would take hours. A box no larger than the cap cannot hold more.
   if (!useMultiplicity || box.nbIndex <= kMaxNbReflectionGrouped)
      return "";
   const long nbBelow = CountReflectionsBelow(maxTheta, box);
   if (nbBelow <= kMaxNbReflectionGrouped)
      return "";
   return Described() + ": " + std::to_string(nbBelow) + " reflections of crystal \"" +
          mpCrystal->GetName() + "\" lie below theta = " + std::to_string(maxTheta * kRadToDegF) +
          " deg, more than the " + std::to_string(static_cast<long>(kMaxNbReflectionGrouped)) +
          " a powder pattern can use; the cell or the angular range is too large";
}

// Walks the same box as FillIndexBox without storing anything, so a list that is too long is found
// before memory is spent on it. It relies on maxTheta being positive; otherwise the origin would
// not be counted and the final subtraction would be off.
long ScatteringData::CountReflectionsBelow(float maxTheta, const IndexBox& box) const
{
   // The arithmetic of CalcSinThetaLambda and of the cut in SortReflections, so that the count
   // is the length the list would have before the merge.
   const float limit = std::sin(maxTheta) / GetRadiation().GetWavelength()(0);
   const CrystMatrix<float>& b = mpCrystal->GetBMatrix();
   long nb = 0;
   for (long ih = box.max[0]; ih >= -box.max[0]; --ih)
      for (long ik = box.max[1]; ik >= -box.max[1]; --ik)
         for (long il = box.max[2]; il >= -box.max[2]; --il)
         {
            const float h = static_cast<float>(ih), k = static_cast<float>(ik),
                        l = static_cast<float>(il);
            const float x = b(0, 0) * h + b(0, 1) * k + b(0, 2) * l;
            const float y = b(1, 0) * h + b(1, 1) * k + b(1, 2) * l;
            const float z = b(2, 0) * h + b(2, 1) * k + b(2, 2) * l;
            if (0.5f * std::sqrt(x * x + y * y + z * z) < limit)
               ++nb;
         }
   // (0,0,0) is dropped by the sort.
   return nb - 1;
}

// Stores the whole box from the highest indices down, so a box of 1 on each axis gives 27 entries
// from (1,1,1) to (-1,-1,-1). The cast to long relies on ReflectionListRefusal having capped the
// size.
void ScatteringData::FillIndexBox(const IndexBox& box)
{
   const long nb = static_cast<long>(box.nbIndex);
   CrystVector<float> h(nb), k(nb), l(nb);
   long n = 0;
   for (long ih = box.max[0]; ih >= -box.max[0]; --ih)
      for (long ik = box.max[1]; ik >= -box.max[1]; --ik)
         for (long il = box.max[2]; il >= -box.max[2]; --il)
         {
            h(n) = static_cast<float>(ih);
            k(n) = static_cast<float>(ik);
            l(n) = static_cast<float>(il);
            ++n;
         }
   SetHKL(h, k, l);
}

bool ScatteringData::BuildReflectionList(float maxTheta, bool useMultiplicity)
{
   // The box reaches beyond the limit at its corners and edges; the sort cuts it back to maxTheta.
   FillIndexBox(GetIndexBox(maxTheta));
   SortReflections(maxTheta);
   if (mNbRefl == 0)
      return false;
   if (useMultiplicity)
      MergeEquivalentReflections();
   else
   {
      // Set before the absent reflections go, so that RemoveExtinctReflections shortens the
      // multiplicities with the list.
      mMultiplicity.Resize(mNbRefl);
      mMultiplicity = 1;
      RemoveExtinctReflections();
   }
   mClockHKL.Tick();
   return true;
}

// Replaces each group of equivalent reflections by one representative and its member count. It
// needs the list sorted by theta, because equivalents share the same theta and are sought only
// among close neighbours. If a cubic group makes the six reflections of type (1,0,0) equivalent,
// they become (1,0,0) with multiplicity 6.
void ScatteringData::MergeEquivalentReflections()
{
   const SpaceGroup& sg = mpCrystal->GetSpaceGroup();
   const CrystVector<float> theta = GetTheta();
   std::vector<bool> treated(mNbRefl, false);
   CrystVector<int> multiplicity(mNbRefl);
   // Kept apart from mH, mK and mL, which the search still reads while groups are being formed.
   CrystVector<float> repH(mNbRefl), repK(mNbRefl), repL(mNbRefl);
   long nbGroup = 0;
   for (long r = 0; r < mNbRefl; ++r)
   {
      if (treated[r])
         continue;
      multiplicity(nbGroup) = 1;
      treated[r] = true;
      const float thetaRef = theta(r);
      long bestH = mIntH(r), bestK = mIntK(r), bestL = mIntL(r);
      ReflectionKey best = KeyOf(bestH, bestK, bestL);
      for (long j = r + 1; j < mNbRefl; ++j)
      {
         // Compares with the best member so far, which belongs to the same group as r.
         const int equivalent =
             sg.AreReflectionsEquivalent(static_cast<float>(bestH), static_cast<float>(bestK),
                                         static_cast<float>(bestL), mH(j), mK(j), mL(j));
         // A result of 2 joins the group only while imaginary scattering factors are ignored.
         if (equivalent == 1 || (equivalent == 2 && mIgnoreImagScattFact))
         {
            ++multiplicity(nbGroup);
            treated[j] = true;
            const ReflectionKey key = KeyOf(mIntH(j), mIntK(j), mIntL(j));
            if (key > best)
            {
               best = key;
               bestH = mIntH(j);
               bestK = mIntK(j);
               bestL = mIntL(j);
            }
         }
         // Looks one entry ahead and stops once theta is 0.002 radians or more from the group's
         // first member, which keeps the search short. The margin absorbs rounding differences
         // between equivalents; closeness alone merges nothing.
         if (j + 1 < mNbRefl && !(std::fabs(thetaRef - theta(j + 1)) < 0.002f))
            break;
      }
      repH(nbGroup) = static_cast<float>(bestH);
      repK(nbGroup) = static_cast<float>(bestK);
      repL(nbGroup) = static_cast<float>(bestL);
      ++nbGroup;
   }
   mNbRefl = nbGroup;
   multiplicity.ResizeKeepContents(nbGroup);
   repH.ResizeKeepContents(nbGroup);
   repK.ResizeKeepContents(nbGroup);
   repL.ResizeKeepContents(nbGroup);
   mMultiplicity = multiplicity;
   mH = repH;
   mK = repK;
   mL = repL;
   PrepareHKLArrays();
   // Runs after the merge, so fewer reflections are tested. The multiplicities have the new length
   // by now and are carried along.
   RemoveExtinctReflections();
}

// Counts the reflections at the front of the list up to the limit, and expects them in rising
// order. For 0.1, 0.2, 0.3, 0.4 and a limit of 0.25 the count is 2.
long ScatteringData::GetNbReflBelowMaxSinThetaOvLambda() const
{
   CalcSinThetaLambda();
   const long n = mNbReflUsed;
   const float max = mMaxSinThetaOvLambda;
   // The cached count still holds if the limit falls between its last reflection and the next one;
   // the test after it covers a count that spans the whole list.
   if (n > 0 && n < mNbRefl && mSinThetaOverLambda(n - 1) <= max && mSinThetaOverLambda(n) > max)
      return n;
   if (n == mNbRefl && n > 0 && mSinThetaOverLambda(n - 1) <= max)
      return n;
   long i = 0;
   while (i < mNbRefl && !(mSinThetaOverLambda(i) > max))
      ++i;
   // The clock ticks only when the count really changes, so a new limit between the same two
   // reflections leaves dependent results current.
   if (i != mNbReflUsed)
   {
      mNbReflUsed = i;
      mClockNbReflUsed.Tick();
   }
   return mNbReflUsed;
}

void ScatteringData::PrintFhklCalc(std::ostream& os) const
{
   // Called for its effect on the members printed below; the result itself is not used.
   GetFhklCalcSq();
   StreamStateSaver saver(os);
   os << " Number of reflections:" << mNbRefl << std::endl;
   os << "       H        K        L     F(hkl)^2     Re(F)         Im(F)"
      << "        Theta       1/2d" << std::endl;
   CrystVector<float> thetaDeg = mTheta;
   // Reflections out of reach, stored with theta = pi, appear as 180 degrees.
   thetaDeg *= kRadToDegF;
   os << FormatVertVectorHKLFloats<float>(mH, mK, mL, mFhklCalcSq, mFhklCalcReal, mFhklCalcImag,
                                          thetaDeg, mSinThetaOverLambda, 12, 4);
}

// Extends the listing with the real and imaginary contribution of each distinct scattering power,
// two columns apiece.
void ScatteringData::PrintFhklCalcDetail(std::ostream& os) const
{
   GetFhklCalcSq();
   StreamStateSaver saver(os);
   os << " Number of reflections:" << mNbRefl << std::endl;
   os << "       H        K        L       1/2d        Theta       F(hkl)^2"
      << "     Re(F)         Im(F)       ";
   std::vector<CrystVector<float>> perPower;
   for (int p = 0; p < mNbDistinctPower; ++p)
   {
      const ScatteringPower& power = GetScatteringPower(static_cast<int>(mDistinctPower(p)));
      os << FormatString("Re(F)_" + power.GetName(), 14)
         << FormatString("Im(F)_" + power.GetName(), 14);
      std::cout << power.GetName() << ":" << power.GetForwardScatteringFactor(kRadiationXRay)
                << std::endl;
      CrystVector<float> re(mNbRefl), im(mNbRefl);
      for (long i = 0; i < mNbRefl; ++i)
      {
         // The geometrical sums are scaled by the scattering and temperature factors of the same
         // power and reflection.
         const float ft = mScatteringFactor[p](i) * mTemperatureFactor[p](i);
         re(i) = mGeomReal[p](i) * ft;
         im(i) = mGeomImag[p](i) * ft;
      }
      perPower.push_back(std::move(re));
      perPower.push_back(std::move(im));
   }
   os << std::endl;
   CrystVector<float> thetaDeg = mTheta;
   thetaDeg *= kRadToDegF;
   std::vector<const CrystVector<float>*> columns = {
       &mH,           &mK, &mL, &mSinThetaOverLambda, &thetaDeg, &mFhklCalcSq, &mFhklCalcReal,
       &mFhklCalcImag};
   // Pointers are taken only now that perPower is complete, since a push_back could move its
   // elements and leave earlier pointers dangling.
   for (const CrystVector<float>& v : perPower)
      columns.push_back(&v);
   os << FormatVertVectorHKLFloats<float>(columns, 12, 4);
}

void ScatteringData::BeginOptimization(bool allowApproximations, bool enableRestraints)
{
   // Tested before the flag is overwritten. Structure factors from the other mode are discarded,
   // while a repeated call in the same mode keeps them.
   if (allowApproximations != mUseFastCalc)
   {
      mClockGeomStructFactor.Reset();
      mClockStructFactor.Reset();
   }
   mUseFastCalc = allowApproximations;
   RefinableObj::BeginOptimization(allowApproximations, enableRestraints);
}

void ScatteringData::EndOptimization()
{
   // Results of the fast calculation must not outlive the optimization; exact ones stay valid.
   if (mUseFastCalc)
   {
      mClockGeomStructFactor.Reset();
      mClockStructFactor.Reset();
   }
   mUseFastCalc = false;
   RefinableObj::EndOptimization();
}

} // namespace Varnex
