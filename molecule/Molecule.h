#ifndef VARNEX_MOLECULE_MOLECULE_H
#define VARNEX_MOLECULE_MOLECULE_H

#include <iosfwd>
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
};

} // namespace Varnex

#endif
