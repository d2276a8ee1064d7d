/*
 * Exercises a list of objects through adding, removing, searching by name, deleting and display in
 * windows. Item is the listed object, and its fake window clears the item's pointer when it is
 * destroyed. The registry gets its own window from a factory pointer that is null unless a
 * RegistryFactoryScope is alive. Tests copy the list's clock before an operation and compare it
 * afterwards to see whether the list reported a change.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/ObjRegistry.h"
#include "support/FakeWindows.h"
#include "support/TestSupport.h"

using namespace Varnex;
using VarnexTest::CoutCapture;
using VarnexTest::FakeWindow;

namespace
{
// The least an object needs to be listed and shown.
struct Item
{
   explicit Item(const std::string& name, const std::string& className = "Item")
       : mName(name), mClassName(className)
   {
   }
   // With mpLeaveOnDelete set, the item removes itself from the registry while being destroyed, so
   // the list can shrink in the middle of a DeleteAll.
   ~Item()
   {
      ++sNbDeleted;
      if (mpLeaveOnDelete != nullptr)
         mpLeaveOnDelete->Unregister(*this);
   }
   const std::string& GetName() const { return mName; }
   const std::string& GetClassName() const { return mClassName; }
   ModelWindow* WXCreate(ModelWindow*)
   {
      // The callback writes to this item, so the window must be destroyed before the item is.
      mpWindow = new FakeWindow([this] { mpWindow = nullptr; });
      return mpWindow;
   }
   ModelWindow* WXGet() const { return mpWindow; }

   std::string mName;
   std::string mClassName;
   ModelWindow* mpWindow = nullptr;
   ObjRegistry<Item>* mpLeaveOnDelete = nullptr;
   // Shared by all tests in the process, so a test compares it with a value read beforehand
   // instead of with zero.
   static inline int sNbDeleted = 0;
};

WXRegistryFactory<Item> gItemRegistryFactory = nullptr;

// Installs the factory for one test and resets it in the destructor, which also runs when a failed
// ASSERT leaves the test early.
struct RegistryFactoryScope
{
   RegistryFactoryScope()
   {
      gItemRegistryFactory = [](ModelWindow*, ObjRegistry<Item>& reg) -> RegistryWindow*
      { return new FakeWindow([&reg] { reg.WXDetach(); }); };
   }
   ~RegistryFactoryScope() { gItemRegistryFactory = nullptr; }
};

} // namespace

// A specialisation must be declared in a namespace that encloses the template, hence outside the
// unnamed one, and before any use that would instantiate the general version.
template <> WXRegistryFactory<Item> Varnex::RegistryWindowFactory<Item>()
{
   return gItemRegistryFactory;
}

namespace
{
bool Ticked(const RefinableObjClock& now, const RefinableObjClock& before)
{
   return now > before;
}
} // namespace

TEST(ObjRegistry, RegisterKeepsOneEntryAndTicksOnce)
{
   ObjRegistry<Item> reg("items");
   Item a("a");
   reg.Register(a);
   const RefinableObjClock once = reg.GetClockList();
   reg.Register(a);
   EXPECT_EQ(1, reg.GetNb());
   EXPECT_FALSE(Ticked(reg.GetClockList(), once));
   EXPECT_EQ(&a, &reg.GetObject(0));
}

TEST(ObjRegistry, UnregisterKeepsTheOrderAndIgnoresStrangers)
{
   ObjRegistry<Item> reg;
   Item a("a"), b("b"), c("c"), stranger("s");
   reg.Register(a);
   reg.Register(b);
   reg.Register(c);
   RefinableObjClock before = reg.GetClockList();
   // Removing the middle entry moves c from index 2 to 1, which the later Find(c) confirms.
   reg.Unregister(b);
   ASSERT_EQ(2, reg.GetNb());
   EXPECT_EQ(&a, &reg.GetObject(0));
   EXPECT_EQ(&c, &reg.GetObject(1));
   EXPECT_TRUE(Ticked(reg.GetClockList(), before));

   before = reg.GetClockList();
   reg.Unregister(stranger);
   EXPECT_EQ(2, reg.GetNb());
   EXPECT_FALSE(Ticked(reg.GetClockList(), before));
   // Looking up an unlisted object by reference gives -1, whereas a failed lookup by name can
   // throw.
   EXPECT_EQ(-1, reg.Find(stranger));
   EXPECT_EQ(1, reg.Find(c));

   ObjRegistry<Item> empty;
   before = empty.GetClockList();
   empty.UnregisterAll();
   EXPECT_TRUE(Ticked(empty.GetClockList(), before)) << "even an empty list ticks";
}

TEST(ObjRegistry, FindByNameReturnsTheLastRegistered)
{
   ObjRegistry<Item> reg("items");
   Item first("twin"), other("other", "Other"), second("twin");
   reg.Register(first);
   reg.Register(other);
   reg.Register(second);
   // The twins sit at 0 and 2, so a search from the front would answer 0.
   EXPECT_EQ(2, reg.Find("twin"));
   EXPECT_EQ(&second, &reg.GetObject("twin"));
   EXPECT_EQ(1, reg.Find("other", "Other", false));
   EXPECT_EQ(&other, &reg.GetObject("other", "Other"));
}

TEST(ObjRegistry, FindReportsWhatIsMissing)
{
   VarnexTest::TempDir dir;
   ObjRegistry<Item> reg("items");
   Item a("a");
   {
      ObjRegistry<Item> empty("nothing");
      CoutCapture out;
      EXPECT_THROW(empty.Find("x"), VarnexException);
      // Only the start of the output is compared, as more text may follow it.
      EXPECT_EQ(0u, out.str().find("ObjRegistry<T>::Find(x): Not found !!\n"
                                   "nothing :0 object registered:\n"
                                   "Tarkel exception thrown!!\n"
                                   "  Message: ObjRegistry<T>::Find(x): Not found !!\n"))
          << out.str();
   }
   reg.Register(a);
   {
      CoutCapture out;
      // With true as the last argument a miss returns -1 instead of throwing, but the message and
      // the list are still printed.
      EXPECT_EQ(-1, reg.Find("a", "Other", true));
      EXPECT_EQ("ObjRegistry<T>::Find(a,Other): Not found !!\n"
                "items :1 object registered:\n"
                "0(a)\n",
                out.str());
   }
   {
      CoutCapture out;
      try
      {
         reg.GetObject("a", "Other");
         ADD_FAILURE() << "no exception";
      }
      catch (const VarnexException& e)
      {
         EXPECT_STREQ("ObjRegistry<T>::Find(a,Other): Not found !!", e.what());
      }
   }
}

TEST(ObjRegistry, DeleteAllDeletesEvenObjectsThatLeaveOnTheirOwn)
{
   ObjRegistry<Item> reg;
   Item* a = new Item("a");
   Item* b = new Item("b");
   b->mpLeaveOnDelete = &reg;
   reg.Register(*a);
   reg.Register(*b);
   const int deleted = Item::sNbDeleted;
   const RefinableObjClock before = reg.GetClockList();
   reg.DeleteAll();
   // Exactly two more deletions: a is not skipped and b is not deleted twice, although b
   // unregisters itself on the way.
   EXPECT_EQ(deleted + 2, Item::sNbDeleted);
   EXPECT_EQ(0, reg.GetNb());
   EXPECT_TRUE(Ticked(reg.GetClockList(), before));
}

// Follows the windows through a registry's life: creating the registry's window also makes one for
// the object already listed, later registrations add theirs, and unregistering destroys them.
// After UnregisterAll only the registry's window remains, hence alive + 1.
TEST(ObjRegistry, WindowHoldsOneWindowPerObject)
{
   ObjRegistry<Item> reg("items");
   Item a("a"), b("b"), c("c");
   reg.Register(a);
   EXPECT_EQ(nullptr, reg.WXCreate(nullptr)) << "batch mode makes nothing";

   RegistryFactoryScope gui;
   const int alive = FakeWindow::sNbAlive;
   auto* window = static_cast<FakeWindow*>(reg.WXCreate(nullptr));
   ASSERT_NE(nullptr, window);
   ASSERT_NE(nullptr, a.WXGet());
   EXPECT_EQ(std::vector<ModelWindow*>{a.WXGet()}, window->mChildren);

   reg.Register(b);
   reg.Register(c);
   ASSERT_NE(nullptr, b.WXGet());
   EXPECT_EQ(3u, window->mChildren.size());

   reg.Unregister(a);
   EXPECT_EQ(nullptr, a.WXGet()) << "its window was destroyed";
   EXPECT_EQ((std::vector<ModelWindow*>{b.WXGet(), c.WXGet()}), window->mChildren);

   reg.UnregisterAll();
   EXPECT_EQ(nullptr, b.WXGet());
   EXPECT_EQ(nullptr, c.WXGet());
   EXPECT_TRUE(window->mChildren.empty());
   EXPECT_EQ(alive + 1, FakeWindow::sNbAlive);

   reg.WXDestroy();
   EXPECT_EQ(nullptr, reg.WXGet());
   EXPECT_EQ(alive, FakeWindow::sNbAlive);
}

TEST(ObjRegistry, DestructorDeletesOnlyItsWindow)
{
   RegistryFactoryScope gui;
   const int alive = FakeWindow::sNbAlive;
   Item a("a");
   {
      ObjRegistry<Item> reg;
      reg.Register(a);
      reg.WXCreate(nullptr);
      EXPECT_EQ(alive + 2, FakeWindow::sNbAlive);
   }
   EXPECT_EQ(alive + 1, FakeWindow::sNbAlive) << "the object keeps its own window";
   EXPECT_EQ("a", a.GetName());
   // Item's destructor does not delete its window, so the test does, while a still exists for the
   // callback to write to.
   delete a.WXGet();
}
