#ifndef VARNEX_GUI_WXFIELDREFPAR_H
#define VARNEX_GUI_WXFIELDREFPAR_H

#include <string>

#include "gui/CommandTable.h"
#include "gui/WXField.h"

class wxCheckBox;
class wxChoice;
class wxMenu;
class wxMouseEvent;

namespace Varnex
{

class RefinablePar;
class RefObjOpt;

// One refinable parameter: its value in display units, a box ticked while it is refined, a box
// ticked while it is limited, and on a right click on the label a menu to set its limits.
class WXFieldRefPar : public WXField
{
public:
   WXFieldRefPar(wxWindow* parent, const std::string& label, RefinablePar* par, int width = 50,
                 bool hasRefineBox = true, bool hasLimitBox = true);
   ~WXFieldRefPar() override;

   void Detach() override;
   void SyncFromModel() override;
   void RefreshControls() override;
   void RevertValue() override;
   void CommitEdit() override;

   // The "Set Limits" command of the popup menu.
   static int GetSetLimitsId();
   wxCheckBox* GetRefineBox() const { return mpRefineBox; }
   wxCheckBox* GetLimitBox() const { return mpLimitBox; }
   wxTextCtrl* GetValueBox() const { return mpValueBox; }
   wxMenu* GetPopupMenu() const { return mpPopupMenu; }

private:
   static const CommandTable<WXFieldRefPar>& Commands();
   void OnToggleFix(wxCommandEvent& event);
   void OnToggleLimited(wxCommandEvent& event);
   void OnPopupMenu(wxMouseEvent& event);
   void OnSetLimits(wxCommandEvent& event);

   // What the last SyncFromModel read, in display units; the controls show it.
   float mCache = 0;
   bool mCacheFixed = false;
   bool mCacheLimited = false;
   bool mCacheUsed = true;
   float mPrevious = 0;
   wxCheckBox* mpRefineBox = nullptr;
   wxCheckBox* mpLimitBox = nullptr;
   wxTextCtrl* mpValueBox;
   RefinablePar* mpPar;
   wxMenu* mpPopupMenu = nullptr;
};

// One option, as a drop-down list of its choices; a selection applies at once.
class WXFieldOption : public WXField
{
public:
   WXFieldOption(wxWindow* parent, int fieldId, RefObjOpt* option);
   ~WXFieldOption() override;

   void Detach() override { mpOption = nullptr; }
   void SyncFromModel() override;
   void RefreshControls() override;
   void RevertValue() override;
   void CommitEdit() override {}
   wxChoice* GetChoiceControl() const { return mpChoice; }

private:
   void OnChoice(wxCommandEvent& event);

   int mCache = -1;
   int mPrevious = -1;
   RefObjOpt* mpOption;
   wxChoice* mpChoice;
};

} // namespace Varnex

#endif
