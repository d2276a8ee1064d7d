#ifndef VARNEX_DIFFRACTION_TEXTUREMARCHDOLLASE_H
#define VARNEX_DIFFRACTION_TEXTUREMARCHDOLLASE_H

#include <array>
#include <iosfwd>
#include <string>

#include "core/ModelWindow.h"
#include "core/ObjRegistry.h"
#include "core/RefinableObj.h"
#include "core/RefinableObjClock.h"
#include "diffraction/ScatteringCorr.h"

namespace Varnex
{

class TextureMarchDollase;
class TexturePhaseMarchDollase;
class UnitCell;
class XMLCrystTag;

// One population of crystallites with a preferred orientation: its volume fraction, its
// March-Dollase coefficient r (1 = no texture) and the preferred direction in reciprocal-lattice
// indices, with the values of the best configuration found so far, around which moves are drawn.
class TexturePhaseMarchDollase
{
public:
   TexturePhaseMarchDollase(float fraction, float marchCoeff, float h, float k, float l,
                            TextureMarchDollase& texture);
   TexturePhaseMarchDollase(const TexturePhaseMarchDollase&) = delete;
   TexturePhaseMarchDollase& operator=(const TexturePhaseMarchDollase&) = delete;
   ~TexturePhaseMarchDollase();

   // The registry of phases looks objects up by name; phases have none.
   const std::string& GetName() const;
   void XMLOutput(std::ostream& os, int indent) const;
   void XMLInput(std::istream& is, const XMLCrystTag& tag);

   ModelWindow* WXCreate(ModelWindow* parent);
   ModelWindow* WXGet() const { return mpWXWindow; }
   // The values its five parameters drive: fraction, March coefficient, h, k, l.
   std::array<float*, 5> GetParValues() { return {&mFraction, &mMarchCoeff, &mH, &mK, &mL}; }
   // Forgets the panel without deleting it (the panel calls this when it is destroyed first).
   void WXDetach() { mpWXWindow = nullptr; }

private:
   friend class TextureMarchDollase;
   float mFraction;
   float mMarchCoeff;
   float mH, mK, mL;
   // |B (h, k, l)|, kept by moves of the direction.
   float mDirectionLength = 0;
   TextureMarchDollase* mpTexture;
   float mRefFraction, mRefMarchCoeff, mRefH, mRefK, mRefL;
   ModelWindow* mpWXWindow = nullptr;
};

// Preferred orientation of the crystallites of a powder phase, by the March-Dollase function: a
// correction of the phase's reflection intensities and a refinable object whose parameters are,
// per texture phase, the fraction, the March coefficient and the direction. Its random move draws
// from a Cauchy distribution centred on the best configuration found so far.
class TextureMarchDollase : public ScatteringCorr, public RefinableObj
{
public:
   explicit TextureMarchDollase(const ScatteringData& data);
   ~TextureMarchDollase() override;

   const std::string& GetName() const override;
   const std::string& GetClassName() const override;

   // Writes the parameter list before and after adding the phase's five parameters.
   void AddPhase(float fraction, float marchCoeff, float h, float k, float l);
   long GetNbPhase() const { return mPhaseRegistry.GetNb(); }
   ObjRegistry<TexturePhaseMarchDollase>& GetPhaseRegistry() { return mPhaseRegistry; }
   float GetFraction(long i) const;
   float GetMarchCoeff(long i) const;
   float GetAxisH(long i) const;
   float GetAxisK(long i) const;
   float GetAxisL(long i) const;

   void RandomMove(float mutationAmplitude, const RefParType* type) override;
   // How far the current configuration lies from the best one; nothing adds it to a cost.
   virtual float GetBiasingCost() const;
   void XMLOutput(std::ostream& os, int indent) const override;
   void XMLInput(std::istream& is, const XMLCrystTag& tag) override;
   // A free direction index frees all three; the direction lengths are taken now.
   void BeginOptimization(bool allowApproximations, bool enableRestraints) override;
   void OnNewBestConfig() override;
   // The texture's window belongs to the powder phase's window, which makes it: this returns the
   // window already attached, and creates none.
   ModelWindow* WXCreate(ModelWindow* parent) override;

protected:
   void CalcCorr() const override;

private:
   const UnitCell& GetUnitCell() const;
   void MovePhase(TexturePhaseMarchDollase& phase, float amplitude);

   ObjRegistry<TexturePhaseMarchDollase> mPhaseRegistry;
   RefinableObjClock mClockTexturePar;
};

} // namespace Varnex

#endif
