#ifndef VARNEX_MOLECULE_MOLECULE_H
#define VARNEX_MOLECULE_MOLECULE_H

#include <cstdint>
#include <iosfwd>
#include <list>
#include <string>
#include <vector>

#include "core/RefObjOpt.h"
#include "core/RefinableObjClock.h"
#include "crystal/Scatterer.h"
#include "crystal/ScatteringComponent.h"
#include "molecule/MolAtom.h"
#include "molecule/MolBond.h"
#include "molecule/MolBondAngle.h"
#include "molecule/MolDihedralAngle.h"
#include "molecule/MoleculeGroups.h"
#include "molecule/Quaternion.h"

namespace Varnex
{

class Crystal;
class ScatteringPower;
class XMLCrystTag;

// A flexible molecule: atoms with Cartesian coordinates (angstrom) in the molecule's own frame,
// held in shape by bond-length, bond-angle and dihedral-angle restraints, turned by a unit
// orientation quaternion and placed with the mean of its atoms at the scatterer's fractional
// position. Its log-likelihood is the sum of its restraint costs. It owns its atoms and
// restraints; a restraint joins atoms of this molecule only.
//
// Its window comes from the framework's window factory (RefinableObj::WXCreate), which knows the
// molecule's class.
class Molecule : public Scatterer
{
public:
   using AtomList = std::vector<MolAtom*>;
   using BondList = std::vector<MolBond*>;
   using BondAngleList = std::vector<MolBondAngle*>;
   using DihedralAngleList = std::vector<MolDihedralAngle*>;

   // An empty molecule of that crystal, at the origin, with its eight parameters: the centre
   // name + "_x", "_y", "_z", the occupancy name + "_Occ" and the orientation name + "Q0" to "Q3".
   Molecule(Crystal& crystal, const std::string& name);
   // A copy through the molecule's XML element: name, centre, occupancy, orientation, atoms and
   // restraints, with the attributes of the written parameters; not the move statistics.
   Molecule(const Molecule& old);
   Molecule& operator=(const Molecule&) = delete;
   ~Molecule() override;

   Molecule* CreateCopy() const override;
   const std::string& GetClassName() const override;
   // One component per atom, dummy atoms included.
   int GetNbComponent() const override;
   const ScatteringComponentList& GetScatteringComponentList() const override;
   // "Dummy", or the name of the atom's scattering power (not the atom's name).
   std::string GetComponentName(int i) const override;
   // The XML element on standard output.
   void Print() const override;
   // The parameters are made by the constructors and by AddAtom.
   void InitRefParList() override {}
   void XMLOutput(std::ostream& os, int indent) const override;
   // Reads the element whose opening tag the parent read. Restraints naming atoms that are not
   // (yet) there are reported and skipped. Every parameter ends with a unique name built from
   // the molecule's or its atom's name.
   void XMLInput(std::istream& is, const XMLCrystTag& tag) override;
   // The sum of the restraint costs, recomputed only after a change of atoms, restraints or
   // parameters.
   float GetLogLikelihood() const override;

   // Editing. Each change ticks the clocks the cached results depend on and updates the display.
   // New parameters are named after the atom, "C1_x", made unique within the molecule when an
   // atom of that name exists ("C1#2_x").
   MolAtom& AddAtom(float x, float y, float z, const ScatteringPower* power,
                    const std::string& name);
   // Removes the atom, its three parameters and every restraint that uses it, and deletes them;
   // returns where the atom stood. An atom not in this molecule raises VarnexException.
   AtomList::const_iterator RemoveAtom(MolAtom& atom);
   // Restraints on atoms of another molecule, or with a zero sigma, raise VarnexException.
   MolBond& AddBond(MolAtom& atom1, MolAtom& atom2, float length, float sigma, float delta,
                    float bondOrder = 1.f);
   BondList::const_iterator RemoveBond(MolBond& bond);
   // The first bond joining the two atoms, either way round, or the end of the list.
   BondList::const_iterator FindBond(const MolAtom& atom1, const MolAtom& atom2) const;
   MolBondAngle& AddBondAngle(MolAtom& atom1, MolAtom& apex, MolAtom& atom3, float angle,
                              float sigma, float delta);
   BondAngleList::const_iterator RemoveBondAngle(MolBondAngle& angle);
   // The first angle at that apex with those ends, either way round, or the end of the list.
   BondAngleList::const_iterator FindBondAngle(const MolAtom& atom1, const MolAtom& apex,
                                               const MolAtom& atom3) const;
   MolDihedralAngle& AddDihedralAngle(MolAtom& atom1, MolAtom& atom2, MolAtom& atom3,
                                      MolAtom& atom4, float angle, float sigma, float delta);
   DihedralAngleList::const_iterator RemoveDihedralAngle(MolDihedralAngle& dihedral);

   // An index outside the list raises VarnexException.
   MolAtom& GetAtom(long i);
   const MolAtom& GetAtom(long i) const;
   // The last atom of that exact name; none raises VarnexException.
   MolAtom& GetAtom(const std::string& name);
   const MolAtom& GetAtom(const std::string& name) const;
   // The same, or null when there is none.
   MolAtom* FindAtom(const std::string& name);
   const AtomList& GetAtomList() const { return mvpAtom; }
   const BondList& GetBondList() const { return mvpBond; }
   const BondAngleList& GetBondAngleList() const { return mvpBondAngle; }
   const DihedralAngleList& GetDihedralAngleList() const { return mvpDihedralAngle; }
   // Raises VarnexException, starting with `where`, when the atom belongs to another molecule.
   void CheckOwnAtom(const std::string& where, const MolAtom& atom) const;

   const Quaternion& GetOrientation() const { return mOrientation; }
   Quaternion& GetOrientation() { return mOrientation; }
   // Not in the option list: not shown, not saved, read by nothing yet.
   const RefObjOpt& GetFlexibilityModel() const { return mFlexibilityModel; }
   unsigned long GetMinimizationParamSet() const { return mMinimizationParamSet; }

   // The change clocks of the molecule's structure, for the operations that move its atoms.
   RefinableObjClock& GetAtomListClock() { return mAtomListClock; }
   RefinableObjClock& GetBondListClock() { return mBondListClock; }
   RefinableObjClock& GetBondAngleListClock() { return mBondAngleListClock; }
   RefinableObjClock& GetDihedralAngleListClock() { return mDihedralAngleListClock; }
   RefinableObjClock& GetAtomPositionClock() { return mAtomPositionClock; }
   RefinableObjClock& GetAtomScattPowClock() { return mAtomScattPowClock; }
   RefinableObjClock& GetOrientationClock() { return mOrientationClock; }
   // Ticked when an ideal value, delta or sigma of a restraint changes.
   RefinableObjClock& GetRestraintValueClock() { return mRestraintValueClock; }
   const RefinableObjClock& GetAtomListClock() const { return mAtomListClock; }
   const RefinableObjClock& GetBondListClock() const { return mBondListClock; }
   const RefinableObjClock& GetBondAngleListClock() const { return mBondAngleListClock; }
   const RefinableObjClock& GetDihedralAngleListClock() const { return mDihedralAngleListClock; }
   const RefinableObjClock& GetAtomPositionClock() const { return mAtomPositionClock; }
   const RefinableObjClock& GetAtomScattPowClock() const { return mAtomScattPowClock; }
   const RefinableObjClock& GetOrientationClock() const { return mOrientationClock; }
   const RefinableObjClock& GetRestraintValueClock() const { return mRestraintValueClock; }

   // Connectivity, rotor groups and flip groups (MoleculeConnectivity.cpp,
   // MoleculeRotorGroups.cpp, MoleculeFlipGroups.cpp). Each is rebuilt only after a change of the
   // atoms or bonds, and a rebuild prints what it found on standard output.
   using RotorGroup = MolRotorGroup;
   using FlipGroup = MolFlipGroup;
   using RotorGroupList = std::list<RotorGroup>;
   using FlipGroupList = std::list<FlipGroup>;
   const MolConnectivityTable& GetConnectivityTable();
   // Groups about bonds, single chains on one side of a bond and chains between two atoms, each
   // holding fewer than half the atoms, no duplicates, and only those whose half turn does not
   // raise the restraint cost too much. The conformation is left as it was.
   void BuildRotorGroups();
   void BuildFlipGroups();
   const RotorGroupList& GetRotorGroupsBond() const { return mRotorGroupsBond; }
   const RotorGroupList& GetRotorGroupsSingleChain() const { return mRotorGroupsSingleChain; }
   const RotorGroupList& GetRotorGroupsInternal() const { return mRotorGroupsInternal; }
   const FlipGroupList& GetFlipGroups() const { return mFlipGroups; }
   // Turns the atoms of the set about the axis through the centre atom. False, with nothing
   // moved, for a null axis or when the set holds a fixed atom.
   bool RotateAtomGroup(const MolAtom& centre, float vx, float vy, float vz,
                        const MolIndexSet& atoms, float angle);
   // The same about the axis from atom1 to atom2, through atom1.
   bool RotateAtomGroup(const MolAtom& atom1, const MolAtom& atom2, const MolIndexSet& atoms,
                        float angle);
   // False, with nothing moved, when the flip would move a fixed atom or its plane is undefined.
   bool ApplyFlip(const FlipGroup& group);
   // One of the atom's coordinate parameters is fixed (or unused): no group move turns it.
   bool IsAtomFixed(unsigned long i) const;
   const RefinableObjClock& GetConnectivityClock() const { return mConnectivityClock; }
   const RefinableObjClock& GetRotorGroupClock() const { return mRotorGroupClock; }
   const RefinableObjClock& GetFlipGroupClock() const { return mFlipGroupClock; }

   // Optimisation moves (MoleculeMoves.cpp). A trial turns the molecule, shifts its centre and
   // changes its conformation, each only when the parameter type asked for covers it and its
   // parameters are free; the conformation move has a Metropolis test of its own on the restraint
   // cost, whose temperature adapts itself every 1000 inner trials.
   void BeginOptimization(bool allowApproximations, bool enableRestraints) override;
   void RandomizeConfiguration() override;
   void RandomMove(float mutationAmplitude, const RefParType* type) override;
   void OnNewBestConfig() override {}
   float GetConformChangeTemperature() const { return mRandomConformChangeTemp; }

   // Local minimisation and restraint report (MoleculeMinimization.cpp). The minimisation moves
   // only the atoms, towards the ideal restraint values, with a private parallel-tempering run;
   // if the run fails the conformation is brought back and the error passed on.
   void MinimizeConformation(long nbTrial, float finalCost);
   bool IsInLocalMinimization() const { return mInLocalMinimization; }
   // One line per restraint: its ideal and current value (angles in degrees) and its cost.
   void RestraintReport(std::ostream& os) const;

private:
   void InitParameters();
   void InitOptions();
   // Centres the atoms, turns them by the (normalised) orientation, converts them to fractional
   // coordinates and shifts them to the centre; only after a change.
   void UpdateComponentList() const;
   // stem + suffix, or stem + "#2" + suffix (then #3 ...) when another parameter than `self` has
   // that name.
   std::string UniqueParName(const std::string& stem, const std::string& suffix,
                             const RefinablePar* self) const;
   // Names the eight parameters after the molecule, and the atom's three after the atom.
   void NameMoleculeParameters();
   void NameAtomParameters(const MolAtom& atom);
   // The atoms that a restraint element names, all of them found, or empty after a report.
   std::vector<MolAtom*> FindRestraintAtoms(const XMLCrystTag& tag, int nbAtom);
   void BuildConnectivity();
   void TestFreeTorsions();
   bool HasFixedAtom(const MolIndexSet& atoms) const;
   void SaveConformation(std::vector<float>& coordinates) const;
   // Also ticks the position and scatterer clocks.
   void RestoreConformation(const std::vector<float>& coordinates);
   void PreMinimize(float factor);
   bool IsOrientationFree() const;
   void RandomOrientationMove(float amplitude);
   void ConformationMove(float amplitude);
   void RecentreAtoms();

   mutable ScatteringComponentList mComponentList;
   AtomList mvpAtom;
   BondList mvpBond;
   BondAngleList mvpBondAngle;
   DihedralAngleList mvpDihedralAngle;
   Quaternion mOrientation;
   RefinableObjClock mAtomListClock;
   RefinableObjClock mBondListClock;
   RefinableObjClock mBondAngleListClock;
   RefinableObjClock mDihedralAngleListClock;
   RefinableObjClock mAtomPositionClock;
   RefinableObjClock mAtomScattPowClock;
   RefinableObjClock mOrientationClock;
   RefinableObjClock mRestraintValueClock;
   mutable RefinableObjClock mLogLikelihoodClock;
   unsigned long mMinimizationParamSet = 0;
   RefObjOpt mFlexibilityModel;
   mutable float mCachedLogLikelihood = 0;

   RefinableObjClock mConnectivityClock;
   RefinableObjClock mRotorGroupClock;
   RefinableObjClock mFlipGroupClock;
   std::uint32_t mConformTrialCount = 0;
   std::uint32_t mConformMoveCount = 0;
   float mRandomConformChangeTemp = 1;
   bool mInLocalMinimization = false;
   MolConnectivityTable mConnectivity;
   RotorGroupList mRotorGroupsBond;
   RotorGroupList mRotorGroupsSingleChain;
   RotorGroupList mRotorGroupsInternal;
   FlipGroupList mFlipGroups;
   // The conformation at the start of a conformation move, reused from move to move.
   std::vector<float> mSavedConformation;
   // The three coordinate parameters of every atom, found again after the parameter list changed.
   mutable std::vector<const RefinablePar*> mvpAtomCoordPar;
   mutable RefinableObjClock mAtomCoordParClock;
};

} // namespace Varnex

#endif
