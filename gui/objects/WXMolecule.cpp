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
   return Commands().GetId(command);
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
   bar.AddMenu("Formula", GetFormulaMenuId());
   Commands().AddTo(bar);
   Commands().Bind(*this);
}

void WXMolecule::Detach()
{
   {
      const GuiCacheLock lock(GuiCacheMutex());
      mpMolecule = nullptr;
   }
   WXScatterer::Detach();
}

void WXMolecule::ReadModel()
{
   // The rows are windows: the main thread alone adds and removes them.
   if (wxIsMainThread() && mpMolecule != nullptr)
      SyncRows();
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
