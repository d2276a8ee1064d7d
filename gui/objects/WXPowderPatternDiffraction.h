#ifndef VARNEX_GUI_OBJECTS_WXPOWDERPATTERNDIFFRACTION_H
#define VARNEX_GUI_OBJECTS_WXPOWDERPATTERNDIFFRACTION_H

#include <string>

#include "gui/CommandTable.h"
#include "gui/WXRefinableObj.h"

namespace Varnex
{

class PowderPatternDiffraction;
class WXFieldChoice;

// The window of a crystalline phase: its crystal, its profile (U, V, W, Eta0, Eta1), its
// global temperature factor and its texture, with the listing of its structure factors.
class WXPowderPatternDiffraction : public WXRefinableObj
{
public:
   WXPowderPatternDiffraction(wxWindow* parent, PowderPatternDiffraction* phase);

   void RefreshControls() override;
   static int GetCrystalButtonId();
   static int GetSaveFhklId();
   WXFieldChoice* GetCrystalField() const { return mpCrystalField; }

protected:
   void ReadModel() override;

private:
   enum class Command
   {
      SaveFhkl
   };
   static const CommandTable<WXPowderPatternDiffraction, Command>& Commands();
   void OnChooseCrystal(wxCommandEvent& event);
   void OnSaveFhkl(wxCommandEvent& event);

   PowderPatternDiffraction* mpPhase;
   WXFieldChoice* mpCrystalField;
   std::string mCrystalName; // guarded by GuiCacheMutex()
};

} // namespace Varnex

#endif
