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

namespace Varnex
{

namespace
{
using Command = WXDiffractionSingleCrystal::Command;
constexpr int kNbCommand = static_cast<int>(Command::CrystalButton) + 1;
const std::array<WindowIdCounter, kNbCommand> kIds{};
const WindowIdCounter kIdMenuRadiation;
const char* const kTubes[] = {"Ag", "Mo", "Cu", "Fe", "Cr"};

int IdOf(Command c)
{
   return kIds.at(static_cast<size_t>(c)).GetId();
}
} // namespace

int WXDiffractionSingleCrystal::GetId(Command command)
{
   return IdOf(command);
}

int WXDiffractionSingleCrystal::GetRadiationMenuId()
{
   return kIdMenuRadiation.GetId();
}

WXDiffractionSingleCrystal::WXDiffractionSingleCrystal(wxWindow* parent,
                                                       DiffractionDataSingleCrystal* data)
    : WXRefinableObj(parent, data), mpData(data)
{
   GetNameField()->SetForegroundColour(wxColour(255, 0, 0));
   WXCrystMenuBar& bar = GetMenuBar();
   bar.AddMenu("File", kIdMenuFile);
   const std::pair<Command, const char*> fileItems[] = {
       {Command::SaveIobsIcalc, "Save HKL Iobs Icalc (text)"},
       {Command::SaveFcalc, "Save HKL Fcalc (text)"},
       {Command::Simulate, "Simulation mode (generate HKL list)"},
       {Command::ImportIobs, "Import HKL Iobs"},
       {Command::ImportIobsSigma, "Import HKL Iobs Sigma"},
       {Command::ImportJanaM91, "Import Jana M91"}};
   for (const auto& [command, text] : fileItems)
      bar.AddMenuItem(kIdMenuFile, IdOf(command), text);
   // No reader of that format exists: the item is shown, greyed out.
   bar.GetMenu(kIdMenuFile).Enable(IdOf(Command::ImportJanaM91), false);
   bar.AddMenu("Radiation", kIdMenuRadiation.GetId());
   bar.AddMenuItem(kIdMenuRadiation.GetId(), IdOf(Command::Neutron), "Neutron");
   bar.AddMenuItem(kIdMenuRadiation.GetId(), IdOf(Command::XRays), "X-Rays");
   bar.AddMenuItem(kIdMenuRadiation.GetId(), IdOf(Command::Wavelength), "Monochromatic Wavelength");
   for (int t = 0; t < 5; ++t)
      for (int alpha1Only = 0; alpha1Only < 2; ++alpha1Only)
         bar.AddMenuItem(
             kIdMenuRadiation.GetId(),
             IdOf(static_cast<Command>(static_cast<int>(Command::TubeFirst) + 2 * t + alpha1Only)),
             std::string("X-Ray Tube ") + kTubes[t] + (alpha1Only ? " Ka1" : " Ka12"));
   for (int i = 0; i < kNbCommand; ++i)
      if (i != static_cast<int>(Command::ImportJanaM91))
      {
         Bind(wxEVT_MENU, &WXDiffractionSingleCrystal::OnCommand, this,
              kIds[static_cast<size_t>(i)].GetId());
      }
   Bind(wxEVT_BUTTON, &WXDiffractionSingleCrystal::OnCommand, this, IdOf(Command::CrystalButton));

   if (auto* radiation = dynamic_cast<WXCrystObjBasic*>(data->GetRadiation().WXCreate(this)))
      AddChild(radiation);
   mpCrystalField = new WXFieldChoice(this, IdOf(Command::CrystalButton), "Crystal:", 300);
   AddChild(mpCrystalField);
   AddChild(
       new WXFieldPar<float>(this, "Max Sin(theta)/lambda:", -1, &data->MaxSinThetaOvLambda(), 50));
   wxBoxSizer* figures = AddRow();
   const std::pair<const char*, float*> figureFields[] = {
       {"Chi^2", &mChi2}, {"GoF", &mGoF}, {"Rwp", &mRwp}, {"Rp", &mRp}};
   for (const auto& [label, value] : figureFields)
   {
      auto* field = new WXFieldPar<float>(this, label, -1, value, value == &mChi2 ? 100 : 70);
      AddChild(field, figures);
   }
   SyncFromModel();
   Layout();
}

std::array<float, 4> WXDiffractionSingleCrystal::GetFigures() const
{
   const GuiCacheLock lock(GuiCacheMutex());
   return {mChi2, mGoF, mRwp, mRp};
}

void WXDiffractionSingleCrystal::SyncFromModel()
{
   const bool isMain = wxIsMainThread();
   if (isMain)
      ValidatePendingInput();
   if (mpData != nullptr && !(isMain && mpData->IsBeingRefined()))
   {
      // Without a crystal there is nothing to compare the observations with.
      const bool comparable = mpData->HasCrystal() && mpData->HasObservedData();
      const float chi2 = comparable ? mpData->GetChi2() : 0.f;
      const long nbObs = mpData->GetIobs().GetNbElement();
      const float rw = comparable ? mpData->GetRw() : 0.f;
      const float r = comparable ? mpData->GetR() : 0.f;
      const GuiCacheLock lock(GuiCacheMutex());
      mChi2 = chi2;
      mGoF = nbObs > 0 ? chi2 / static_cast<float>(nbObs) : 0.f;
      mRwp = rw;
      mRp = r;
      mCrystalName = mpData->HasCrystal() ? mpData->GetCrystal().GetName() : std::string();
   }
   WXRefinableObj::SyncFromModel();
}

void WXDiffractionSingleCrystal::RefreshControls()
{
   {
      const GuiCacheLock lock(GuiCacheMutex());
      if (!mCrystalName.empty())
         mpCrystalField->SetValue(mCrystalName);
   }
   WXRefinableObj::RefreshControls();
}

void WXDiffractionSingleCrystal::OnCommand(wxCommandEvent& event)
{
   int index = 0;
   while (index < kNbCommand && kIds[static_cast<size_t>(index)].GetId() != event.GetId())
      ++index;
   const auto command = static_cast<Command>(index);
   switch (command)
   {
   case Command::SaveIobsIcalc:
      Save(false);
      break;
   case Command::SaveFcalc:
      Save(true);
      break;
   case Command::Simulate:
      Simulate();
      break;
   case Command::ImportIobs:
      Import(false);
      break;
   case Command::ImportIobsSigma:
      Import(true);
      break;
   case Command::CrystalButton:
      ChooseCrystal();
      break;
   case Command::ImportJanaM91:
      break;
   default:
      SetRadiation(command);
   }
}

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
   const std::optional<int> method = GetDialogs().GetChoice(
       this, "Choose method", "Choose method for Reflection generation",
       {"all reflections (keep Friedel&Bijvoet mates)", "only unique reflections"});
   if (!method)
      return;
   mpData->GenHKLFullSpace(static_cast<float>(*thetaMax * kDegToRad),
                           *method == 1);
   // The figures follow the new reflection list now.
   SyncFromModel();
}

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
      const std::optional<float> wavelength = lambda ? ReadFieldFloat(*lambda) : std::nullopt;
      if (!wavelength)
         return;
      mpData->SetWavelength(*wavelength);
   }
   else
   {
      const int tube = static_cast<int>(command) - static_cast<int>(Command::TubeFirst);
      mpData->SetWavelength(std::string(kTubes[tube / 2]) + (tube % 2 ? "A1" : ""), 0.5f);
   }
   SyncFromModel();
}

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
