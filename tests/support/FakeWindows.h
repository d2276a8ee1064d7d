#ifndef VARNEX_TESTS_FAKEWINDOWS_H
#define VARNEX_TESTS_FAKEWINDOWS_H

#include <algorithm>
#include <functional>
#include <vector>

#include "core/ModelWindow.h"

namespace VarnexTest
{

// A window that records what the model asks of it. Like a real window, when it is destroyed it
// tells its model object to forget it (unless the model detached it first).
class FakeWindow : public Varnex::RegistryWindow
{
public:
   explicit FakeWindow(std::function<void()> forgetMe = {}) : mForgetMe(std::move(forgetMe))
   {
      ++sNbAlive;
   }
   ~FakeWindow() override
   {
      --sNbAlive;
      if (mForgetMe && !mDetached)
         mForgetMe();
   }
   void SyncFromModel() override { ++mNbSync; }
   void RequestEnable(bool enable) override { mEnabled = enable; }
   void Detach() override { mDetached = true; }
   void Add(Varnex::ModelWindow* child) override { mChildren.push_back(child); }
   void Remove(Varnex::ModelWindow* child) override
   {
      mChildren.erase(std::remove(mChildren.begin(), mChildren.end(), child), mChildren.end());
      delete child;
   }

   static inline int sNbAlive = 0;
   int mNbSync = 0;
   bool mEnabled = true;
   bool mDetached = false;
   std::vector<Varnex::ModelWindow*> mChildren;

private:
   std::function<void()> mForgetMe;
};

} // namespace VarnexTest

#endif
