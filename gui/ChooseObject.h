#ifndef VARNEX_GUI_CHOOSEOBJECT_H
#define VARNEX_GUI_CHOOSEOBJECT_H

#include <optional>
#include <string>
#include <vector>

#include "core/ObjRegistry.h"
#include "gui/Dialogs.h"

class wxWindow;

namespace Varnex
{

// Says that a registry has nothing to choose from.
void ShowNothingToChoose(wxWindow* parent, const std::string& registryName);

// Lets the user pick one object of a registry in the dialog "Choose", whose entries read class
// name, ":" and object name. Returns the object and sets index to its place, or returns null
// and leaves index alone when the user cancels or the registry is empty (which is said).
template <class T>
T* ChooseObjectFromRegistry(ObjRegistry<T>& registry, wxWindow* parent, const std::string& prompt,
                            int& index)
{
   if (registry.GetNb() == 0)
   {
      ShowNothingToChoose(parent, registry.GetName());
      return nullptr;
   }
   std::vector<std::string> entries;
   for (long i = 0; i < registry.GetNb(); ++i)
      entries.push_back(registry.GetObject(i).GetClassName() + ":" +
                        registry.GetObject(i).GetName());
   const std::optional<int> choice = GetDialogs().GetChoice(parent, prompt, "Choose", entries);
   if (!choice || *choice < 0 || *choice >= registry.GetNb())
      return nullptr;
   index = *choice;
   return &registry.GetObject(*choice);
}

} // namespace Varnex

#endif
