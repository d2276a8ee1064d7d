/*
 * Gives an interpolated background its window, whose one menu command asks for a file and passes
 * its path to the background for import.
 */
#include "gui/objects/WXPowderPatternBackground.h"

#include "diffraction/PowderPatternBackground.h"
#include "gui/Dialogs.h"
#include "gui/WXTextFields.h"
#include "gui/WindowIds.h"

namespace Varnex
{

const CommandTable<WXPowderPatternBackground, WXPowderPatternBackground::Command>&
WXPowderPatternBackground::Commands()
{
   // Built on the first call and shared by the windows of this class, so GetImportId() returns the
   // id that each of them binds.
   static const CommandTable<WXPowderPatternBackground, Command> table(
       {{kIdMenuFile, "Import", &WXPowderPatternBackground::OnImport, Command::Import}});
   return table;
}

int WXPowderPatternBackground::GetImportId()
{
   return Commands().GetId(Command::Import);
}

WXPowderPatternBackground::WXPowderPatternBackground(wxWindow* parent,
                                                     PowderPatternBackground* background)
    : WXRefinableObj(parent, background), mpBackground(background)
{
   GetNameField()->SetForegroundColour(wxColour(0, 255, 0));
   // The table's entry names kIdMenuFile, so that menu is added before AddTo().
   GetMenuBar().AddMenu("Object", kIdMenuFile);
   Commands().AddTo(GetMenuBar());
   Commands().Bind(*this);
   Layout();
}

void WXPowderPatternBackground::OnImport(wxCommandEvent&)
{
   const std::optional<std::string> file =
       GetDialogs().GetOpenFile(this, "Choose background file with 2Theta Ibackgd", "*.*");
   // A cancelled dialog yields no value and leaves the background as it was.
   if (file)
      mpBackground->ImportUserBackground(*file);
}

} // namespace Varnex
