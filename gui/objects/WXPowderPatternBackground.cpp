#include "gui/objects/WXPowderPatternBackground.h"

#include "diffraction/PowderPatternBackground.h"
#include "gui/Dialogs.h"
#include "gui/WXTextFields.h"
#include "gui/WindowIds.h"

namespace Varnex
{

namespace
{
const WindowIdCounter kIdImport;
}

int WXPowderPatternBackground::GetImportId()
{
   return kIdImport.GetId();
}

WXPowderPatternBackground::WXPowderPatternBackground(wxWindow* parent,
                                                     PowderPatternBackground* background)
    : WXRefinableObj(parent, background), mpBackground(background)
{
   GetNameField()->SetForegroundColour(wxColour(0, 255, 0));
   GetMenuBar().AddMenu("Object", kIdMenuFile);
   GetMenuBar().AddMenuItem(kIdMenuFile, kIdImport.GetId(), "Import");
   Bind(wxEVT_MENU, &WXPowderPatternBackground::OnImport, this, kIdImport.GetId());
   Layout();
}

void WXPowderPatternBackground::OnImport(wxCommandEvent&)
{
   const std::optional<std::string> file =
       GetDialogs().GetOpenFile(this, "Choose background file with 2Theta Ibackgd", "*.*");
   if (file)
      mpBackground->ImportUserBackground(*file);
}

} // namespace Varnex
