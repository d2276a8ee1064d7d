// The structure-factor half of ScatteringData: per distinct scattering power a geometric sum
// over atoms and symmetry images, a scattering factor, a temperature factor and the resonant
// terms, each cached under its clock, combined into F(hkl).

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>

#include "core/StructFactorKernels.h"
#include "core/VarnexException.h"
#include "core/VectorTypes.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPower.h"
#include "crystal/SpaceGroup.h"
#include "diffraction/Radiation.h"
#include "diffraction/ScatteringData.h"

namespace Varnex
{

namespace
{
// 8 pi^2: B = 8 pi^2 <u^2>.
constexpr double kEightPiSquare = 78.95683520871486;

// The inversion operation is x -> t/12 - x (t in twelfths): its centre lies at t/24.
void InversionCentre(const SpaceGroup& sg, float& x, float& y, float& z)
{
   // An example: t = 3 on an axis maps x to 1/4 - x, and the point that stays put is 3/24 = 1/8.
   const std::array<int, 3>& t = sg.GetSgOps().mInversionTranslation;
   x = t[0] / 24.f;
   y = t[1] / 24.f;
   z = t[2] / 24.f;
}

// Nearest integer of floats of magnitude below 2^22, without a library call.
inline Float4 RoundToNearest(Float4 x)
{
   // Floats between 2^23 and 2^24 are spaced exactly 1 apart, so the addition rounds the fraction
   // away and the subtraction brings back the whole number: 2.7 gives 12582915 and then 3. The
   // factor 1.5 keeps negative x in the same range. Compiling with value-changing float
   // optimisation could fold the pair into x and undo the rounding.
   constexpr float kMagic = 12582912.f; // 1.5 * 2^23
   return (x + kMagic) - kMagic;
}

// Entries from `from` to the end of v become 0.
void ZeroFrom(CrystVector<float>& v, long from)
{
   // A negative start is clamped to 0, and a start at or past the end writes nothing.
   float* p = v.GetData();
   for (long i = std::max(0L, from); i < v.GetNbElement(); ++i)
      p[i] = 0.f;
}
} // namespace

// The reference is to the cache itself, not a snapshot: a later call that finds an input changed
// rewrites the same vector, so a caller that needs the old values must copy them first.
const CrystVector<float>& ScatteringData::GetFhklCalcReal() const
{
   CalcStructFactor();
   return mFhklCalcReal;
}

const CrystVector<float>& ScatteringData::GetFhklCalcImag() const
{
   CalcStructFactor();
   return mFhklCalcImag;
}

const CrystVector<float>& ScatteringData::GetFhklCalcSq() const
{
   CalcStructFactor();
   // The squares have their own clock, so callers that need just the real and imaginary parts do
   // not pay for them. The test is valid only after CalcStructFactor, which may have just advanced
   // the clock it compares with.
   if (mClockFhklCalcSq > mClockStructFactor)
      return mFhklCalcSq;
   SquaredModulus(mFhklCalcReal.GetData(), mFhklCalcImag.GetData(), mNbReflUsed,
                  mFhklCalcSq.GetData());
   // Re and Im are 0 beyond the used reflections, and so is their square.
   ZeroFrom(mFhklCalcSq, mNbReflUsed);
   mClockFhklCalcSq.Tick();
   return mFhklCalcSq;
}

const CrystVector<float>& ScatteringData::GetFhklCalcVariance() const
{
   // The variance is refreshed as the last step of CalcStructFactor, so no separate call is needed
   // here.
   CalcStructFactor();
   return mFhklCalcVariance;
}

// Maps the global indices of the powers in use to consecutive distinct indices, so that the
// per-power arrays have no gaps. With powers 2 and 5 in use, mPowerIndex becomes 0 0 0 0 0 1,
// mDistinctPower starts with 2 5 and the count is 2. A true result tells the caller to drop
// everything stored per distinct index.
bool ScatteringData::UpdatePowerIndex() const
{
   // Runs after every move of an atom: works in kept scratch space, allocates only when the
   // set of powers grows.
   const ScatteringComponentList& list = *mpComponentList;
   const long nbComp = list.GetNbComponent();
   long largest = -1;
   for (long c = 0; c < nbComp; ++c)
      if (list(c).mpScattPow != nullptr)
         largest = std::max(largest, static_cast<long>(list(c).mpScattPow->GetGlobalIndex()));
   // With no scattering power at all, largest stays -1 and the scratch array and both loops over
   // it are empty.
   mPowerUsedScratch.assign(largest + 1, 0);
   for (long c = 0; c < nbComp; ++c)
      if (list(c).mpScattPow != nullptr)
         mPowerUsedScratch[list(c).mpScattPow->GetGlobalIndex()] = 1;
   // A new length makes the old entries useless for comparison, so the content test below is
   // skipped in that case.
   bool changed = largest + 1 != mPowerIndex.GetNbElement();
   bool contentsChanged = false;
   if (changed)
   {
      mPowerIndex.Resize(largest + 1);
      mDistinctPower.Resize(largest + 1);
   }
   int nbDistinct = 0;
   for (long g = 0; g <= largest; ++g)
   {
      // Unused powers get 0, the same value as the first used one. An entry of mPowerIndex
      // therefore means something only for a global index that a component really uses.
      const long index = mPowerUsedScratch[g] ? nbDistinct : 0;
      if (mPowerUsedScratch[g])
         mDistinctPower(nbDistinct++) = g;
      if (!changed && mPowerIndex(g) != index)
         contentsChanged = true;
      mPowerIndex(g) = index;
   }
   if (contentsChanged)
      std::cout << "->Contents of index has changed!" << std::endl;
   // The same index with another number of powers (a power of index 0 added or removed).
   changed = changed || contentsChanged || nbDistinct != mNbDistinctPower;
   mNbDistinctPower = nbDistinct;
   return changed;
}

// Decides which stages are stale and sets their mNeed flags; it computes no factor itself. The
// flags are only raised here: each stage lowers its own when it is done, except the geometric one,
// which CalcStructFactor lowers after the combination. It also refreshes mpComponentList, the
// power index and mNbReflUsed, which the stages read, so it has to run before them.
void ScatteringData::PrepareStructFactorCalc() const
{
   const Crystal& crystal = GetCrystal();
   mpComponentList = &crystal.GetScatteringComponentList();
   const ScatteringComponentList& list = *mpComponentList;
   if (mClockStructFactor < crystal.GetClockComponentList())
   {
      // The counts are compared first, which keeps the loop below inside both lists. The crystal's
      // clock can move without an atom having moved, and this value comparison then saves the
      // expensive sums.
      bool changed = list.GetNbComponent() != mLastComponentList.GetNbComponent();
      for (long c = 0; !changed && c < list.GetNbComponent(); ++c)
      {
         const ScatteringComponent& a = list(c);
         const ScatteringComponent& b = mLastComponentList(c);
         // The occupancy correction weights the atom too, so a change of it alone (the
         // crystal's option switched) must redo the sums.
         changed = a.mX != b.mX || a.mY != b.mY || a.mZ != b.mZ || a.mOccupancy != b.mOccupancy ||
                   a.mpScattPow != b.mpScattPow || a.mDynPopCorr != b.mDynPopCorr;
      }
      if (changed)
         mNeedGeomStructFactor = true;
      if (UpdatePowerIndex())
      {
         mNeedResonant = mNeedTemperatureFactor = mNeedScattFactor = true;
         // Slot p may now belong to another power, so the old sums are dropped and the vectors get
         // the new count before any stage indexes them.
         mGeomReal.assign(mNbDistinctPower, CrystVector<float>());
         mGeomImag.assign(mNbDistinctPower, CrystVector<float>());
         mNeedGeomStructFactor = true;
      }
   }
   // Checked whatever happened to the component list: a Biso changed together with an atom
   // move must still reach the temperature factor.
   for (int p = 0; p < mNbDistinctPower; ++p)
      if (GetScatteringPower(static_cast<int>(mDistinctPower(p))).GetClock() > mClockScattFactor)
      {
         // One newer power marks these three stages for every power, since the test does not tell
         // which property changed. The geometric sums do not depend on it and are kept.
         mNeedResonant = mNeedTemperatureFactor = mNeedScattFactor = true;
         break;
      }
   const Radiation& radiation = GetRadiation();
   const RefinableObjClock& lattice = crystal.GetClockLatticePar();
   // A new cell changes sin(theta)/lambda of the reflections even when the indices stay the same,
   // hence the lattice clock beside the index clock.
   if (mClockScattFactor < radiation.GetClockWavelength() || mClockScattFactor < mClockHKL ||
       mClockScattFactor < lattice)
      mNeedScattFactor = true;
   if (mClockTemperatureFactor < radiation.GetClockWavelength() ||
       mClockTemperatureFactor < mClockHKL || mClockTemperatureFactor < lattice)
      mNeedTemperatureFactor = true;
   // The real resonant term is added into the stored scattering factor, so the two must be redone
   // together.
   if (mClockScattFactor < radiation.GetClockRadiationType() ||
       mClockResonant < radiation.GetClockRadiationType())
      mNeedResonant = mNeedScattFactor = true;
   if (mClockStructFactor < mClockHKL)
      mNeedGeomStructFactor = true;
   // A new space group moves the images even when no atom moved.
   if (mClockGeomStructFactor < crystal.GetSpaceGroup().GetClock())
      mNeedGeomStructFactor = true;
   // Kept for the comparison on the next call; it must come after the test above, which needs the
   // previous list.
   mLastComponentList = list;
   // Called for its effect: it brings mNbReflUsed and its clock up to date, and the next test
   // depends on both.
   GetNbReflBelowMaxSinThetaOvLambda();
   if (mClockGeomStructFactor < mClockNbReflUsed)
      mNeedGeomStructFactor = true;
}

// Runs the stages in order and combines them as a sum over powers. A stage with nothing to do
// returns at once; one that did work raises mNeedStructFactor or leaves a clock newer than
// mClockStructFactor, and either triggers the combination.
void ScatteringData::CalcStructFactor() const
{
   PrepareStructFactorCalc();
   CalcSinThetaLambda();
   const long n = mNbRefl;
   // Read after the preparation, which may have changed the count.
   const long nbUsed = mNbReflUsed;
   if (mNeedGeomStructFactor)
   {
      CalcGeomStructFactor();
      mNeedStructFactor = true;
   }
   CalcScattFactor();
   CalcResonantScattFactor();
   CalcTemperatureFactor();
   CalcGlobalTemperatureFactor();
   if (mClockGlobalTemperatureFactor > mClockStructFactor)
      mNeedStructFactor = true;
   CalcMLErrorFactor();
   if (mClockMLErrorFactor > mClockStructFactor)
      mNeedStructFactor = true;
   if (mNeedStructFactor)
   {
      mFhklCalcReal.Resize(n);
      mFhklCalcImag.Resize(n);
      float* re = mFhklCalcReal.GetData();
      float* im = mFhklCalcImag.GetData();
      // Without any power the loop below writes nothing, so the used entries have to be cleared
      // here.
      if (mNbDistinctPower == 0)
         for (long i = 0; i < nbUsed; ++i)
            re[i] = im[i] = 0.f;
      ZeroFrom(mFhklCalcReal, nbUsed);
      ZeroFrom(mFhklCalcImag, nbUsed);
      // B is 0 for a centre at the origin: its terms are skipped.
      const SpaceGroup& sg = GetCrystal().GetSpaceGroup();
      const bool zeroB = sg.HasInversionCenter() && sg.IsInversionCenterAtOrigin();
      for (int p = 0; p < mNbDistinctPower; ++p)
      {
         // An empty error factor stands for 1 throughout, and the null pointer passes that on to
         // the kernel.
         const float* m =
             mMLErrorFactor[p].GetNbElement() > 0 ? mMLErrorFactor[p].GetData() : nullptr;
         const float fs = mIgnoreImagScattFact ? 0.f : mResonantImag(p);
         // The used part of re and im is not cleared when there are powers, so the p == 0 flag
         // marks the contribution that starts the sum instead of adding to old values.
         AddPowerContribution(mGeomReal[p].GetData(), zeroB ? nullptr : mGeomImag[p].GetData(),
                              mScatteringFactor[p].GetData(), mTemperatureFactor[p].GetData(), m,
                              fs, nbUsed, p == 0, re, im);
      }
      mNeedStructFactor = false;
      mNeedGeomStructFactor = false;
      CalcGlobalTemperatureFactor();
      // The scaling is done in place, so it belongs inside this block, after a complete rebuild of
      // the sums. Applied to an unchanged result it would count the factor twice.
      if (mGlobalTemperatureFactor.GetNbElement() > 0)
         ScaleComplex(mGlobalTemperatureFactor.GetData(), nbUsed, re, im);
      // Ticked once the values are final: the squares and the variance compare their clocks with
      // this one.
      mClockStructFactor.Tick();
   }
   CalcStructFactVariance();
}

void ScatteringData::CalcSymmetryFactors() const
{
   const SpaceGroup& sg = GetCrystal().GetSpaceGroup();
   // The count is compared as well, because a changed sin(theta)/lambda limit alters the length
   // needed without touching the indices or the group.
   if (mClockSymmetryFactors > mClockHKL && mClockSymmetryFactors > sg.GetClock() &&
       mNbReflSymmetryFactors == mNbReflUsed)
      return;
   const long nbUsed = mNbReflUsed;
   const long nbTrans = sg.GetNbTranslationVectors();
   mCentringFactor.Resize(nbUsed);
   mCentringFactor = 1.f;
   if (nbTrans > 1)
   {
      const CrystMatrix<float>& trans = sg.GetTranslationVectors();
      for (long i = 0; i < nbUsed; ++i)
      {
         // The null translation gives the starting 1. Centring vectors come in pairs t and -t
         // modulo the lattice, so the sines cancel and a cosine sum is enough. For body centring,
         // c = 1 + cos(pi(h+k+l)), which is 2 for an even sum and 0 for an odd one.
         double c = 1;
         for (long t = 1; t < nbTrans; ++t)
            c += std::cos(mTwoPiH(i) * trans(t, 0) + mTwoPiK(i) * trans(t, 1) +
                          mTwoPiL(i) * trans(t, 2));
         mCentringFactor(i) = static_cast<float>(c);
      }
   }
   // Emptied first because CalcGeomStructFactor takes a non-empty mInversionCos as the sign of a
   // centre off the origin.
   mInversionCos.Resize(0);
   mInversionSin.Resize(0);
   if (sg.HasInversionCenter() && !sg.IsInversionCenterAtOrigin())
   {
      float cx, cy, cz;
      InversionCentre(sg, cx, cy, cz);
      mInversionCos.Resize(nbUsed);
      mInversionSin.Resize(nbUsed);
      for (long i = 0; i < nbUsed; ++i)
      {
         // The images are placed relative to the centre, and this phase, 2 pi h.c, is what moves
         // the sum back to the cell's origin.
         const double phase = mTwoPiH(i) * cx + mTwoPiK(i) * cy + mTwoPiL(i) * cz;
         mInversionCos(i) = static_cast<float>(std::cos(phase));
         mInversionSin(i) = static_cast<float>(std::sin(phase));
      }
   }
   mNbReflSymmetryFactors = nbUsed;
   mClockSymmetryFactors.Tick();
}

// Lays out the images as a counting sort, so that each power owns one contiguous range. With 4
// images per atom and atoms of powers 0, 1, 0, mImageStart becomes 0 8 12: the first atom fills
// slots 0-3, the third 4-7 and the second 8-11. It needs the power index of the current component
// list.
void ScatteringData::PlaceGeomImages() const
{
   const SpaceGroup& sg = GetCrystal().GetSpaceGroup();
   const ScatteringComponentList& list = *mpComponentList;
   const long nbComp = list.GetNbComponent();
   const int nbSym = sg.GetNbSymmetricPositions(true, true);
   // Relative to an inversion centre off the origin the images are centrosymmetric too.
   float cx = 0, cy = 0, cz = 0;
   if (sg.HasInversionCenter() && !sg.IsInversionCenterAtOrigin())
      InversionCentre(sg, cx, cy, cz);
   const Float4 centre = {cx, cy, cz, 0};

   const int nbPower = mNbDistinctPower;
   // The -1 stays for components without a scattering power, which are counted in no range and
   // skipped below.
   mComponentPower.assign(nbComp, -1);
   mImageStart.assign(nbPower + 1, 0);
   for (long c = 0; c < nbComp; ++c)
      if (list(c).mpScattPow != nullptr)
      {
         const long p = mPowerIndex(list(c).mpScattPow->GetGlobalIndex());
         mComponentPower[c] = p;
         mImageStart[p + 1] += nbSym;
      }
   for (int p = 0; p < nbPower; ++p)
      mImageStart[p + 1] += mImageStart[p];
   const long nbImage = mImageStart[nbPower];
   mImageX.resize(nbImage);
   mImageY.resize(nbImage);
   mImageZ.resize(nbImage);
   mImageW.resize(nbImage);
   std::vector<long>& next = mImageNext;
   // One write position per power, starting at its range; mImageStart itself must stay intact for
   // the kernel.
   next.assign(mImageStart.begin(), mImageStart.end() - 1);
   // The images are those of GetSymmetricPositions(x, y, z, true, true, false), computed from
   // the group's float operators in place, so that a trial allocates nothing.
   for (long c = 0; c < nbComp; ++c)
   {
      const long p = mComponentPower[c];
      if (p < 0)
         continue;
      const ScatteringComponent& comp = list(c);
      const float w = comp.mOccupancy * comp.mDynPopCorr;
      for (int r = 0; r < nbSym; ++r)
      {
         const Float4* m = sg.GetSeitzColumns(r);
         // Relative to an inversion centre off the origin, taken to [-1/2, 1/2]: the phase,
         // and its float rounding, stay small. The three axes at once, each summed left to right.
         const Float4 v =
             m[0] * comp.mX + m[1] * comp.mY + m[2] * comp.mZ + sg.GetSeitzTranslation(r) - centre;
         // Dropping whole cells leaves the phase unchanged because h, k and l are integers: 0.8
         // becomes -0.2.
         const Float4 folded = v - RoundToNearest(v);
         const long slot = next[p]++;
         mImageX[slot] = folded[0];
         mImageY[slot] = folded[1];
         mImageZ[slot] = folded[2];
         mImageW[slot] = w;
      }
   }
}

// Sums over the images for the used reflections, then brings in by ApplyGeomSymmetry the lattice
// centring and the inversion centre, which the images leave out. This keeps the costly sum short.
void ScatteringData::CalcGeomStructFactor() const
{
   PlaceGeomImages();
   CalcSymmetryFactors();
   const bool centric = GetCrystal().GetSpaceGroup().HasInversionCenter();
   const PhaseAccuracy accuracy = mUseFastCalc ? PhaseAccuracy::Fast : PhaseAccuracy::Exact;
   const GeomSymmetry symmetry = !centric                           ? GeomSymmetry::Acentric
                                 : mInversionCos.GetNbElement() > 0 ? GeomSymmetry::CentricOffOrigin
                                                                    : GeomSymmetry::CentricAtOrigin;
   const long nbUsed = mNbReflUsed;
   const int nbPower = mNbDistinctPower;
   mGeomRealData.resize(nbPower);
   mGeomImagData.resize(nbPower);
   for (int p = 0; p < nbPower; ++p)
   {
      // Full length although only the used part is summed; the tail is cleared below. The pointers
      // are taken after the resize, which may move the storage.
      mGeomReal[p].Resize(mNbRefl);
      mGeomImag[p].Resize(mNbRefl);
      mGeomRealData[p] = mGeomReal[p].GetData();
      mGeomImagData[p] = mGeomImag[p].GetData();
   }
   // Every power in one call.
   SumGeomStructFactorGroups(mH.GetData(), mK.GetData(), mL.GetData(), nbUsed, mImageX.data(),
                             mImageY.data(), mImageZ.data(), mImageW.data(), mImageStart.data(),
                             nbPower, accuracy, mGeomRealData.data(),
                             centric ? nullptr : mGeomImagData.data());
   for (int p = 0; p < nbPower; ++p)
   {
      ApplyGeomSymmetry(symmetry, mCentringFactor.GetData(), mInversionCos.GetData(),
                        mInversionSin.GetData(), nbUsed, mGeomRealData[p], mGeomImagData[p]);
      ZeroFrom(mGeomReal[p], nbUsed);
      ZeroFrom(mGeomImag[p], nbUsed);
   }
   mClockGeomStructFactor.Tick();
}

void ScatteringData::CalcScattFactor() const
{
   if (!mNeedScattFactor)
      return;
   // Must come first: the real resonant term is added to each factor below. The imaginary one
   // stays apart in mResonantImag, where the combination can leave it out without redoing this
   // stage.
   CalcResonantScattFactor();
   mScatteringFactor.assign(mNbDistinctPower, CrystVector<float>());
   for (int p = 0; p < mNbDistinctPower; ++p)
   {
      mScatteringFactor[p] =
          GetScatteringPower(static_cast<int>(mDistinctPower(p))).GetScatteringFactor(*this);
      mScatteringFactor[p] += mResonantReal(p);
   }
   mNeedScattFactor = false;
   mNeedStructFactor = true;
   mClockScattFactor.Tick();
}

void ScatteringData::CalcTemperatureFactor() const
{
   if (!mNeedTemperatureFactor)
      return;
   mTemperatureFactor.assign(mNbDistinctPower, CrystVector<float>());
   for (int p = 0; p < mNbDistinctPower; ++p)
      mTemperatureFactor[p] =
          GetScatteringPower(static_cast<int>(mDistinctPower(p))).GetTemperatureFactor(*this);
   mNeedTemperatureFactor = false;
   mNeedStructFactor = true;
   mClockTemperatureFactor.Tick();
}

void ScatteringData::CalcResonantScattFactor() const
{
   if (!mNeedResonant)
      return;
   mResonantReal.Resize(mNbDistinctPower);
   mResonantImag.Resize(mNbDistinctPower);
   // With a first wavelength of 0 both terms are set to 0. The need flag stays raised, so the next
   // call tests the wavelength again.
   if (GetRadiation().GetWavelength()(0) == 0)
   {
      mResonantReal = 0.f;
      mResonantImag = 0.f;
      return;
   }
   for (int p = 0; p < mNbDistinctPower; ++p)
   {
      const ScatteringPower& power = GetScatteringPower(static_cast<int>(mDistinctPower(p)));
      // Only the first element is read: one value per power serves all reflections.
      mResonantReal(p) = power.GetResonantScattReal(*this)(0);
      mResonantImag(p) = power.GetResonantScattImag(*this)(0);
   }
   mNeedResonant = false;
   mNeedStructFactor = true;
   mClockResonant.Tick();
}

void ScatteringData::CalcGlobalTemperatureFactor() const
{
   CalcSinThetaLambda();
   // Depends on the global B, on sin(theta)/lambda and on the used count. CalcSinThetaLambda has
   // to run before the test, as it may advance mClockTheta.
   if (mClockGlobalBiso < mClockGlobalTemperatureFactor &&
       mClockTheta < mClockGlobalTemperatureFactor &&
       mClockNbReflUsed < mClockGlobalTemperatureFactor)
      return;
   mGlobalTemperatureFactor.Resize(mNbRefl);
   for (long i = 0; i < mNbReflUsed; ++i)
   {
      const float s = mSinThetaOverLambda(i);
      // An example: B = 2 and s = 0.5 give exp(-0.5), about 0.61.
      mGlobalTemperatureFactor(i) = std::exp(-mGlobalBiso * s * s);
   }
   ZeroFrom(mGlobalTemperatureFactor, mNbReflUsed);
   mClockGlobalTemperatureFactor.Tick();
}

void ScatteringData::CalcMLErrorFactor() const
{
   // A redo of the geometric sums makes this due too. The size test catches a changed number of
   // powers, without which the loops over p could run past the vector.
   bool due = mClockMLErrorFactor < mClockTheta || mClockMLErrorFactor < mClockGeomStructFactor ||
              mClockMLErrorFactor < mClockNbReflUsed ||
              static_cast<long>(mMLErrorFactor.size()) != mNbDistinctPower;
   for (int p = 0; !due && p < mNbDistinctPower; ++p)
      due = GetScatteringPower(static_cast<int>(mDistinctPower(p))).GetClockMLError() >
            mClockMLErrorFactor;
   if (!due)
      return;
   mMLErrorFactor.assign(mNbDistinctPower, CrystVector<float>());
   for (int p = 0; p < mNbDistinctPower; ++p)
   {
      const float e = GetScatteringPower(static_cast<int>(mDistinctPower(p))).GetMLError();
      // A power without model error keeps an empty vector, which both the combination and the
      // variance test for.
      if (e == 0)
         continue;
      CrystVector<float>& m = mMLErrorFactor[p];
      m.Resize(mNbRefl);
      for (long i = 0; i < mNbReflUsed; ++i)
      {
         const double s = mSinThetaOverLambda(i);
         // The error acts like a displacement e in a temperature factor: e = 0.1 and s = 0.5 give
         // exp(-0.197), about 0.82.
         m(i) = static_cast<float>(std::exp(-kEightPiSquare * e * e * s * s));
      }
      ZeroFrom(m, mNbReflUsed);
   }
   mClockMLErrorFactor.Tick();
}

// Each power with a model error adds, per reflection, its number of atoms in the cell times the
// squared scattering factor times the share of the intensity that the error blurs, weighted by the
// expected-intensity factor. It reads mScatteringFactor and mMLErrorFactor, so those stages must
// have run.
void ScatteringData::CalcStructFactVariance() const
{
   if (mClockFhklCalcVariance > mClockMLErrorFactor && mClockFhklCalcVariance > mClockStructFactor)
      return;
   const SpaceGroup& sg = GetCrystal().GetSpaceGroup();
   const ScatteringComponentList& list = GetCrystal().GetScatteringComponentList();
   const long nbAll = sg.GetNbSymmetricPositions(false, false);
   std::vector<double> count(mNbDistinctPower, 0.);
   for (long c = 0; c < list.GetNbComponent(); ++c)
   {
      const ScatteringComponent& comp = list(c);
      if (comp.mpScattPow == nullptr)
         continue;
      count[mPowerIndex(comp.mpScattPow->GetGlobalIndex())] += comp.mOccupancy * comp.mDynPopCorr;
   }
   const long n = mNbRefl;
   // The loop below accumulates with +=, so a vector kept from an earlier call has to start again
   // from 0.
   if (mFhklCalcVariance.GetNbElement() == n)
      for (long i = 0; i < mNbReflUsed; ++i)
         mFhklCalcVariance(i) = 0.f;
   bool any = false;
   for (int p = 0; p < mNbDistinctPower; ++p)
   {
      const CrystVector<float>& m = mMLErrorFactor[p];
      if (m.GetNbElement() == 0)
         continue;
      if (mFhklCalcVariance.GetNbElement() != n)
      {
         mFhklCalcVariance.Resize(n);
         mFhklCalcVariance = 0.f;
      }
      any = true;
      // Two atoms with corrected occupancies 1 and 0.5 in a group of 8 positions count as 12.
      const float nb = static_cast<float>(count[p] * nbAll);
      const CrystVector<float>& f0 = mScatteringFactor[p];
      for (long i = 0; i < mNbReflUsed; ++i)
         mFhklCalcVariance(i) +=
             mExpectedIntensityFactor(i) * nb * f0(i) * f0(i) * (1 - m(i) * m(i));
   }
   // Frees callers from testing values: size 0 says that no power contributed.
   if (!any)
      mFhklCalcVariance.Resize(0);
   mClockFhklCalcVariance.Tick();
}

} // namespace Varnex
