/*
 * Shows a Z-matrix scatterer as a window with orientation angles, menus and a list of rows, and
 * each Z-matrix row as a line of name, type button and parameter fields. The list window comes
 * from the registry of rows. In a row, SyncFromModel brings the caches up to date from the model,
 * and RefreshControls, on the main thread, writes them to the controls. The GUI cache lock guards
 * the row pointer, the cached type and the refresh flag.
 */
#include "gui/objects/WXZScatterer.h"

#include <utility>

#include <wx/sizer.h>

#include "core/RefinablePar.h"
#include "crystal/Crystal.h"
#include "crystal/ZScatterer.h"
#include "gui/ChooseObject.h"
#include "gui/WXField.h"
#include "gui/WXFieldRefPar.h"
#include "gui/WXRegistry.h"
#include "gui/WXScrolledPage.h"
#include "gui/WXTextFields.h"
#include "gui/WindowIds.h"

namespace Varnex
{

namespace
{
// In this order: the row's fields, then the scatterer window's menus and commands.
const WindowIdCounter kIdRowName;
const WindowIdCounter kIdRowType;
const WindowIdCounter kIdMenuAtom;
const WindowIdCounter kIdMenuImportExport;

std::string TypeName(const ZAtom& row)
{
   const ScatteringPower* power = row.GetScatteringPower();
   return power == nullptr ? "Dummy" : power->GetName();
}
} // namespace

WXZAtom::WXZAtom(wxWindow* parent, ZAtom* row)
    : WXPartRow(parent), mpRow(row),
      mpNameField(new WXFieldString(this, row->GetName(), kIdRowName.GetId(), 80, true)),
      mpTypeField(new WXFieldChoice(this, kIdRowType.GetId(), "Type:", 60)),
      mFields(this, mpSizer, 50, true), mCacheType(TypeName(*row))
{
   AddToRow(mpNameField);
   AddToRow(mpTypeField);
   ZScatterer& owner = row->GetZScatterer();
   const ObjRegistry<ZAtom>& rows = owner.GetZAtomRegistry();
   const long i = rows.Find(*row);
   const auto nameOf = [&](int reference) { return rows.GetObject(reference).GetName(); };
   // The place in the Z-matrix decides the fields: row 0 has none of the three, row 1 a bond, row
   // 2 a bond and an angle, row 3 and later also a dihedral angle. The tests also keep nameOf from
   // looking up references that an early row does not use. A row bonded to "C1" gets the label
   // "Bond(w/C1)".
   if (i > 0)
      mFields.Add(&row->GetBondLength(), "Bond(w/" + nameOf(row->GetBondAtom()) + ")");
   if (i > 1)
      mFields.Add(&row->GetBondAngle(), "Angle(w/" + nameOf(row->GetAngleAtom()) + ")");
   if (i > 2)
      mFields.Add(&row->GetDihedralAngle(), "DihedralAngle(w/" + nameOf(row->GetDihedAtom()) + ")");
   mFields.Add(&row->GetOccupancy(), "Occup.");
   Bind(wxEVT_BUTTON, &WXZAtom::OnChangeScattPow, this, kIdRowType.GetId());
   mpTypeField->SetValue(mCacheType);
   SyncFromModel();
   RefreshControls();
   Layout();
}

WXZAtom::~WXZAtom()
{
   if (mpRow != nullptr)
      mpRow->WXDetach();
}

int WXZAtom::GetTypeButtonId()
{
   return kIdRowType.GetId();
}

void WXZAtom::Detach()
{
   const GuiCacheLock lock(GuiCacheMutex());
   mpRow = nullptr;
   // The name field and the parameter slots let go of the row under the same lock as the pointer,
   // so no holder of the lock sees them half detached.
   mpNameField->Detach();
   mFields.Resolve(nullptr);
}

void WXZAtom::SyncFromModel()
{
   // The row goes on the main thread only, and a worker syncs under its Z-matrix window's
   // lock: the row stays while this runs. The fields are synced out of the lock, since on the
   // main thread they write their controls at once.
   ZAtom* const row = CopyCached(mpRow);
   // First, so that no field deleted with its parameter is used.
   mFields.Resolve(row != nullptr ? &row->GetZScatterer() : nullptr);
   mFields.SyncAll();
   mpNameField->SyncFromModel();
   const GuiCacheLock lock(GuiCacheMutex());
   // The pointer is read again under this second lock rather than taken from the copy above. If
   // the scattering power was removed, TypeName gives "Dummy", which differs from the cached name
   // and raises the flag.
   if (mpRow != nullptr && TypeName(*mpRow) != mCacheType)
   {
      mCacheType = TypeName(*mpRow);
      mNeedsRefresh = true;
   }
}

void WXZAtom::RefreshControls()
{
   // The slots change on this thread only; each field copies its own cache.
   mFields.RefreshAll();
   mpNameField->RefreshControls();
   std::string type;
   {
      const GuiCacheLock lock(GuiCacheMutex());
      // Flag and text are taken in one locked step, so a change made by a worker afterwards raises
      // the flag again and is not lost. The control is written after the lock is released.
      if (!std::exchange(mNeedsRefresh, false))
         return;
      type = mCacheType;
   }
   mpTypeField->SetValue(type);
   FitInOwner();
}

void WXZAtom::OnChangeScattPow(wxCommandEvent&)
{
   // Comes before the test of mpRow, so that the test sees the state left by the pending input.
   ValidatePendingInput();
   if (mpRow == nullptr || !mpRow->GetZScatterer().HasCrystal())
      return;
   int index = 0;
   const ScatteringPower* power =
       ChooseObjectFromRegistry(mpRow->GetZScatterer().GetCrystal().GetScatteringPowerRegistry(),
                                this, "Choose a new Scattering Power", index);
   if (power == nullptr)
      return;
   mpRow->SetScatteringPower(power);
   // The sync puts the new name into the cache; the refresh is what writes it on the button.
   SyncFromModel();
   RefreshControls();
}

int WXZScatterer::GetCommandId(Command command)
{
   return Commands().GetId(command);
}

int WXZScatterer::GetImportExportMenuId()
{
   return kIdMenuImportExport.GetId();
}

int WXZScatterer::GetAtomMenuId()
{
   return kIdMenuAtom.GetId();
}

WXZScatterer::WXZScatterer(wxWindow* parent, ZScatterer* scatterer)
    : WXScatterer(parent, scatterer), mpZScatterer(scatterer)
{
   // The base constructor has already made the position row, so the orientation row lands below it
   // and the list of Z-matrix rows comes last.
   AddMenus();
   scatterer->RefinableObj::Print();
   wxBoxSizer* row = AddRow();
   for (const char* name : {"Phi", "Chi", "Psi"})
   {
      const long index = scatterer->FindPar(name);
      if (index < 0)
         continue;
      RefinablePar& par = scatterer->GetPar(index);
      // A parameter that already has a window is left alone, as in the position row.
      if (par.WXGet() != nullptr)
         continue;
      if (auto* field = dynamic_cast<WXCrystObjBasic*>(
              par.WXCreate(this, std::string(name) + ":", 50, true, true)))
         AddChild(field, row);
   }
   // Stays null when the registry's window is of another type, so callers of GetRowList must
   // expect null.
   mpRowList =
       dynamic_cast<WXRegistryBase*>(ToWxWindow(scatterer->GetZAtomRegistry().WXCreate(this)));
   if (mpRowList != nullptr)
      AddChild(mpRowList);
   SyncFromModel();
   Layout();
}

void WXZScatterer::AddMenus()
{
   WXCrystMenuBar& bar = GetMenuBar();
   bar.AddMenu("Import/Export", GetImportExportMenuId());
   AddParametersMenu();
   bar.AddMenu("Atom", GetAtomMenuId());
   // The entries name their menus by identifier, so the three menus are added to the bar first.
   Commands().AddTo(bar);
   Commands().Bind(*this);
}

void WXZScatterer::Detach()
{
   {
      // This class holds its own pointer to the scatterer beside the base class's, and each level
      // clears its own.
      const GuiCacheLock lock(GuiCacheMutex());
      mpZScatterer = nullptr;
   }
   WXScatterer::Detach();
}

} // namespace Varnex
