#ifndef VARNEX_GUI_COMMANDTABLE_H
#define VARNEX_GUI_COMMANDTABLE_H

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <wx/event.h>
#include <wx/menu.h>

#include "gui/WXCrystObj.h"
#include "gui/WindowIds.h"

namespace Varnex
{

// For the windows whose commands have no names.
enum class UnnamedCommand
{
};

// The menu commands of one kind of window, in menu order: for each the menu it sits in, its
// label and its handler, and an id drawn when the table is made. The window builds its menus
// from the table and dispatches through it, so adding a command is one entry. A window keeps its
// table as a function-local static of a member, whose lambdas may call its private members.
template <class Window, class Name = UnnamedCommand> class CommandTable
{
public:
   using Handler = std::function<void(Window&, wxCommandEvent&)>;
   // A command not in any menu: bound only, sent by another window or a key.
   static constexpr int kNoMenu = -1;

   struct Entry
   {
      // The id the window gave the menu in its menu bar (any value for a single popup menu).
      int menu;
      std::string label;
      // Null for a separator (empty label), or for an item that another table binds (a fixed id).
      Handler handler = nullptr;
      // The name by which tests and other windows ask for the command's id.
      std::optional<Name> name = std::nullopt;
      // A fixed id shared by every window (WindowIds.h); zero draws a new one.
      int id = 0;
      std::string help = "";
      // A command shown greyed out, for which no handler exists.
      bool enabled = true;
   };

   explicit CommandTable(std::vector<Entry> entries) : mEntries(std::move(entries))
   {
      for (Entry& entry : mEntries)
      {
         if (IsSeparator(entry))
            continue;
         if (entry.id == 0)
            entry.id = WindowIdCounter().GetId();
         if (entry.name)
            mIds.emplace(*entry.name, entry.id);
      }
   }

   static Entry Separator(int menu) { return {menu, ""}; }
   // A handler for a member that needs no event.
   static Handler Call(void (Window::*member)())
   {
      return [member](Window& window, wxCommandEvent&) { (window.*member)(); };
   }

   // Raises std::out_of_range for a name the table does not hold.
   int GetId(Name name) const { return mIds.at(name); }

   // Appends the items to the menus, each menu found by its id.
   void AddTo(const std::function<wxMenu&(int menu)>& menuOf) const
   {
      for (const Entry& entry : mEntries)
      {
         if (entry.menu == kNoMenu)
            continue;
         wxMenu& menu = menuOf(entry.menu);
         if (IsSeparator(entry))
            menu.AppendSeparator();
         else
         {
            menu.Append(entry.id, wxString::FromUTF8(entry.label), wxString::FromUTF8(entry.help));
            menu.Enable(entry.id, entry.enabled);
         }
      }
   }
   void AddTo(WXCrystMenuBar& bar) const
   {
      AddTo([&bar](int menu) -> wxMenu& { return bar.GetMenu(menu); });
   }
   // Every item into one menu, as a popup holds them.
   void AddTo(wxMenu& popup) const
   {
      AddTo([&popup](int) -> wxMenu& { return popup; });
   }

   // Each command's id, sent to the window, calls its handler.
   void Bind(Window& window) const
   {
      for (const Entry& entry : mEntries)
         if (entry.handler)
            window.Bind(
                wxEVT_MENU,
                [&window, &entry](wxCommandEvent& event) { entry.handler(window, event); },
                entry.id);
   }

private:
   static bool IsSeparator(const Entry& entry) { return entry.label.empty() && !entry.handler; }

   std::vector<Entry> mEntries;
   std::map<Name, int> mIds;
};

} // namespace Varnex

#endif
