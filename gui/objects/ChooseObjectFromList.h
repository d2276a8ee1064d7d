#ifndef VARNEX_GUI_OBJECTS_CHOOSEOBJECTFROMLIST_H
#define VARNEX_GUI_OBJECTS_CHOOSEOBJECTFROMLIST_H

#include <optional>
#include <string>
#include <vector>

#include "gui/Dialogs.h"

class wxWindow;

namespace Varnex
{

// Lets the user pick one element of a list of molecule parts (atoms or restraints) in the dialog
// "Choose", one entry per element by its name, in list order. Returns the element and sets index
// to its place; returns null and leaves index alone on Cancel or for an empty list.
template <class T>
T* ChooseObjectFromList(const std::vector<T*>& list, wxWindow* parent, const std::string& prompt,
                        int& index)
{
   if (list.empty())
      return nullptr;
   std::vector<std::string> entries;
   entries.reserve(list.size());
   for (const T* element : list)
      entries.push_back(element->GetName());
   const std::optional<int> choice = GetDialogs().GetChoice(parent, prompt, "Choose", entries);
   if (!choice || *choice < 0 || *choice >= static_cast<int>(list.size()))
      return nullptr;
   index = *choice;
   return list[*choice];
}

} // namespace Varnex

#endif
