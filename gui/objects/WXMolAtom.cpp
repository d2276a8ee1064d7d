#include "gui/objects/WXMolAtom.h"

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
   const GuiCacheLock lock(GuiCacheMutex());
   // First, so that no field deleted with its parameter is used.
   mCoordinates.Resolve(mpAtom != nullptr ? &mpAtom->GetMolecule() : nullptr);
   mCoordinates.SyncAll();
   mpNameField->SyncFromModel();
   if (mpAtom != nullptr && TypeName(*mpAtom) != mCacheType)
   {
      mCacheType = TypeName(*mpAtom);
      mNeedsRefresh = true;
   }
}

void WXMolAtom::RefreshControls()
{
   const GuiCacheLock lock(GuiCacheMutex());
   mCoordinates.RefreshAll();
   mpNameField->RefreshControls();
   if (mNeedsRefresh)
   {
      mNeedsRefresh = false;
      mpTypeField->SetValue(mCacheType);
      FitInOwner();
   }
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
