#include "gui/objects/WXPowderPattern.h"

#include <array>
#include <cmath>
#include <ostream>

#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/thread.h>

#include "core/Angles.h"
#include "crystal/Crystal.h"
#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternBackground.h"
#include "diffraction/PowderPatternDiffraction.h"
#include "gui/ChooseObject.h"
#include "gui/Dialogs.h"
#include "gui/NumberText.h"
#include "gui/ProgramIcon.h"
#include "gui/SaveTextFile.h"
#include "gui/WXFieldRefPar.h"
#include "gui/WXTextFields.h"
#include "gui/WindowIds.h"
#include "gui/objects/ParField.h"
#include "gui/objects/WXPowderPatternGraph.h"

namespace Varnex
{

namespace
{
constexpr int kNbCommand = static_cast<int>(WXPowderPattern::Command::ExcludedRegion) + 1;
const std::array<WindowIdCounter, kNbCommand> kIds{};
const WindowIdCounter kIdMenuComponents;
const WindowIdCounter kIdMenuRadiation;
const WindowIdCounter kIdMenuPattern;
// More points than any diffractometer records; a larger count is a typing error.
constexpr long kMaxNbPoint = 1000000;

using Command = WXPowderPattern::Command;

struct ImportItem
{
   Command command;
   const char* text;
   const char* wildcard;
   void (PowderPattern::*import)(const std::string&);
};
const ImportItem kImports[] = {
    {Command::ImportFullprof, "Import Fullprof Pattern", "*.*",
     &PowderPattern::ImportPowderPatternFullprof},
    {Command::ImportPSI, "Import PSI(DMC) Pattern", "*.*",
     &PowderPattern::ImportPowderPatternPSI_DMC},
    {Command::ImportILL, "Import ILL(D1A-D1B) Pattern (D1A5)", "*.*",
     &PowderPattern::ImportPowderPatternILL_D1AD2B},
    {Command::ImportXdd, "Import Xdd Pattern", "*.xdd", &PowderPattern::ImportPowderPatternXdd},
    {Command::ImportCPI, "Import Sietronics CPI Pattern", "*.cpi",
     &PowderPattern::ImportPowderPatternSietronicsCPI},
    {Command::ImportFullprof4, "Import FullProf format #4", "*.*",
     &PowderPattern::ImportPowderPatternFullprof4},
    {Command::ImportLLBG42, "Import Multi-Detector Format (LLB G42)", "*.*",
     &PowderPattern::ImportPowderPatternMultiDetectorLLBG42},
    {Command::Import2ThetaObsSigma, "Import 2Theta-Obs-Sigma Pattern", "*.*", nullptr},
    {Command::Import2ThetaObs, "Import 2Theta-Obs Pattern", "*.*", nullptr},
};

const char* const kTubes[] = {"Ag", "Mo", "Cu", "Fe", "Cr"};

std::vector<float> ToVector(const CrystVector<float>& v)
{
   return std::vector<float>(v.GetData(), v.GetData() + v.GetNbElement());
}

// Asks for a number; nothing when the user cancels or types what a float cannot hold.
std::optional<float> AskNumber(wxWindow* parent, const std::string& prompt,
                                const std::string& title, const std::string& initial)
{
   const std::optional<std::string> text = GetDialogs().GetText(parent, prompt, title, initial);
   if (!text)
      return std::nullopt;
   return ReadFieldFloat(*text);
}
} // namespace

int WXPowderPattern::GetId(Command command)
{
   return kIds.at(static_cast<size_t>(command)).GetId();
}

std::array<int, 5> WXPowderPattern::GetMenuIds()
{
   return {kIdMenuFile, kIdMenuParameters, kIdMenuComponents.GetId(), kIdMenuRadiation.GetId(),
           kIdMenuPattern.GetId()};
}

WXPowderPattern::WXPowderPattern(wxWindow* parent, PowderPattern* pattern)
    : WXRefinableObj(parent, pattern), mpPattern(pattern)
{
   GetNameField()->SetForegroundColour(wxColour(255, 0, 0));
   WXCrystMenuBar& bar = GetMenuBar();
   bar.AddMenu("Data", kIdMenuFile);
   bar.AddMenuItem(kIdMenuFile, GetId(Command::SaveText), "Save spectrum (text)");
   bar.AddMenuItem(kIdMenuFile, GetId(Command::Simulate), "Simulation mode (no obs. spectrum)");
   for (const ImportItem& item : kImports)
      bar.AddMenuItem(kIdMenuFile, GetId(item.command), item.text);
   bar.AddMenu("Parameters", kIdMenuParameters);
   bar.AddMenuItem(kIdMenuParameters, kIdFixAll, "Fix all");
   bar.AddMenu("Components", kIdMenuComponents.GetId());
   bar.AddMenuItem(kIdMenuComponents.GetId(), GetId(Command::AddBackground),
                   "Add Interpolated Background");
   bar.AddMenuItem(kIdMenuComponents.GetId(), GetId(Command::AddPhase), "Add Crystalline Phase");
   bar.AddMenu("Radiation", kIdMenuRadiation.GetId());
   bar.AddMenuItem(kIdMenuRadiation.GetId(), GetId(Command::Neutron), "Neutron");
   bar.AddMenuItem(kIdMenuRadiation.GetId(), GetId(Command::XRays), "X-Rays");
   bar.AddMenuItem(kIdMenuRadiation.GetId(), GetId(Command::Wavelength),
                   "Monochromatic Wavelength");
   for (int t = 0; t < 5; ++t)
      for (int alpha1Only = 0; alpha1Only < 2; ++alpha1Only)
         bar.AddMenuItem(
             kIdMenuRadiation.GetId(),
             GetId(static_cast<Command>(static_cast<int>(Command::TubeFirst) + 2 * t + alpha1Only)),
             std::string("X-Ray Tube ") + kTubes[t] + (alpha1Only ? " Ka1" : " Ka12"));
   bar.AddMenu("Pattern", kIdMenuPattern.GetId());
   bar.AddMenuItem(kIdMenuPattern.GetId(), GetId(Command::ShowGraph), "Show Graph");
   bar.AddMenuItem(kIdMenuPattern.GetId(), GetId(Command::FitScaleR), "Fit Scale for R");
   bar.AddMenuItem(kIdMenuPattern.GetId(), GetId(Command::FitScaleRw), "Fit Scale for Rw");
   bar.AddMenuItem(kIdMenuPattern.GetId(), GetId(Command::ExcludedRegion),
                   "Add 2Theta excluded region");
   for (int i = 0; i < kNbCommand; ++i)
      Bind(wxEVT_MENU, &WXPowderPattern::OnCommand, this, kIds[static_cast<size_t>(i)].GetId());

   if (auto* radiation = dynamic_cast<WXCrystObjBasic*>(pattern->GetRadiation().WXCreate(this)))
      AddChild(radiation);
   wxBoxSizer* corrections = AddRow();
   const std::pair<const char*, const char*> corrFields[] = {
       {"2theta zero:", "2Theta0"},
       {"2theta displacement:", "2ThetaDispl"},
       {"2theta transparency:", "2ThetaTransp"}};
   for (const auto& [label, name] : corrFields)
   {
      if (WXCrystObjBasic* field = ParField(this, *pattern->GetPar(name), label, 90))
         AddChild(field, corrections);
   }
   AddChild(new WXFieldPar<float>(this, "Max Sin(theta)/lambda:", -1,
                                  &pattern->MaxSinThetaOvLambda(), 50));
   wxBoxSizer* figures = AddRow();
   const std::pair<const char*, float*> figureFields[] = {
       {"Chi^2", &mChi2}, {"GoF", &mGoF}, {"Rwp", &mRwp}, {"Rp", &mRp}};
   for (const auto& [label, value] : figureFields)
   {
      auto* field = new WXFieldPar<float>(this, label, -1, value, value == &mChi2 ? 100 : 70);
      AddChild(field, figures);
   }
   mpComponentList =
       dynamic_cast<WXCrystObjBasic*>(pattern->GetPowderPatternComponentRegistry().WXCreate(this));
   if (mpComponentList != nullptr)
      AddChild(mpComponentList);
   SyncFromModel();
   Layout();
}

WXPowderPattern::~WXPowderPattern()
{
   const std::lock_guard<std::mutex> lock(mGraphMutex);
   if (mpGraph != nullptr)
   {
      // Its frame is one of this window's children, destroyed with them.
      mpGraph->ForgetOwner();
      mpGraph = nullptr;
   }
}

void WXPowderPattern::PrepareIfUsable()
{
   // A new pattern has no 2theta range yet, from which its phases would draw reflections.
   if (mpPattern->GetNbPoint() > 0)
      mpPattern->Prepare();
}

void WXPowderPattern::ForgetGraph()
{
   const std::lock_guard<std::mutex> lock(mGraphMutex);
   mpGraph = nullptr;
}

WXPowderPatternGraph* WXPowderPattern::GetGraph() const
{
   const std::lock_guard<std::mutex> lock(mGraphMutex);
   return mpGraph;
}

void WXPowderPattern::SyncFromModel()
{
   const bool isMain = wxIsMainThread();
   if (isMain)
      ValidatePendingInput();
   // During a run the worker owns the model: the main thread shows what it last handed over.
   if (mpPattern != nullptr && !(isMain && mpPattern->IsBeingRefined()))
   {
      PrepareIfUsable();
      const float chi2 = mpPattern->GetChi2();
      const unsigned int n = mpPattern->GetNbPoint();
      {
         const GuiCacheLock lock(GuiCacheMutex());
         mChi2 = chi2;
         mGoF = n > 0 ? chi2 / static_cast<float>(n) : 0.f;
         mRwp = mpPattern->GetRw();
         mRp = mpPattern->GetR();
         mGraphTitle = mpPattern->GetName();
      }
      const std::lock_guard<std::mutex> lock(mGraphMutex);
      // A pattern without points has nothing to compute (its phases have no reflections).
      if (mpGraph != nullptr && n == 0)
         mpGraph->SetGraphData({}, {}, mpPattern->GetTThetaMin(), mpPattern->GetTThetaStep(), {},
                               mpPattern->GetClockPowderPatternPar(), mpPattern->IsBeingRefined());
      else if (mpGraph != nullptr)
      {
         std::vector<float> sigma = ToVector(mpPattern->GetPowderPatternVariance());
         for (float& s : sigma)
            s = s >= 0 ? std::sqrt(s) : 0.f;
         mpGraph->SetGraphData(ToVector(mpPattern->GetPowderPatternObs()),
                               ToVector(mpPattern->GetPowderPatternCalc()),
                               mpPattern->GetTThetaMin(), mpPattern->GetTThetaStep(), sigma,
                               mpPattern->GetClockPowderPatternPar(), mpPattern->IsBeingRefined());
      }
   }
   WXRefinableObj::SyncFromModel();
}

void WXPowderPattern::RefreshControls()
{
   // Main thread, which alone closes graphs: the graph cannot go between the two locks, and
   // neither lock is held while the other is taken.
   std::string title;
   {
      const GuiCacheLock lock(GuiCacheMutex());
      title = mGraphTitle;
   }
   if (WXPowderPatternGraph* graph = GetGraph())
      graph->GetParent()->SetLabel(title);
   WXRefinableObj::RefreshControls();
}

void WXPowderPattern::OnCommand(wxCommandEvent& event)
{
   const int id = event.GetId();
   int index = 0;
   while (index < kNbCommand && kIds[static_cast<size_t>(index)].GetId() != id)
      ++index;
   const auto command = static_cast<Command>(index);
   switch (command)
   {
   case Command::AddBackground:
      AddComponent(false);
      break;
   case Command::AddPhase:
      AddComponent(true);
      break;
   case Command::ShowGraph:
      ShowGraph();
      break;
   case Command::SaveText:
      SaveText();
      break;
   case Command::Simulate:
      Simulate();
      break;
   case Command::FitScaleR:
   case Command::FitScaleRw:
      if (GetGraph() == nullptr)
         return;
      ValidatePendingInput();
      if (command == Command::FitScaleR)
         mpPattern->FitScaleFactorForR();
      else
         mpPattern->FitScaleFactorForRw();
      SyncFromModel();
      break;
   case Command::ExcludedRegion:
      AddExcludedRegion();
      break;
   case Command::Neutron:
   case Command::XRays:
   case Command::Wavelength:
      SetRadiation(command);
      break;
   default:
      if (command >= Command::TubeFirst && command < Command::ExcludedRegion)
         SetRadiation(command);
      else
         Import(command);
   }
}

void WXPowderPattern::Import(Command command)
{
   for (const ImportItem& item : kImports)
   {
      if (item.command != command)
         continue;
      const std::optional<std::string> file =
          GetDialogs().GetOpenFile(this, "Choose a file", item.wildcard);
      if (!file)
         return;
      if (command == Command::Import2ThetaObsSigma)
         mpPattern->ImportPowderPattern2ThetaObsSigma(*file, 0);
      else if (command == Command::Import2ThetaObs)
         mpPattern->ImportPowderPattern2ThetaObs(*file, 0);
      else
         (mpPattern->*item.import)(*file);
      return;
   }
}

void WXPowderPattern::SaveText()
{
   ValidatePendingInput();
   const std::optional<std::string> file = GetDialogs().GetSaveFile(this, "Choose a file", "*.txt");
   if (!file)
      return;
   SaveTextFile(this, *file, [this](std::ostream& os) { mpPattern->PrintObsCalc(os); });
}

void WXPowderPattern::Simulate()
{
   ValidatePendingInput();
   const std::optional<float> min =
       AskNumber(this, "2Theta Min", "Enter minimum 2Theta (degrees)", "0");
   if (!min)
      return;
   const std::optional<float> max =
       AskNumber(this, "2Theta Max", "Enter maximum 2Theta (degrees)", "100");
   if (!max)
      return;
   const std::optional<std::string> count =
       GetDialogs().GetText(this, "Number of points", "Enter the number of points", "1000");
   if (!count)
      return;
   const long n = ParseLeadingLong(*count);
   if (n < 2 || n > kMaxNbPoint)
   {
      GetDialogs().ShowMessage(
          this, "The number of points must be between 2 and " + std::to_string(kMaxNbPoint) + ".",
          "Whooops", Dialogs::Icon::Exclamation);
      return;
   }
   mpPattern->SetPowderPatternPar(static_cast<float>(*min * kDegToRadF),
                                  static_cast<float>((*max - *min) / (n - 1) * kDegToRadF),
                                  static_cast<unsigned int>(n));
   CrystVector<float> obs(n);
   obs = 1.f;
   mpPattern->SetPowderPatternObs(obs);
   // The graph and the figures show the new pattern now.
   SyncFromModel();
}

void WXPowderPattern::AddComponent(bool crystalline)
{
   ValidatePendingInput();
   if (mpPattern->GetNbPowderPatternComponent() >= PowderPattern::kMaxNbComponent)
   {
      GetDialogs().ShowMessage(this,
                               "A powder pattern holds at most " +
                                   std::to_string(PowderPattern::kMaxNbComponent) + " components.",
                               "Whooops", Dialogs::Icon::Exclamation);
      return;
   }
   PowderPatternComponent* component = nullptr;
   if (crystalline)
   {
      int index = 0;
      Crystal* crystal =
          ChooseObjectFromRegistry(gAllCrystals, this, "Choose a Crystal Structure:", index);
      if (crystal == nullptr)
         return;
      auto* phase = new PowderPatternDiffraction;
      phase->SetCrystal(*crystal);
      component = phase;
   }
   else
      component = new PowderPatternBackground;
   mpPattern->AddPowderPatternComponent(*component);
   if (GetGraph() != nullptr)
      PrepareIfUsable();
   Layout();
}

void WXPowderPattern::ShowGraph()
{
   if (GetGraph() != nullptr)
      return;
   ValidatePendingInput();
   PrepareIfUsable();
   auto* frame =
       new wxFrame(this, wxID_ANY, mpPattern->GetName(), wxDefaultPosition, wxSize(500, 300));
   SetProgramIcon(frame);
   auto* graph = new WXPowderPatternGraph(frame, this);
   {
      const std::lock_guard<std::mutex> lock(mGraphMutex);
      mpGraph = graph;
   }
   frame->Show();
   frame->CreateStatusBar(2);
   SyncFromModel();
}

void WXPowderPattern::AddExcludedRegion()
{
   ValidatePendingInput();
   const std::optional<float> min =
       AskNumber(this, "Min 2Theta", "Enter Min 2Theta to exclude (degrees):", "0");
   if (!min)
      return;
   const std::optional<float> max =
       AskNumber(this, "Max 2Theta", "Enter Max 2Theta to exclude (degrees):", "5");
   if (!max || *max < *min)
      return;
   mpPattern->AddExcludedRegion(static_cast<float>(*min * kDegToRadF),
                                static_cast<float>(*max * kDegToRadF));
}

void WXPowderPattern::SetRadiation(Command command)
{
   ValidatePendingInput();
   if (command == Command::Neutron)
      mpPattern->SetRadiationType(0);
   else if (command == Command::XRays)
      mpPattern->SetRadiationType(1);
   else if (command == Command::Wavelength)
   {
      const std::optional<float> lambda =
          AskNumber(this, "new Wavelength)", "Enter new Wavelength (Angstroems)", "1");
      if (!lambda)
         return;
      mpPattern->SetWavelength(static_cast<float>(*lambda));
   }
   else
   {
      const int tube = static_cast<int>(command) - static_cast<int>(Command::TubeFirst);
      mpPattern->SetWavelength(std::string(kTubes[tube / 2]) + (tube % 2 ? "A1" : ""), 0.5f);
   }
   SyncFromModel();
}

} // namespace Varnex
