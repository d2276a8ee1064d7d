#ifndef VARNEX_GUI_PROGRAM_WXCRYSTMAINFRAME_H
#define VARNEX_GUI_PROGRAM_WXCRYSTMAINFRAME_H

#include <string>

#include <wx/frame.h>

#include "gui/CommandTable.h"

class wxNotebook;

namespace Varnex
{

// The one top-level window of the interactive mode: the commands on the whole environment
// (load, save, new top-level objects, about, tooltips, exit) and, on four notebook pages, the
// windows of the crystals, powder patterns, single-crystal data sets and optimisers.
class WXCrystMainFrame : public wxFrame
{
public:
   WXCrystMainFrame(const std::string& title, const wxPoint& position, const wxSize& size,
                    bool showAbout);
   // Model messages go back to standard output: nothing may reach a destroyed status bar.
   ~WXCrystMainFrame() override;

   wxNotebook* GetNotebook() const { return mpNotebook; }

   // The commands, also reached from the menus.
   void OnExit(wxCommandEvent& event);
   void OnAbout(wxCommandEvent& event);
   void OnLoad(wxCommandEvent& event);
   void OnSave(wxCommandEvent& event);
   void OnNewCrystal(wxCommandEvent& event);
   void OnNewPowderPattern(wxCommandEvent& event);
   void OnNewSingleCrystalData(wxCommandEvent& event);
   void OnNewMonteCarloObj(wxCommandEvent& event);
   void OnToggleTooltips(wxCommandEvent& event);

   // The file halves of Load and Save; failures are said in a message box.
   bool LoadFile(const std::string& fileName);
   bool SaveFile(const std::string& fileName);

   // The commands' names; kLoadOther is Load again, in no menu.
   enum Command
   {
      kExit,
      kAbout,
      kToggleTooltips,
      kLoad,
      kLoadOther,
      kSave,
      kNewCrystal,
      kNewPowderPattern,
      kNewSingleCrystal,
      kNewMonteCarlo
   };
   static int GetCommandId(Command command);

private:
   // The menus of the bar, left to right.
   enum Menu
   {
      kFileMenu,
      kObjectsMenu,
      kHelpMenu
   };
   static const CommandTable<WXCrystMainFrame, Command>& Commands();
   void BuildMenus();
   void AddPages();
   void OnClose(wxCloseEvent& event);

   wxNotebook* mpNotebook;
};

} // namespace Varnex

#endif
