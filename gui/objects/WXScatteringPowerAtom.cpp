/*
 * Shows one atom type through a symbol field, a Biso field and a colour command. The symbol
 * travels to the screen by a cache: ReadModel copies it into mCacheSymbol and raises
 * mNeedsRefresh, and RefreshControls writes it to the control. The other way, a committed symbol
 * reaches OnNameChanged, which re-initialises the type and syncs. Detach sets mpPower to null,
 * hence the tests before its use.
 */
#include "gui/objects/WXScatteringPowerAtom.h"

#include <wx/sizer.h>

#include "crystal/AtomicData.h"
#include "crystal/ScatteringPowerAtom.h"
#include "gui/Dialogs.h"
#include "gui/WXTextFields.h"
#include "gui/WindowIds.h"
#include "gui/objects/ColourCommand.h"

namespace Varnex
{

namespace
{
const WindowIdCounter kIdSymbolField;
const WindowIdCounter kIdMenuColour;

// Both tables must have the symbol: one found among the elements but without an ion radius counts
// as unknown.
bool IsKnownSymbol(const std::string& symbol)
{
   return FindElement(symbol.c_str(), false) != nullptr &&
          FindIonRadius(symbol.c_str(), false) != nullptr;
}
} // namespace

const CommandTable<WXScatteringPowerAtom, WXScatteringPowerAtom::Command>&
WXScatteringPowerAtom::Commands()
{
   static const CommandTable<WXScatteringPowerAtom, Command> table(
       {{kIdMenuColour.GetId(), "Set RGB Colour", &WXScatteringPowerAtom::OnChangeColour,
         Command::SetColour}});
   return table;
}

WXScatteringPowerAtom::WXScatteringPowerAtom(wxWindow* parent, ScatteringPowerAtom* power)
    : WXRefinableObj(parent, power), mpPower(power)
{
   mpNameField->SetForegroundColour(wxColour(0, 200, 0));
   GetMenuBar().AddMenu("Colour", kIdMenuColour.GetId());
   Commands().AddTo(GetMenuBar());
   wxBoxSizer* row = AddRow();
   mpSymbolField = new WXFieldName(this, "Symbol:", this, kIdSymbolField.GetId(), 50, true);
   AddChild(mpSymbolField, row);
   if (RefinablePar* biso = power->GetPar("Biso"))
      if (auto* field =
              dynamic_cast<WXCrystObjBasic*>(biso->WXCreate(this, "Biso:", 50, true, true)))
         AddChild(field, row);
   Commands().Bind(*this);
   SyncFromModel();
   Layout();
}

int WXScatteringPowerAtom::GetSymbolFieldId()
{
   return kIdSymbolField.GetId();
}

int WXScatteringPowerAtom::GetColourCommandId()
{
   return Commands().GetId(Command::SetColour);
}

void WXScatteringPowerAtom::Detach()
{
   {
      const GuiCacheLock lock(GuiCacheMutex());
      mpPower = nullptr;
   }
   WXRefinableObj::Detach();
}

void WXScatteringPowerAtom::ReadModel()
{
   {
      const GuiCacheLock lock(GuiCacheMutex());
      // Only a changed symbol raises the flag; the control itself is not touched here.
      if (mpPower != nullptr && mpPower->GetSymbol() != mCacheSymbol)
      {
         mCacheSymbol = mpPower->GetSymbol();
         mNeedsRefresh = true;
      }
   }
}

void WXScatteringPowerAtom::RefreshControls()
{
   {
      const GuiCacheLock lock(GuiCacheMutex());
      // The flag is read but not reset here, and the symbol is written before the base class's
      // refresh runs.
      if (mNeedsRefresh)
         mpSymbolField->SetValue(mCacheSymbol);
   }
   WXRefinableObj::RefreshControls();
}

bool WXScatteringPowerAtom::OnNameChanged(int fieldId)
{
   // The base class gets the first look at the field; true means that the commit has been dealt
   // with.
   if (WXRefinableObj::OnNameChanged(fieldId))
      return true;
   if (fieldId != kIdSymbolField.GetId())
      return false;
   if (mpPower == nullptr)
      return true;
   const std::string symbol = mpSymbolField->GetValue();
   // An unknown symbol leaves the type as it is. Clearing the cache makes it differ from the
   // model: for a type "Fe" it goes from "Fe" to empty, so the next ReadModel copies "Fe" again
   // and asks for a refresh.
   if (!IsKnownSymbol(symbol))
   {
      GetDialogs().ShowMessage(this, "\"" + symbol + "\" is not an element or ion symbol.",
                               "Whooops", Dialogs::Icon::Exclamation);
      // The field shows the type's symbol again.
      mCacheSymbol.clear();
   }
   else
      mpPower->Init(mpPower->GetName(), symbol, mpPower->GetBiso());
   SyncFromModel();
   return true;
}

void WXScatteringPowerAtom::OnChangeColour(wxCommandEvent&)
{
   if (mpPower != nullptr)
      AskScatteringPowerColour(this, *mpPower);
}

} // namespace Varnex
