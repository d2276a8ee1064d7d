/*
 * Corrects reflection intensities for preferred orientation by summing March-Dollase contributions
 * over texture phases, and lets an optimiser vary those phases. AddPhase creates a phase and
 * exposes its five values as parameters that point straight into it, so a parameter move changes
 * what CalcCorr reads, and the clock attached to them makes it recalculate. BeginOptimization
 * fixes the direction lengths that MovePhase preserves. OnNewBestConfig then moves the reference
 * values on which the random draws are centred and from which GetBiasingCost measures distance.
 */
#include "diffraction/TextureMarchDollase.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "core/Random.h"
#include "core/RefParType.h"
#include "core/WindowFactories.h"
#include "crystal/Crystal.h"
#include "diffraction/MarchDollase.h"
#include "diffraction/ScatteringData.h"

namespace Varnex
{

namespace
{
// |B (h, k, l)|.
float DirectionLength(const UnitCell& cell, float h, float k, float l)
{
   // The conversion works in place; h, k and l are by-value copies, so the caller's indices stay
   // as they were.
   cell.HKLToOrthCoords(h, k, l);
   return std::sqrt(h * h + k * k + l * l);
}
} // namespace

// The reference values start equal to the current ones, so the first moves are centred on the
// starting configuration and its biasing cost is zero.
TexturePhaseMarchDollase::TexturePhaseMarchDollase(float fraction, float marchCoeff, float h,
                                                   float k, float l, TextureMarchDollase& texture)
    : mFraction(fraction), mMarchCoeff(marchCoeff), mH(h), mK(k), mL(l), mpTexture(&texture),
      mRefFraction(fraction), mRefMarchCoeff(marchCoeff), mRefH(h), mRefK(k), mRefL(l)
{
}

TexturePhaseMarchDollase::~TexturePhaseMarchDollase()
{
   // The phase deletes its panel, so a panel destroyed earlier must have called WXDetach, or it
   // would be deleted twice.
   delete mpWXWindow;
}

const std::string& TexturePhaseMarchDollase::GetName() const
{
   static const std::string name;
   return name;
}

ModelWindow* TexturePhaseMarchDollase::WXCreate(ModelWindow* parent)
{
   if (gWindowFactories.texturePhase == nullptr)
      return nullptr;
   mpWXWindow = gWindowFactories.texturePhase(parent, *this, *mpTexture);
   return mpWXWindow;
}

TextureMarchDollase::TextureMarchDollase(const ScatteringData& data) : ScatteringCorr(data) {}

TextureMarchDollase::~TextureMarchDollase()
{
   // The registry holds the phases that AddPhase released to it, and this is where they are
   // destroyed.
   mPhaseRegistry.DeleteAll();
}

const std::string& TextureMarchDollase::GetName() const
{
   return GetClassName();
}

const std::string& TextureMarchDollase::GetClassName() const
{
   static const std::string name = "TextureMarchDollase";
   return name;
}

void TextureMarchDollase::AddPhase(float fraction, float marchCoeff, float h, float k, float l)
{
   // Held here until registered: the direction length fails for a cell that forms none, and
   // must fail before any parameter points into the phase.
   auto phase = std::make_unique<TexturePhaseMarchDollase>(fraction, marchCoeff, h, k, l, *this);
   // Set again when an optimisation begins; known now when the crystal is.
   if (mpData->HasCrystal())
      phase->mDirectionLength = DirectionLength(GetUnitCell(), h, k, l);
   // Taken before the phase is registered, so numbering starts at 0: the first phase gets
   // Fraction_0, MarchCoeff_0 and so on.
   const std::string n = std::to_string(GetNbPhase());
   Print();
   struct ParDef
   {
      const char* name;
      float* value;
      float min, max;
      bool limited;
      float step;
   };
   // The lower bound of 0.1 on the March coefficient keeps it above zero, as the logarithms in
   // MovePhase and GetBiasingCost need. The indices are not limited, since only their direction
   // matters to the correction.
   const ParDef defs[] = {{"Fraction_", &phase->mFraction, 0, 1, true, 0.05f},
                          {"MarchCoeff_", &phase->mMarchCoeff, 0.1f, 10, true, 0.1f},
                          {"H_", &phase->mH, -10, 10, false, 0.01f},
                          {"K_", &phase->mK, -10, 10, false, 0.01f},
                          {"L_", &phase->mL, -10, 10, false, 0.01f}};
   for (const ParDef& d : defs)
   {
      RefinablePar par(d.name + n, d.value, d.min, d.max, gParTypeIntensityCorrection, 0, d.limited,
                       true, true, false, 1, 1);
      par.SetDerivStep(1e-7f);
      par.SetMoveStep(d.step);
      // CalcCorr compares this clock with the time of its last result; without it a changed
      // parameter would leave the old correction in place.
      par.AttachClock(mClockTexturePar);
      AddPar(par);
   }
   Print();
   // Ownership passes to the registry here. The phase stays at the same heap address, so the
   // parameter pointers set above remain valid.
   mPhaseRegistry.Register(*phase.release());
}

float TextureMarchDollase::GetFraction(long i) const
{
   return mPhaseRegistry.GetObject(i).mFraction;
}

float TextureMarchDollase::GetMarchCoeff(long i) const
{
   return mPhaseRegistry.GetObject(i).mMarchCoeff;
}

float TextureMarchDollase::GetAxisH(long i) const
{
   return mPhaseRegistry.GetObject(i).mH;
}

float TextureMarchDollase::GetAxisK(long i) const
{
   return mPhaseRegistry.GetObject(i).mK;
}

float TextureMarchDollase::GetAxisL(long i) const
{
   return mPhaseRegistry.GetObject(i).mL;
}

const UnitCell& TextureMarchDollase::GetUnitCell() const
{
   return mpData->GetCrystal();
}

// The reflections' angles also change with the list and the lattice, which the data set's theta
// clock follows.
void TextureMarchDollase::CalcCorr() const
{
   const long nbUsed = mpData->GetNbReflBelowMaxSinThetaOvLambda();
   // The stored correction is kept only if it is newer than the parameters, the number of
   // reflections used and their angles.
   if (mClockTexturePar < mClockCorrCalc &&
       mpData->GetClockNbReflBelowMaxSinThetaOvLambda() < mClockCorrCalc &&
       mpData->GetClockTheta() < mClockCorrCalc)
      return;
   float sum = 0;
   for (long p = 0; p < GetNbPhase(); ++p)
      sum += GetFraction(p);
   // Fractions below 1 leave the rest untextured: a sum of 0.7 gives 0.3 with divisor 1. Larger
   // sums are normalised instead: with a sum of 1.5 nothing is untextured and a fraction of 0.5
   // counts as 0.333.
   const float untextured = sum < 1 ? 1 - sum : 0.f;
   const float divisor = sum < 1 ? 1.f : sum;
   mCorr.Resize(mpData->GetNbRefl());
   // Reflections from nbUsed on keep just this value, because the loops below stop at nbUsed.
   mCorr = untextured;
   const CrystVector<float>& x = mpData->GetReflX();
   const CrystVector<float>& y = mpData->GetReflY();
   const CrystVector<float>& z = mpData->GetReflZ();
   // The lengths do not depend on the phase, so they are computed once and shared by each call of
   // AddMarchDollase.
   CrystVector<float> length(nbUsed);
   for (long i = 0; i < nbUsed; ++i)
      length(i) = std::sqrt(x(i) * x(i) + y(i) * y(i) + z(i) * z(i));
   const UnitCell& cell = GetUnitCell();
   for (long p = 0; p < GetNbPhase(); ++p)
   {
      const TexturePhaseMarchDollase& phase = mPhaseRegistry.GetObject(p);
      const CrystMatrix<float> directions =
          cell.GetSpaceGroup().GetEquivalentReflections(phase.mH, phase.mK, phase.mL, true, false);
      const long nbDirection = directions.GetNbRow();
      // The phase's share is split evenly over its equivalent directions: a fraction of 0.6 with
      // divisor 1 and 6 directions gives 0.1 each.
      const float weight = phase.mFraction / divisor / nbDirection;
      for (long d = 0; d < nbDirection; ++d)
      {
         float ex = directions(d, 0), ey = directions(d, 1), ez = directions(d, 2);
         cell.HKLToOrthCoords(ex, ey, ez);
         const float norm = std::sqrt(ex * ex + ey * ey + ez * ez);
         // A phase without a direction has no preferred orientation.
         if (!(norm > 0))
         {
            for (long i = 0; i < nbUsed; ++i)
               mCorr(i) += weight;
            continue;
         }
         AddMarchDollase(mCorr, x, y, z, length, nbUsed, ex / norm, ey / norm, ez / norm, weight,
                         phase.mMarchCoeff);
      }
   }
   // Ticked last, so that the result counts as newer than the inputs it was computed from.
   mClockCorrCalc.Tick();
}

void TextureMarchDollase::RandomMove(float mutationAmplitude, const RefParType* type)
{
   // The flag keeps the phases from moving twice within one move. It is also set when the type
   // does not match and nothing was moved.
   if (IsRandomMoveDone())
      return;
   if (gParTypeIntensityCorrection->IsKindOf(type))
      for (long p = 0; p < GetNbPhase(); ++p)
         MovePhase(mPhaseRegistry.GetObject(p), mutationAmplitude);
   SetRandomMoveDone();
}

// Draws new values for the free parameters of one phase, centred on its reference values. GetPar
// finds each parameter by the address of the value it drives, so the phase must come from
// AddPhase.
void TextureMarchDollase::MovePhase(TexturePhaseMarchDollase& phase, float amplitude)
{
   RefinablePar& fraction = *GetPar(&phase.mFraction);
   if (!fraction.IsFixed())
   {
      // With the step of 0.05 from AddPhase and an amplitude of 1, d is 0.05 and the limit passed
      // is 0.4.
      const float d = fraction.GetMoveStep() * amplitude;
      fraction.ShiftTo(
          TruncatedCauchyDraw(phase.mFraction, phase.mRefFraction, d, 8 * d, RandomUniform()));
   }
   RefinablePar& h = *GetPar(&phase.mH);
   RefinablePar& k = *GetPar(&phase.mK);
   RefinablePar& l = *GetPar(&phase.mL);
   // One free index is enough to move all three, which is why BeginOptimization frees them
   // together. A phase of zero length has no direction to turn.
   if ((!h.IsFixed() || !k.IsFixed() || !l.IsFixed()) && phase.mDirectionLength > 0)
   {
      const UnitCell& cell = GetUnitCell();
      float v[3] = {phase.mH, phase.mK, phase.mL};
      float ref[3] = {phase.mRefH, phase.mRefK, phase.mRefL};
      cell.HKLToOrthCoords(v[0], v[1], v[2]);
      cell.HKLToOrthCoords(ref[0], ref[1], ref[2]);
      // The step is relative to the length, and that of h serves for all three axes: a length of
      // 0.2, a step of 0.01 and an amplitude of 1 give 0.002.
      const float d = phase.mDirectionLength * h.GetMoveStep() * amplitude;
      float norm2 = 0;
      for (int c = 0; c < 3; ++c)
      {
         v[c] = TruncatedCauchyDraw(v[c], ref[c], d, 4 * d, RandomUniform());
         norm2 += v[c] * v[c];
      }
      if (norm2 > 0)
      {
         // Scaling back to the stored length leaves a pure rotation; otherwise the indices could
         // drift in size with no effect on the correction, which uses the unit vector.
         const float scale = phase.mDirectionLength / std::sqrt(norm2);
         for (float& c : v)
            c *= scale;
         cell.OrthToHKLCoords(v[0], v[1], v[2]);
         h.ShiftTo(v[0]);
         k.ShiftTo(v[1]);
         l.ShiftTo(v[2]);
      }
   }
   RefinablePar& march = *GetPar(&phase.mMarchCoeff);
   if (!march.IsFixed())
   {
      const float d = march.GetMoveStep() * amplitude;
      // Drawing the logarithm keeps the coefficient positive and makes steps relative: a shift of
      // 0.1 multiplies it by about 1.105.
      march.ShiftTo(std::exp(TruncatedCauchyDraw(
          std::log(phase.mMarchCoeff), std::log(phase.mRefMarchCoeff), d, 4 * d, RandomUniform())));
   }
}

float TextureMarchDollase::GetBiasingCost() const
{
   float cost = 0;
   const UnitCell& cell = GetUnitCell();
   for (long p = 0; p < GetNbPhase(); ++p)
   {
      const TexturePhaseMarchDollase& phase = mPhaseRegistry.GetObject(p);
      // A fraction 0.04 away from its reference gives df = 1 and so adds 1 to the cost.
      const float df = 25 * (phase.mRefFraction - phase.mFraction);
      // The ratio makes doubling and halving cost the same: 25 * 0.301 is about 7.5, or 57 once
      // squared.
      const float dr = 25 * std::log10(phase.mRefMarchCoeff / phase.mMarchCoeff);
      float dh = phase.mRefH - phase.mH, dk = phase.mRefK - phase.mK, dl = phase.mRefL - phase.mL;
      cell.HKLToOrthCoords(dh, dk, dl);
      cost += df * df + dr * dr;
      // A phase of zero length adds no direction term, which also avoids dividing by zero.
      if (phase.mDirectionLength > 0)
         cost += 25 * (dh * dh + dk * dk + dl * dl) / phase.mDirectionLength;
   }
   return cost;
}

void TextureMarchDollase::BeginOptimization(bool allowApproximations, bool enableRestraints)
{
   const UnitCell& cell = GetUnitCell();
   for (long p = 0; p < GetNbPhase(); ++p)
   {
      TexturePhaseMarchDollase& phase = mPhaseRegistry.GetObject(p);
      RefinablePar* hkl[] = {GetPar(&phase.mH), GetPar(&phase.mK), GetPar(&phase.mL)};
      // MovePhase turns the direction as a whole and shifts all three indices, so one left fixed
      // would stop the others from following the rotation.
      if (!hkl[0]->IsFixed() || !hkl[1]->IsFixed() || !hkl[2]->IsFixed())
         for (RefinablePar* par : hkl)
            par->SetFixed(false);
      // Taken afresh because the indices or the lattice may have changed since AddPhase, which
      // leaves the length at 0 when there is no crystal yet.
      phase.mDirectionLength = DirectionLength(cell, phase.mH, phase.mK, phase.mL);
   }
   RefinableObj::BeginOptimization(allowApproximations, enableRestraints);
}

void TextureMarchDollase::OnNewBestConfig()
{
   for (long p = 0; p < GetNbPhase(); ++p)
   {
      TexturePhaseMarchDollase& phase = mPhaseRegistry.GetObject(p);
      // From here on draws are centred on this configuration, and GetBiasingCost starts again from
      // zero.
      phase.mRefFraction = phase.mFraction;
      phase.mRefMarchCoeff = phase.mMarchCoeff;
      phase.mRefH = phase.mH;
      phase.mRefK = phase.mK;
      phase.mRefL = phase.mL;
   }
}

ModelWindow* TextureMarchDollase::WXCreate(ModelWindow*)
{
   return WXGet();
}

} // namespace Varnex
