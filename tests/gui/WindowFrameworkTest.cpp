/*
 * Exercises the window framework on real wx windows: the list that holds child windows, owners
 * that pass work on to their children, sizes that follow the content, and a menu bar made of
 * buttons. Small test windows hang from the fixture's page, and their effects are read back from a
 * counter, a size, a position or the list itself. Menu clicks and commands are sent as events and
 * handled before the call returns, so no user input is needed. The first two tests touch no page
 * and use plain TEST.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include "GuiTestSupport.h"
#include "core/WindowFactories.h"
#include "gui/WXCrystObj.h"
#include "gui/WXScrolledPage.h"
#include "gui/WindowIds.h"

using namespace Varnex;
using namespace VarnexTest;

namespace
{
// The smallest concrete child: counting the calls to SyncFromModel shows whether an owner still
// reaches it.
class Leaf : public WXCrystObjBasic
{
public:
   explicit Leaf(wxWindow* parent) : WXCrystObjBasic(parent) {}
   void SyncFromModel() override { ++mNbSync; }
   void RefreshControls() override {}
   int mNbSync = 0;
};

class Owner : public WXCrystObj
{
public:
   explicit Owner(wxWindow* parent) : WXCrystObj(parent, wxHORIZONTAL, false) {}
   bool OnNameChanged(int) override { return false; }
};

// A menu bar that records which menu pops up where instead of showing it.
class WatchedMenuBar : public WXCrystMenuBar
{
public:
   using WXCrystMenuBar::WXCrystMenuBar;
   std::vector<std::pair<wxMenu*, wxPoint>> mPopped;

protected:
   // Keeps the menu's address, so a test can compare it with GetMenu and go on without waiting for
   // a choice.
   void PopMenu(wxMenu& menu, const wxPoint& position) override
   {
      mPopped.emplace_back(&menu, position);
   }
};

// Copies the list through its index access, so that one assertion compares the whole content,
// order included.
std::vector<WXCrystObjBasic*> Entries(const WXCrystObjBasicList& list)
{
   std::vector<WXCrystObjBasic*> entries;
   for (unsigned int i = 0; i < list.GetNb(); ++i)
      entries.push_back(list.Get(i));
   return entries;
}

class WindowFramework : public GuiTest
{
};
} // namespace

TEST(WindowFactoriesInstall, TheGuiLeavesNoFactoryUnset)
{
   EXPECT_EQ(UnsetWindowFactories(), std::vector<std::string>{});
}

TEST(WindowIdCounter, DrawsConsecutiveIdsAboveTheFixedOnes)
{
   // Declarators are initialised from left to right, so first draws its id before second and the
   // difference is exactly 1.
   const WindowIdCounter first, second;
   EXPECT_EQ(second.GetId(), first.GetId() + 1);
   EXPECT_GT(first.GetId(), kIdEditControl);
}

TEST_F(WindowFramework, ListKeepsOrderAsItGrowsAndRemovalMovesTheLastIntoTheGap)
{
   WXCrystObjBasicList list;
   std::vector<WXCrystObjBasic*> windows;
   // 33 windows take indices 0 to 32, so 33 is the first index past the end and must throw.
   for (int i = 0; i < 33; ++i)
   {
      windows.push_back(new Leaf(mpPage));
      list.Add(windows.back());
   }
   EXPECT_EQ(Entries(list), windows);
   EXPECT_EQ(list.Get(32), windows[32]);
   EXPECT_THROW(list.Get(33), std::out_of_range);

   WXCrystObjBasicList abc;
   for (int i = 0; i < 3; ++i)
      abc.Add(windows[i]);
   // Taking index 0 out of {0, 1, 2} moves 2 to the front and gives {2, 1}. Window 1 is then the
   // last, so removing it just shortens the list.
   abc.Remove(windows[0]);
   EXPECT_EQ(Entries(abc), (std::vector<WXCrystObjBasic*>{windows[2], windows[1]}));
   abc.Remove(windows[1]);
   EXPECT_EQ(Entries(abc), std::vector<WXCrystObjBasic*>{windows[2]});
   abc.Remove(windows[5]);
   EXPECT_EQ(abc.GetNb(), 1u) << "a window not listed is left alone";
}

TEST_F(WindowFramework, ChildDestroyedBeforeItsOwnerLeavesTheOwnersList)
{
   auto* owner = new Owner(mpPage);
   auto* a = new Leaf(owner);
   auto* b = new Leaf(owner);
   owner->AddChild(a);
   owner->AddChild(b);
   // wx deletes a child window at once on Destroy, so the list can be checked without pumping
   // events. An entry left behind would be a dangling pointer when the owner synchronises below.
   a->Destroy();
   EXPECT_EQ(Entries(owner->GetChildren()), std::vector<WXCrystObjBasic*>{b});
   owner->SyncFromModel();
   EXPECT_EQ(b->mNbSync, 1);
}

TEST_F(WindowFramework, ObjectWindowIsAsWideAsItsWidestChildAndGrowsWithIt)
{
   auto* outer = new Owner(mpPage);
   mpPage->AddWindow(outer);
   auto* inner = new Owner(outer);
   outer->AddChild(inner);
   auto* leaf = new Leaf(inner);
   auto* wide = new wxButton(leaf, wxID_ANY, "a rather wide button");
   leaf->SetSizer(new wxBoxSizer(wxHORIZONTAL));
   leaf->GetSizer()->Add(wide);
   leaf->GetSizer()->Fit(leaf);
   inner->AddChild(leaf);
   // Layout is asked of the inner window alone; the outer one has to take its new width from that.
   inner->Layout();
   const int before = outer->GetSize().x;
   EXPECT_GE(before, leaf->GetSize().x);

   wide->SetMinSize(wxSize(400, -1));
   leaf->GetSizer()->Fit(leaf);
   inner->Layout();
   EXPECT_GE(inner->GetSize().x, 400);
   EXPECT_GE(outer->GetSize().x, inner->GetSize().x) << "the enclosing window widens too";
   EXPECT_GT(outer->GetSize().x, before);
}

TEST_F(WindowFramework, MenuButtonsComeInOrderAndPopTheirOwnMenuAtTheButton)
{
   auto* owner = new Owner(mpPage);
   auto* bar = new WatchedMenuBar(owner);
   owner->AddChild(bar);
   bar->AddMenu("File", kIdMenuFile);
   bar->AddMenu("Parameters", kIdMenuParameters);
   bar->AddMenuItem(kIdMenuParameters, kIdFixAll, "Fix all");
   owner->Layout();

   ASSERT_EQ(bar->GetNbMenu(), 2);
   EXPECT_EQ(bar->GetButton(0)->GetLabel(), "File");
   EXPECT_EQ(bar->GetButton(1)->GetLabel(), "Parameters");
   EXPECT_LT(bar->GetButton(0)->GetPosition().x, bar->GetButton(1)->GetPosition().x);
   EXPECT_EQ(bar->GetMenu(kIdMenuFile).FindItem(kIdFixAll), nullptr);
   EXPECT_NE(bar->GetMenu(kIdMenuParameters).FindItem(kIdFixAll), nullptr)
      << "the item went to the menu of that id";
   EXPECT_THROW(bar->GetMenu(4242), std::invalid_argument);

   // The id and the event object both name the second button, as in a real click.
   wxCommandEvent click(wxEVT_BUTTON, bar->GetButton(1)->GetId());
   click.SetEventObject(bar->GetButton(1));
   bar->GetButton(1)->ProcessWindowEvent(click);
   ASSERT_EQ(bar->mPopped.size(), 1u);
   EXPECT_EQ(bar->mPopped[0].first, &bar->GetMenu(kIdMenuParameters));
   EXPECT_EQ(bar->mPopped[0].second, bar->GetButton(1)->GetPosition());

   int nbReceived = 0;
   // Bound on the owner and sent to the bar: the count is 1 only if the command travels up from
   // child to parent.
   owner->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++nbReceived; }, kIdFixAll);
   SendMenuCommand(bar, kIdFixAll);
   EXPECT_EQ(nbReceived, 1) << "a chosen item's command rises to the window that handles it";
}
