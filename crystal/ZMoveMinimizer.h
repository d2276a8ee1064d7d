#ifndef VARNEX_CRYSTAL_ZMOVEMINIMIZER_H
#define VARNEX_CRYSTAL_ZMOVEMINIMIZER_H

#include "core/CrystVector.h"
#include "core/RefinableObj.h"
#include "optim/MonteCarloObj.h"

namespace Varnex
{

class ZScatterer;

// The private optimiser of a Z-matrix scatterer's conformation moves: its cost is the weighted
// mean squared displacement of the scatterer's atoms from the positions recorded before a move,
// and a short simulated annealing over the parameters it leaves free brings the atoms that
// should stay put back close to where they were. Its parameters are copies of the scatterer's
// (the owner adds them), so moving them moves the scatterer. It stays out of every registry.
class ZMoveMinimizer : public RefinableObj
{
public:
   explicit ZMoveMinimizer(ZScatterer& scatterer);
   ~ZMoveMinimizer() override;

   // Squared angstrom; 0 when every weight is 0.
   float GetLogLikelihood() const override;
   // Records the scatterer's current atom positions; weights of a size other than the number of
   // atoms become all 1.
   void RecordConfiguration();
   void SetZAtomWeight(const CrystVector<float>& weight);
   const CrystVector<float>& GetZAtomWeight() const { return mAtomWeight; }
   // Runs the annealing for that many trials, unless every weight is below 0.001.
   void MinimizeConfiguration(long nbTrial);

private:
   ZScatterer& mScatterer;
   MonteCarloObj mOptimObj;
   CrystVector<float> mXCoord0;
   CrystVector<float> mYCoord0;
   CrystVector<float> mZCoord0;
   CrystVector<float> mAtomWeight;
};

} // namespace Varnex

#endif
