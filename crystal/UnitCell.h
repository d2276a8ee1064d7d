#ifndef VARNEX_CRYSTAL_UNITCELL_H
#define VARNEX_CRYSTAL_UNITCELL_H

#include <iosfwd>
#include <string>

#include "core/CrystVector.h"
#include "core/RefObjOpt.h"
#include "core/RefinableObj.h"
#include "core/RefinableObjClock.h"
#include "crystal/SpaceGroup.h"

namespace Varnex
{

// The lattice of a crystal: a, b, c (angstrom) and alpha, beta, gamma (radians) as six refinable
// parameters, its space group, and the matrices between fractional, orthonormal and reciprocal
// coordinates. By default the lattice follows the constraints of the space group's crystal
// system, and the parameters those constraints tie are unused.
class UnitCell : public RefinableObj
{
public:
   UnitCell();
   ~UnitCell() override;
   const std::string& GetClassName() const override;

   using RefinableObj::Print;
   // The name, the space-group symbol and the six stored values (angles in degrees).
   virtual void Print(std::ostream& os) const;
   virtual void Init(float a, float b, float c, float alpha, float beta, float gamma,
                     const std::string& spaceGroupSymbol, const std::string& name);
   virtual void InitOptions();

   // Lattice value i (0..5) with the space-group constraints applied.
   float LatticePar(int i) const;

   const CrystMatrix<float>& GetBMatrix() const;
   const CrystMatrix<float>& GetOrthMatrix() const;
   // In place; each first brings the matrices up to date.
   void FracToOrthCoords(float& x, float& y, float& z) const;
   void OrthToFracCoords(float& x, float& y, float& z) const;
   void HKLToOrthCoords(float& h, float& k, float& l) const;
   void OrthToHKLCoords(float& x, float& y, float& z) const;

   const SpaceGroup& GetSpaceGroup() const { return mSpaceGroup; }
   SpaceGroup& GetSpaceGroup() { return mSpaceGroup; }
   const RefinableObjClock& GetClockLatticePar() const { return mClockLatticePar; }
   const RefinableObjClock& GetClockMatrices() const { return mClockMetricMatrix; }

   // Recomputes the four matrices when the lattice, the space group or the option changed.
   void UpdateMatrices() const;
   // Writes the constraints into the stored lattice.
   void ConstrainLatticeToSpaceGroup();
   // Creates the six parameters, or only updates their used flags once they exist.
   void InitRefParList();

private:
   bool ConstraintsApply() const;
   // The constraints of the current group and option, from the stored values.
   float ConstrainedValue(int i) const;
   // Clocks the constrained lattice and the matrices depend on, besides the lattice clock.
   bool IsLaterThanInputs(const RefinableObjClock& clock) const;

   CrystVector<float> mCellDim;
   SpaceGroup mSpaceGroup;
   mutable CrystMatrix<float> mBMatrix;
   mutable CrystMatrix<float> mBMatrixInvert;
   mutable CrystMatrix<float> mOrthMatrix;
   mutable CrystMatrix<float> mOrthMatrixInvert;
   RefinableObjClock mClockLatticePar;
   mutable RefinableObjClock mClockMetricMatrix;
   RefinableObjClock mClockLatticeParUpdate;
   RefObjOpt mConstrainLatticeToSpaceGroup;
};

} // namespace Varnex

#endif
