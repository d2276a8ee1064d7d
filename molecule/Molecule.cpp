/*
 * Builds, copies and destroys a molecule, names its refinable parameters and caches its restraint
 * cost. The molecule owns its atoms and restraints, while the parameters point straight at its
 * position, occupancy and orientation fields. Clocks tie the parts together: changes tick them,
 * and the cached cost is used only while it is newer than all its inputs. Names must be set before
 * parameters are made, because the parameter names are built from them.
 */
#include "molecule/Molecule.h"

#include <iostream>
#include <sstream>

#include "core/RefParType.h"
#include "core/RefinablePar.h"
#include "core/VarnexException.h"
#include "core/XMLCrystTag.h"
#include "crystal/ScatteringPower.h"

namespace Varnex
{

namespace
{
// The suffixes of the eight parameters, in the order they are made.
const char* const kMoleculeParSuffixes[] = {"_x", "_y", "_z", "_Occ", "Q0", "Q1", "Q2", "Q3"};
} // namespace

Molecule::Molecule(Crystal& crystal, const std::string& name)
{
   // Comes before InitParameters, which builds names such as "mol_x" from it.
   SetName(name);
   SetCrystal(crystal);
   InitParameters();
   mMinimizationParamSet = CreateParamSet("saved parameters for local minimization");
   InitOptions();
}

// Copies by writing the old molecule as XML and reading it back, so that the new one gets atoms
// and restraints of its own that point to it. Copying the pointers would make both destructors
// delete the same objects. The parameters are made afresh for the same reason: they must point at
// this object's fields.
Molecule::Molecule(const Molecule& old) : RefinableObj(), Scatterer(old)
{
   InitParameters();
   mMinimizationParamSet = CreateParamSet("saved parameters for local minimization");
   InitOptions();
   std::stringstream text;
   old.XMLOutput(text, 0);
   // Takes the opening tag from the stream; XMLInput then reads on from there.
   const XMLCrystTag tag(text);
   XMLInput(text, tag);
}

Molecule::~Molecule()
{
   // The window's panels refer to the atoms and restraints: let it go first.
   WXDestroy();
   // Restraints hold plain pointers to the atoms, so they go before them.
   for (MolDihedralAngle* dihedral : mvpDihedralAngle)
      delete dihedral;
   for (MolBondAngle* angle : mvpBondAngle)
      delete angle;
   for (MolBond* bond : mvpBond)
      delete bond;
   for (MolAtom* atom : mvpAtom)
      delete atom;
}

Molecule* Molecule::CreateCopy() const
{
   return new Molecule(*this);
}

const std::string& Molecule::GetClassName() const
{
   static const std::string className = "Molecule";
   return className;
}

int Molecule::GetNbComponent() const
{
   // Dummy atoms count too, which keeps component i the same as atom i in GetComponentName.
   return static_cast<int>(mvpAtom.size());
}

const ScatteringComponentList& Molecule::GetScatteringComponentList() const
{
   UpdateComponentList();
   return mComponentList;
}

std::string Molecule::GetComponentName(int i) const
{
   const MolAtom& atom = GetAtom(i);
   return atom.IsDummy() ? std::string("Dummy") : atom.GetScatteringPower()->GetName();
}

void Molecule::Print() const
{
   XMLOutput(std::cout, 0);
}

float Molecule::GetLogLikelihood() const
{
   // Every clock whose change can alter the cost belongs here. Code that moves atoms through X(),
   // Y() or Z() must tick the position clock, or the old cost is returned.
   const RefinableObjClock* inputs[] = {
       &mAtomListClock,     &mBondListClock,  &mBondAngleListClock, &mDihedralAngleListClock,
       &mAtomPositionClock, &mClockScatterer, &mRestraintValueClock};
   bool upToDate = true;
   for (const RefinableObjClock* clock : inputs)
      upToDate = upToDate && mLogLikelihoodClock > *clock;
   if (!upToDate)
   {
      mCachedLogLikelihood = RefinableObj::GetLogLikelihood();
      // Ticked after the evaluation, so that the cache is newer than its inputs. The comparison
      // above is strict: an equal clock means computing again.
      mLogLikelihoodClock.Tick();
   }
   return mCachedLogLikelihood;
}

void Molecule::InitParameters()
{
   // The order must match the types below, the suffix table and the list in
   // NameMoleculeParameters: 0 to 2 are the position, 3 the occupancy, 4 to 7 the orientation.
   float* values[] = {&mXYZ(0),           &mXYZ(1),           &mXYZ(2),
                      &mOccupancy,        &mOrientation.Q0(), &mOrientation.Q1(),
                      &mOrientation.Q2(), &mOrientation.Q3()};
   const RefParType* types[] = {gParTypeTranslationX, gParTypeTranslationY, gParTypeTranslationZ,
                                gParTypeOccupancy,    gParTypeOrientation,  gParTypeOrientation,
                                gParTypeOrientation,  gParTypeOrientation};
   for (int i = 0; i < 8; ++i)
   {
      const bool isTranslation = i < 3;
      const bool isOccupancy = i == 3;
      RefinablePar par(UniqueParName(GetName(), kMoleculeParSuffixes[i], nullptr), values[i], 0.f,
                       1.f, types[i], 0, isOccupancy, isOccupancy, true, isTranslation, 1.f, 1.f);
      // Applies to the four orientation components alone, and is set before AddPar takes the
      // parameter.
      if (i > 3)
         par.SetMoveStep(0.04f);
      par.AttachClock(mClockScatterer);
      AddPar(par);
   }
}

void Molecule::InitOptions()
{
   // Static, so the strings outlive each molecule whose option is given their addresses.
   static const std::string name = "Flexibility Model";
   static const std::string choices[5] = {"Free Atoms & Restraints", "Rigid Body",
                                          "Rigid body (relaxed)", "Torsion Angles",
                                          "Torsion Angles (relaxed)"};
   mFlexibilityModel.Init(5, &name, choices);
   mFlexibilityModel.SetChoice(0);
}

std::string Molecule::UniqueParName(const std::string& stem, const std::string& suffix,
                                    const RefinablePar* self) const
{
   // Skips the parameter being renamed, which would otherwise clash with its own present name and
   // gain a number at each renaming.
   const auto taken = [&](const std::string& candidate)
   {
      for (long i = 0; i < GetNbPar(); ++i)
         if (&GetPar(i) != self && GetPar(i).GetName() == candidate)
            return true;
      return false;
   };
   std::string candidate = stem + suffix;
   // If "C1_x" is taken, tries "C1#2_x", then "C1#3_x" and so on; the number goes before the
   // suffix.
   for (int n = 2; taken(candidate); ++n)
      candidate = stem + "#" + std::to_string(n) + suffix;
   return candidate;
}

void Molecule::NameMoleculeParameters()
{
   const float* values[] = {&mXYZ(0),           &mXYZ(1),           &mXYZ(2),
                            &mOccupancy,        &mOrientation.Q0(), &mOrientation.Q1(),
                            &mOrientation.Q2(), &mOrientation.Q3()};
   for (int i = 0; i < 8; ++i)
   {
      // Found by the address of its value, since the name is what is about to change.
      RefinablePar& par = GetPar(FindPar(values[i]));
      par.SetName(UniqueParName(GetName(), kMoleculeParSuffixes[i], &par));
   }
}

void Molecule::NameAtomParameters(const MolAtom& atom)
{
   const float* values[] = {&atom.X(), &atom.Y(), &atom.Z()};
   const char* suffixes[] = {"_x", "_y", "_z"};
   for (int i = 0; i < 3; ++i)
   {
      // The atom's coordinates must already be parameters of this molecule, as they too are found
      // by address.
      RefinablePar& par = GetPar(FindPar(values[i]));
      par.SetName(UniqueParName(atom.GetName(), suffixes[i], &par));
   }
}

} // namespace Varnex
