/*
 * Computes one crystal phase's contribution to a powder pattern in stages that rerun only when
 * their inputs have changed. Prepare brings the reflection list up to date, CalcIhkl turns squared
 * structure factors and corrections into intensities, CalcPowderReflProfile tabulates peak shapes
 * by reflection group and spectral line, and CalcPowderPattern adds the scaled rows onto the grid.
 * Const getters such as GetPowderPatternCalc trigger these stages and keep results in mutable
 * members, so a new input to a stage must also enter that stage's staleness test. The parent
 * pattern supplies the radiation and the grid and must be set first.
 */
#include "diffraction/PowderPatternDiffraction.h"

#include <algorithm>
#include <cmath>

#include "core/Angles.h"
#include "core/ConfigurationRefused.h"
#include "core/InformUser.h"
#include "core/RefParType.h"
#include "core/VarnexException.h"
#include "crystal/Crystal.h"
#include "diffraction/PointLoops.h"
#include "diffraction/PowderPattern.h"
#include "diffraction/PowderProfiles.h"
#include "diffraction/Radiation.h"

namespace Varnex
{

namespace
{
const std::string kProfileTypeName = "Profile Type";
// The position in this array is the choice number that CalcProfileRow switches on, so reordering
// the names would change which shape each one selects.
const std::string kProfileTypeChoices[] = {"Gaussian", "Lorentzian", "Pseudo-Voigt"};
// Reflections closer than this in theta (radians) share one placement.
constexpr float kGroupThetaWindow = 1e-4f;
} // namespace

PowderPatternDiffraction::PowderPatternDiffraction()
    : mCorrLorentz(*this), mCorrPolar(*this), mCorrSlitAperture(*this),
      mCorrTextureMarchDollase(*this)
{
   mIsScalable = true;
   InitOptions();
   // Choice 2 is the pseudo-Voigt. With the defaults mEta0 = 0.5 and mEta1 = 0 it mixes equal
   // parts of Gaussian and Lorentzian at all angles.
   mOptProfileType.SetChoice(2);
   SetIgnoreImagScattFact(true);
   AddSubObject(mCorrTextureMarchDollase);
}

// The RefinableObj base starts empty rather than copied: its parameters hold addresses of the old
// object's members, so InitOptions registers new ones that point at this object's mU, mV and the
// rest. The corrections are likewise built on *this, to work from the copy's own data.
PowderPatternDiffraction::PowderPatternDiffraction(const PowderPatternDiffraction& old)
    : RefinableObj(), ScatteringData(old), PowderPatternComponent(),
      mProfileWidthFactor(old.mProfileWidthFactor), mU(old.mU), mV(old.mV), mW(old.mW),
      mEta0(old.mEta0), mEta1(old.mEta1), mCorrLorentz(*this), mCorrPolar(*this),
      mCorrSlitAperture(*this), mCorrTextureMarchDollase(*this)
{
   mIsScalable = true;
   InitOptions();
   mOptProfileType.SetChoice(old.mOptProfileType.GetChoice());
   AddSubObject(mCorrTextureMarchDollase);
}

PowderPatternDiffraction::~PowderPatternDiffraction()
{
   // A member: it dies before the base, which must not reach it any more.
   RemoveSubObject(mCorrTextureMarchDollase);
}

PowderPatternDiffraction* PowderPatternDiffraction::CreateCopy() const
{
   return new PowderPatternDiffraction(*this);
}

const std::string& PowderPatternDiffraction::GetClassName() const
{
   static const std::string name = "PowderPatternDiffraction";
   return name;
}

// Both constructors run this before SetChoice, since the option has no choices until Init has been
// called.
void PowderPatternDiffraction::InitOptions()
{
   mOptProfileType.Init(3, &kProfileTypeName, kProfileTypeChoices);
   AddOption(&mOptProfileType);
   // U, V and W are in squared radians, and the display scale 3282.806 is (180/pi)^2, giving
   // squared degrees: the limit 3.0462e-4 shows as 1, and the default W of 3e-5 as about 0.098.
   const struct
   {
      const char* name;
      float* value;
      float min, max;
      const RefParType* type;
      float displayScale, derivStep;
   } pars[] = {
       {"U", &mU, -3.0462e-4f, 3.0462e-4f, gParTypeProfileWidth, 3282.806f, 1e-7f},
       {"V", &mV, -3.0462e-4f, 3.0462e-4f, gParTypeProfileWidth, 3282.806f, 1e-7f},
       {"W", &mW, 0.f, 3.0462e-4f, gParTypeProfileWidth, 3282.806f, 1e-7f},
       {"Eta0", &mEta0, 0.f, 1.f, gParTypeProfileType, 1.f, 1e-4f},
       {"Eta1", &mEta1, -1.f, 1.f, gParTypeProfileType, 1.f, 1e-4f},
   };
   for (const auto& p : pars)
   {
      RefinablePar par(p.name, p.value, p.min, p.max, p.type, 0, true, true, true, false,
                       p.displayScale, 1.f);
      par.SetDerivStep(p.derivStep);
      // ProfilesAreUpToDate compares this clock with that of the tabulated rows. A width or mixing
      // parameter added without it could change and leave old peak shapes in use.
      par.AttachClock(mClockProfilePar);
      AddPar(par);
   }
}

void PowderPatternDiffraction::SetParentPowderPattern(PowderPattern& pattern)
{
   mpParentPowderPattern = &pattern;
}

const Radiation& PowderPatternDiffraction::GetRadiation() const
{
   if (mpParentPowderPattern == nullptr)
      throw VarnexException("PowderPatternDiffraction::GetRadiation(): " + GetName() +
                            " belongs to no powder pattern yet, which gives the radiation.");
   return mpParentPowderPattern->GetRadiation();
}

void PowderPatternDiffraction::SetMaxSinThetaOvLambda(float max)
{
   ScatteringData::SetMaxSinThetaOvLambda(max);
}

void PowderPatternDiffraction::GenHKLForPattern()
{
   GenHKLFullSpace(ReflectionListMaxTheta(), true);
}

// Dereferences the parent without a check, so callers must have a pattern set; Prepare tests for
// it first.
float PowderPatternDiffraction::ReflectionListMaxTheta() const
{
   return 0.5f * mpParentPowderPattern->GetTThetaMax();
}

void PowderPatternDiffraction::Prepare()
{
   if (mpParentPowderPattern == nullptr)
      throw VarnexException("PowderPatternDiffraction::Prepare(): " + GetName() +
                            " belongs to no powder pattern yet, which gives the 2theta range.");
   if (!HasCrystal())
      throw VarnexException("PowderPatternDiffraction::Prepare(): " + GetName() +
                            " has no crystal yet.");
   // Called before every trial's cost: when nothing moved, only the clocks are compared.
   const Crystal& crystal = GetCrystal();
   // Written as "not older than", so equal clocks count as current. An empty list is rebuilt
   // whatever the clocks say.
   if (GetNbRefl() != 0 && !(mClockHKL < crystal.GetSpaceGroup().GetClock()) &&
       !(mClockHKL < crystal.GetClockLatticePar()) &&
       !(mClockHKL < GetRadiation().GetClockWavelength()) &&
       !(mClockHKL < mpParentPowderPattern->GetClockPowderPatternPar()))
      return;
   const float maxTheta = ReflectionListMaxTheta();
   // The checks on size come before BuildReflectionList, so a refused request ends here with the
   // present list untouched.
   CheckReflectionListRequest(maxTheta);
   const std::string refusal = ReflectionListRefusal(maxTheta, true);
   if (!refusal.empty())
      throw ConfigurationRefused(refusal);
   // During a run the list follows the cell at every trial that moves it: one line each would
   // bury the run's own report.
   if (!IsBeingRefined())
      gInformUserHook("Generating Full HKL list...");
   // A cell too small for the range (a few reflections, all absent) has nothing to compute.
   if (!BuildReflectionList(maxTheta, true) || mNbRefl == 0)
      throw ConfigurationRefused(
          Described() + ": crystal \"" + crystal.GetName() + "\" has no reflection below theta = " +
          std::to_string(maxTheta * kRadToDegF) + " deg that is not systematically absent");
   if (!IsBeingRefined())
      gInformUserHook("Generating Full HKL list...Done (kept " + std::to_string(mNbRefl) +
                      " reflections)");
}

const CrystVector<float>& PowderPatternDiffraction::GetIntensityCorr() const
{
   CalcIntensityCorr();
   return mIntensityCorr;
}

void PowderPatternDiffraction::CalcIntensityCorr() const
{
   // The theta values and the corrections are fetched before any clock is compared, so that
   // whatever they recompute has already moved its clock when the test below reads it.
   GetTheta();
   const bool xray = GetRadiation().GetRadiationType() == 1;
   const CrystVector<float>& lorentz = mCorrLorentz.GetCorr();
   const CrystVector<float>* polar = xray ? &mCorrPolar.GetCorr() : nullptr;
   const CrystVector<float>& slit = mCorrSlitAperture.GetCorr();
   const bool textured = mCorrTextureMarchDollase.GetNbPhase() > 0;
   const CrystVector<float>* texture = textured ? &mCorrTextureMarchDollase.GetCorr() : nullptr;
   // The polarisation and texture clocks count only while those corrections take part. Removing
   // the last texture phase therefore shows up in no clock compared here; the comparison with
   // mIntensityCorrTextured is what forces the product to be rebuilt without it.
   if (mClockIntensityCorr > mClockTheta && mClockIntensityCorr > mCorrLorentz.GetClockCorr() &&
       mClockIntensityCorr > mCorrSlitAperture.GetClockCorr() &&
       mClockIntensityCorr > GetRadiation().GetClockRadiationType() &&
       (!xray || mClockIntensityCorr > mCorrPolar.GetClockCorr()) &&
       (!textured || mClockIntensityCorr > mCorrTextureMarchDollase.GetClockCorr()) &&
       textured == mIntensityCorrTextured)
      return;
   mIntensityCorr = lorentz;
   if (polar != nullptr)
      mIntensityCorr *= *polar;
   mIntensityCorr *= slit;
   if (texture != nullptr)
      mIntensityCorr *= *texture;
   mIntensityCorrTextured = textured;
   mClockIntensityCorr.Tick();
}

const CrystVector<float>& PowderPatternDiffraction::GetIhklCalc() const
{
   CalcIhkl();
   return mIhklCalc;
}

const CrystVector<float>& PowderPatternDiffraction::GetIhklCalcVariance() const
{
   CalcIhkl();
   return mIhklCalcVariance;
}

// Fills the intensities from the squared structure factors, the multiplicities and the product
// made by CalcIntensityCorr. The inputs are refreshed first, so the clock test sees their current
// state.
void PowderPatternDiffraction::CalcIhkl() const
{
   const CrystVector<float>& fsq = GetFhklCalcSq();
   const CrystVector<float>& fVariance = GetFhklCalcVariance();
   CalcIntensityCorr();
   const long nbUsed = GetNbReflBelowMaxSinThetaOvLambda();
   // mClockNbReflUsed belongs in this test because the loop below fills just the used reflections:
   // raising the limit exposes entries that were not computed.
   if (mClockIhklCalc > mClockIntensityCorr && mClockIhklCalc > GetClockFhklCalcSq() &&
       mClockIhklCalc > mClockNbReflUsed && mClockIhklCalc > mClockFhklCalcVariance)
      return;
   mIhklCalc.Resize(mNbRefl);
   // Without a multiplicity for each reflection of the list, every factor is taken as 1.
   const bool hasMultiplicity = mMultiplicity.GetNbElement() == mNbRefl;
   const bool hasVariance = fVariance.GetNbElement() > 0;
   // An empty variance array is the signal for "no model error" that CalcPowderPattern and
   // CalcPowderPatternIntegrated test, so it must shrink to zero when the variance goes away.
   mIhklCalcVariance.Resize(hasVariance ? mNbRefl : 0);
   for (long i = 0; i < nbUsed; ++i)
   {
      const float mc =
          (hasMultiplicity ? static_cast<float>(mMultiplicity(i)) : 1.f) * mIntensityCorr(i);
      // A model variance v raises the expected intensity by 2v and gives the variance 4v(F^2 + v),
      // both scaled by mc. With F^2 = 10, v = 1 and mc = 2, the intensity is 12 * 2 = 24 and its
      // variance (24 - 2) * 8 = 176.
      if (hasVariance)
      {
         const float v = fVariance(i);
         mIhklCalc(i) = (fsq(i) + 2 * v) * mc;
         mIhklCalcVariance(i) = (mIhklCalc(i) - mc * v) * (4 * mc * v);
      }
      else
         mIhklCalc(i) = fsq(i) * mc;
   }
   mClockIhklCalc.Tick();
}

int PowderPatternDiffraction::GetProfileHalfWidth() const
{
   CalcPowderReflProfile();
   return mProfileHalfWidth;
}

bool PowderPatternDiffraction::ProfilesAreUpToDate() const
{
   // GetRadiation raises an exception when there is no parent, so it has to come before the
   // dereference on the next line.
   const Radiation& radiation = GetRadiation();
   const PowderPattern& parent = *mpParentPowderPattern;
   // The comparisons are strict, so a tie leads to a rebuild. The list's clock is included because
   // the groups index into the reflections, and the tube settings are compared by value.
   return mClockProfileCalc > mClockProfilePar && mClockProfileCalc > mOptProfileType.GetClock() &&
          mClockProfileCalc > mClockTheta && mClockProfileCalc > radiation.GetClockWavelength() &&
          mClockProfileCalc > parent.GetClock2ThetaCorr() && mClockProfileCalc > mClockHKL &&
          mClockProfileCalc > parent.GetClockPowderPatternPar() &&
          mProfileSpectrum == radiation.GetSpectrumType() &&
          mProfileDeltaLambda == radiation.GetXRayTubeDeltaLambda() &&
          mProfileAlpha2Alpha1Ratio == radiation.GetXRayTubeAlpha2Alpha1Ratio() &&
          mProfileFastCalc == mUseFastCalc;
}

// Writes 2 * mProfileHalfWidth + 1 values from row on; the caller provides the room and zeroes the
// padding around them.
void PowderPatternDiffraction::CalcProfileRow(float* row, double delta, float fwhm, float eta) const
{
   const long n = 2 * mProfileHalfWidth + 1;
   const double step = mpParentPowderPattern->GetTThetaStep();
   CrystVector<float> offsets(n);
   // The peak lies delta above the middle point. With a half-width of 2, a step of 0.001 and delta
   // = 0.0004, the offsets are -0.0024, -0.0014, -0.0004, 0.0006 and 0.0016. The difference is
   // taken in double and narrowed last, which keeps the small remainder accurate.
   for (long k = 0; k < n; ++k)
      offsets(k) = static_cast<float>(static_cast<double>(k - mProfileHalfWidth) * step - delta);
   switch (mOptProfileType.GetChoice())
   {
   case 0:
   {
      const CrystVector<float> g = PowderProfileGauss(offsets, fwhm);
      std::copy(g.GetData(), g.GetData() + n, row);
      break;
   }
   case 1:
   {
      const CrystVector<float> l = PowderProfileLorentz(offsets, fwhm);
      std::copy(l.GetData(), l.GetData() + n, row);
      break;
   }
   case 2:
   {
      // The pseudo-Voigt, (1 - eta) G + eta L with one width for both (Wertheim et al. 1974,
      // Rev. Sci. Instrum. 45, 1369; as a powder profile with eta = eta0 + eta1 2theta, Young &
      // Wiles 1982, J. Appl. Cryst. 15, 430). Not the Thompson, Cox & Hastings (1987, J. Appl.
      // Cryst. 20, 79) form, whose eta and width follow from separate Gaussian and Lorentzian
      // widths.
      const CrystVector<float> g = PowderProfileGauss(offsets, fwhm);
      const CrystVector<float> l = PowderProfileLorentz(offsets, fwhm);
      for (long k = 0; k < n; ++k)
         row[k] = (1 - eta) * g(k) + eta * l(k);
      break;
   }
   case 3:
      throw VarnexException("PROFILE_PSEUDO_VOIGT_FINGER_COX_JEPHCOAT Not implemented");
   case 4:
      throw VarnexException("PEARSON_VII Not implemented yet");
   default:
      throw VarnexException("PowderPatternDiffraction: unknown profile type " +
                            std::to_string(mOptProfileType.GetChoice()));
   }
}

// The width law of Caglioti, Paoletti & Ricci (1958, Nucl. Instrum. 3, 223), FWHM^2 =
// U tan^2(theta) + V tan(theta) + W, here with theta in place of tan(theta).
float PowderPatternDiffraction::Fwhm(float theta) const
{
   // A negative V can push the sum below zero: V = -3e-4 and W = 3e-5 at theta = 0.5 give -1.2e-4.
   // The floor keeps the root real and the width at 1e-5 rad or more, so the profiles do not
   // divide by zero.
   return std::sqrt(std::max(mU * theta * theta + mV * theta + mW, 1e-10f));
}

// Tabulates the rows that CalcPowderPattern and the integrated calculation both read, together
// with the groups, line shares and first points needed to place them. Intensities play no part, so
// a trial that changes only those keeps the table.
void PowderPatternDiffraction::CalcPowderReflProfile() const
{
   const CrystVector<float>& theta = GetTheta();
   if (ProfilesAreUpToDate())
      return;
   const PowderPattern& parent = *mpParentPowderPattern;
   const Radiation& radiation = GetRadiation();
   const int spectrum = radiation.GetSpectrumType();
   if (spectrum != 0 && spectrum != 1)
      throw VarnexException("PowderPatternDiffraction::CalcPowderPattern():Beam must either be "
                            "monochromatic or from an XRay Tube !!");
   const float step = parent.GetTThetaStep();
   const float t0 = parent.GetTThetaMin();

   // One half-width serves all rows, taken from the width law at the top of the grid. With the
   // default W = 3e-5 the FWHM is 0.00548 rad; at a step of 0.0005 and factor 5 this gives 54
   // points on each side, or 27 in fast mode.
   const float thetaMax = (static_cast<float>(parent.GetNbPoint()) * step + t0) / 2;
   const float width = mProfileWidthFactor * Fwhm(thetaMax) / step;
   mProfileHalfWidth = static_cast<int>(mUseFastCalc ? width * 0.5f : width);

   // Groups of reflections closer than the window in theta, over the whole (sorted) list.
   mGroupStart.clear();
   for (long i = 0; i < mNbRefl;)
   {
      mGroupStart.push_back(i);
      // Distances are measured from the group's first reflection, not from the previous one, so a
      // chain of close neighbours cannot stretch a group beyond the window. Thetas of 0.20000,
      // 0.20008 and 0.20016 make two groups, the third reflection starting its own.
      const float first = theta(i);
      ++i;
      while (i < mNbRefl && theta(i) <= first + kGroupThetaWindow)
         ++i;
   }
   const long nbGroup = static_cast<long>(mGroupStart.size());
   // The closing entry lets group g end at mGroupStart[g + 1] for the last group too. Readers
   // therefore take the number of groups as the size minus one.
   mGroupStart.push_back(mNbRefl);

   const float ratio = radiation.GetXRayTubeAlpha2Alpha1Ratio();
   const float deltaLambda = radiation.GetXRayTubeDeltaLambda();
   const float lambda = radiation.GetWavelength()(0);
   mNbLine = spectrum == 1 ? 2 : 1;
   // The shares add up to 1, so splitting a peak keeps its total intensity: a ratio of 0.5 gives
   // 2/3 and 1/3.
   mLineFactor[0] = spectrum == 1 ? 1 / (1 + ratio) : 1.f;
   mLineFactor[1] = spectrum == 1 ? ratio / (1 + ratio) : 0.f;

   // Every row starts on a point whose index is a multiple of 8, padded with zeros: the
   // vector loads and stores of all rows (four or eight floats) then fall on the same blocks of
   // the pattern, which keeps successive overlapping rows from stalling on each other.
   const long nbValue = 2 * mProfileHalfWidth + 1;
   // Leaves room for up to 7 zeros in front and rounds up to a multiple of 8. For 109 values this
   // gives 120 columns, enough for the 116 needed at the largest padding.
   const long nbCol = (nbValue + 7 + 7) / 8 * 8;
   mReflProfile.Resize(nbGroup * mNbLine, nbCol);
   mPlacementFirstPoint.resize(nbGroup * mNbLine);
   for (long g = 0; g < nbGroup; ++g)
   {
      const long c = mGroupStart[g];
      const float th = theta(c);
      // Bragg's law differentiated: a wavelength change of deltaLambda moves theta by deltaLambda
      // * tan(theta) / lambda. The two lines lie this far apart, placed so that their mean
      // weighted by intensity stays at th. With a ratio of 0.5 they sit at -1/3 and +2/3 of the
      // shift, and 2/3 * (-1/3) + 1/3 * (2/3) = 0.
      const float shift = deltaLambda * std::tan(th) / lambda;
      const float lineTheta[2] = {spectrum == 1 ? th - ratio / (1 + ratio) * shift : th,
                                  th + 1 / (1 + ratio) * shift};
      // The width law and the mixing follow the reflection's own theta, not tan(theta).
      const float h = Fwhm(th);
      const float eta = mEta0 + mEta1 * 2 * th;
      for (int line = 0; line < mNbLine; ++line)
      {
         // Each placement sits at its own corrected 2theta: the offset below its grid point is
         // taken from that position.
         const float ttheta = 2 * lineTheta[line];
         const long pixel = parent.Get2ThetaCorrPixel(ttheta);
         const double delta = static_cast<double>(parent.Get2ThetaCorr(ttheta)) -
                              (static_cast<double>(pixel) * step + t0);
         const long r = g * mNbLine + line;
         const long first = pixel - mProfileHalfWidth;
         // The second remainder handles rows that begin before the grid, where % gives a negative
         // result: first = -3 gives a pad of 5 and a stored first point of -8.
         const long pad = ((first % 8) + 8) % 8;
         float* row = mReflProfile.GetData() + r * nbCol;
         std::fill(row, row + nbCol, 0.f);
         CalcProfileRow(row + pad, delta, h, eta);
         mPlacementFirstPoint[r] = first - pad;
      }
   }
   // The clock moves last, after all rows are written, so an exception from CalcProfileRow leaves
   // the table marked as out of date.
   mProfileSpectrum = spectrum;
   mProfileDeltaLambda = deltaLambda;
   mProfileAlpha2Alpha1Ratio = ratio;
   mProfileFastCalc = mUseFastCalc;
   mClockProfileCalc.Tick();
}

const CrystVector<float>& PowderPatternDiffraction::GetPowderPatternCalc() const
{
   CalcPowderPattern();
   return mPowderPatternCalc;
}

const CrystVector<float>& PowderPatternDiffraction::GetPowderPatternCalcVariance() const
{
   return mPowderPatternCalcVariance;
}

// Both stages run before the parent is dereferenced, and a phase without one has raised an
// exception by then. The size test catches a result array that does not match the grid.
void PowderPatternDiffraction::CalcPowderPattern() const
{
   CalcIhkl();
   CalcPowderReflProfile();
   const long nbPoint = mpParentPowderPattern->GetNbPoint();
   if (mClockPowderPatternCalc > mClockIhklCalc && mClockPowderPatternCalc > mClockProfileCalc &&
       mPowderPatternCalc.GetNbElement() == nbPoint)
      return;
   const bool hasVariance = mIhklCalcVariance.GetNbElement() > 0;
   mPowderPatternCalc.Resize(nbPoint);
   mPowderPatternCalc = 0.f;
   mPowderPatternCalcVariance.Resize(hasVariance ? nbPoint : 0);
   mPowderPatternCalcVariance = 0.f;
   float* calc = mPowderPatternCalc.GetData();
   float* variance = mPowderPatternCalcVariance.GetData();
   const long nbUsed = GetNbReflBelowMaxSinThetaOvLambda();
   const long nbCol = mReflProfile.GetNbCol();
   const long nbGroup = static_cast<long>(mGroupStart.size()) - 1;
   // Groups follow the order of the list, so the loop can stop at the first one that starts beyond
   // the used reflections.
   for (long g = 0; g < nbGroup && mGroupStart[g] < nbUsed; ++g)
   {
      // A group may straddle the limit. Its later reflections hold stale intensities and must stay
      // out of the sum.
      const long end = std::min(mGroupStart[g + 1], nbUsed);
      float intensity = 0.f, intensityVariance = 0.f;
      for (long i = mGroupStart[g]; i < end; ++i)
      {
         intensity += mIhklCalc(i);
         if (hasVariance)
            intensityVariance += mIhklCalcVariance(i);
      }
      for (int line = 0; line < mNbLine; ++line)
      {
         const long r = g * mNbLine + line;
         const long first = mPlacementFirstPoint[r];
         // Clips the row to the grid. With 120 columns and 5000 points, first = -8 keeps columns 8
         // to 119, which land on points 0 to 111, and first = 4960 keeps columns 0 to 39. A row
         // wholly outside gives kBegin >= kEnd and is skipped.
         const long kBegin = std::max(0L, -first);
         const long kEnd = std::min(nbCol, nbPoint - first);
         if (kBegin >= kEnd)
            continue;
         const float* row = mReflProfile.GetData() + r * nbCol + kBegin;
         PointLoops::AddScaled(calc + first + kBegin, row, intensity * mLineFactor[line],
                               kEnd - kBegin);
         // The row itself, not its square, spreads the variance.
         if (hasVariance)
            PointLoops::AddScaled(variance + first + kBegin, row,
                                  intensityVariance * mLineFactor[line], kEnd - kBegin);
      }
   }
   mClockPowderPatternCalc.Tick();
}

} // namespace Varnex
