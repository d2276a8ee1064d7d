#include <cmath>
#include <iostream>
#include <iterator>

#include "core/Angles.h"
#include "core/InformUser.h"
#include "core/Random.h"
#include "core/RefParType.h"
#include "core/RefinablePar.h"
#include "molecule/ConformTemperature.h"
#include "molecule/Molecule.h"

namespace Varnex
{

namespace
{
// Inner Metropolis trials of one conformation move, and the trials between two adaptations of
// its temperature.
constexpr int kNbConformTrialMax = 21;
constexpr std::uint32_t kNbConformTrialPerAdaptation = 1000;
} // namespace

// A molecule whose restraints are badly violated is first repaired on its own: otherwise every
// conformation move would be judged against that huge cost.
void Molecule::PreMinimize(float factor)
{
   if (mInLocalMinimization)
      return;
   const auto nbRestraint =
       static_cast<float>(mvpBond.size() + mvpBondAngle.size() + mvpDihedralAngle.size());
   if (!(GetLogLikelihood() > factor * nbRestraint))
      return;
   const bool quiet = IsQuietRun();
   if (!quiet)
      gInformUserHook("Optimizing initial conformation of Molecule:" + GetName());
   MinimizeConformation(100000, nbRestraint);
   if (!quiet)
      gInformUserHook("");
}

void Molecule::BeginOptimization(bool allowApproximations, bool enableRestraints)
{
   PreMinimize(500);
   if (!mInLocalMinimization)
   {
      BuildRotorGroups();
      BuildFlipGroups();
   }
   Scatterer::BeginOptimization(allowApproximations, enableRestraints);
   mConformTrialCount = 0;
   mConformMoveCount = 0;
   mRandomConformChangeTemp = 1;
}

void Molecule::RandomizeConfiguration()
{
   PreMinimize(50);
   BuildRotorGroups();
   for (const RotorGroupList* list :
        {&mRotorGroupsBond, &mRotorGroupsSingleChain, &mRotorGroupsInternal})
      for (const RotorGroup& group : *list)
         RotateAtomGroup(*group.mpAtom1, *group.mpAtom2, group.mvRotatedAtomList,
                         static_cast<float>(2 * kPi * VarnexRand() / VARNEX_RAND_MAX));
   Scatterer::RandomizeConfiguration();
}

bool Molecule::IsOrientationFree() const
{
   for (const float* q :
        {&mOrientation.Q0(), &mOrientation.Q1(), &mOrientation.Q2(), &mOrientation.Q3()})
   {
      const long i = FindPar(q);
      if (i < 0 || GetPar(i).IsFixed() || !GetPar(i).IsUsed())
         return false;
   }
   return true;
}

// A small turn about an axis drawn uniformly over the sphere: z uniform in [-1, 1] and the
// azimuth uniform in [0, 2 pi) give a uniform direction.
void Molecule::RandomOrientationMove(float amplitude)
{
   const double z = 2.0 * VarnexRand() / VARNEX_RAND_MAX - 1;
   const double phi = 2 * kPi * VarnexRand() / (VARNEX_RAND_MAX + 1.0);
   const double rho = std::sqrt(1 - z * z);
   const float angle = static_cast<float>((2 * VarnexRand() - VARNEX_RAND_MAX) * 0.02 * kPi /
                                          VARNEX_RAND_MAX * amplitude);
   mOrientation *=
       Quaternion::FromAxisAngle(angle, static_cast<float>(rho * std::cos(phi)),
                                 static_cast<float>(rho * std::sin(phi)), static_cast<float>(z));
   mOrientationClock.Tick();
}

void Molecule::RandomMove(float mutationAmplitude, const RefParType* type)
{
   if (IsRandomMoveDone())
      return;
   if (mInLocalMinimization)
   {
      // The private optimiser of the local minimisation moves the plain free parameters.
      RefinableObj::RandomMove(mutationAmplitude, type);
      return;
   }
   if (GetNbFreePar() < 0)
      UpdateFreeParIndex();
   mClockScatterer.Tick();
   if (gParTypeOrientation->IsKindOf(type) && IsOrientationFree())
      RandomOrientationMove(mutationAmplitude);
   if (gParTypeTranslation->IsKindOf(type))
      RefinableObj::RandomMove(mutationAmplitude, gParTypeTranslation);
   if (gParTypeConformation->IsKindOf(type))
      ConformationMove(mutationAmplitude);
   if (VarnexRand() % 100 == 0)
      RecentreAtoms();
   SetRandomMoveDone();
}

// The atoms' mean does not change where the molecule sits (the component list subtracts it), so
// keeping the coordinates centred only keeps them small. A fixed atom must not move, so then the
// atoms stay where they are.
void Molecule::RecentreAtoms()
{
   if (mvpAtom.empty())
      return;
   for (unsigned long i = 0; i < mvpAtom.size(); ++i)
      if (IsAtomFixed(i))
         return;
   float mx = 0, my = 0, mz = 0;
   for (const MolAtom* atom : mvpAtom)
   {
      mx += atom->GetX();
      my += atom->GetY();
      mz += atom->GetZ();
   }
   const auto n = static_cast<float>(mvpAtom.size());
   mx /= n;
   my /= n;
   mz /= n;
   for (MolAtom* atom : mvpAtom)
   {
      atom->X() -= mx;
      atom->Y() -= my;
      atom->Z() -= mz;
   }
}

// Rotor-group turns, an occasional flip and small shifts of the free coordinates, tested by a
// Metropolis criterion on the restraint cost alone; a rejected trial brings back every coordinate.
void Molecule::ConformationMove(float amplitude)
{
   SaveConformation(mSavedConformation);
   const float cost0 = GetLogLikelihood();
   for (int trial = 1; trial <= kNbConformTrialMax; ++trial)
   {
      ClearRandomMoveFlag();
      for (const RotorGroupList* list : {&mRotorGroupsBond, &mRotorGroupsSingleChain})
         for (const RotorGroup& group : *list)
            if (VarnexRand() % 2 == 1)
               RotateAtomGroup(*group.mpAtom1, *group.mpAtom2, group.mvRotatedAtomList,
                               static_cast<float>((2 * VarnexRand() - VARNEX_RAND_MAX) * kPi *
                                                  0.04 / VARNEX_RAND_MAX * amplitude));
      FlipGroup* flipped = nullptr;
      if (VarnexRand() % 20 == 0 && !mFlipGroups.empty())
      {
         FlipGroup& group =
             *std::next(mFlipGroups.begin(), VarnexRand() % static_cast<int>(mFlipGroups.size()));
         if (ApplyFlip(group))
            flipped = &group;
      }
      RefinableObj::RandomMove(0.2f, gParTypeConformation);
      mAtomPositionClock.Tick();
      ++mConformTrialCount;
      const float cost = GetLogLikelihood();
      if (cost < cost0)
         break;
      if (std::log((VarnexRand() + 1) / static_cast<double>(VARNEX_RAND_MAX)) <
          -(cost - cost0) / mRandomConformChangeTemp)
      {
         if (flipped != nullptr)
            ++flipped->mNbAccept;
         break;
      }
      RestoreConformation(mSavedConformation);
   }
   ++mConformMoveCount;
   if (mConformTrialCount >= kNbConformTrialPerAdaptation)
   {
      std::ostream discard(nullptr);
      mRandomConformChangeTemp =
          AdaptConformChangeTemp(mRandomConformChangeTemp, mConformMoveCount, mConformTrialCount,
                                 *this, IsQuietRun() ? discard : std::cout);
      mConformTrialCount = 0;
      mConformMoveCount = 0;
   }
}

} // namespace Varnex
