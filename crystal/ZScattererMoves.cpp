/*
 * Makes the random moves of a Z-matrix scatterer and groups its parameters into genes. Most trials
 * go to the generic random move; a few turn one dihedral angle, or Psi, and then let a minimiser
 * adjust other parameters to keep chosen atoms in place. The minimiser is built on first use and
 * kept between moves, so each move fixes all its parameters before releasing the ones it needs. It
 * is dropped at the end of the optimisation.
 */
#include <cmath>

#include "core/Random.h"
#include "core/RefParType.h"
#include "crystal/Crystal.h"
#include "crystal/ZMoveMinimizer.h"
#include "crystal/ZScatterer.h"

namespace Varnex
{

namespace
{

// Conformation moves only for scatterers of at least this many rows, and only in this fraction
// of the trials.
constexpr int kMinNbAtomForConformationMove = 10;
// Row 2 has no dihedral angle of its own, since three atoms define none, so its number is free for
// this use.
constexpr float kConformationMoveRate = 0.02f;
// The candidate that stands for Psi, which turns the molecule about the axis of rows 0 and 1.
constexpr int kPsiCandidate = 2;

// Trials of the minimiser for a displacement cost (squared angstrom).
long MinimizerTrials(float cost)
{
   // A cost of 0.5 gets 100 trials, a cost of exactly 1 gets 200 and a cost of exactly 5 gets 500.
   if (cost < 1)
      return 100;
   if (cost < 5)
      return 200;
   return 500;
}

// The turn of a conformation move: mostly a random shift scaled by the amplitude, one time in
// five a jump of +-90, +-120 or 180 degrees.
float ConformationShift(float mutationAmplitude, float moveStep)
{
   // Radians. There is no -180 degrees because it is the same turn as +180.
   static const float kJumps[5] = {-2.0943952f, -1.5707964f, 1.5707964f, 2.0943952f, 3.1415927f};
   // The factors bound the shift to 16 times the amplitude times the step: amplitude 1 and step
   // 0.01 give at most 0.16 either way.
   if (VarnexRand() % 5 != 0)
      return mutationAmplitude * (RandomUniform() - 0.5f) * (2 * moveStep) * 16;
   return kJumps[VarnexRand() % 5];
}

} // namespace

// Parameters are matched by address, so those of obj that belong to another object keep their
// group. Translations share one group and orientations another, while each other parameter gets
// its own. From firstGroup = 1, three translations, two orientations and a bond length get 1, 1,
// 1, 2, 2, 3, and firstGroup is left at 4. Since 0 means "no group yet", firstGroup must start
// above 0.
void ZScatterer::GetGeneGroup(const RefinableObj& obj, CrystVector<unsigned int>& groupIndex,
                              unsigned int& firstGroup) const
{
   unsigned int translationGroup = 0;
   unsigned int orientationGroup = 0;
   for (long i = 0; i < obj.GetNbPar(); ++i)
      for (long j = 0; j < GetNbPar(); ++j)
      {
         if (&obj.GetPar(i) != &GetPar(j))
            continue;
         const RefParType* type = GetPar(j).GetType();
         if (type->IsKindOf(gParTypeTranslation))
         {
            if (translationGroup == 0)
               translationGroup = firstGroup++;
            groupIndex(i) = translationGroup;
         }
         else if (type->IsKindOf(gParTypeOrientation))
         {
            if (orientationGroup == 0)
               orientationGroup = firstGroup++;
            groupIndex(i) = orientationGroup;
         }
         else
            groupIndex(i) = firstGroup++;
      }
}

void ZScatterer::RandomMove(float mutationAmplitude, const RefParType* type)
{
   if (IsRandomMoveDone())
      return;
   // The random number is drawn only when there are enough rows, and the requested type must cover
   // conformation parameters.
   const bool conformationMove = mNbAtom >= kMinNbAtomForConformationMove &&
                                 RandomUniform() < kConformationMoveRate &&
                                 gParTypeConformation->IsKindOf(type);
   if (!conformationMove)
   {
      RefinableObj::RandomMove(mutationAmplitude, type);
      return;
   }
   std::vector<int> candidates = {kPsiCandidate};
   for (int i = 3; i < mNbAtom; ++i)
   {
      const RefinablePar* dihedral =
          FindParOf(*this, &mZAtomRegistry.GetObject(i).GetDihedralAngle());
      if (dihedral != nullptr && !dihedral->IsFixed())
         candidates.push_back(i);
   }
   // Psi alone means that no dihedral angle is free to turn.
   if (candidates.size() < 2)
   {
      RefinableObj::RandomMove(mutationAmplitude, gRootParType);
      return;
   }
   MoveConformation(mutationAmplitude, candidates);
   SetRandomMoveDone();
}

void ZScatterer::MoveConformation(float mutationAmplitude, const std::vector<int>& candidates)
{
   ZMoveMinimizer& minimizer = ConformationMinimizer();
   // The draw must stay below 32768 for the index to be in range: 20000 with 3 candidates gives
   // 1.83, so index 1.
   const int c = candidates[static_cast<std::size_t>(VarnexRand() / 32768.f * candidates.size())];
   RefinablePar& q = c == kPsiCandidate ? *GetPar(&mPsi)
                                        : *GetPar(&mZAtomRegistry.GetObject(c).GetDihedralAngle());

   // Must come before the turn, so that the positions recorded are those the atoms had before it.
   minimizer.RecordConfiguration();
   // Modes 0 and 1 hold atoms in place through the minimiser; mode 2 leaves the turn as it is,
   // apart from a possible translation.
   const int mode = VarnexRand() % 3;
   minimizer.FixAll();
   float x0 = 0, y0 = 0, z0 = 0;
   if (mode != 2)
   {
      CrystVector<float> weight(mNbAtom);
      if (mode == 0)
         HoldAllButRow(c, weight);
      else
         HoldBranchBeyondBond(c, weight);
      minimizer.SetZAtomWeight(weight);
   }
   else if (c <= mPivotAtom)
   {
      x0 = GetAtomX(0);
      y0 = GetAtomY(0);
      z0 = GetAtomZ(0);
   }

   q.ShiftBy(ConformationShift(mutationAmplitude, q.GetMoveStep()));

   if (mode != 2)
   {
      // A displacement this small is accepted without running the minimiser.
      const float cost = minimizer.GetLogLikelihood();
      if (cost > 0.05f)
         minimizer.MinimizeConfiguration(MinimizerTrials(cost));
   }
   else if (c <= mPivotAtom)
   {
      // Turning about a row at or before the pivot would swing the atom 0 away: translate back.
      float dx = x0 - GetAtomX(0), dy = y0 - GetAtomY(0), dz = z0 - GetAtomZ(0);
      // The atom positions are orthogonal coordinates but mXYZ is fractional, so the shift is
      // converted first.
      GetCrystal().OrthToFracCoords(dx, dy, dz);
      GetPar(&mXYZ(0))->ShiftBy(dx);
      GetPar(&mXYZ(1))->ShiftBy(dy);
      GetPar(&mXYZ(2))->ShiftBy(dz);
   }
}

ZMoveMinimizer& ZScatterer::ConformationMinimizer()
{
   if (!mpZMoveMinimizer)
   {
      mpZMoveMinimizer = std::make_unique<ZMoveMinimizer>(*this);
      for (long i = 0; i < GetNbPar(); ++i)
         mpZMoveMinimizer->AddPar(GetPar(i));
   }
   return *mpZMoveMinimizer;
}

// Looks up the same value, by its address, in this object's parameters and in the minimiser's.
// Only a parameter that is free here is released there, so one fixed by the user stays fixed. The
// minimiser must exist already, hence the call to ConformationMinimizer() at the start of a move.
void ZScatterer::ReleaseInMinimizer(const float* value)
{
   const RefinablePar* own = FindParOf(*this, value);
   RefinablePar* copy = FindParOf(*mpZMoveMinimizer, value);
   if (own != nullptr && copy != nullptr && !own->IsFixed())
      copy->SetFixed(false);
}

void ZScatterer::ReleaseRowInMinimizer(ZAtom& row)
{
   ReleaseInMinimizer(&row.GetBondLength());
   ReleaseInMinimizer(&row.GetBondAngle());
   ReleaseInMinimizer(&row.GetDihedralAngle());
}

void ZScatterer::ReleaseOrientationAndTranslation(int c)
{
   ReleaseInMinimizer(&mPhi);
   ReleaseInMinimizer(&mChi);
   // When Psi is the parameter just turned it stays fixed, or the minimiser could undo the move.
   if (c != kPsiCandidate)
      ReleaseInMinimizer(&mPsi);
   for (int k = 0; k < 3; ++k)
      ReleaseInMinimizer(&mXYZ(k));
}

void ZScatterer::HoldAllButRow(int c, CrystVector<float>& weight)
{
   // Every atom but the moved one stays; the internal coordinates of its neighbours adapt.
   const ZAtom& moved = mZAtomRegistry.GetObject(c);
   weight = 1;
   // Weight 0 leaves the moved atom free to go where the turn takes it.
   weight(c) = 0;
   for (int o = 0; o < mNbAtom; ++o)
   {
      ZAtom& row = mZAtomRegistry.GetObject(o);
      const bool isReference =
          o == moved.GetBondAtom() || o == moved.GetAngleAtom() || o == moved.GetDihedAtom();
      const bool refersToMoved =
          row.GetBondAtom() == c || row.GetAngleAtom() == c || row.GetDihedAtom() == c;
      if (isReference || refersToMoved)
         ReleaseRowInMinimizer(row);
   }
   ReleaseOrientationAndTranslation(c);
}

void ZScatterer::HoldBranchBeyondBond(int c, CrystVector<float>& weight)
{
   // The branch beyond the moved bond stays where it was.
   ZAtom& moved = mZAtomRegistry.GetObject(c);
   const int t = moved.GetBondAtom();
   const int u = moved.GetAngleAtom();
   weight = 0;
   weight(t) = 1;
   // One pass in row order is enough when rows bond to earlier ones: with t = 4, row 6 bonded to 4
   // gets weight 1, then row 8 bonded to 6 does.
   for (int o = 0; o < mNbAtom; ++o)
      if (weight(mZAtomRegistry.GetObject(o).GetBondAtom()) > 0.1f)
         weight(o) = 1;
   // Set after the spread: earlier, the rows bonded to u would have joined the branch as well.
   weight(u) = 1;
   for (int o = 0; o < mNbAtom; ++o)
   {
      ZAtom& row = mZAtomRegistry.GetObject(o);
      if (o != c && row.GetAngleAtom() == u && row.GetBondAtom() != t)
         ReleaseRowInMinimizer(row);
   }
   ReleaseOrientationAndTranslation(c);
   // The dihedral angle of the moved row is left fixed, since releasing it would let the minimiser
   // turn it back.
   ReleaseInMinimizer(&moved.GetBondLength());
   ReleaseInMinimizer(&moved.GetBondAngle());
}

void ZScatterer::EndOptimization()
{
   // The next optimisation then builds a minimiser from the parameters present at that time.
   mpZMoveMinimizer.reset();
   RefinableObj::EndOptimization();
}

} // namespace Varnex
