#ifndef VARNEX_GUI_CHOOSEOBJECT_H
#define VARNEX_GUI_CHOOSEOBJECT_H

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/ObjRegistry.h"
#include "gui/Dialogs.h"

class wxWindow;

namespace Varnex
{

class Crystal;
class RefinableObj;
class Scatterer;
class ScatteringPower;
class ZAtom;

// Says that there is nothing to choose from, naming what is missing as the user knows it ("no
// crystal"), not the list the program keeps it in.
void ShowNothingToChoose(wxWindow* parent, const std::string& missing);

template <class T> std::string MissingChoiceText()
{
   if constexpr (std::is_same_v<T, Crystal>)
      return "no crystal";
   else if constexpr (std::is_same_v<T, ScatteringPower>)
      return "no atom type (scattering power) in the crystal";
   else if constexpr (std::is_same_v<T, Scatterer>)
      return "no scatterer in the crystal";
   else if constexpr (std::is_same_v<T, ZAtom>)
      return "no atom in the Z-matrix";
   else if constexpr (std::is_same_v<T, RefinableObj>)
      return "no crystal, powder pattern or single-crystal data";
   else
      return "the list is empty";
}

// Lets the user pick one object of a registry in the dialog "Choose", whose entries read class
// name, ":" and object name. Returns the object and sets index to its place, or returns null
// and leaves index alone when the user cancels or the registry is empty (which is said).
template <class T>
T* ChooseObjectFromRegistry(ObjRegistry<T>& registry, wxWindow* parent, const std::string& prompt,
                            int& index)
{
   if (registry.GetNb() == 0)
   {
      ShowNothingToChoose(parent, MissingChoiceText<T>());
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
