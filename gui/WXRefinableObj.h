#ifndef VARNEX_GUI_WXREFINABLEOBJ_H
#define VARNEX_GUI_WXREFINABLEOBJ_H

#include <atomic>
#include <string>

#include "core/SaveAll.h"
#include "gui/CommandTable.h"
#include "gui/WXCrystObj.h"

class wxUpdateUIEvent;

namespace Varnex
{

class RefinableObj;

// The window of one refinable object and the base of every object window: a name field
// labelled with the object's class name, an empty menu bar for the derived windows' menus, one
// field per option, and the commands every refinable object has. Its SyncFromModel may run on
// the optimisation's worker: it then only posts one refresh to the main thread.
class WXRefinableObj : public WXCrystObj
{
public:
   WXRefinableObj(wxWindow* parent, RefinableObj* obj);
   ~WXRefinableObj() override;

   void Detach() override;
   // The children's values, then this window's name; refreshes at once on the main thread and
   // posts one update-UI event (kIdUpdateUI) from any other, however often it is called.
   void SyncFromModel() override;
   void RefreshControls() override;
   bool OnNameChanged(int fieldId) override;
   virtual void OnUpdateUIEvent(wxUpdateUIEvent& event);

   WXCrystMenuBar& GetMenuBar() const { return *mpMenuBar; }
   // Null once the object has gone.
   RefinableObj* GetObj() const { return mpObj; }

   // The generic commands; none commits the pending field first.
   void OnMenuSaveXML(wxCommandEvent& event);
   void OnMenuLoadXML(wxCommandEvent& event);
   void OnMenuFixAll(wxCommandEvent& event);
   void OnMenuUnfixAll(wxCommandEvent& event);
   void OnMenuRandomize(wxCommandEvent& event);

   // The file half of save and load, for the commands and for tests. Load refuses, with a
   // message, a file whose first element is not this object's.
   SaveResult SaveXML(const std::string& fileName) const;
   bool LoadXML(const std::string& fileName);

   // Adds the "Parameters" menu with "Fix all", "Unfix all" and "Randomize Configuration".
   void AddParametersMenu();

protected:
   void FitToChildren() override;

private:
   // The generic commands, on the fixed ids of WindowIds.h.
   static const CommandTable<WXRefinableObj>& Commands();

   RefinableObj* mpObj;
   WXCrystMenuBar* mpMenuBar;
   std::string mCacheName;
   std::atomic<bool> mRefreshPosted{false};
};

} // namespace Varnex

#endif
