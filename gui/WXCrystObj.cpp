#include "gui/WXCrystObj.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/thread.h>

#include "gui/WXTextFields.h"
#include "gui/WindowIds.h"

namespace Varnex
{

namespace
{
// The menu buttons' ids, the same in every menu bar: button k has the k-th.
const std::array<WindowIdCounter, 16> kMenuButtonIds{};
} // namespace

WXCrystObj::WXCrystObj(wxWindow* parent, int orientation, bool hasNameField)
    : WXCrystObjBasic(parent), mpTopSizer(new wxBoxSizer(orientation)),
      mpSizer(new wxBoxSizer(wxVERTICAL)),
      mpCollapseButton(
          new wxButton(this, kIdCollapse, "-", wxDefaultPosition, wxSize(14, 14), wxBU_EXACTFIT))
{
   SetSizer(mpTopSizer);
   mpTopSizer->Add(mpCollapseButton, 0);
   mpTopSizer->Add(mpSizer, 0);
   // The window never collapses: the button is there, and does nothing.
   mpCollapseButton->Bind(wxEVT_BUTTON, [](wxCommandEvent&) {});
   if (hasNameField)
   {
      mpNameField = new WXFieldName(this, "name:", this, kIdNameField, 200, true);
      mpSizer->Add(mpNameField, 0);
   }
   Layout();
}

WXCrystObj::~WXCrystObj()
{
   // The children go now, while they can still leave this window's list.
   DestroyChildren();
}

std::optional<std::string> WXCrystObj::CommittedObjectName(const std::string& currentName)
{
   const std::string name = mpNameField->GetValue();
   if (!name.empty())
      return name;
   RefuseEmptyName(this);
   mpNameField->SetValue(currentName);
   mpNameField->RefreshControls();
   return std::nullopt;
}

void WXCrystObj::SyncFromModel()
{
   // The main thread alone changes the list and destroys children, and there a child writes its
   // controls at once: no lock. A worker holds it, so that no child goes while being synced;
   // there the children only copy values and post their refreshes.
   if (wxIsMainThread())
   {
      mChildren.SyncAllFromModel();
      return;
   }
   const GuiCacheLock lock(GuiCacheMutex());
   mChildren.SyncAllFromModel();
}

void WXCrystObj::RefreshControls()
{
   wxASSERT_MSG(wxIsMainThread(), "controls are written on the main thread only");
   // No lock: the child list changes on this thread only, and each child copies its own cache
   // under the lock before it writes its controls.
   if (mpNameField != nullptr)
      mpNameField->RefreshControls();
   mChildren.RefreshAllControls();
}

void WXCrystObj::AddChild(WXCrystObjBasic* child, bool inList)
{
   mpSizer->Add(child, 0);
   child->Show(mIsExpanded);
   if (!inList)
      return;
   const GuiCacheLock lock(GuiCacheMutex());
   mChildren.Add(child);
}

wxBoxSizer* WXCrystObj::AddRow()
{
   auto* row = new wxBoxSizer(wxHORIZONTAL);
   mpSizer->Add(row, 0);
   return row;
}

void WXCrystObj::AddChild(WXCrystObjBasic* child, wxBoxSizer* row)
{
   row->Add(child, 0, wxALIGN_CENTER_VERTICAL);
   child->Show(mIsExpanded);
   const GuiCacheLock lock(GuiCacheMutex());
   mChildren.Add(child);
}

void WXCrystObj::ForgetChild(WXCrystObjBasic* child)
{
   const GuiCacheLock lock(GuiCacheMutex());
   mChildren.Remove(child);
}

void WXCrystObj::FitToChildren()
{
   // First, so that fields shown or hidden by the refresh are laid out as they will be.
   RefreshControls();
   if (mpNameField != nullptr)
   {
      mpNameField->Layout();
      mpSizer->SetItemMinSize(mpNameField, mpNameField->GetSize());
   }
   for (unsigned int i = 0; i < mChildren.GetNb(); ++i)
   {
      wxWindow* child = mChildren.Get(i);
      if (mpSizer->GetItem(child, true) != nullptr)
         mpSizer->SetItemMinSize(child, child->GetSize());
   }
   // The size first: laid out in a window still too small, the last children would be
   // squeezed, and that squeezed size would be taken for theirs the next time.
   mpTopSizer->Fit(this);
   mpTopSizer->Layout();
}

bool WXCrystObj::Layout()
{
   // Fitting a window resizes it, and the toolkit lays out a resized window again: that
   // nested call only arranges the window's own sizer. A window still smaller than what it
   // holds (a field shown while it is being fitted) waits for the fit in progress: arranged now,
   // its last children would be squeezed, and their squeezed size taken for theirs.
   static bool isClimbing = false;
   if (isClimbing)
   {
      const wxSize needed = mpTopSizer->GetMinSize();
      const wxSize size = GetSize();
      if (size.x < needed.x || size.y < needed.y)
         return true;
      return wxPanel::Layout();
   }
   isClimbing = true;
   WXCrystObj* window = this;
   while (true)
   {
      window->FitToChildren();
      wxWindow* parent = window->GetParent();
      auto* owner = dynamic_cast<WXCrystObj*>(parent);
      if (owner == nullptr)
      {
         if (parent != nullptr && parent->GetSizer() != nullptr &&
             parent->GetSizer()->GetItem(window) != nullptr)
         {
            parent->GetSizer()->SetItemMinSize(window, window->GetSize());
            parent->Layout();
            if (auto* scrolled = dynamic_cast<wxScrolledWindow*>(parent))
               scrolled->FitInside();
         }
         break;
      }
      if (owner->mpSizer->GetItem(window) != nullptr)
         owner->mpSizer->SetItemMinSize(window, window->GetSize());
      window = owner;
   }
   isClimbing = false;
   return true;
}

WXCrystMenuBar::WXCrystMenuBar(wxWindow* parent)
    : WXCrystObjBasic(parent), mpSizer(new wxBoxSizer(wxHORIZONTAL))
{
   SetSizer(mpSizer);
   Layout();
}

WXCrystMenuBar::~WXCrystMenuBar()
{
   // Popup menus belong to no toolkit window.
   for (wxMenu* menu : mMenus)
      delete menu;
}

bool WXCrystMenuBar::Layout()
{
   mpSizer->Layout();
   mpSizer->Fit(this);
   return WXCrystObjBasic::Layout();
}

void WXCrystMenuBar::AddMenu(const std::string& title, int menuId)
{
   const std::size_t index = mMenus.size();
   const int buttonId = index < kMenuButtonIds.size() ? kMenuButtonIds[index].GetId() : wxID_ANY;
   auto* button = new wxButton(this, buttonId, wxString::FromUTF8(title));
   button->Bind(wxEVT_BUTTON,
                [this, index](wxCommandEvent&) { OnButton(static_cast<int>(index)); });
   mpSizer->Add(button, 0);
   mMenus.push_back(new wxMenu(wxString::FromUTF8(title)));
   mButtons.push_back(button);
   mMenuIds.push_back(menuId);
   Layout();
}

wxMenu& WXCrystMenuBar::GetMenu(int menuId) const
{
   const auto it = std::find(mMenuIds.begin(), mMenuIds.end(), menuId);
   if (it == mMenuIds.end())
      throw std::invalid_argument("WXCrystMenuBar: no menu with id " + std::to_string(menuId));
   return *mMenus[it - mMenuIds.begin()];
}

void WXCrystMenuBar::AddMenuItem(int menuId, int commandId, const std::string& text,
                                 const std::string& help, bool checkable)
{
   GetMenu(menuId).Append(commandId, wxString::FromUTF8(text), wxString::FromUTF8(help),
                          checkable ? wxITEM_CHECK : wxITEM_NORMAL);
}

void WXCrystMenuBar::OnButton(int index)
{
   PopMenu(*mMenus[index], mButtons[index]->GetPosition());
}

void WXCrystMenuBar::PopMenu(wxMenu& menu, const wxPoint& position)
{
   PopupMenu(&menu, position);
}

} // namespace Varnex
