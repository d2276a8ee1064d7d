/*
 * Builds the main window from one command table and four registry pages, and carries out the
 * commands on the whole environment. The table returned by Commands() supplies the menu entries,
 * the event bindings and the command ids. Loading, saving and creating objects are refused while
 * an optimization runs, because its thread works on the same objects. Closing the window instead
 * stops the run and waits for it before the windows are destroyed.
 */
#include "gui/program/WXCrystMainFrame.h"

#include <wx/busyinfo.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/tooltip.h>
#include <wx/utils.h>

#include "core/InformUser.h"
#include "core/SaveAll.h"
#include "crystal/Crystal.h"
#include "diffraction/DiffractionDataSingleCrystal.h"
#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternComponent.h"
#include "gui/ChooseObject.h"
#include "gui/Dialogs.h"
#include "gui/OptimizationRunner.h"
#include "gui/ProgramIcon.h"
#include "gui/Tooltips.h"
#include "gui/WXCrystObjBasic.h"
#include "gui/WXScrolledPage.h"
#include "gui/WindowIds.h"
#include "gui/program/InteractiveStart.h"
#include "optim/MonteCarloObj.h"
#include "optim/OptimizationObj.h"
#include "xml/EnvironmentFile.h"

namespace Varnex
{

namespace
{

const char* const kNewName = "Change Me!";

// A run still going is stopped, and waited for with its stop file, before its windows go.
void StopRunningOptimization(wxWindow* parent)
{
   if (!GetOptimizationRunner().IsActive())
      return;
   // The notice stays up until this object leaves its scope, that is, until the wait below is
   // over.
   const wxBusyInfo busy("Stopping the optimization...", parent);
   StopOptimizationAndWait();
}
} // namespace

const CommandTable<WXCrystMainFrame, WXCrystMainFrame::Command>& WXCrystMainFrame::Commands()
{
   using Frame = WXCrystMainFrame;
   using Table = CommandTable<Frame, Command>;
   // Built at the first call and then shared, so that the menus, the bound handlers and
   // GetCommandId agree on the ids. In a label, & marks the access key and the text after the tab
   // is the shortcut: Exit answers to Alt-Q.
   static const Table table({
       {kFileMenu, "Load", &Frame::OnLoad, kLoad, 0, "Load some objects"},
       {kFileMenu, "Save", &Frame::OnSave, kSave, 0, "Save Everything..."},
       {kFileMenu, "E&xit\tAlt-Q", &Frame::OnExit, kExit, 0, "Quit "},
       {Table::kNoMenu, "", &Frame::OnLoad, kLoadOther},
       {kObjectsMenu, "New Crystal", &Frame::OnNewCrystal, kNewCrystal, 0,
        "Add a new Crystal structure"},
       {kObjectsMenu, "New PowderPattern", &Frame::OnNewPowderPattern, kNewPowderPattern, 0,
        "Add a new PowderPattern Object"},
       {kObjectsMenu, "New Single Crystal Diffraction", &Frame::OnNewSingleCrystalData,
        kNewSingleCrystal, 0, "Add a new Single Crystal Diffraction Object"},
       {kObjectsMenu, "New Monte-Carlo Object", &Frame::OnNewMonteCarloObj, kNewMonteCarlo, 0,
        "Add a new Monte-Carlo Object"},
       {kHelpMenu, "&About...", &Frame::OnAbout, kAbout, 0, "About Varnex..."},
       {kHelpMenu, "Toggle Tooltip", &Frame::OnToggleTooltips, kToggleTooltips, 0,
        "Set Tooltips on/off"},
   });
   return table;
}

int WXCrystMainFrame::GetCommandId(Command command)
{
   return Commands().GetId(command);
}

// The order matters: AddPages uses mpNotebook as the parent of its pages, so the notebook has to
// exist by then. The frame shows itself, so the caller needs no call to Show().
WXCrystMainFrame::WXCrystMainFrame(const std::string& title, const wxPoint& position,
                                   const wxSize& size, bool showAbout)
    : wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(title), position, size,
              wxDEFAULT_FRAME_STYLE)
{
   BuildMenus();
   CreateStatusBar(1);
   SetStatusText("Welcome to Varnex++!", 0);
   mpNotebook = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "notebook");
   auto* sizer = new wxBoxSizer(wxVERTICAL);
   sizer->Add(mpNotebook, 1, wxEXPAND | wxALL, 2);
   SetSizer(sizer);
   AddPages();
   SetProgramIcon(this);
   // Windows that post an update to themselves and route none: it ends here.
   Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent&) {}, kIdUpdateUI);
   // Every way of closing the window passes through this handler, which is where a run is stopped.
   Bind(wxEVT_CLOSE_WINDOW, &WXCrystMainFrame::OnClose, this);
   Show();
   Layout();
   // CallAfter puts the box off until events are handled, so that the constructor and the rest of
   // OnInit can finish first. OnAbout does not look at its event, so an empty one will do.
   if (showAbout)
      CallAfter(
         [this]
         {
            wxCommandEvent event;
            OnAbout(event);
         });
   // The delay is in milliseconds: a tooltip waits half a second.
   wxToolTip::SetDelay(500);
}

WXCrystMainFrame::~WXCrystMainFrame()
{
   // The test keeps a frame that was never made the message target from cutting off the messages
   // of the one that was.
   if (gMainFrame == this)
   {
      gInformUserHook = DefaultInformUser;
      gMainFrame = nullptr;
   }
}

void WXCrystMainFrame::BuildMenus()
{
   // Indexed by the Menu enumerators, so the array has to follow their order: kFileMenu is 0 and
   // kHelpMenu is 2. A new menu needs an enumerator, an entry here and an Append below. The menu
   // bar owns the menus once they are appended.
   wxMenu* menus[] = {new wxMenu, new wxMenu, new wxMenu};
   Commands().AddTo([&menus](int menu) -> wxMenu& { return *menus[menu]; });
   auto* menuBar = new wxMenuBar;
   menuBar->Append(menus[kFileMenu], "&File");
   menuBar->Append(menus[kObjectsMenu], "&Objects");
   menuBar->Append(menus[kHelpMenu], "&Help");
   SetMenuBar(menuBar);
   Commands().Bind(*this);
}

void WXCrystMainFrame::AddPages()
{
   // The registries have different types, so the generic parameter lets one lambda serve them all.
   // The page is made first because it is the parent of the registry's window.
   const auto addPage = [this](const char* tab, int verticalUnits, auto& registry)
   {
      auto* page = new WXScrolledPage(mpNotebook, verticalUnits);
      // The last argument selects the page as it is added, so the last one added, "Global
      // Optimization", is in front at the end.
      mpNotebook->AddPage(page, tab, true);
      // A page whose registry gives no wxWidgets window stays in the notebook, empty.
      if (auto* window = dynamic_cast<wxWindow*>(registry.WXCreate(page)))
         page->AddWindow(window);
   };
   addPage("Crystals", 2000, gAllCrystals);
   addPage("Powder Diffraction", 500, gAllPowderPatterns);
   addPage("Single Crystal Diffraction", 500, gAllDiffractionDataSingleCrystals);
   addPage("Global Optimization", 500, gAllOptimizationObjs);
}

void WXCrystMainFrame::OnClose(wxCloseEvent& event)
{
   StopRunningOptimization(this);
   // Passes the event on to the toolkit's own handler, which destroys the frame; without this the
   // window would stay open.
   event.Skip();
}

void WXCrystMainFrame::OnExit(wxCommandEvent&)
{
   // Close() sends the close event, so leaving from the menu also goes through OnClose and stops a
   // run. The argument true says that the closing cannot be refused.
   Close(true);
}

void WXCrystMainFrame::OnAbout(wxCommandEvent&)
{
   GetDialogs().ShowMessage(this,
                            "Tarkel 1.5\n\n"
                            "Crystal structures solved from diffraction data\n"
                            "by global optimisation in direct space.\n\n"
                            "Built on the Varnex library, with gemmi for space groups\n"
                            "and wxWidgets for the windows.",
                            "About Tarkel", Dialogs::Icon::Information);
}

// The test for a run comes before the dialog, so the user is not asked for a file that could not
// be loaded.
void WXCrystMainFrame::OnLoad(wxCommandEvent&)
{
   if (RefuseWhileOptimizing(this))
      return;
   if (const std::optional<std::string> file =
          GetDialogs().GetOpenFile(this, "Choose File :", "*.xml"))
      LoadFile(*file);
}

void WXCrystMainFrame::OnSave(wxCommandEvent&)
{
   // Called before the file dialog, so that it has run by the time anything is written.
   ValidatePendingInput();
   // The run's thread moves the objects while it goes; its own stop file holds the end state.
   if (RefuseWhileOptimizing(this))
      return;
   if (const std::optional<std::string> file =
          GetDialogs().GetSaveFile(this, "Choose File to save all objects:", "*.xml"))
      SaveFile(*file);
}

bool WXCrystMainFrame::LoadFile(const std::string& fileName)
{
   // A file that fails to load adds nothing: what it had read goes again, so that a half-read
   // object never reaches the next Save.
   const EnvironmentMark before = MarkEnvironment();
   const XMLLoadResult result = XMLCrystFileLoadAll(fileName);
   if (result.IsOk())
      return true;
   // Only what was added since the mark is removed; objects that were there before the load stay.
   // This comes before the message box, which handles events while it is open and could otherwise
   // show half-read objects.
   DeleteEnvironmentAfter(before);
   GetDialogs().ShowMessage(this, "Could not load " + fileName + ":\n" + result.GetMessage(),
                            "Whooops", Dialogs::Icon::Error);
   return false;
}

bool WXCrystMainFrame::SaveFile(const std::string& fileName)
{
   const SaveResult saved = XMLCrystFileSaveAll(fileName);
   if (!saved)
      GetDialogs().ShowMessage(this, "Could not save to " + fileName + ":\n" + saved.GetReason(),
                               "Whooops", Dialogs::Icon::Error);
   // The caller learns of a failure too, after the user has closed the box.
   return saved.IsOk();
}

void WXCrystMainFrame::OnNewCrystal(wxCommandEvent&)
{
   if (RefuseWhileOptimizing(this))
      return;
   auto* crystal = new Crystal;
   crystal->SetName(kNewName);
   // Comes after SetName so that the display is brought up to date with the name in place.
   crystal->UpdateDisplay();
}

void WXCrystMainFrame::OnNewPowderPattern(wxCommandEvent&)
{
   if (RefuseWhileOptimizing(this))
      return;
   auto* pattern = new PowderPattern;
   pattern->SetName(kNewName);
   // By Bragg's law sin(theta)/lambda is 1/(2d), so a limit of 0.4 stands for a spacing d of 1/0.8
   // = 1.25, in the unit of the wavelength.
   pattern->SetMaxSinThetaOvLambda(0.4f);
   pattern->UpdateDisplay();
}

void WXCrystMainFrame::OnNewSingleCrystalData(wxCommandEvent&)
{
   ValidatePendingInput();
   if (RefuseWhileOptimizing(this))
      return;
   int index = 0;
   Crystal* crystal =
      ChooseObjectFromRegistry(gAllCrystals, this, "Choose a Crystal Structure:", index);
   // The data set is built on a Crystal reference, so without a choice the command ends before
   // anything is created.
   if (crystal == nullptr)
      return;
   auto* data = new DiffractionDataSingleCrystal(*crystal);
   data->SetName(kNewName);
   // The same starting limit as for a new powder pattern.
   data->SetMaxSinThetaOvLambda(0.4f);
   data->UpdateDisplay();
}

void WXCrystMainFrame::OnNewMonteCarloObj(wxCommandEvent&)
{
   if (RefuseWhileOptimizing(this))
      return;
   // The constructor takes the name, so no SetName step follows. The object outlives this handler,
   // and the frame keeps no pointer to it.
   new MonteCarloObj(kNewName);
}

void WXCrystMainFrame::OnToggleTooltips(wxCommandEvent&)
{
   // The setting is read back at each call and not kept in the frame, so a change made elsewhere
   // is toggled correctly.
   EnableTooltips(!AreTooltipsEnabled());
}

} // namespace Varnex
