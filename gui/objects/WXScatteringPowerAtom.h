#ifndef VARNEX_GUI_OBJECTS_WXSCATTERINGPOWERATOM_H
#define VARNEX_GUI_OBJECTS_WXSCATTERINGPOWERATOM_H

#include <string>

#include "gui/CommandTable.h"
#include "gui/WXRefinableObj.h"

namespace Varnex
{

class ScatteringPowerAtom;
class WXFieldName;

// The window of an atom type: its symbol (committing another symbol re-initialises the type
// from the element tables, keeping name and Biso), its Biso and the "Colour" menu. Building the
// window changes nothing in the model.
class WXScatteringPowerAtom : public WXRefinableObj
{
public:
   WXScatteringPowerAtom(wxWindow* parent, ScatteringPowerAtom* power);

   void Detach() override;
   void RefreshControls() override;
   bool OnNameChanged(int fieldId) override;

   static int GetSymbolFieldId();
   static int GetColourCommandId();
   WXFieldName* GetSymbolField() const { return mpSymbolField; }

protected:
   void ReadModel() override;

private:
   enum class Command
   {
      SetColour
   };
   static const CommandTable<WXScatteringPowerAtom, Command>& Commands();
   void OnChangeColour(wxCommandEvent& event);

   ScatteringPowerAtom* mpPower;
   WXFieldName* mpSymbolField;
   std::string mCacheSymbol;
};

} // namespace Varnex

#endif
