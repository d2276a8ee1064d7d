#ifndef VARNEX_CRYSTAL_ZSCATTERER_H
#define VARNEX_CRYSTAL_ZSCATTERER_H

#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/CrystVector.h"
#include "core/ObjRegistry.h"
#include "core/RefinableObjClock.h"
#include "core/RefinablePar.h"
#include "crystal/Scatterer.h"
#include "crystal/ScatteringComponent.h"
#include "crystal/ZAtom.h"
#include "crystal/ZMatrixPlacement.h"

namespace Varnex
{

class Crystal;
class GlobalScatteringPower;
class ScatteringPower;
class ZMoveMinimizer;

// A molecule or fragment described by a Z-matrix: every row after the first is placed by a bond
// length, a bond angle and a dihedral angle to earlier rows. The pivot row sits at the
// scatterer's fractional position and the whole is turned by the angles Phi, Chi and Psi. The
// position, occupancy, orientation and every internal coordinate and row occupancy are
// refinable; the rows with a scattering power are the scatterer's components.
//
// With the global scattering power on, the whole scatterer is one component at its position
// whose power is its orientation-averaged scattering; it then has only the parameters x, y, z
// and Occupancy and takes no new rows.
class ZScatterer : public Scatterer
{
public:
   // Angles in radians.
   ZScatterer(const std::string& name, Crystal& crystal, float x = 0, float y = 0, float z = 0,
              float phi = 0, float chi = 0, float psi = 0);
   // Rows, orientation, pivot, global-power state and the attributes (limits, flags, steps) of
   // the other scatterer's parameters.
   ZScatterer(const ZScatterer& old);
   ~ZScatterer() override;

   ZScatterer* CreateCopy() const override;
   const std::string& GetClassName() const override;
   int GetNbComponent() const override;
   const ScatteringComponentList& GetScatteringComponentList() const override;
   // The row's name; the scatterer's under the global scattering power approximation.
   std::string GetComponentName(int i) const override;
   // Prints nothing.
   void Print() const override;
   // Rebuilds every parameter from scratch; a bond length is then limited to 0.9 to 1.1 times
   // its value.
   void InitRefParList() override;

   // Appends a row (references 0-based, angles in radians). Every reference must point at an
   // earlier row (row 0 refers to itself); VarnexException otherwise, and while the global
   // scattering power is on. Nothing is added on failure.
   void AddAtom(const std::string& name, const ScatteringPower* power, int bondAtom,
                float bondLength, int angleAtom, float bondAngle, int dihedAtom,
                float dihedralAngle, float occupancy);

   float GetPhi() const { return mPhi; }
   float GetChi() const { return mChi; }
   float GetPsi() const { return mPsi; }
   void SetPhi(float phi);
   void SetChi(float chi);
   void SetPsi(float psi);
   int GetPivotAtom() const { return mPivotAtom; }
   // The row placed at the scatterer's position; VarnexException for a row that does not exist.
   void SetPivotAtom(int row);

   // By row; VarnexException for a row that does not exist.
   int GetBondAtom(int i) const;
   int GetAngleAtom(int i) const;
   int GetDihedAtom(int i) const;
   float GetBondLength(int i) const;
   float GetBondAngle(int i) const;
   float GetDihedralAngle(int i) const;
   // Orthonormal coordinates (angstrom) in the crystal's frame, brought up to date first.
   float GetAtomX(int i) const;
   float GetAtomY(int i) const;
   float GetAtomZ(int i) const;
   const CrystVector<float>& GetXCoord() const;
   const CrystVector<float>& GetYCoord() const;
   const CrystVector<float>& GetZCoord() const;

   ObjRegistry<ZAtom>& GetZAtomRegistry() { return mZAtomRegistry; }
   const ObjRegistry<ZAtom>& GetZAtomRegistry() const { return mZAtomRegistry; }
   int GetNbAtom() const { return mNbAtom; }

   // Both cost one clock comparison when nothing changed. The placement raises VarnexException
   // when the bond and angle atoms of a row coincide.
   void UpdateCoordinates() const;
   void UpdateComponentList() const;

   // Switching keeps the attributes the user gave the parameters, even those the approximation
   // takes away while it is on.
   virtual void SetUseGlobalScatteringPower(bool useIt);
   bool GetUseGlobalScatteringPower() const { return mUseGlobalScattPow; }
   // The translation parameters share one gene group, the orientation angles another; every
   // other parameter is a gene of its own.
   void GetGeneGroup(const RefinableObj& obj, CrystVector<unsigned int>& groupIndex,
                     unsigned int& firstGroup) const override;
   // In 2 % of the moves that include conformations, for a scatterer of 10 rows or more, turns
   // one free dihedral angle, or Psi, and lets the move minimiser put the other atoms back;
   // otherwise the ordinary move.
   void RandomMove(float mutationAmplitude, const RefParType* type) override;
   // Drops the move minimiser.
   void EndOptimization() override;
   // The move minimiser of the optimisation in progress; null before the first conformation
   // move and after the end of the optimisation.
   const ZMoveMinimizer* GetZMoveMinimizer() const { return mpZMoveMinimizer.get(); }

   // Appends the atoms of a Fenske-Hall Z-matrix, creating in the crystal the atomic scattering
   // powers it names, and limits the new rows' internal coordinates around their values. A file
   // that cannot be read raises VarnexException and changes nothing. Into a scatterer that
   // already has rows the file's references are shifted to the new rows; the references the
   // layout does not give (its first three atoms) point at the first existing rows.
   void ImportFenskeHallZMatrix(std::istream& is);
   // Writes the rows in the same layout; a dummy row is written with the symbol "X".
   void ExportFenskeHallZMatrix(std::ostream& os) const;

   // The element "ZScatterer": name, position, occupancy, orientation, one "ZAtom" per row and
   // the pivot row (xml/ZScattererXML.cpp).
   void XMLOutput(std::ostream& os, int indent) const override;
   // Appends the element's rows; their references and powers are names of rows read before and
   // of the crystal's powers. A name that resolves to nothing raises VarnexException.
   void XMLInput(std::istream& is, const XMLCrystTag& tag) override;

private:
   friend class ZAtom;
   // After a row changed between dummy and scattering atom.
   void OnRowScatteringPowerChange();
   // The component-to-row index, the dummy count and the size of the component list.
   void RebuildComponentIndex();
   const ZAtom& Row(int i, const char* caller) const;
   // The parameter of obj that drives the value; null, without a message, when there is none.
   static RefinablePar* FindParOf(RefinableObj& obj, const float* value);
   static const RefinablePar* FindParOf(const RefinableObj& obj, const float* value);
   // The parameter that drives the value, or, while the global scattering power hides it, the
   // attributes kept for it; null when there is neither.
   RefinablePar* FindXMLPar(const float* value);
   const RefinablePar* FindXMLPar(const float* value) const;
   // Remembers the attributes of the current parameters and gives them back to the parameters
   // that drive the same values after a rebuild.
   void StashParameterAttributes();
   void RestoreParameterAttributes();
   // A conformation move (ZScattererMoves.cpp): one dihedral angle (or Psi) turned, then, in two
   // of three modes, the minimiser brings the rest back near where it was.
   void MoveConformation(float mutationAmplitude, const std::vector<int>& candidates);
   ZMoveMinimizer& ConformationMinimizer();
   // Frees the minimiser's copy of the parameter driving that value, unless the scatterer's own
   // parameter is fixed.
   void ReleaseInMinimizer(const float* value);
   void ReleaseRowInMinimizer(ZAtom& row);
   // Phi, Chi, the translation and Psi, unless candidate c (the one moved) is Psi.
   void ReleaseOrientationAndTranslation(int c);
   // The weights and free parameters of the minimiser when row c is turned: every other atom
   // held, or the branch beyond the moved bond.
   void HoldAllButRow(int c, CrystVector<float>& weight);
   void HoldBranchBeyondBond(int c, CrystVector<float>& weight);

   mutable ScatteringComponentList mScattCompList;
   int mNbAtom = 0;
   int mNbDummyAtom = 0;
   // For component k, its row.
   CrystVector<int> mComponentIndex;
   float mPhi = 0;
   float mChi = 0;
   float mPsi = 0;
   ObjRegistry<ZAtom> mZAtomRegistry;
   int mPivotAtom = 0;
   mutable CrystMatrix<float> mPhiChiPsiMatrix;
   bool mUseGlobalScattPow = false;
   std::unique_ptr<GlobalScatteringPower> mpGlobalScattPow;
   mutable CrystVector<float> mXCoord;
   mutable CrystVector<float> mYCoord;
   mutable CrystVector<float> mZCoord;
   mutable RefinableObjClock mClockCoord;
   std::unique_ptr<ZMoveMinimizer> mpZMoveMinimizer;
   // The rows as the placement reads them; kept so that a placement allocates nothing.
   mutable std::vector<ZMatrixRowGeometry> mRowGeometry;
   // Attributes of parameters, by the value they drive, across a rebuild of the list.
   std::map<const float*, RefinablePar> mParAttributes;
};

} // namespace Varnex

#endif
