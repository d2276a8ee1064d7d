#include "gui/program/WXCrystMainFrame.h"

#include <array>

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
// The application's ids: ten for the commands, fifteen kept in reserve.
const std::array<WindowIdCounter, 25> kMainFrameIds{};

const char* const kNewName = "Change Me!";

// A run still going is stopped, and waited for with its stop file, before its windows go.
void StopRunningOptimization(wxWindow* parent)
{
   if (!GetOptimizationRunner().IsActive())
      return;
   const wxBusyInfo busy("Stopping the optimization...", parent);
   StopOptimizationAndWait();
}
} // namespace

int WXCrystMainFrame::GetCommandId(Command command)
{
   return kMainFrameIds[command].GetId();
}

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
   Bind(wxEVT_CLOSE_WINDOW, &WXCrystMainFrame::OnClose, this);
   Show();
   Layout();
   if (showAbout)
      CallAfter(
         [this]
         {
            wxCommandEvent event;
            OnAbout(event);
         });
   wxToolTip::SetDelay(500);
}

WXCrystMainFrame::~WXCrystMainFrame()
{
   if (gMainFrame == this)
   {
      gInformUserHook = DefaultInformUser;
      gMainFrame = nullptr;
   }
}

void WXCrystMainFrame::BuildMenus()
{
   auto* file = new wxMenu;
   file->Append(GetCommandId(kLoad), "Load", "Load some objects");
   file->Append(GetCommandId(kSave), "Save", "Save Everything...");
   file->Append(GetCommandId(kExit), "E&xit\tAlt-Q", "Quit ");
   auto* objects = new wxMenu;
   objects->Append(GetCommandId(kNewCrystal), "New Crystal", "Add a new Crystal structure");
   objects->Append(GetCommandId(kNewPowderPattern), "New PowderPattern",
                   "Add a new PowderPattern Object");
   objects->Append(GetCommandId(kNewSingleCrystal), "New Single Crystal Diffraction",
                   "Add a new Single Crystal Diffraction Object");
   objects->Append(GetCommandId(kNewMonteCarlo), "New Monte-Carlo Object",
                   "Add a new Monte-Carlo Object");
   auto* help = new wxMenu;
   help->Append(GetCommandId(kAbout), "&About...", "About Varnex...");
   help->Append(GetCommandId(kToggleTooltips), "Toggle Tooltip", "Set Tooltips on/off");
   auto* menuBar = new wxMenuBar;
   menuBar->Append(file, "&File");
   menuBar->Append(objects, "&Objects");
   menuBar->Append(help, "&Help");
   SetMenuBar(menuBar);

   const std::pair<Command, void (WXCrystMainFrame::*)(wxCommandEvent&)> handlers[] = {
      {kExit, &WXCrystMainFrame::OnExit},
      {kAbout, &WXCrystMainFrame::OnAbout},
      {kToggleTooltips, &WXCrystMainFrame::OnToggleTooltips},
      {kLoad, &WXCrystMainFrame::OnLoad},
      {kLoadOther, &WXCrystMainFrame::OnLoad},
      {kSave, &WXCrystMainFrame::OnSave},
      {kNewCrystal, &WXCrystMainFrame::OnNewCrystal},
      {kNewPowderPattern, &WXCrystMainFrame::OnNewPowderPattern},
      {kNewSingleCrystal, &WXCrystMainFrame::OnNewSingleCrystalData},
      {kNewMonteCarlo, &WXCrystMainFrame::OnNewMonteCarloObj}};
   for (const auto& [command, handler] : handlers)
      Bind(wxEVT_MENU, handler, this, GetCommandId(command));
}

void WXCrystMainFrame::AddPages()
{
   const auto addPage = [this](const char* tab, int verticalUnits, auto& registry)
   {
      auto* page = new WXScrolledPage(mpNotebook, verticalUnits);
      mpNotebook->AddPage(page, tab, true);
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
   event.Skip();
}

void WXCrystMainFrame::OnExit(wxCommandEvent&)
{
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
   return saved.IsOk();
}

void WXCrystMainFrame::OnNewCrystal(wxCommandEvent&)
{
   if (RefuseWhileOptimizing(this))
      return;
   auto* crystal = new Crystal;
   crystal->SetName(kNewName);
   crystal->UpdateDisplay();
}

void WXCrystMainFrame::OnNewPowderPattern(wxCommandEvent&)
{
   if (RefuseWhileOptimizing(this))
      return;
   auto* pattern = new PowderPattern;
   pattern->SetName(kNewName);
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
   if (crystal == nullptr)
      return;
   auto* data = new DiffractionDataSingleCrystal(*crystal);
   data->SetName(kNewName);
   data->SetMaxSinThetaOvLambda(0.4f);
   data->UpdateDisplay();
}

void WXCrystMainFrame::OnNewMonteCarloObj(wxCommandEvent&)
{
   if (RefuseWhileOptimizing(this))
      return;
   new MonteCarloObj(kNewName);
}

void WXCrystMainFrame::OnToggleTooltips(wxCommandEvent&)
{
   EnableTooltips(!AreTooltipsEnabled());
}

} // namespace Varnex
