#ifndef VARNEX_TESTS_GUI_OBJECTS_CRYSTALWINDOWFIXTURE_H
#define VARNEX_TESTS_GUI_OBJECTS_CRYSTALWINDOWFIXTURE_H

#include <sstream>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "GuiTestSupport.h"
#include "ScriptedDialogs.h"
#include "core/RefinablePar.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"
#include "diffraction/DiffractionDataSingleCrystal.h"
#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternComponent.h"
#include "gui/WXFieldRefPar.h"
#include "gui/WXRegistry.h"
#include "gui/WXScrolledPage.h"
#include "gui/objects/WXCrystal.h"
#include "optim/OptimizationObj.h"
#include "xml/EnvironmentFile.h"

namespace VarnexTest
{

// The window the model object made for itself, as its own class.
template <class W> W* WindowOf(const Varnex::RefinableObj& obj)
{
   return dynamic_cast<W*>(dynamic_cast<wxWindow*>(obj.WXGet()));
}

// The field of a parameter, made by the window that shows it.
inline Varnex::WXFieldRefPar* FieldOf(const Varnex::RefinablePar& par)
{
   return dynamic_cast<Varnex::WXFieldRefPar*>(dynamic_cast<wxWindow*>(par.WXGet()));
}

// The text control of a field.
inline wxTextCtrl* TextControlOf(wxWindow* field)
{
   for (wxWindow* child : field->GetChildren())
      if (auto* text = dynamic_cast<wxTextCtrl*>(child))
         return text;
   return nullptr;
}

// Types a text into a field and presses Enter, as a user commits a value.
inline void Commit(wxWindow* field, const std::string& text)
{
   wxTextCtrl* control = TextControlOf(field);
   ASSERT_NE(control, nullptr);
   TypeInto(control, text);
   PressEnter(control);
   PumpEvents();
}

// Items of one menu of an object window, "-" for a separator; not the title with its
// separator that the toolkit puts first.
inline std::vector<std::string> MenuItems(const Varnex::WXRefinableObj& window, int menuId)
{
   const wxMenu& menu = window.GetMenuBar().GetMenu(menuId);
   std::vector<std::string> items;
   for (const wxMenuItem* item : menu.GetMenuItems())
      items.push_back(item->IsSeparator() ? "-" : item->GetItemLabelText().utf8_string());
   if (!menu.GetTitle().empty() && items.size() >= 2 && items[0] == menu.GetTitle() &&
       items[1] == "-")
      items.erase(items.begin(), items.begin() + 2);
   return items;
}

// What the children of a window show first, in list order: a field's label, a list's title.
inline std::vector<std::string> ChildLabels(const Varnex::WXCrystObj& window)
{
   std::vector<std::string> labels;
   const Varnex::WXCrystObjBasicList& children = window.GetChildren();
   for (unsigned int i = 0; i < children.GetNb(); ++i)
   {
      wxWindow* child = children.Get(i);
      if (auto* field = dynamic_cast<Varnex::WXField*>(child))
         labels.push_back(field->GetLabelControl()->GetLabel().utf8_string());
      else if (auto* list = dynamic_cast<Varnex::WXRegistryBase*>(child))
         labels.push_back(list->GetTitle()->GetLabel().utf8_string());
   }
   return labels;
}


// A crystal named "test" with its window in the test page.
class CrystalWindowTest : public GuiTest
{
protected:
   void SetUp() override
   {
      GuiTest::SetUp();
      mpCrystal = new Varnex::Crystal;
      mpCrystal->SetName("test");
      mpCrystal->WXCreate(mpPage);
      mpWindow = WindowOf<Varnex::WXCrystal>(*mpCrystal);
      ASSERT_NE(mpWindow, nullptr);
      mpPage->AddWindow(mpWindow);
      PumpEvents();
   }
   void TearDown() override
   {
      Varnex::DeleteEnvironment();
      GuiTest::TearDown();
   }
   // A power added through the model, its window made by the crystal's list.
   Varnex::ScatteringPowerAtom& AddPower(const std::string& name, const std::string& symbol)
   {
      auto* power = new Varnex::ScatteringPowerAtom(name, symbol, 1.0f);
      mpCrystal->AddScatteringPower(power);
      return *power;
   }
   void Command(Varnex::WXCrystal::Command command)
   {
      SendMenuCommand(mpWindow, Varnex::WXCrystal::GetCommandId(command));
      PumpEvents();
   }
   // The crystal as its XML element: what a command that changes nothing leaves alone.
   std::string CrystalXML() const
   {
      std::ostringstream os;
      mpCrystal->XMLOutput(os, 0);
      return os.str();
   }

   Varnex::Crystal* mpCrystal = nullptr;
   Varnex::WXCrystal* mpWindow = nullptr;
};

} // namespace VarnexTest

#endif
