/*
 * Checks the window that lists a registry's objects and the dialog that lets the user pick one of
 * them. Registering and unregistering act on the registry, and the list window follows while it is
 * shown. The chooser returns the object and writes its position through a reference, which the
 * tests preset to tell "written" from "left alone". Crystals belong to the fixture while
 * registries are locals of a test, so a registry is gone before the crystals it refers to.
 */
#include <gtest/gtest.h>

#include <wx/stattext.h>

#include "GuiTestSupport.h"
#include "ScriptedDialogs.h"
#include "crystal/Crystal.h"
#include "gui/ChooseObject.h"
#include "gui/WXRefinableObj.h"
#include "gui/WXRegistry.h"
#include "gui/WXScrolledPage.h"
#include "support/TestSupport.h"

using namespace Varnex;
using namespace VarnexTest;

namespace
{
// Null unless the window is a wxWindow and also a W.
template <class W> W* As(ModelWindow* window)
{
   return dynamic_cast<W*>(dynamic_cast<wxWindow*>(window));
}

class RegistryWindows : public GuiTest
{
protected:
   // The crystal stays the property of the fixture: callers register the plain pointer and must
   // not delete it.
   Crystal* NewCrystal(const std::string& name)
   {
      // Keeps what the construction prints out of the test's output until the function returns.
      const CoutCapture quiet;
      auto* crystal = new Crystal(5, 5, 5, "P 1");
      crystal->SetName(name);
      mOwned.emplace_back(crystal);
      return crystal;
   }
   // Members of the fixture are destroyed after the locals of the test body, so these outlast the
   // registries that list them.
   std::vector<std::unique_ptr<Crystal>> mOwned;
};
} // namespace

TEST_F(RegistryWindows, ListsTheObjectWindowsAndFollowsRegistrations)
{
   ObjRegistry<Crystal> registry("My crystals");
   Crystal* a = NewCrystal("A");
   Crystal* b = NewCrystal("B");
   Crystal* c = NewCrystal("C");
   registry.Register(*a);
   registry.Register(*b);
   registry.Register(*c);
   // Created after three registrations: the window has to pick up objects already in the registry
   // as well as later ones.
   auto* window = As<WXRegistryBase>(registry.WXCreate(mpPage));
   ASSERT_NE(window, nullptr);
   mpPage->AddWindow(window);
   EXPECT_EQ(window->GetTitle()->GetLabel(), "My crystals");
   EXPECT_EQ(window->GetTitle()->GetForegroundColour(), wxColour(0, 0, 255));
   EXPECT_EQ(window->GetTitle()->GetBackgroundColour(), wxColour(250, 250, 200));
   ASSERT_EQ(window->GetChildren().GetNb(), 3u);

   const int heightOfThree = window->GetSize().y;
   // Registered while the window exists, so its row can only come from the registry telling the
   // window.
   Crystal* d = NewCrystal("D");
   registry.Register(*d);
   ASSERT_EQ(window->GetChildren().GetNb(), 4u);
   EXPECT_EQ(window->GetChildren().Get(3), As<WXCrystObjBasic>(d->WXGet())) << "the new one last";
   EXPECT_GT(window->GetSize().y, heightOfThree) << "laid out again";

   registry.Unregister(*a);
   // Runs the pending events before looking at the result of the removal.
   PumpEvents();
   EXPECT_EQ(a->WXGet(), nullptr) << "its window was destroyed and the object forgot it";
   EXPECT_EQ(window->GetChildren().GetNb(), 3u);
   // The windows stood as A, B, C, D. Index 0 goes from A to D, not to B, so positions in this
   // list need not follow the order of registration.
   EXPECT_EQ(window->GetChildren().Get(0), As<WXCrystObjBasic>(d->WXGet()))
      << "the last window takes the removed one's place in the list";

   // The title keeps the name the registry had when its window was created.
   registry.SetName("Renamed");
   EXPECT_EQ(window->GetTitle()->GetLabel(), "My crystals");
}

TEST_F(RegistryWindows, RegistryGoingFirstTakesItsWindowAlong)
{
   // Created outside the block, so that the crystal survives the registry and can be asked for its
   // window afterwards.
   Crystal* a = NewCrystal("A");
   {
      ObjRegistry<Crystal> registry("Short-lived");
      registry.Register(*a);
      mpPage->AddWindow(As<wxWindow>(registry.WXCreate(mpPage)));
      EXPECT_NE(a->WXGet(), nullptr);
   }
   // The registry was destroyed at the brace above; what that left to the event loop is done here.
   PumpEvents();
   EXPECT_EQ(a->WXGet(), nullptr);
   EXPECT_EQ(mpPage->GetChildren().GetCount(), 0u);
}

TEST_F(RegistryWindows, ChooserListsClassAndNameAndReturnsTheChosenObject)
{
   ObjRegistry<Crystal> registry("Crystals to choose from");
   registry.Register(*NewCrystal("A"));
   registry.Register(*NewCrystal("B"));
   ScriptedDialogsScope dialogs;
   // No valid position, so a change shows that the chooser wrote to it.
   int index = -7;
   // The scripted answer is the position in the list as text, counted from 0: "1" picks B.
   dialogs->Answer("1");
   EXPECT_EQ(ChooseObjectFromRegistry(registry, mpFrame, "Pick one:", index),
             &registry.GetObject(1));
   EXPECT_EQ(index, 1);
   ASSERT_EQ(dialogs->GetShown().size(), 1u);
   EXPECT_EQ(dialogs->GetShown()[0].caption, "Choose");
   EXPECT_EQ(dialogs->GetShown()[0].message, "Pick one:");
   EXPECT_EQ(dialogs->GetShown()[0].choices, (std::vector<std::string>{"Crystal:A", "Crystal:B"}));

   index = -7;
   dialogs->Cancel();
   // Cancelling gives null and leaves the caller's index untouched.
   EXPECT_EQ(ChooseObjectFromRegistry(registry, mpFrame, "Pick one:", index), nullptr);
   EXPECT_EQ(index, -7);

   ObjRegistry<Crystal> empty("Nothing here");
   // No answer is queued, since an empty registry leads to a message and not to a choice.
   EXPECT_EQ(ChooseObjectFromRegistry(empty, mpFrame, "Pick one:", index), nullptr);
   // The choice, the cancelled choice and this message make three.
   ASSERT_EQ(dialogs->GetShown().size(), 3u);
   EXPECT_EQ(dialogs->GetShown()[2].kind, "message") << "an empty list is said, not offered";
   EXPECT_EQ(dialogs->GetShown()[2].message, "There is nothing to choose from: no crystal.")
      << "what the user looks for, not the program's list";
   ObjRegistry<RefinableObj> noObject("Global Top RefinableObj registry");
   // For a registry of the general object type the message names the kinds of object the user
   // could create; the registry's own name does not appear.
   EXPECT_EQ(ChooseObjectFromRegistry(noObject, mpFrame, "Choose object to optimize:", index),
             nullptr);
   EXPECT_EQ(dialogs->GetShown().back().message,
             "There is nothing to choose from: no crystal, powder pattern or single-crystal data.");
   EXPECT_EQ(index, -7);
}

TEST_F(RegistryWindows, ChooserHasNoSizeLimit)
{
   ObjRegistry<Crystal> registry("Many");
   for (int i = 0; i < 60; ++i)
      registry.Register(*NewCrystal("X" + std::to_string(i)));
   ScriptedDialogsScope dialogs;
   // The last of sixty entries counted from 0, so a list cut short anywhere could not return it.
   dialogs->Answer("59");
   int index = 0;
   EXPECT_EQ(ChooseObjectFromRegistry(registry, mpFrame, "Pick:", index), &registry.GetObject(59));
   EXPECT_EQ(dialogs->GetShown()[0].choices.size(), 60u);
}
