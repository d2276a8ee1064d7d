#ifndef VARNEX_GUI_OBJECTS_WXMOLECULE_H
#define VARNEX_GUI_OBJECTS_WXMOLECULE_H

#include <vector>

#include "gui/CommandTable.h"
#include "gui/objects/WXScatterer.h"

class wxBoxSizer;

namespace Varnex
{

class MolAtom;
class Molecule;
class WXMolAtom;
class WXMolRestraintRow;

// The window of a flexible molecule: the scatterer's window with the "Formula" commands that add
// and remove atoms and restraints and optimise the starting conformation, and four columns of
// rows (atoms, bonds, bond angles, dihedral angles) that follow the molecule's lists
// (WXMoleculeCommands.cpp holds the commands).
//
// Rows are made and destroyed only on the main thread and never while the molecule is being
// optimised; the first synchronisation after that brings them up to date.
class WXMolecule : public WXScatterer
{
public:
   WXMolecule(wxWindow* parent, Molecule* molecule);

   void Detach() override;

   enum class Command
   {
      OptimizeConformation,
      AddAtom,
      AddBond,
      AddBondAngle,
      AddDihedralAngle,
      RemoveAtom,
      RemoveBond,
      RemoveBondAngle,
      RemoveDihedralAngle
   };
   static int GetCommandId(Command command);
   static int GetFileMenuId();
   static int GetFormulaMenuId();

   // The rows in display order.
   const std::vector<WXMolAtom*>& GetAtomRows() const { return mAtomRows; }
   const std::vector<WXMolRestraintRow*>& GetBondRows() const { return mBondRows; }
   const std::vector<WXMolRestraintRow*>& GetBondAngleRows() const { return mBondAngleRows; }
   const std::vector<WXMolRestraintRow*>& GetDihedralAngleRows() const
   {
      return mDihedralAngleRows;
   }

protected:
   // The rows follow the molecule's atoms and restraints, on the main thread.
   void ReadModel() override;

private:
   void AddMenus();
   // Rows of parts that left the molecule go, rows for new parts are appended in the molecule's
   // order; the others keep their place.
   void SyncRows();
   template <class Row, class Part>
   bool SyncColumn(std::vector<Row*>& rows, wxBoxSizer* column, const std::vector<Part*>& parts);

   static const CommandTable<WXMolecule, Command>& Commands();
   void OnMenuOptimizeConformation(wxCommandEvent& event);
   void OnMenuAddAtom(wxCommandEvent& event);
   void OnMenuAddBond(wxCommandEvent& event);
   void OnMenuAddBondAngle(wxCommandEvent& event);
   void OnMenuAddDihedralAngle(wxCommandEvent& event);
   void OnMenuRemoveAtom(wxCommandEvent& event);
   void OnMenuRemoveBond(wxCommandEvent& event);
   void OnMenuRemoveBondAngle(wxCommandEvent& event);
   void OnMenuRemoveDihedralAngle(wxCommandEvent& event);
   // The atoms the user picks one after another with the prompts; empty after a Cancel. Equal
   // atoms are refused with the message, and give nothing either.
   std::vector<MolAtom*> ChooseDistinctAtoms(const std::vector<const char*>& prompts,
                                             const char* refusal);

   Molecule* mpMolecule;
   wxBoxSizer* mpAtomColumn;
   wxBoxSizer* mpBondColumn;
   wxBoxSizer* mpBondAngleColumn;
   wxBoxSizer* mpDihedralAngleColumn;
   std::vector<WXMolAtom*> mAtomRows;
   std::vector<WXMolRestraintRow*> mBondRows;
   std::vector<WXMolRestraintRow*> mBondAngleRows;
   std::vector<WXMolRestraintRow*> mDihedralAngleRows;
};

} // namespace Varnex

#endif
