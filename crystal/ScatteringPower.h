#ifndef VARNEX_CRYSTAL_SCATTERINGPOWER_H
#define VARNEX_CRYSTAL_SCATTERINGPOWER_H

#include <string>

#include "core/CrystVector.h"
#include "core/ObjRegistry.h"
#include "core/RefinableObj.h"
#include "core/RefinableObjClock.h"
#include "crystal/ScatteringDataView.h"

namespace Varnex
{

// What scatters at a scattering component (an atom type, a spherical shell, the averaged power
// of a Z-matrix scatterer): for one data set, a scattering factor and a temperature factor per
// reflection, the resonant terms and the forward scattering factor; plus Biso, a display colour
// and a maximum-likelihood position error.
//
// Every live power holds a global index (at most kMaxNbScatteringPower live at once); the index
// of a deleted power is handed out again.
class ScatteringPower : virtual public RefinableObj
{
public:
   static constexpr int kMaxNbScatteringPower = 1000;

   ScatteringPower();
   ScatteringPower(const ScatteringPower&) = delete;
   ScatteringPower& operator=(const ScatteringPower&) = delete;
   ~ScatteringPower() override;

   const std::string& GetClassName() const override;
   // Dynamical occupancy index, Biso, isotropic flag and anisotropic coefficients.
   virtual void CopyFrom(const ScatteringPower& other);
   virtual CrystVector<float> GetScatteringFactor(const ScatteringDataView& data) const = 0;
   virtual float GetForwardScatteringFactor(int radiationType) const = 0;
   virtual CrystVector<float> GetTemperatureFactor(const ScatteringDataView& data) const = 0;
   // 1 x 1: f' and f'' at the data's wavelength.
   virtual CrystMatrix<float> GetResonantScattReal(const ScatteringDataView& data) const = 0;
   virtual CrystMatrix<float> GetResonantScattImag(const ScatteringDataView& data) const = 0;
   // The base returns the object's name.
   virtual std::string GetSymbol() const;
   virtual void SetBiso(float newBiso);
   virtual float GetRadius() const = 0;
   // All parameters of this power that obj lists share one gene group.
   void GetGeneGroup(const RefinableObj& obj, CrystVector<unsigned int>& groupIndex,
                     unsigned int& firstGroup) const override;
   virtual float GetMLError() const { return mMaximumLikelihoodPositionError; }
   virtual const RefinableObjClock& GetClockMLError() const { return mClockMaximumLikelihood; }
   virtual void InitRefParList() = 0;
   // Colour "White", maximum-likelihood error 0.
   virtual void Init();
   // Sets the RGB from the colour name; white, after a message, when the name is unknown.
   virtual void LookUpColourRGB();

   // Edits go through SetBiso, which ticks the clock; reading never does.
   float GetBiso() const { return mBiso; }
   int GetDynamicalOccupancyIndex() const { return mDynPopCorrIndex; }
   int GetGlobalIndex() const { return mGlobalIndex; }
   // Ticked when Biso, the tabulated data or the parameters attached to it change.
   const RefinableObjClock& GetClock() const { return mClock; }
   const float* GetColourRGB() const { return mColourRGB; }
   void SetColourRGB(float r, float g, float b);
   const std::string& GetColourName() const { return mColourName; }

protected:
   // The isotropic displacement parameter "Biso" (0.1 to 5 A^2), for InitRefParList.
   void AddBisoPar();

   int mDynPopCorrIndex = 0;
   float mBiso = 1.0f;
   bool mIsIsotropic = true;
   // beta11, beta22, beta33, beta12, beta13, beta23 when not isotropic.
   CrystVector<float> mBeta;
   int mGlobalIndex = -1;
   RefinableObjClock mClock;
   std::string mColourName;
   float mColourRGB[3] = {1.f, 1.f, 1.f};
   float mMaximumLikelihoodPositionError = 0.f; // Angstrom
   RefinableObjClock mClockMaximumLikelihood;
};

// The live power of a global index; VarnexException when none has it.
ScatteringPower& GetScatteringPower(int globalIndex);

extern ObjRegistry<ScatteringPower> gAllScatteringPowers;

} // namespace Varnex

#endif
