/*
 * Keeps a column of object windows under a title, adding and destroying them as the registry asks.
 * A window that is null or is no WXCrystObjBasic is ignored in both directions.
 */
#include "gui/WXRegistry.h"

#include "gui/ChooseObject.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

namespace Varnex
{

namespace
{
WXCrystObjBasic* AsWindow(ModelWindow* window)
{
   return dynamic_cast<WXCrystObjBasic*>(window);
}
} // namespace

WXRegistryBase::WXRegistryBase(wxWindow* parent, const std::string& title)
    : WXCrystObj(parent, wxHORIZONTAL, false),
      mpTitle(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(title)))
{
   mpSizer->Add(mpTitle, 0);
   mpTitle->SetBackgroundColour(wxColour(250, 250, 200));
   mpTitle->SetForegroundColour(wxColour(0, 0, 255));
   Layout();
}

void WXRegistryBase::Add(ModelWindow* objectWindow)
{
   WXCrystObjBasic* window = AsWindow(objectWindow);
   if (window == nullptr)
      return;
   AddChild(window);
   Layout();
}

void WXRegistryBase::Remove(ModelWindow* objectWindow)
{
   WXCrystObjBasic* window = AsWindow(objectWindow);
   if (window == nullptr)
      return;
   // The window leaves the child list and the sizer before it is destroyed, so neither keeps a
   // pointer to it, and the closing Layout places just the windows that remain.
   ForgetChild(window);
   mpSizer->Detach(window);
   window->Destroy();
   Layout();
}

void ShowNothingToChoose(wxWindow* parent, const std::string& missing)
{
   GetDialogs().ShowMessage(parent, "There is nothing to choose from: " + missing + ".", "Choose",
                            Dialogs::Icon::Information);
}

} // namespace Varnex
