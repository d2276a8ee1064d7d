/*
 * Adds, removes and looks up atoms and restraints while keeping three records in step: the owning
 * pointer lists, the parameters and restraints registered with the base object, and the clocks
 * that mark cached results as stale. An addition creates the object, lists it, registers it and
 * ticks; a removal checks membership, undoes the registration, ticks, and deletes the object once
 * it has left its list. Removing an atom runs through the restraint removals, so that no restraint
 * is left pointing at it. Objects are matched by address, except when atoms are looked up by name.
 */
#include <algorithm>

#include "core/RefParType.h"
#include "core/RefinablePar.h"
#include "core/VarnexException.h"
#include "molecule/Molecule.h"

namespace Varnex
{

namespace
{
std::string NotInMolecule(const std::string& where, const std::string& what,
                          const std::string& moleculeName)
{
   return where + what + " is not in this Molecule:" + moleculeName;
}

// Takes the object out of its list, which must hold it; returns where it stood.
template <class T>
typename std::vector<T*>::const_iterator Erase(std::vector<T*>& list, const T& object)
{
   // Erasing at the end position is undefined, hence the membership test that callers make first.
   // The result points to the element after the removed one, or to the end.
   return list.erase(std::find(list.begin(), list.end(), &object));
}

bool Uses(const MolBond& bond, const MolAtom& atom)
{
   return &bond.GetAtom1() == &atom || &bond.GetAtom2() == &atom;
}

bool Uses(const MolBondAngle& angle, const MolAtom& atom)
{
   return &angle.GetAtom1() == &atom || &angle.GetAtom2() == &atom || &angle.GetAtom3() == &atom;
}

bool Uses(const MolDihedralAngle& dihedral, const MolAtom& atom)
{
   return &dihedral.GetAtom1() == &atom || &dihedral.GetAtom2() == &atom ||
          &dihedral.GetAtom3() == &atom || &dihedral.GetAtom4() == &atom;
}

// Compares addresses, so another object with the same name or values does not count as held.
template <class T> bool Holds(const std::vector<T*>& list, const T& object)
{
   return std::find(list.begin(), list.end(), &object) != list.end();
}
} // namespace

MolAtom& Molecule::AddAtom(float x, float y, float z, const ScatteringPower* power,
                           const std::string& name)
{
   MolAtom* atom = new MolAtom(x, y, z, power, name, *this);
   mvpAtom.push_back(atom);
   mAtomPositionClock.Tick();
   mAtomScattPowClock.Tick();
   // The parameters refer to the coordinates inside the atom itself. The atom lives on the heap,
   // so these addresses stay valid when the pointer list grows.
   float* values[] = {&atom->X(), &atom->Y(), &atom->Z()};
   const RefParType* types[] = {gParTypeOrthX, gParTypeOrthY, gParTypeOrthZ};
   const char* suffixes[] = {"_x", "_y", "_z"};
   for (int i = 0; i < 3; ++i)
   {
      // No parameter is exempt from the name comparison, as this one is new: a second atom C1 gets
      // C1#2_x while the first keeps C1_x.
      RefinablePar par(UniqueParName(name, suffixes[i], nullptr), values[i], 0.f, 1.f, types[i], 0,
                       false, false, true, false, 1.f, 1.f);
      // The scatterer clock, not only the position clock: the crystal rebuilds its component
      // list when that clock moves, and must see every change of the conformation.
      par.AttachClock(mClockScatterer);
      par.SetMoveStep(0.05f);
      AddPar(par);
   }
   mClockScatterer.Tick();
   UpdateDisplay();
   return *atom;
}

Molecule::AtomList::const_iterator Molecule::RemoveAtom(MolAtom& atom)
{
   if (!Holds(mvpAtom, atom))
      throw VarnexException(NotInMolecule("Molecule::RemoveAtom():", atom.GetName(), GetName()));
   // The parameters go first, because they are found by the addresses of the atom's coordinates
   // and must not outlive them.
   for (const float* value : {&atom.X(), &atom.Y(), &atom.Z()})
   {
      RefinablePar* par = &GetPar(FindPar(value));
      RemovePar(par);
      delete par;
   }
   // Each removal erases from the list being walked and so invalidates the position; continuing
   // from the returned one neither skips nor repeats a bond. With bonds A, B, C, removing B
   // returns the position of C.
   for (auto pos = mvpBond.cbegin(); pos != mvpBond.cend();)
      pos = Uses(**pos, atom) ? RemoveBond(**pos) : pos + 1;
   for (auto pos = mvpBondAngle.cbegin(); pos != mvpBondAngle.cend();)
      pos = Uses(**pos, atom) ? RemoveBondAngle(**pos) : pos + 1;
   for (auto pos = mvpDihedralAngle.cbegin(); pos != mvpDihedralAngle.cend();)
      pos = Uses(**pos, atom) ? RemoveDihedralAngle(**pos) : pos + 1;
   // Later atoms move down one index, so the connectivity table must be rebuilt. The bond clock
   // alone would not show this when the atom had no bonds.
   mAtomListClock.Tick();
   mClockScatterer.Tick();
   const auto where = Erase(mvpAtom, atom);
   delete &atom;
   UpdateDisplay();
   return where;
}

MolBond& Molecule::AddBond(MolAtom& atom1, MolAtom& atom2, float length, float sigma, float delta,
                           float bondOrder)
{
   // The constructor runs before the list is touched, so an exception from it leaves the molecule
   // unchanged.
   MolBond* bond = new MolBond(atom1, atom2, length, sigma, delta, *this, bondOrder);
   mvpBond.push_back(bond);
   AddRestraint(bond);
   mBondListClock.Tick();
   UpdateDisplay();
   return *bond;
}

Molecule::BondList::const_iterator Molecule::RemoveBond(MolBond& bond)
{
   // Checked before anything is changed, so a bond of another molecule is neither unregistered nor
   // deleted here.
   if (!Holds(mvpBond, bond))
      throw VarnexException(NotInMolecule("Molecule::RemoveBond():", bond.GetName(), GetName()));
   // The base object must drop its pointer to the bond before the bond is deleted.
   RemoveRestraint(&bond);
   mBondListClock.Tick();
   const auto where = Erase(mvpBond, bond);
   delete &bond;
   UpdateDisplay();
   return where;
}

Molecule::BondList::const_iterator Molecule::FindBond(const MolAtom& atom1,
                                                      const MolAtom& atom2) const
{
   // A linear search through the bonds; the result is valid only until a bond is added or removed.
   return std::find_if(mvpBond.begin(), mvpBond.end(),
                       [&](const MolBond* bond)
                       {
                          const MolAtom* a = &bond->GetAtom1();
                          const MolAtom* b = &bond->GetAtom2();
                          return (a == &atom1 && b == &atom2) || (a == &atom2 && b == &atom1);
                       });
}

MolBondAngle& Molecule::AddBondAngle(MolAtom& atom1, MolAtom& apex, MolAtom& atom3, float angle,
                                     float sigma, float delta)
{
   MolBondAngle* bondAngle = new MolBondAngle(atom1, apex, atom3, angle, sigma, delta, *this);
   mvpBondAngle.push_back(bondAngle);
   AddRestraint(bondAngle);
   // Angles have a clock of their own, so adding one does not make BuildConnectivity rebuild,
   // which looks only at the bond and atom lists.
   mBondAngleListClock.Tick();
   UpdateDisplay();
   return *bondAngle;
}

Molecule::BondAngleList::const_iterator Molecule::RemoveBondAngle(MolBondAngle& angle)
{
   if (!Holds(mvpBondAngle, angle))
      throw VarnexException(
          NotInMolecule("Molecule::RemoveBondAngle():", angle.GetName(), GetName()));
   // As with bonds, the registration ends while the object still exists; the angle is deleted only
   // once both lists have let go of it.
   RemoveRestraint(&angle);
   mBondAngleListClock.Tick();
   const auto where = Erase(mvpBondAngle, angle);
   delete &angle;
   UpdateDisplay();
   return where;
}

Molecule::BondAngleList::const_iterator
Molecule::FindBondAngle(const MolAtom& atom1, const MolAtom& apex, const MolAtom& atom3) const
{
   return std::find_if(mvpBondAngle.begin(), mvpBondAngle.end(),
                       [&](const MolBondAngle* angle)
                       {
                          const MolAtom* a = &angle->GetAtom1();
                          const MolAtom* c = &angle->GetAtom3();
                          // Only the ends may be swapped: C1-C2-C3 matches C3-C2-C1, but not
                          // C2-C1-C3, which has another apex.
                          return &angle->GetAtom2() == &apex &&
                                 ((a == &atom1 && c == &atom3) || (a == &atom3 && c == &atom1));
                       });
}

MolDihedralAngle& Molecule::AddDihedralAngle(MolAtom& atom1, MolAtom& atom2, MolAtom& atom3,
                                             MolAtom& atom4, float angle, float sigma, float delta)
{
   MolDihedralAngle* dihedral =
       new MolDihedralAngle(atom1, atom2, atom3, atom4, angle, sigma, delta, *this);
   // From here the molecule owns the dihedral; the returned reference stays valid until
   // RemoveDihedralAngle, or the removal of one of its four atoms.
   mvpDihedralAngle.push_back(dihedral);
   AddRestraint(dihedral);
   mDihedralAngleListClock.Tick();
   UpdateDisplay();
   return *dihedral;
}

Molecule::DihedralAngleList::const_iterator
Molecule::RemoveDihedralAngle(MolDihedralAngle& dihedral)
{
   if (!Holds(mvpDihedralAngle, dihedral))
      throw VarnexException(
          NotInMolecule("Molecule::RemoveDihedralAngle():", dihedral.GetName(), GetName()));
   RemoveRestraint(&dihedral);
   mDihedralAngleListClock.Tick();
   // The position is taken before the deletion and stays usable after it, since it refers to the
   // list and not to the dihedral.
   const auto where = Erase(mvpDihedralAngle, dihedral);
   delete &dihedral;
   UpdateDisplay();
   return where;
}

MolAtom& Molecule::GetAtom(long i)
{
   // Calls the const overload, which holds the range check; casting const away is sound because
   // this object is not const here.
   return const_cast<MolAtom&>(std::as_const(*this).GetAtom(i));
}

const MolAtom& Molecule::GetAtom(long i) const
{
   // The comparison is signed, so a negative index is caught as such. With 3 atoms, 0 to 2 are
   // accepted and -1 and 3 raise.
   if (i < 0 || i >= static_cast<long>(mvpAtom.size()))
      throw VarnexException("Molecule::GetAtom(): no atom #" + std::to_string(i) + " in Molecule:" +
                            GetName() + ", which has " + std::to_string(mvpAtom.size()) + " atoms");
   return *mvpAtom[i];
}

MolAtom& Molecule::GetAtom(const std::string& name)
{
   return const_cast<MolAtom&>(std::as_const(*this).GetAtom(name));
}

const MolAtom& Molecule::GetAtom(const std::string& name) const
{
   // FindAtom is not const because it hands out a modifiable atom; it changes nothing, so the cast
   // has no effect on the molecule.
   const MolAtom* atom = const_cast<Molecule*>(this)->FindAtom(name);
   if (atom == nullptr)
      throw VarnexException("Molecule::GetAtom(): no atom named " + name +
                            " in Molecule:" + GetName());
   return *atom;
}

MolAtom* Molecule::FindAtom(const std::string& name)
{
   // Searched from the back, so with atoms named C1 at 0 and 5 the one at 5 is found.
   for (auto pos = mvpAtom.rbegin(); pos != mvpAtom.rend(); ++pos)
      if ((*pos)->GetName() == name)
         return *pos;
   return nullptr;
}

void Molecule::CheckOwnAtom(const std::string& where, const MolAtom& atom) const
{
   // Asks the atom for its molecule instead of searching the list, so the cost does not grow with
   // the number of atoms.
   if (&atom.GetMolecule() != this)
      throw VarnexException(NotInMolecule(where, atom.GetName(), GetName()));
}

} // namespace Varnex
