#ifndef VARNEX_GUI_WXREFINABLEOBJ_H
#define VARNEX_GUI_WXREFINABLEOBJ_H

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
// the optimisation's worker: it then only posts one refresh to the main thread. It alone
// decides whether a sync may read the model: during a run the worker owns it, and the main
// thread shows what the worker last copied.
class WXRefinableObj : public WXCrystObj
{
public:
   WXRefinableObj(wxWindow* parent, RefinableObj* obj);
   ~WXRefinableObj() override;

   void Detach() override;
   // This window's copy of its object (ReadModel) and its name, unless this is the main thread
   // and a run holds the object; the children's values; then refreshes at once on the main
   // thread, or posts one update-UI event (kIdUpdateUI) from any other, however often called.
   void SyncFromModel() override;
   void RefreshControls() override;
   bool OnNameChanged(int fieldId) override;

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
   // Reads what the window shows of its object into its cache, taking GuiCacheMutex() for the
   // copy. Called only where the object may be read: on the run's worker, or on the main thread
   // while no run holds the object.
   virtual void ReadModel() {}

private:
   // The generic commands, on the fixed ids of WindowIds.h.
   static const CommandTable<WXRefinableObj>& Commands();

   RefinableObj* mpObj;
   WXCrystMenuBar* mpMenuBar;
   std::string mCacheName;
};

} // namespace Varnex

#endif
