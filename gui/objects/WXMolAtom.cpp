#include "gui/objects/WXMolAtom.h"

#include <utility>

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "crystal/Crystal.h"
#include "gui/ChooseObject.h"
#include "gui/WXField.h"
#include "gui/WXFieldRefPar.h"
#include "gui/WXTextFields.h"
#include "gui/objects/MoleculeWindowIds.h"
#include "molecule/Molecule.h"

namespace Varnex
{

namespace
{
std::string TypeName(const MolAtom& atom)
{
   return atom.IsDummy() ? "Dummy" : atom.GetScatteringPower()->GetName();
}
} // namespace

WXMolAtom::WXMolAtom(wxWindow* parent, MolAtom* atom)
    : WXPartRow(parent), mpAtom(atom),
      mpNameField(new WXFieldString(this, atom->GetName(),
                                    GetMoleculeWindowId(MoleculeWindowId::AtomName), 80, true)),
      mpTypeField(
          new WXFieldChoice(this, GetMoleculeWindowId(MoleculeWindowId::AtomType), "Type:", 60)),
      mCoordinates(this, mpSizer, 50, false), mCacheType(TypeName(*atom))
{
   AddToRow(new wxStaticText(this, wxID_ANY, "Atom"));
   AddToRow(mpNameField);
   AddToRow(mpTypeField);
   mCoordinates.Add(&atom->X(), "x");
   mCoordinates.Add(&atom->Y(), "y");
   mCoordinates.Add(&atom->Z(), "z");
   Bind(wxEVT_BUTTON, &WXMolAtom::OnChangeScattPow, this,
        GetMoleculeWindowId(MoleculeWindowId::AtomType));
   mpTypeField->SetValue(mCacheType);
   SyncFromModel();
   Layout();
}

WXMolAtom::~WXMolAtom()
{
   if (mpAtom != nullptr)
      mpAtom->WXDetach();
}

void WXMolAtom::Detach()
{
   const GuiCacheLock lock(GuiCacheMutex());
   mpAtom = nullptr;
   mpNameField->Detach();
   // The coordinates' parameters went before the atom.
   mCoordinates.Resolve(nullptr);
}

MolAtom* WXMolAtom::GetAtom() const
{
   const GuiCacheLock lock(GuiCacheMutex());
   return mpAtom;
}

void WXMolAtom::SyncFromModel()
{
   // The atom goes on the main thread only, and a worker syncs under its molecule window's
   // lock: the atom stays while this runs. The fields are synced out of the lock, since on the
   // main thread they write their controls at once.
   MolAtom* atom = GetAtom();
   // First, so that no field deleted with its parameter is used.
   mCoordinates.Resolve(atom != nullptr ? &atom->GetMolecule() : nullptr);
   mCoordinates.SyncAll();
   mpNameField->SyncFromModel();
   const GuiCacheLock lock(GuiCacheMutex());
   if (mpAtom != nullptr && TypeName(*mpAtom) != mCacheType)
   {
      mCacheType = TypeName(*mpAtom);
      mNeedsRefresh = true;
   }
}

void WXMolAtom::RefreshControls()
{
   // The slots change on this thread only; each field copies its own cache.
   mCoordinates.RefreshAll();
   mpNameField->RefreshControls();
   std::string type;
   {
      const GuiCacheLock lock(GuiCacheMutex());
      if (!std::exchange(mNeedsRefresh, false))
         return;
      type = mCacheType;
   }
   mpTypeField->SetValue(type);
   FitInOwner();
}

void WXMolAtom::OnChangeScattPow(wxCommandEvent&)
{
   ValidatePendingInput();
   if (mpAtom == nullptr || !mpAtom->GetMolecule().HasCrystal())
      return;
   int index = 0;
   const ScatteringPower* power =
       ChooseObjectFromRegistry(mpAtom->GetMolecule().GetCrystal().GetScatteringPowerRegistry(),
                                this, "Choose a new Scattering Power", index);
   if (power == nullptr)
      return;
   mpAtom->SetScatteringPower(power);
   SyncFromModel();
   RefreshControls();
}

} // namespace Varnex
