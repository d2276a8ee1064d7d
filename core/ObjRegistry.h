#ifndef VARNEX_CORE_OBJREGISTRY_H
#define VARNEX_CORE_OBJREGISTRY_H

#include <iostream>
#include <string>
#include <vector>

#include "core/ModelWindow.h"
#include "core/RefinableObjClock.h"
#include "core/StartupOrder.h"
#include "core/VarnexException.h"
#include "core/WindowFactories.h"

namespace Varnex
{

// A named, ordered list of objects it does not own, with a clock ticked on every change of
// membership. T needs GetName(); the window operations need WXCreate(parent) and WXGet(); the
// search by class name needs GetClassName().
template <class T> class ObjRegistry
{
public:
   ObjRegistry() = default;
   explicit ObjRegistry(const std::string& name) : mName(name) {}
   ObjRegistry(const ObjRegistry&) = delete;
   ObjRegistry& operator=(const ObjRegistry&) = delete;
   ~ObjRegistry() { WXDestroy(); }

   // An object already listed is left alone (no tick).
   void Register(T& obj)
   {
      if (Find(obj) >= 0)
         return;
      mvpObj.push_back(&obj);
      mListClock.Tick();
      if (mpWXRegistry != nullptr)
         AddWindowOf(obj);
   }
   // An object not listed is left alone (no tick).
   void Unregister(T& obj)
   {
      const long i = Find(obj);
      if (i < 0)
         return;
      RemoveWindowOf(obj);
      mvpObj.erase(mvpObj.begin() + i);
      mListClock.Tick();
   }
   void UnregisterAll()
   {
      for (T* obj : mvpObj)
         RemoveWindowOf(*obj);
      mvpObj.clear();
      mListClock.Tick();
   }
   // Deletes the listed objects. The list is emptied first, so an object whose destructor leaves
   // this registry finds itself already gone.
   void DeleteAll()
   {
      std::vector<T*> objects;
      objects.swap(mvpObj);
      for (T* obj : objects)
      {
         RemoveWindowOf(*obj);
         delete obj;
      }
      mListClock.Tick();
   }

   long GetNb() const { return static_cast<long>(mvpObj.size()); }
   // Not range-checked: i must be below GetNb().
   T& GetObject(long i) { return *mvpObj[i]; }
   const T& GetObject(long i) const { return *mvpObj[i]; }
   T& GetObject(const std::string& name) { return *mvpObj[Find(name)]; }
   const T& GetObject(const std::string& name) const { return *mvpObj[Find(name)]; }
   T& GetObject(const std::string& name, const std::string& className)
   {
      return *mvpObj[Find(name, className, false)];
   }
   const T& GetObject(const std::string& name, const std::string& className) const
   {
      return *mvpObj[Find(name, className, false)];
   }

   // The last registered object of that name; raises VarnexException when there is none.
   long Find(const std::string& name) const
   {
      for (long i = GetNb() - 1; i >= 0; --i)
         if (mvpObj[i]->GetName() == name)
            return i;
      std::cout << "ObjRegistry<T>::Find(" << name << "): Not found !!" << std::endl;
      Print();
      throw VarnexException("ObjRegistry<T>::Find(" + name + "): Not found !!");
   }
   // As above, matching the class name too; -1 instead of the exception when nothrow is set.
   long Find(const std::string& name, const std::string& className, bool nothrow) const
   {
      for (long i = GetNb() - 1; i >= 0; --i)
         if (mvpObj[i]->GetName() == name && mvpObj[i]->GetClassName() == className)
            return i;
      std::cout << "ObjRegistry<T>::Find(" << name << "," << className << "): Not found !!"
                << std::endl;
      Print();
      if (nothrow)
         return -1;
      throw VarnexException("ObjRegistry<T>::Find(" + name + "," + className + "): Not found !!");
   }
   long Find(const T& obj) const
   {
      for (long i = GetNb() - 1; i >= 0; --i)
         if (mvpObj[i] == &obj)
            return i;
      return -1;
   }

   const RefinableObjClock& GetClockList() const { return mListClock; }
   void SetName(const std::string& name) { mName = name; }
   const std::string& GetName() const { return mName; }

   void Print() const
   {
      std::cout << mName << " :" << GetNb() << " object registered:" << std::endl;
      for (long i = 0; i < GetNb(); ++i)
         std::cout << i << "(" << mvpObj[i]->GetName() << ")" << std::endl;
   }

   // Creates the registry's window with one child window per object; null when no GUI is present.
   RegistryWindow* WXCreate(ModelWindow* parent)
   {
      const WXRegistryFactory<T> factory = RegistryWindowFactory<T>();
      if (factory == nullptr)
         return nullptr;
      mpWXRegistry = factory(parent, *this);
      if (mpWXRegistry != nullptr)
         for (T* obj : mvpObj)
            AddWindowOf(*obj);
      return mpWXRegistry;
   }
   RegistryWindow* WXGet() const { return mpWXRegistry; }
   void WXDestroy()
   {
      RegistryWindow* window = mpWXRegistry;
      mpWXRegistry = nullptr;
      delete window;
   }
   // Forgets the window without deleting it (the window calls this when it is destroyed first).
   void WXDetach() { mpWXRegistry = nullptr; }

private:
   void AddWindowOf(T& obj)
   {
      ModelWindow* window = obj.WXCreate(mpWXRegistry);
      if (window != nullptr)
         mpWXRegistry->Add(window);
   }
   void RemoveWindowOf(T& obj)
   {
      if (mpWXRegistry != nullptr && obj.WXGet() != nullptr)
         mpWXRegistry->Remove(obj.WXGet());
   }

   std::vector<T*> mvpObj;
   std::string mName;
   RefinableObjClock mListClock;
   RegistryWindow* mpWXRegistry = nullptr;
};

} // namespace Varnex

#endif
