/*
 * Shows a single-crystal data set and turns menu choices into calls on it. A command typically
 * asks for its input through dialogs, changes the data, then calls SyncFromModel(), which has the
 * figures and crystal name read again. ReadModel() writes these into caches under GuiCacheMutex(),
 * and the controls are filled from the caches, so the reading may happen on a worker thread.
 * Cancelling a dialog ends a command before it changes the data. The constructor must create the
 * fields before its first synchronisation.
 */
#include "gui/objects/WXDiffractionSingleCrystal.h"

#include <iostream>

#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/thread.h>

#include "core/Angles.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringComponent.h"
#include "diffraction/DiffractionDataSingleCrystal.h"
#include "gui/ChooseObject.h"
#include "gui/Dialogs.h"
#include "gui/NumberText.h"
#include "gui/SaveTextFile.h"
#include "gui/WXField.h"
#include "gui/WXTextFields.h"
#include "gui/WindowIds.h"
#include "gui/objects/RadiationCommands.h"

namespace Varnex
{

namespace
{
using Command = WXDiffractionSingleCrystal::Command;
// The menu and the chooser button are given ids here because the constructor, the command table
// and the static id getters must all use the same values.
const WindowIdCounter kIdMenuRadiation;
const WindowIdCounter kIdCrystalButton;
} // namespace

// One table, built at first use, serves all windows of this class. Save and Import each appear
// twice, with the flag that selects the variant fixed in the entry's action.
const CommandTable<WXDiffractionSingleCrystal, Command>& WXDiffractionSingleCrystal::Commands()
{
   using Window = WXDiffractionSingleCrystal;
   using Table = CommandTable<Window, Command>;
   static const Table table = []
   {
      const int file = kIdMenuFile, radiation = kIdMenuRadiation.GetId();
      std::vector<Table::Entry> entries = {
          {file, "Save HKL Iobs Icalc (text)", [](Window& w, wxCommandEvent&) { w.Save(false); },
           Command::SaveIobsIcalc},
          {file, "Save HKL Fcalc (text)", [](Window& w, wxCommandEvent&) { w.Save(true); },
           Command::SaveFcalc},
          {file, "Simulation mode (generate HKL list)", Table::Call(&Window::Simulate),
           Command::Simulate},
          {file, "Import HKL Iobs", [](Window& w, wxCommandEvent&) { w.Import(false); },
           Command::ImportIobs},
          {file, "Import HKL Iobs Sigma", [](Window& w, wxCommandEvent&) { w.Import(true); },
           Command::ImportIobsSigma},
          // No reader of that format exists: the item is shown, greyed out.
          {.menu = file,
           .label = "Import Jana M91",
           .name = Command::ImportJanaM91,
           .enabled = false}};
      // The radiation entries share one action, which passes the chosen command on to
      // SetRadiation().
      AppendRadiationCommands<Window, Command>(entries, radiation,
                                               [](Window& w, Command c) { w.SetRadiation(c); });
      return Table(std::move(entries));
   }();
   return table;
}

int WXDiffractionSingleCrystal::GetId(Command command)
{
   // The crystal chooser is a button of the window, not a menu command.
   if (command == Command::CrystalButton)
      return kIdCrystalButton.GetId();
   return Commands().GetId(command);
}

int WXDiffractionSingleCrystal::GetRadiationMenuId()
{
   return kIdMenuRadiation.GetId();
}

// data must not be null: its radiation and resolution limit are used directly while the fields are
// built.
WXDiffractionSingleCrystal::WXDiffractionSingleCrystal(wxWindow* parent,
                                                       DiffractionDataSingleCrystal* data)
    : WXRefinableObj(parent, data), mpData(data)
{
   GetNameField()->SetForegroundColour(wxColour(255, 0, 0));
   WXCrystMenuBar& bar = GetMenuBar();
   bar.AddMenu("File", kIdMenuFile);
   bar.AddMenu("Radiation", kIdMenuRadiation.GetId());
   Commands().AddTo(bar);
   Commands().Bind(*this);
   Bind(
       wxEVT_BUTTON, [this](wxCommandEvent&) { ChooseCrystal(); }, kIdCrystalButton.GetId());

   // WXCreate() may return a window of another kind or none; the cast then gives null and no
   // radiation panel is added.
   if (auto* radiation = dynamic_cast<WXCrystObjBasic*>(data->GetRadiation().WXCreate(this)))
      AddChild(radiation);
   mpCrystalField = new WXFieldChoice(this, kIdCrystalButton.GetId(), "Crystal:", 300);
   AddChild(mpCrystalField);
   AddChild(
       new WXFieldPar<float>(this, "Max Sin(theta)/lambda:", -1, &data->MaxSinThetaOvLambda(), 50));
   wxBoxSizer* figures = AddRow();
   // The fields hold the addresses of the cached figures, not of values in the data, so they show
   // what ReadModel() last stored. The caches are members and live as long as the window.
   const std::pair<const char*, float*> figureFields[] = {
       {"Chi^2", &mChi2}, {"GoF", &mGoF}, {"Rwp", &mRwp}, {"Rp", &mRp}};
   for (const auto& [label, value] : figureFields)
   {
      // Chi^2 is recognised by its address and gets the wider field, 100 against 70 for the
      // others.
      auto* field = new WXFieldPar<float>(this, label, -1, value, value == &mChi2 ? 100 : 70);
      AddChild(field, figures);
   }
   // Must follow the creation of mpCrystalField, which RefreshControls() uses without a test for
   // null.
   SyncFromModel();
   Layout();
}

// A single lock covers the four reads, so they come from the same ReadModel() and not from two
// successive ones.
std::array<float, 4> WXDiffractionSingleCrystal::GetFigures() const
{
   const GuiCacheLock lock(GuiCacheMutex());
   return {mChi2, mGoF, mRwp, mRp};
}

// Committing a field touches controls, which belong to the main thread, so a call from a worker
// skips that step and goes straight to the reading.
void WXDiffractionSingleCrystal::SyncFromModel()
{
   if (wxIsMainThread())
      ValidatePendingInput();
   WXRefinableObj::SyncFromModel();
}

// The figures are computed before the lock is taken, so that a long calculation does not hold up a
// thread waiting for the caches. Without a crystal or observations the figures are 0, which does
// not mean a perfect fit.
void WXDiffractionSingleCrystal::ReadModel()
{
   if (mpData == nullptr)
      return;
   // Without a crystal there is nothing to compare the observations with.
   const bool comparable = mpData->HasCrystal() && mpData->HasObservedData();
   const float chi2 = comparable ? mpData->GetChi2() : 0.f;
   const long nbObs = mpData->GetIobs().GetNbElement();
   const float rw = comparable ? mpData->GetRw() : 0.f;
   const float r = comparable ? mpData->GetR() : 0.f;
   const GuiCacheLock lock(GuiCacheMutex());
   mChi2 = chi2;
   // Chi^2 per observation, with no allowance for refined parameters: 120 over 60 observations
   // gives 2. An empty list gives 0 instead of a division by zero.
   mGoF = nbObs > 0 ? chi2 / static_cast<float>(nbObs) : 0.f;
   mRwp = rw;
   mRp = r;
   mCrystalName = mpData->HasCrystal() ? mpData->GetCrystal().GetName() : std::string();
}

// An empty name, as cached when there is no crystal, leaves the field's text as it is.
void WXDiffractionSingleCrystal::RefreshControls()
{
   const std::string crystalName = CopyCached(mCrystalName);
   if (!crystalName.empty())
      mpCrystalField->SetValue(crystalName);
   WXRefinableObj::RefreshControls();
}

// The two listings are written differently: the data set opens the file itself for the observed
// and calculated intensities, while the structure factor details go through SaveTextFile(). The
// latter also prints the crystal's component list, to the console and not to the file.
void WXDiffractionSingleCrystal::Save(bool fcalc)
{
   ValidatePendingInput();
   const std::optional<std::string> file = GetDialogs().GetSaveFile(this, "Choose a file", "*.txt");
   if (!file)
      return;
   if (!fcalc)
   {
      mpData->SaveHKLIobsIcalc(*file);
      return;
   }
   SaveTextFile(this, *file, [this](std::ostream& os) { mpData->PrintFhklCalcDetail(os); });
   mpData->GetCrystal().GetScatteringComponentList().Print();
}

void WXDiffractionSingleCrystal::Simulate()
{
   ValidatePendingInput();
   const std::optional<std::string> theta =
       GetDialogs().GetText(this, "Theta Max", "Enter maximum Theta (degrees)", "50");
   if (!theta)
      return;
   const std::optional<float> thetaMax = ReadFieldFloat(*theta);
   if (!thetaMax)
      return;
   // The answer is the position in this list, 0 or 1, and is compared with 1 below; reordering the
   // texts would reverse their meaning.
   const std::optional<int> method = GetDialogs().GetChoice(
       this, "Choose method", "Choose method for Reflection generation",
       {"all reflections (keep Friedel&Bijvoet mates)", "only unique reflections"});
   if (!method)
      return;
   // The angle is typed in degrees and passed in radians: 50 becomes about 0.873. The second
   // argument is true for unique reflections only.
   mpData->GenHKLFullSpace(static_cast<float>(*thetaMax * kDegToRad),
                           *method == 1);
   // The figures follow the new reflection list now.
   SyncFromModel();
}

// File and count are both settled before the data set is touched, so a cancelled dialog or a count
// below 1 keeps the present reflections.
void WXDiffractionSingleCrystal::Import(bool withSigma)
{
   const std::optional<std::string> file =
       GetDialogs().GetOpenFile(this, "Choose file to import from", "*.*");
   if (!file)
      return;
   const std::optional<std::string> count = GetDialogs().GetText(
       this, "Number of reflections", "Enter The number of reflections to import", "50");
   if (!count)
      return;
   const long n = ParseLeadingLong(*count);
   if (n < 1)
   {
      GetDialogs().ShowMessage(this, "The number of reflections to import must be at least 1.",
                               "Whooops", Dialogs::Icon::Exclamation);
      return;
   }
   if (withSigma)
      mpData->ImportHklIobsSigma(*file, n, 0);
   else
      mpData->ImportHklIobs(*file, n, 0);
   SyncFromModel();
}

// Any command other than the three named ones is taken for a tube, so it must lie in the range
// that starts at TubeFirst.
void WXDiffractionSingleCrystal::SetRadiation(Command command)
{
   ValidatePendingInput();
   if (command == Command::Neutron)
      mpData->SetRadiationType(0);
   else if (command == Command::XRays)
      mpData->SetRadiationType(1);
   else if (command == Command::Wavelength)
   {
      const std::optional<std::string> lambda =
          GetDialogs().GetText(this, "new Wavelength)", "Enter new Wavelength (Angstroems)", "1");
      // Cancelling and typing something that is not a number both end here as nullopt and keep the
      // old wavelength.
      const std::optional<float> wavelength = lambda ? ReadFieldFloat(*lambda) : std::nullopt;
      if (!wavelength)
         return;
      mpData->SetWavelength(*wavelength);
   }
   else
   {
      // The offset picks the tube and its lines in the order of the enum: TubeFirst + 4 gives 4,
      // copper with both lines, and 5 gives its Ka1 alone.
      const int tube = static_cast<int>(command) - static_cast<int>(Command::TubeFirst);
      mpData->SetWavelength(TubeWavelengthName(tube), 0.5f);
   }
   SyncFromModel();
}

// Offers the crystals of the program-wide registry. The synchronisation afterwards fetches the
// name for the field, and the figures too if there are observed data, since ReadModel() needs both
// to compare.
void WXDiffractionSingleCrystal::ChooseCrystal()
{
   ValidatePendingInput();
   int index = 0;
   Crystal* crystal =
       ChooseObjectFromRegistry(gAllCrystals, this, "Choose a Crystal Structure:", index);
   if (crystal == nullptr)
      return;
   mpData->SetCrystal(*crystal);
   SyncFromModel();
}

} // namespace Varnex
