#ifndef VARNEX_GUI_OBJECTS_MOLECULEWINDOWIDS_H
#define VARNEX_GUI_OBJECTS_MOLECULEWINDOWIDS_H

namespace Varnex
{

// The ids of the molecule window and of its part rows, drawn together at start-up: the rows'
// buttons first, then the molecule window's menus (its commands are in its table). Every row of a
// kind uses the same ids; its click handler tells its buttons apart by them.
enum class MoleculeWindowId
{
   AtomType,
   AtomName,
   BondAtom1,
   BondAtom2,
   BondAngleAtom1,
   BondAngleAtom2,
   BondAngleAtom3,
   DihedralAtom1,
   DihedralAtom2,
   DihedralAtom3,
   DihedralAtom4,
   MenuFile,
   MenuFormula,
   Count
};

int GetMoleculeWindowId(MoleculeWindowId id);

} // namespace Varnex

#endif
