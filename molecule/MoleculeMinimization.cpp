#include <ostream>
#include <utility>
#include <vector>

#include "core/Angles.h"
#include "core/RefinablePar.h"
#include "molecule/Molecule.h"
#include "optim/MonteCarloObj.h"
#include "optim/MonteCarloSchedules.h"

namespace Varnex
{

namespace
{
// While the molecule minimises its own conformation its centre and orientation stay fixed: they
// do not change the restraint cost, so a free run would carry the molecule to a random place and
// orientation. Their fixed flags come back however the run ends.
class HeldParameters
{
public:
   HeldParameters(Molecule& molecule, std::initializer_list<const float*> values)
   {
      for (const float* value : values)
      {
         const long i = molecule.FindPar(value);
         if (i < 0)
            continue;
         RefinablePar& par = molecule.GetPar(i);
         mHeld.emplace_back(&par, par.IsFixed());
         par.SetFixed(true);
      }
   }
   ~HeldParameters()
   {
      for (const auto& [par, wasFixed] : mHeld)
         par->SetFixed(wasFixed);
   }
   HeldParameters(const HeldParameters&) = delete;
   HeldParameters& operator=(const HeldParameters&) = delete;

private:
   std::vector<std::pair<RefinablePar*, bool>> mHeld;
};
} // namespace

void Molecule::MinimizeConformation(long nbTrial, float finalCost)
{
   const auto finish = [this]
   {
      mInLocalMinimization = false;
      // The groups and their free-torsion test depend on the conformation: the next begin of an
      // optimisation builds them anew.
      mFlipGroupClock.Reset();
      mRotorGroupClock.Reset();
      // The run indexed the free parameters with the centre and orientation held.
      UpdateFreeParIndex();
   };
   std::vector<float> before;
   SaveConformation(before);
   try
   {
      const HeldParameters held(*this,
                                {&mXYZ(0), &mXYZ(1), &mXYZ(2), &mOrientation.Q0(),
                                 &mOrientation.Q1(), &mOrientation.Q2(), &mOrientation.Q3()});
      mInLocalMinimization = true;
      MonteCarloObj optimizer(true);
      optimizer.AddObject(*this);
      optimizer.UseTempering(ANNEALING_EXPONENTIAL, 10000, 1, ANNEALING_EXPONENTIAL, 10, 0.1f);
      long nbTrialLeft = nbTrial;
      optimizer.RunSearch(nbTrialLeft, false, finalCost);
   }
   catch (...)
   {
      RestoreConformation(before);
      finish();
      throw;
   }
   finish();
}

void Molecule::RestraintReport(std::ostream& os) const
{
   for (const MolBond* bond : mvpBond)
      os << "Bond " << bond->GetName() << "IdealLength=" << bond->GetIdealLength()
         << ", Length=" << bond->ActualLength() << ", log(likelihood)=" << bond->GetLogLikelihood()
         << '\n';
   for (const MolBondAngle* angle : mvpBondAngle)
      os << "Bond Angle " << angle->GetName() << "IdealAngle=" << angle->GetIdealAngle() * kRadToDeg
         << ", Angle=" << angle->ActualAngle() * kRadToDeg
         << ", log(likelihood)=" << angle->GetLogLikelihood() << '\n';
   for (const MolDihedralAngle* dihedral : mvpDihedralAngle)
      os << "Dihedral Angle " << dihedral->GetName()
         << "IdealAngle=" << dihedral->GetIdealAngle() * kRadToDeg
         << ", Angle=" << dihedral->ActualAngle() * kRadToDeg
         << ", log(likelihood)=" << dihedral->GetLogLikelihood() << '\n';
}

} // namespace Varnex
