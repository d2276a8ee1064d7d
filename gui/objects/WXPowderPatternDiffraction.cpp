/*
 * Shows one crystalline phase and lets the user edit it. The constructor lays out the fields once;
 * after that the crystal's name travels in two steps. ReadModel() stores it in mCrystalName under
 * the GUI cache lock, and RefreshControls() copies it from there into the field, without touching
 * the phase itself. Choosing a crystal and saving the structure factors both commit pending input
 * first, and both stop there when their dialog is cancelled.
 */
#include "gui/objects/WXPowderPatternDiffraction.h"

#include <ostream>

#include <wx/sizer.h>

#include "crystal/Crystal.h"
#include "diffraction/PowderPatternDiffraction.h"
#include "gui/ChooseObject.h"
#include "gui/Dialogs.h"
#include "gui/SaveTextFile.h"
#include "gui/WXField.h"
#include "gui/WXFieldRefPar.h"
#include "gui/WXTextFields.h"
#include "gui/WindowIds.h"
#include "gui/objects/ParField.h"
#include "gui/objects/WXTextureMarchDollase.h"

namespace Varnex
{

namespace
{
const WindowIdCounter kIdCrystal;
} // namespace

const CommandTable<WXPowderPatternDiffraction, WXPowderPatternDiffraction::Command>&
WXPowderPatternDiffraction::Commands()
{
   static const CommandTable<WXPowderPatternDiffraction, Command> table(
       {{kIdMenuFile, "Save HKL Fcalc", &WXPowderPatternDiffraction::OnSaveFhkl,
         Command::SaveFhkl}});
   return table;
}

int WXPowderPatternDiffraction::GetCrystalButtonId()
{
   return kIdCrystal.GetId();
}

int WXPowderPatternDiffraction::GetSaveFhklId()
{
   return Commands().GetId(Command::SaveFhkl);
}

WXPowderPatternDiffraction::WXPowderPatternDiffraction(wxWindow* parent,
                                                       PowderPatternDiffraction* phase)
    : WXRefinableObj(parent, phase), mpPhase(phase)
{
   GetNameField()->SetForegroundColour(wxColour(0, 255, 0));
   GetMenuBar().AddMenu("Object", kIdMenuFile);
   Commands().AddTo(GetMenuBar());
   mpCrystalField = new WXFieldChoice(this, kIdCrystal.GetId(), "Crystal:", 300);
   AddChild(mpCrystalField);

   wxBoxSizer* profile = AddRow();
   const std::pair<const char*, int> profileFields[] = {
       {"U", 90}, {"V", 90}, {"W", 90}, {"Eta0", 50}, {"Eta1", 50}};
   // Each parameter is looked up by its bare name and labelled with a colon added, "U" becoming
   // "U:". One for which ParField() returns null gets no field in the row.
   for (const auto& [name, width] : profileFields)
   {
      if (WXCrystObjBasic* field =
              ParField(this, *phase->GetPar(name), std::string(name) + ":", width))
         AddChild(field, profile);
   }
   if (auto* biso = dynamic_cast<WXCrystObjBasic*>(phase->GetPar("Global Biso")->WXCreate(this)))
      AddChild(biso);
   AddChild(new WXTextureMarchDollase(this, &phase->GetTextureMarchDollase()));

   Bind(wxEVT_BUTTON, &WXPowderPatternDiffraction::OnChooseCrystal, this, kIdCrystal.GetId());
   Commands().Bind(*this);
   // Comes after mpCrystalField is created, because RefreshControls() writes into it.
   SyncFromModel();
   Layout();
}

void WXPowderPatternDiffraction::ReadModel()
{
   {
      const GuiCacheLock lock(GuiCacheMutex());
      // A phase read from a file without its crystal has none to show.
      mCrystalName = mpPhase != nullptr && mpPhase->HasCrystal() ? mpPhase->GetCrystal().GetName()
                                                                 : std::string();
   }
}

void WXPowderPatternDiffraction::RefreshControls()
{
   // Works on a copy taken from the cache. An empty name is not written, so the field then keeps
   // the text it had.
   const std::string crystalName = CopyCached(mCrystalName);
   if (!crystalName.empty())
      mpCrystalField->SetValue(crystalName);
   WXRefinableObj::RefreshControls();
}

void WXPowderPatternDiffraction::OnChooseCrystal(wxCommandEvent&)
{
   ValidatePendingInput();
   int index = 0;
   Crystal* crystal =
       ChooseObjectFromRegistry(gAllCrystals, this, "Choose a Crystal Structure:", index);
   // Null means that no crystal was chosen: the phase keeps its present one.
   if (crystal == nullptr)
      return;
   mpPhase->SetCrystal(*crystal);
   // Reads the phase again so that the cached name and the field follow the new crystal.
   SyncFromModel();
}

void WXPowderPatternDiffraction::OnSaveFhkl(wxCommandEvent&)
{
   // Commits a value still being typed, so that the listing is computed with it.
   ValidatePendingInput();
   const std::optional<std::string> file =
       GetDialogs().GetSaveFile(this, "Choose a file to save to", "*.txt");
   if (!file)
      return;
   SaveTextFile(this, *file, [this](std::ostream& os) { mpPhase->PrintFhklCalc(os); });
}

} // namespace Varnex
