/*
 * Presents a powder pattern with menus to import or simulate data, add components, choose the
 * radiation and fit scales, with fields for corrections and agreement figures, and with an
 * optional graph in its own frame. Commands change the pattern, and several then call
 * SyncFromModel, whose ReadModel step prepares the pattern, caches the figures under the GUI cache
 * lock and hands the curves to an open graph. RefreshControls later brings cached values to the
 * controls. A sync may run off the main thread, so the graph pointer is read and changed only
 * under mGraphMutex.
 */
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
#include "gui/objects/RadiationCommands.h"
#include "gui/objects/WXPowderPatternGraph.h"

namespace Varnex
{

namespace
{
const WindowIdCounter kIdMenuComponents;
const WindowIdCounter kIdMenuRadiation;
const WindowIdCounter kIdMenuPattern;
// More points than any diffractometer records; a larger count is a typing error.
constexpr long kMaxNbPoint = 1000000;

using Command = WXPowderPattern::Command;

// One import command. A new format needs a Command value and an entry in kImports; the menu is
// filled from that table.
struct ImportItem
{
   Command command;
   const char* text;
   const char* wildcard;
   // A plain function pointer, so an importer that takes a further argument can be wrapped in a
   // lambda without captures.
   void (*read)(PowderPattern&, const std::string&);
};
// Turns an importer given as a template argument into a plain function of the type that ImportItem
// stores, one instance per importer.
template <void (PowderPattern::*import)(const std::string&)>
void Read(PowderPattern& pattern, const std::string& file)
{
   (pattern.*import)(file);
}
const ImportItem kImports[] = {
    {Command::ImportFullprof, "Import Fullprof Pattern", "*.*",
     Read<&PowderPattern::ImportPowderPatternFullprof>},
    {Command::ImportPSI, "Import PSI(DMC) Pattern", "*.*",
     Read<&PowderPattern::ImportPowderPatternPSI_DMC>},
    {Command::ImportILL, "Import ILL(D1A-D1B) Pattern (D1A5)", "*.*",
     Read<&PowderPattern::ImportPowderPatternILL_D1AD2B>},
    {Command::ImportXdd, "Import Xdd Pattern", "*.xdd",
     Read<&PowderPattern::ImportPowderPatternXdd>},
    {Command::ImportCPI, "Import Sietronics CPI Pattern", "*.cpi",
     Read<&PowderPattern::ImportPowderPatternSietronicsCPI>},
    {Command::ImportFullprof4, "Import FullProf format #4", "*.*",
     Read<&PowderPattern::ImportPowderPatternFullprof4>},
    {Command::ImportLLBG42, "Import Multi-Detector Format (LLB G42)", "*.*",
     Read<&PowderPattern::ImportPowderPatternMultiDetectorLLBG42>},
    {Command::Import2ThetaObsSigma, "Import 2Theta-Obs-Sigma Pattern", "*.*",
     [](PowderPattern& pattern, const std::string& file)
     { pattern.ImportPowderPattern2ThetaObsSigma(file, 0); }},
    {Command::Import2ThetaObs, "Import 2Theta-Obs Pattern", "*.*",
     [](PowderPattern& pattern, const std::string& file)
     { pattern.ImportPowderPattern2ThetaObs(file, 0); }},
};

std::vector<float> ToVector(const CrystVector<float>& v)
{
   // Copies the elements, so the caller's vector does not change when the pattern is computed
   // again. No elements give an empty vector.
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

const CommandTable<WXPowderPattern, Command>& WXPowderPattern::Commands()
{
   using Table = CommandTable<WXPowderPattern, Command>;
   // The lambda runs once, on the first call. Later calls return the same table, so GetId agrees
   // with the ids in the menus.
   static const Table table = []
   {
      const int data = kIdMenuFile, components = kIdMenuComponents.GetId(),
                radiation = kIdMenuRadiation.GetId(), pattern = kIdMenuPattern.GetId();
      std::vector<Table::Entry> entries = {
          {data, "Save spectrum (text)", Table::Call(&WXPowderPattern::SaveText),
           Command::SaveText},
          {data, "Simulation mode (no obs. spectrum)", Table::Call(&WXPowderPattern::Simulate),
           Command::Simulate}};
      // The handler keeps a reference to its item. That is sound because the items are elements of
      // kImports, which lives as long as the program.
      for (const ImportItem& item : kImports)
         entries.push_back({data, item.text,
                            [&item](WXPowderPattern& w, wxCommandEvent&)
                            { w.Import(item.wildcard, item.read); },
                            item.command});
      // This entry carries only a menu, a label and an id; no handler is given for it here.
      entries.push_back({.menu = kIdMenuParameters, .label = "Fix all", .id = kIdFixAll});
      entries.push_back({components, "Add Interpolated Background",
                         [](WXPowderPattern& w, wxCommandEvent&) { w.AddComponent(false); },
                         Command::AddBackground});
      entries.push_back({components, "Add Crystalline Phase",
                         [](WXPowderPattern& w, wxCommandEvent&) { w.AddComponent(true); },
                         Command::AddPhase});
      // The radiation commands share one handler, which tells them apart by the Command value it
      // receives.
      AppendRadiationCommands<WXPowderPattern, Command>(
          entries, radiation, [](WXPowderPattern& w, Command c) { w.SetRadiation(c); });
      entries.push_back(
          {pattern, "Show Graph", Table::Call(&WXPowderPattern::ShowGraph), Command::ShowGraph});
      entries.push_back({pattern, "Fit Scale for R",
                         [](WXPowderPattern& w, wxCommandEvent&) { w.FitScale(false); },
                         Command::FitScaleR});
      entries.push_back({pattern, "Fit Scale for Rw",
                         [](WXPowderPattern& w, wxCommandEvent&) { w.FitScale(true); },
                         Command::FitScaleRw});
      entries.push_back({pattern, "Add 2Theta excluded region",
                         Table::Call(&WXPowderPattern::AddExcludedRegion),
                         Command::ExcludedRegion});
      return Table(std::move(entries));
   }();
   return table;
}

int WXPowderPattern::GetId(Command command)
{
   return Commands().GetId(command);
}

std::array<int, 5> WXPowderPattern::GetMenuIds()
{
   // The same order in which the constructor adds the menus to the bar.
   return {kIdMenuFile, kIdMenuParameters, kIdMenuComponents.GetId(), kIdMenuRadiation.GetId(),
           kIdMenuPattern.GetId()};
}

WXPowderPattern::WXPowderPattern(wxWindow* parent, PowderPattern* pattern)
    : WXRefinableObj(parent, pattern), mpPattern(pattern)
{
   GetNameField()->SetForegroundColour(wxColour(255, 0, 0));
   WXCrystMenuBar& bar = GetMenuBar();
   bar.AddMenu("Data", kIdMenuFile);
   bar.AddMenu("Parameters", kIdMenuParameters);
   bar.AddMenu("Components", kIdMenuComponents.GetId());
   bar.AddMenu("Radiation", kIdMenuRadiation.GetId());
   bar.AddMenu("Pattern", kIdMenuPattern.GetId());
   // Comes after the menus are added, since each entry names the menu it goes into.
   Commands().AddTo(bar);
   Commands().Bind(*this);

   // WXCreate returns a general window, and the cast gives null when there is none of the expected
   // kind; the row is then left out.
   if (auto* radiation = dynamic_cast<WXCrystObjBasic*>(pattern->GetRadiation().WXCreate(this)))
      AddChild(radiation);
   wxBoxSizer* corrections = AddRow();
   // The first text is only shown. The second is the name by which the pattern looks up its
   // parameter, so it must match the model's name exactly.
   const std::pair<const char*, const char*> corrFields[] = {
       {"2theta zero:", "2Theta0"},
       {"2theta displacement:", "2ThetaDispl"},
       {"2theta transparency:", "2ThetaTransp"}};
   for (const auto& [label, name] : corrFields)
   {
      if (WXCrystObjBasic* field = ParField(this, *pattern->GetPar(name), label, 90))
         AddChild(field, corrections);
   }
   // This field works on the pattern's own value through its address, unlike the figures below,
   // which point at copies held by the window.
   AddChild(new WXFieldPar<float>(this, "Max Sin(theta)/lambda:", -1,
                                  &pattern->MaxSinThetaOvLambda(), 50));
   wxBoxSizer* figures = AddRow();
   const std::pair<const char*, float*> figureFields[] = {
       {"Chi^2", &mChi2}, {"GoF", &mGoF}, {"Rwp", &mRwp}, {"Rp", &mRp}};
   for (const auto& [label, value] : figureFields)
   {
      // Chi^2 is not divided by the number of points and can grow large, so its field is 100 wide
      // and the others 70.
      auto* field = new WXFieldPar<float>(this, label, -1, value, value == &mChi2 ? 100 : 70);
      AddChild(field, figures);
   }
   mpComponentList =
       dynamic_cast<WXCrystObjBasic*>(pattern->GetPowderPatternComponentRegistry().WXCreate(this));
   if (mpComponentList != nullptr)
      AddChild(mpComponentList);
   // The first sync waits until the fields and the component list exist.
   SyncFromModel();
   Layout();
}

WXPowderPattern::~WXPowderPattern()
{
   // Keeps a sync on another thread from handing data to the graph while the window lets go of it.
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
   // Drops the pointer without deleting the graph. From then on GetGraph gives null and ShowGraph
   // can open a new one.
   const std::lock_guard<std::mutex> lock(mGraphMutex);
   mpGraph = nullptr;
}

WXPowderPatternGraph* WXPowderPattern::GetGraph() const
{
   // The lock covers only the read. The pointer can be used afterwards on the main thread, since
   // no other thread closes graphs.
   const std::lock_guard<std::mutex> lock(mGraphMutex);
   return mpGraph;
}

void WXPowderPattern::SyncFromModel()
{
   // Typed text belongs to the controls, which only the main thread may touch; a sync on another
   // thread leaves it alone.
   if (wxIsMainThread())
      ValidatePendingInput();
   WXRefinableObj::SyncFromModel();
}

void WXPowderPattern::ReadModel()
{
   if (mpPattern == nullptr)
      return;
   // Prepared before the figures and curves are read, so that they belong to the pattern's present
   // state.
   PrepareIfUsable();
   const float chi2 = mpPattern->GetChi2();
   const unsigned int n = mpPattern->GetNbPoint();
   {
      const GuiCacheLock lock(GuiCacheMutex());
      mChi2 = chi2;
      // A Chi^2 of 1500 over 1000 points gives 1.5. Without points the result is 0 instead of a
      // division by zero.
      mGoF = n > 0 ? chi2 / static_cast<float>(n) : 0.f;
      mRwp = mpPattern->GetRw();
      mRp = mpPattern->GetR();
      // Cached because this may run off the main thread; RefreshControls sets the frame's title
      // from it.
      mGraphTitle = mpPattern->GetName();
   }
   // Held until the data are handed over, so a graph being closed waits in ForgetGraph for
   // SetGraphData to return.
   const std::lock_guard<std::mutex> lock(mGraphMutex);
   // A pattern without points has nothing to compute (its phases have no reflections).
   if (mpGraph != nullptr && n == 0)
      mpGraph->SetGraphData({}, {}, mpPattern->GetTThetaMin(), mpPattern->GetTThetaStep(), {},
                            mpPattern->GetClockPowderPatternPar(), mpPattern->IsBeingRefined());
   else if (mpGraph != nullptr)
   {
      std::vector<float> sigma = ToVector(mpPattern->GetPowderPatternVariance());
      // The square root turns a variance into a sigma: 25 becomes 5. A negative or NaN variance
      // fails the test and gives 0, so no NaN reaches the graph.
      for (float& s : sigma)
         s = s >= 0 ? std::sqrt(s) : 0.f;
      mpGraph->SetGraphData(ToVector(mpPattern->GetPowderPatternObs()),
                            ToVector(mpPattern->GetPowderPatternCalc()), mpPattern->GetTThetaMin(),
                            mpPattern->GetTThetaStep(), sigma,
                            mpPattern->GetClockPowderPatternPar(), mpPattern->IsBeingRefined());
   }
}

void WXPowderPattern::RefreshControls()
{
   // Main thread, which alone closes graphs: the graph cannot go between the two locks, and
   // neither lock is held while the other is taken.
   const std::string title = CopyCached(mGraphTitle);
   // The parent is the frame made in ShowGraph, so its title follows when the pattern is renamed.
   if (WXPowderPatternGraph* graph = GetGraph())
      graph->GetParent()->SetLabel(title);
   WXRefinableObj::RefreshControls();
}

void WXPowderPattern::FitScale(bool weighted)
{
   // Without an open graph the command does nothing.
   if (GetGraph() == nullptr)
      return;
   ValidatePendingInput();
   if (weighted)
      mpPattern->FitScaleFactorForRw();
   else
      mpPattern->FitScaleFactorForR();
   SyncFromModel();
}

void WXPowderPattern::Import(const char* wildcard, void (*read)(PowderPattern&, const std::string&))
{
   const std::optional<std::string> file =
       GetDialogs().GetOpenFile(this, "Choose a file", wildcard);
   // A cancelled dialog gives no file and leaves the pattern as it was. The wildcard and the
   // reader come from the same ImportItem.
   if (file)
      read(*mpPattern, *file);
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
   // At least two points are needed because the step below divides by n - 1. The test also keeps
   // negative counts from the cast to unsigned.
   if (n < 2 || n > kMaxNbPoint)
   {
      GetDialogs().ShowMessage(
          this, "The number of points must be between 2 and " + std::to_string(kMaxNbPoint) + ".",
          "Whooops", Dialogs::Icon::Exclamation);
      return;
   }
   // n points span n - 1 steps: 0 to 100 degrees with 1001 points gives a step of 0.1 degree,
   // passed on in radians as about 0.001745.
   mpPattern->SetPowderPatternPar(static_cast<float>(*min * kDegToRadF),
                                  static_cast<float>((*max - *min) / (n - 1) * kDegToRadF),
                                  static_cast<unsigned int>(n));
   // A simulation has no measured data, so the observed value is 1 at each of the n points, the
   // same count as set just above.
   CrystVector<float> obs(n);
   obs = 1.f;
   mpPattern->SetPowderPatternObs(obs);
   // The graph and the figures show the new pattern now.
   SyncFromModel();
}

void WXPowderPattern::AddComponent(bool crystalline)
{
   ValidatePendingInput();
   // Tested before anything is created or chosen, so a full pattern costs the user no further
   // dialog.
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
      // Created only after a crystal is chosen, so a cancel leaves nothing to free.
      auto* phase = new PowderPatternDiffraction;
      phase->SetCrystal(*crystal);
      component = phase;
   }
   else
      component = new PowderPatternBackground;
   // This window does not delete the component; from here on it is reached through the pattern.
   mpPattern->AddPowderPatternComponent(*component);
   // With an open graph the pattern is prepared at once; otherwise that waits until the next sync,
   // which prepares it in ReadModel.
   if (GetGraph() != nullptr)
      PrepareIfUsable();
   Layout();
}

void WXPowderPattern::ShowGraph()
{
   // One graph per window: a second command leaves the open one as it is.
   if (GetGraph() != nullptr)
      return;
   ValidatePendingInput();
   PrepareIfUsable();
   // As a child of this window, the frame is destroyed together with it.
   auto* frame =
       new wxFrame(this, wxID_ANY, mpPattern->GetName(), wxDefaultPosition, wxSize(500, 300));
   SetProgramIcon(frame);
   // The graph is fully built before its pointer is published under the lock, so a sync on another
   // thread cannot reach a half-built one.
   auto* graph = new WXPowderPatternGraph(frame, this);
   {
      const std::lock_guard<std::mutex> lock(mGraphMutex);
      mpGraph = graph;
   }
   frame->Show();
   frame->CreateStatusBar(2);
   // Gives the new graph its first curves, since ReadModel hands data over only once mpGraph is
   // set.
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
   // A cancel or a reversed range adds nothing, while equal bounds are accepted. The suggested 0
   // and 5 degrees are passed on as 0 and about 0.0873 radians.
   if (!max || *max < *min)
      return;
   mpPattern->AddExcludedRegion(static_cast<float>(*min * kDegToRadF),
                                static_cast<float>(*max * kDegToRadF));
}

void WXPowderPattern::SetRadiation(Command command)
{
   ValidatePendingInput();
   // The pattern takes the radiation as a number: 0 for neutrons, 1 for X-rays.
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
      // The tube commands follow TubeFirst without a gap, so the distance from it is the tube's
      // index: the third one gives 2. This branch takes each command not handled above, so a new
      // command that is no tube needs its own test before it.
      const int tube = static_cast<int>(command) - static_cast<int>(Command::TubeFirst);
      mpPattern->SetWavelength(TubeWavelengthName(tube), 0.5f);
   }
   // Reached after each actual change; a cancelled wavelength prompt has already returned.
   SyncFromModel();
}

} // namespace Varnex
