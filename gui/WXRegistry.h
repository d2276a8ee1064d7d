#ifndef VARNEX_GUI_WXREGISTRY_H
#define VARNEX_GUI_WXREGISTRY_H

#include <string>

#include "core/ObjRegistry.h"
#include "gui/WXCrystObj.h"

class wxStaticText;

namespace Varnex
{

// What the registry windows share: a title line (the registry's name when the window was made,
// blue on light yellow) and the object windows below it, in the order they were added.
class WXRegistryBase : public WXCrystObj, public RegistryWindow
{
public:
   WXRegistryBase(wxWindow* parent, const std::string& title);

   void SyncFromModel() override { WXCrystObj::SyncFromModel(); }
   void RequestEnable(bool enable) override { WXCrystObj::RequestEnable(enable); }
   void Detach() override = 0;
   bool OnNameChanged(int) override { return false; }
   // Takes in an object's new window, built with this window as parent.
   void Add(ModelWindow* objectWindow) override;
   // Takes an object's window out and destroys it.
   void Remove(ModelWindow* objectWindow) override;
   wxStaticText* GetTitle() const { return mpTitle; }

private:
   wxStaticText* mpTitle;
};

// The window of one ObjRegistry<T>: the registry adds the window of every object that
// registers and removes the window of every object that leaves.
template <class T> class WXRegistry final : public WXRegistryBase
{
public:
   WXRegistry(wxWindow* parent, ObjRegistry<T>* registry)
       : WXRegistryBase(parent, registry->GetName()), mpRegistry(registry)
   {
   }
   ~WXRegistry() override
   {
      if (mpRegistry != nullptr)
         mpRegistry->WXDetach();
   }
   void Detach() override { mpRegistry = nullptr; }

private:
   ObjRegistry<T>* mpRegistry;
};

} // namespace Varnex

#endif
