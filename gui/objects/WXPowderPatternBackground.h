#ifndef VARNEX_GUI_OBJECTS_WXPOWDERPATTERNBACKGROUND_H
#define VARNEX_GUI_OBJECTS_WXPOWDERPATTERNBACKGROUND_H

#include "gui/CommandTable.h"
#include "gui/WXRefinableObj.h"

namespace Varnex
{

class PowderPatternBackground;

// The window of an interpolated background, with the import of its points.
class WXPowderPatternBackground : public WXRefinableObj
{
public:
   WXPowderPatternBackground(wxWindow* parent, PowderPatternBackground* background);
   static int GetImportId();

private:
   enum class Command
   {
      Import
   };
   static const CommandTable<WXPowderPatternBackground, Command>& Commands();
   void OnImport(wxCommandEvent& event);

   PowderPatternBackground* mpBackground;
};

} // namespace Varnex

#endif
