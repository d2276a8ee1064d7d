#ifndef VARNEX_GUI_WXCRYSTOBJ_H
#define VARNEX_GUI_WXCRYSTOBJ_H

#include <optional>
#include <string>
#include <vector>

#include "gui/WXCrystObjBasic.h"
#include "gui/WXTextFields.h"

class wxBoxSizer;
class wxButton;
class wxMenu;

namespace Varnex
{

// The frame of every object and registry window: a small button on the left and a column
// beside it with an optional name field and the child windows. Its layout climbs to the
// enclosing windows, so that a window that grows makes every window around it fit again.
class WXCrystObj : public WXCrystObjBasic, public NameFieldOwner
{
public:
   WXCrystObj(wxWindow* parent, int orientation = wxHORIZONTAL, bool hasNameField = true);
   ~WXCrystObj() override;

   // Forwards to every child in list order.
   void SyncFromModel() override;
   // The name field first, then every child in list order.
   void RefreshControls() override;
   // Fits this window, then every enclosing window up to the page that holds them.
   bool Layout() override;

   // Puts a child into the column and into the child list (shown, since the window never
   // collapses).
   void AddChild(WXCrystObjBasic* child, bool inList = true);
   // A row in the column, for children side by side: AddChild(child, row) puts a child at the
   // row's end and into the child list.
   wxBoxSizer* AddRow();
   void AddChild(WXCrystObjBasic* child, wxBoxSizer* row);
   // Takes a child out of the list (its destructor does this for it).
   void ForgetChild(WXCrystObjBasic* child) override;
   const WXCrystObjBasicList& GetChildren() const { return mChildren; }
   WXFieldName* GetNameField() const { return mpNameField; }
   // Always true: the window never collapses.
   bool IsExpanded() const { return mIsExpanded; }

protected:
   // The name the user committed in the name field, or nothing when it is empty: names link the
   // objects of a saved file, so an empty one is refused with a message and the field shows the
   // current name again.
   std::optional<std::string> CommittedObjectName(const std::string& currentName);
   // Gives every child its size in the column and fits this window around them.
   virtual void FitToChildren();

   wxBoxSizer* mpTopSizer;
   wxBoxSizer* mpSizer;
   WXFieldName* mpNameField = nullptr;

private:
   bool mIsExpanded = true;
   WXCrystObjBasicList mChildren;
   wxButton* mpCollapseButton;
};

// A row of buttons that stands for a menu bar inside an object window: each button pops up its
// own menu, and a chosen item's command rises from here to the window that handles it.
class WXCrystMenuBar : public WXCrystObjBasic
{
public:
   explicit WXCrystMenuBar(wxWindow* parent);
   ~WXCrystMenuBar() override;

   void SyncFromModel() override {}
   void RefreshControls() override {}
   bool Layout() override;

   void AddMenu(const std::string& title, int menuId);
   // Both raise std::invalid_argument for a menu id never added.
   wxMenu& GetMenu(int menuId) const;
   void AddMenuItem(int menuId, int commandId, const std::string& text,
                    const std::string& help = "", bool checkable = false);
   int GetNbMenu() const { return static_cast<int>(mMenus.size()); }
   // The button of the menu at that position, left to right.
   wxButton* GetButton(int index) const { return mButtons.at(index); }

protected:
   // Shows a menu with its top-left corner at a point of this window; a test can watch it.
   virtual void PopMenu(wxMenu& menu, const wxPoint& position);

private:
   void OnButton(int index);

   wxBoxSizer* mpSizer;
   std::vector<int> mMenuIds;
   std::vector<wxMenu*> mMenus;
   std::vector<wxButton*> mButtons;
};

} // namespace Varnex

#endif
