#include "gui/objects/WXMolecule.h"

#include <algorithm>

#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/thread.h>

#include "gui/WindowIds.h"
#include "gui/objects/MoleculeWindowIds.h"
#include "gui/objects/WXMolAtom.h"
#include "gui/objects/WXMolRestraintRows.h"
#include "molecule/Molecule.h"

namespace Varnex
{

namespace
{
MolAtom* PartOf(const WXMolAtom& row)
{
   return row.GetAtom();
}
MolRestraint* PartOf(const WXMolRestraintRow& row)
{
   return row.GetRestraint();
}
// Every row of a kind is created through its part and is that kind's window.
WXMolAtom* AsRow(ModelWindow* window, const MolAtom*)
{
   return dynamic_cast<WXMolAtom*>(window);
}
WXMolRestraintRow* AsRow(ModelWindow* window, const MolRestraint*)
{
   return dynamic_cast<WXMolRestraintRow*>(window);
}

wxBoxSizer* AddColumn(wxBoxSizer* sizer)
{
   auto* column = new wxBoxSizer(wxVERTICAL);
   sizer->Add(column, 0);
   return column;
}

int Id(MoleculeWindowId id)
{
   return GetMoleculeWindowId(id);
}
} // namespace

int WXMolecule::GetCommandId(Command command)
{
   switch (command)
   {
   case Command::OptimizeConformation:
      return Id(MoleculeWindowId::OptimizeConformation);
   case Command::AddAtom:
      return Id(MoleculeWindowId::AddAtom);
   case Command::AddBond:
      return Id(MoleculeWindowId::AddBond);
   case Command::AddBondAngle:
      return Id(MoleculeWindowId::AddBondAngle);
   case Command::AddDihedralAngle:
      return Id(MoleculeWindowId::AddDihedralAngle);
   case Command::RemoveAtom:
      return Id(MoleculeWindowId::RemoveAtom);
   case Command::RemoveBond:
      return Id(MoleculeWindowId::RemoveBond);
   case Command::RemoveBondAngle:
      return Id(MoleculeWindowId::RemoveBondAngle);
   case Command::RemoveDihedralAngle:
      return Id(MoleculeWindowId::RemoveDihedralAngle);
   }
   return wxID_ANY;
}

int WXMolecule::GetFileMenuId()
{
   return Id(MoleculeWindowId::MenuFile);
}

int WXMolecule::GetFormulaMenuId()
{
   return Id(MoleculeWindowId::MenuFormula);
}

WXMolecule::WXMolecule(wxWindow* parent, Molecule* molecule)
    : WXScatterer(parent, molecule), mpMolecule(molecule), mpAtomColumn(AddColumn(mpSizer)),
      mpBondColumn(AddColumn(mpSizer)), mpBondAngleColumn(AddColumn(mpSizer)),
      mpDihedralAngleColumn(AddColumn(mpSizer))
{
   AddMenus();
   SyncFromModel();
   Layout();
}

void WXMolecule::AddMenus()
{
   WXCrystMenuBar& bar = GetMenuBar();
   bar.AddMenu("File", GetFileMenuId());
   AddParametersMenu();
   const int formula = GetFormulaMenuId();
   bar.AddMenu("Formula", formula);
   const std::pair<Command, const char*> items[] = {
       {Command::OptimizeConformation, "Optimize Starting Conformation"},
       {Command::AddAtom, "Add an Atom"},
       {Command::AddBond, "Add Bond Restraint"},
       {Command::AddBondAngle, "Add Bond Angle Restraint"},
       {Command::AddDihedralAngle, "Add Dihedral Angle Restraint"},
       {Command::RemoveAtom, "Remove an Atom"},
       {Command::RemoveBond, "Remove a Bond Restraint"},
       {Command::RemoveBondAngle, "Remove a Bond Angle Restraint"},
       {Command::RemoveDihedralAngle, "Remove a Dihedral Angle Restraint"}};
   for (const auto& [command, text] : items)
   {
      if (command == Command::RemoveAtom)
         bar.GetMenu(formula).AppendSeparator();
      bar.AddMenuItem(formula, GetCommandId(command), text);
   }
   Bind(wxEVT_MENU, &WXMolecule::OnMenuOptimizeConformation, this,
        GetCommandId(Command::OptimizeConformation));
   Bind(wxEVT_MENU, &WXMolecule::OnMenuAddAtom, this, GetCommandId(Command::AddAtom));
   Bind(wxEVT_MENU, &WXMolecule::OnMenuAddBond, this, GetCommandId(Command::AddBond));
   Bind(wxEVT_MENU, &WXMolecule::OnMenuAddBondAngle, this, GetCommandId(Command::AddBondAngle));
   Bind(wxEVT_MENU, &WXMolecule::OnMenuAddDihedralAngle, this,
        GetCommandId(Command::AddDihedralAngle));
   Bind(wxEVT_MENU, &WXMolecule::OnMenuRemoveAtom, this, GetCommandId(Command::RemoveAtom));
   Bind(wxEVT_MENU, &WXMolecule::OnMenuRemoveBond, this, GetCommandId(Command::RemoveBond));
   Bind(wxEVT_MENU, &WXMolecule::OnMenuRemoveBondAngle, this,
        GetCommandId(Command::RemoveBondAngle));
   Bind(wxEVT_MENU, &WXMolecule::OnMenuRemoveDihedralAngle, this,
        GetCommandId(Command::RemoveDihedralAngle));
}

void WXMolecule::Detach()
{
   {
      const GuiCacheLock lock(GuiCacheMutex());
      mpMolecule = nullptr;
   }
   WXScatterer::Detach();
}

void WXMolecule::SyncFromModel()
{
   if (wxIsMainThread() && mpMolecule != nullptr && !mpMolecule->IsBeingRefined())
      SyncRows();
   WXScatterer::SyncFromModel();
}

template <class Row, class Part>
bool WXMolecule::SyncColumn(std::vector<Row*>& rows, wxBoxSizer* column,
                            const std::vector<Part*>& parts)
{
   bool changed = false;
   for (auto it = rows.begin(); it != rows.end();)
   {
      Row* row = *it;
      auto* part = PartOf(*row);
      if (part != nullptr && std::find(parts.begin(), parts.end(), part) != parts.end())
      {
         ++it;
         continue;
      }
      column->Detach(row);
      if (part != nullptr)
         part->WXDestroy();
      else
         delete row;
      it = rows.erase(it);
      changed = true;
   }
   for (Part* part : parts)
   {
      if (part->WXGet() != nullptr)
         continue;
      Row* row = AsRow(part->WXCreate(this), part);
      if (row == nullptr)
         continue;
      AddChild(row);
      // Out of the column of children, into the part's own column.
      mpSizer->Detach(row);
      column->Add(row, 0);
      rows.push_back(row);
      changed = true;
   }
   return changed;
}

void WXMolecule::SyncRows()
{
   // The rows find their fields again first: a removed atom's fields went with its parameters.
   // Main thread, which alone changes the rows: no lock, each row takes it for its own cache.
   for (WXMolAtom* row : mAtomRows)
      row->SyncFromModel();
   bool changed = SyncColumn(mAtomRows, mpAtomColumn, mpMolecule->GetAtomList());
   changed |= SyncColumn(mBondRows, mpBondColumn, mpMolecule->GetBondList());
   changed |= SyncColumn(mBondAngleRows, mpBondAngleColumn, mpMolecule->GetBondAngleList());
   changed |=
       SyncColumn(mDihedralAngleRows, mpDihedralAngleColumn, mpMolecule->GetDihedralAngleList());
   if (changed)
      Layout();
}

} // namespace Varnex
