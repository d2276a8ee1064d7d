#ifndef VARNEX_DIFFRACTION_SCATTERINGDATA_H
#define VARNEX_DIFFRACTION_SCATTERINGDATA_H

#include <iosfwd>
#include <string>
#include <vector>

#include "core/CrystVector.h"
#include "core/RefinableObj.h"
#include "core/RefinableObjClock.h"
#include "crystal/ScatteringComponent.h"
#include "crystal/ScatteringDataView.h"

namespace Varnex
{

class Crystal;
class Radiation;
class SpaceGroup;

// The common base of every diffraction data set (single-crystal data, the crystalline phase of a
// powder pattern): a list of reflections (h, k, l) of one crystal, the quantities derived from
// it (sin(theta)/lambda, theta, reciprocal vectors, multiplicities, expected-intensity factors)
// and the crystal's structure factors for these reflections.
//
// Every derived quantity is cached under its own clock and recomputed lazily when one of its
// inputs changed, because the optimiser asks for the structure factors after every trial move:
// moving an atom redoes only the geometric sums and the final combination, changing a
// temperature factor only that stage and the combination.
class ScatteringData : virtual public RefinableObj, public ScatteringDataView
{
public:
   ScatteringData();
   // Copies the reflection list (and the multiplicities), the crystal (as its client, not as a
   // sub-object) and the calculation settings; every cache starts afresh.
   ScatteringData(const ScatteringData& old);
   ScatteringData& operator=(const ScatteringData&) = delete;
   ~ScatteringData() override;

   virtual ScatteringData* CreateCopy() const = 0;
   virtual const Radiation& GetRadiation() const = 0;

   // The reflection list; needs the crystal first (VarnexException otherwise, or when the three
   // vectors differ in length; nothing changes then). The multiplicities are not touched.
   virtual void SetHKL(const CrystVector<float>& h, const CrystVector<float>& k,
                       const CrystVector<float>& l);
   // Every reflection with theta below maxTheta (radians), sorted by sin(theta)/lambda, without
   // (0,0,0) and systematic absences; with useMultiplicity, equivalent reflections (Friedel
   // mates too when f'' is ignored) merged into one with their count as multiplicity.
   // Refuses a list whose box of indices would hold more than kMaxNbReflectionSearched
   // reflections (over a GB), naming the object, the crystal and the count.
   virtual void GenHKLFullSpace(float maxTheta, bool useMultiplicity = false);
   // With multiplicities, a list longer than kMaxNbReflectionGrouped below the limit is refused
   // too. A refusal leaves the list as it was.
   static constexpr double kMaxNbReflectionSearched = 1e7;
   static constexpr double kMaxNbReflectionGrouped = 1e6;
   // Attaches the crystal: it becomes a sub-object and this data set one of its clients.
   virtual void SetCrystal(Crystal& crystal);
   // A crystal destroyed while this data set uses it leaves it without one: every computation
   // then raises VarnexException until another crystal is set.
   bool HasCrystal() const { return mpCrystal != nullptr; }
   void ForgetDestroyedObject(const RefinableObj& obj) override;
   const Crystal& GetCrystal() const;
   Crystal& GetCrystal();

   long GetNbRefl() const { return mNbRefl; }
   const CrystVector<float>& GetH() const override { return mH; }
   const CrystVector<float>& GetK() const override { return mK; }
   const CrystVector<float>& GetL() const override { return mL; }
   const CrystVector<long>& GetIntH() const { return mIntH; }
   const CrystVector<long>& GetIntK() const { return mIntK; }
   const CrystVector<long>& GetIntL() const { return mIntL; }
   // Merged reflections per kept reflection (empty until a merge or a subclass sets it).
   const CrystVector<int>& GetMultiplicity() const { return mMultiplicity; }
   const CrystVector<int>& GetExpectedIntensityFactor() const { return mExpectedIntensityFactor; }
   // These bring sin(theta)/lambda and theta up to date first.
   const CrystVector<float>& GetReflX() const;
   const CrystVector<float>& GetReflY() const;
   const CrystVector<float>& GetReflZ() const;
   const CrystVector<float>& GetSinThetaOverLambda() const override;
   const CrystVector<float>& GetTheta() const;
   const RefinableObjClock& GetClockTheta() const { return mClockTheta; }
   const RefinableObjClock& GetClockHKL() const { return mClockHKL; }
   // A copy of the radiation's wavelength vector, and its type (0 neutron, 1 X-ray).
   CrystVector<float> GetWavelength() const override;
   int GetRadiationType() const override;

   // Leaves f'' out of the structure factor and lets Friedel mates merge.
   void SetIgnoreImagScattFact(bool ignore);
   bool GetIgnoreImagScattFact() const { return mIgnoreImagScattFact; }
   // Upper limit of sin(theta)/lambda used for calculations (1/Angstrom).
   virtual void SetMaxSinThetaOvLambda(float max);
   float GetMaxSinThetaOvLambda() const { return mMaxSinThetaOvLambda; }
   // The stored value itself, for the field that edits it.
   float& MaxSinThetaOvLambda() { return mMaxSinThetaOvLambda; }
   // The number of leading (sorted) reflections not beyond the limit.
   long GetNbReflBelowMaxSinThetaOvLambda() const;
   const RefinableObjClock& GetClockNbReflBelowMaxSinThetaOvLambda() const
   {
      return mClockNbReflUsed;
   }
   float GetGlobalBiso() const { return mGlobalBiso; }

   // Structure factors, brought up to date first; entries from the used count on are 0.
   const CrystVector<float>& GetFhklCalcReal() const;
   const CrystVector<float>& GetFhklCalcImag() const;
   const CrystVector<float>& GetFhklCalcSq() const;
   // Model-error variance of F; empty when no scattering power has a model error.
   const CrystVector<float>& GetFhklCalcVariance() const;
   const RefinableObjClock& GetClockStructFactor() const { return mClockStructFactor; }
   const RefinableObjClock& GetClockGeomStructFactor() const { return mClockGeomStructFactor; }
   const RefinableObjClock& GetClockTemperatureFactor() const { return mClockTemperatureFactor; }
   const RefinableObjClock& GetClockScattFactor() const { return mClockScattFactor; }
   const RefinableObjClock& GetClockFhklCalcSq() const { return mClockFhklCalcSq; }

   // Listings of the calculated structure factors (the stream's format flags are restored).
   virtual void PrintFhklCalc(std::ostream& os) const;
   virtual void PrintFhklCalcDetail(std::ostream& os) const;

   // The first flag permits the fast structure-factor mode.
   void BeginOptimization(bool allowApproximations = false, bool enableRestraints = false) override;
   void EndOptimization() override;
   bool IsUsingFastCalc() const { return mUseFastCalc; }

protected:
   // The class and name of this object, as messages name it: PowderPatternDiffraction "CuO".
   std::string Described() const;

   virtual void PrepareHKLArrays();
   // The steps of GenHKLFullSpace, for a caller that handles a refusal itself. A request
   // without meaning (no crystal, a wavelength below 0.01 A, a theta limit outside 0 to 90 deg)
   // raises VarnexException.
   void CheckReflectionListRequest(float maxTheta) const;
   // Why the list up to maxTheta would pass a cap, naming the object, the crystal and the
   // count; empty when it fits. Allocates nothing.
   std::string ReflectionListRefusal(float maxTheta, bool useMultiplicity) const;
   // The list of a request that passed both checks; false, the list empty, when no reflection
   // lies below the limit. The systematic absences are removed, which may leave none.
   bool BuildReflectionList(float maxTheta, bool useMultiplicity);
   // Sorts by ascending sin(theta)/lambda, drops (0,0,0) and, when maxTheta > 0, everything at
   // or beyond it; returns the former index of each reflection.
   virtual CrystVector<long> SortReflections(float maxTheta = -1.f);
   // Keeps the reflections that are not systematically absent; returns their former indices
   // (the tail of the vector, beyond the kept count, is 0).
   CrystVector<long> RemoveExtinctReflections();
   virtual void CalcSinThetaLambda() const;

   // Structure-factor stages.
   virtual void PrepareStructFactorCalc() const;
   void CalcStructFactor() const;
   virtual void CalcResonantScattFactor() const;
   void CalcScattFactor() const;
   void CalcTemperatureFactor() const;
   void CalcGlobalTemperatureFactor() const;
   void CalcMLErrorFactor() const;
   void CalcStructFactVariance() const;
   void CalcGeomStructFactor() const;

   // Reflection list.
   long mNbRefl = 0;
   CrystVector<float> mH, mK, mL;
   CrystVector<long> mIntH, mIntK, mIntL;
   CrystVector<float> mTwoPiH, mTwoPiK, mTwoPiL;
   mutable CrystVector<float> mReflX, mReflY, mReflZ;
   CrystVector<int> mMultiplicity;
   CrystVector<int> mExpectedIntensityFactor;
   mutable CrystVector<float> mFhklCalcReal, mFhklCalcImag, mFhklCalcSq;
   Crystal* mpCrystal = nullptr;
   // The same object as a RefinableObj, taken while it is whole: the address its destruction
   // announces.
   const RefinableObj* mpCrystalObj = nullptr;
   float mGlobalBiso = 0.f;
   mutable CrystVector<float> mGlobalTemperatureFactor;
   bool mUseFastCalc = false;
   mutable CrystVector<float> mSinThetaOverLambda;
   mutable CrystVector<float> mTheta;

   // Per distinct scattering power.
   mutable CrystVector<float> mResonantReal, mResonantImag;
   mutable std::vector<CrystVector<float>> mTemperatureFactor, mScatteringFactor;
   mutable std::vector<CrystVector<float>> mGeomReal, mGeomImag;

   RefinableObjClock mClockHKL;
   mutable RefinableObjClock mClockStructFactor;
   mutable RefinableObjClock mClockFhklCalcSq;
   mutable RefinableObjClock mClockTheta;
   mutable RefinableObjClock mClockScattFactor, mClockResonant, mClockGeomStructFactor,
       mClockTemperatureFactor;
   RefinableObjClock mClockGlobalBiso;
   mutable RefinableObjClock mClockGlobalTemperatureFactor;

   mutable const ScatteringComponentList* mpComponentList = nullptr;
   // Global scattering-power index -> distinct index, and back (mDistinctPower may be longer
   // than mNbDistinctPower).
   mutable CrystVector<long> mPowerIndex;
   mutable CrystVector<long> mDistinctPower;
   mutable int mNbDistinctPower = 0;
   mutable ScatteringComponentList mLastComponentList;

   mutable bool mNeedResonant = true, mNeedTemperatureFactor = true, mNeedScattFactor = true,
                mNeedGeomStructFactor = true, mNeedStructFactor = true;
   bool mIgnoreImagScattFact = false;
   float mMaxSinThetaOvLambda = 10.f;
   mutable long mNbReflUsed = 0;
   mutable RefinableObjClock mClockNbReflUsed;

   mutable std::vector<CrystVector<float>> mMLErrorFactor;
   mutable CrystVector<float> mFhklCalcVariance;
   mutable RefinableObjClock mClockMLErrorFactor, mClockFhklCalcVariance;

private:
   // The indices searched for a list up to a theta limit: -max[i] ... max[i] on each axis.
   struct IndexBox
   {
      long max[3];
      double nbIndex;
   };
   IndexBox GetIndexBox(float maxTheta) const;
   // The reflections of the box below the limit, (0,0,0) left out, as the sort would keep them.
   long CountReflectionsBelow(float maxTheta, const IndexBox& box) const;
   void FillIndexBox(const IndexBox& box);
   // Equivalent reflections (Friedel mates too when f'' is ignored) become one, with their count
   // as multiplicity; then the systematic absences go.
   void MergeEquivalentReflections();
   void InitGlobalBisoPar();
   bool UpdatePowerIndex() const;
   void CalcSymmetryFactors() const;
   // The symmetry images of the components, grouped by distinct power, for the geometric sums.
   void PlaceGeomImages() const;

   // Work arrays of the geometric sums, kept between calls so that a trial allocates nothing:
   // the symmetry images of the components, grouped by distinct power, and each power's A and B.
   mutable std::vector<float> mImageX, mImageY, mImageZ, mImageW;
   mutable std::vector<long> mImageStart, mImageNext;
   mutable std::vector<long> mComponentPower;
   mutable std::vector<float*> mGeomRealData, mGeomImagData;
   mutable std::vector<char> mPowerUsedScratch;
   // Lattice-centring factor and inversion-centre phase per used reflection; they depend only on
   // the indices and the space group, so they are kept until either changes.
   mutable CrystVector<float> mCentringFactor, mInversionCos, mInversionSin;
   mutable RefinableObjClock mClockSymmetryFactors;
   mutable long mNbReflSymmetryFactors = -1;
};

} // namespace Varnex

#endif
