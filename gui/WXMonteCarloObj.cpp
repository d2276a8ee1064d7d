#include "gui/WXMonteCarloObj.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/thread.h>

#include "core/RefParType.h"
#include "core/RefinableObj.h"
#include "gui/Dialogs.h"
#include "gui/NumberText.h"
#include "gui/OptimizationRunner.h"
#include "optim/MonteCarloObj.h"

namespace Varnex
{

namespace
{
// An interactive run only moves the structure: these stay fixed, also after the run.
const std::array<const RefParType*, 9>& FixedDuringInteractiveRuns()
{
   static const std::array<const RefParType*, 9> types = {
       gParTypeUnitCell,           gParTypeScaleFactor,  gParTypeProfile,
       gParTypeAbsorption,         gParTypePolarization, gParTypeExtinction,
       gParTypeReflectionPosition, gParTypeBackground,   gParTypeRadiation};
   return types;
}

// A negative count asks for a goal cost; its size is the number of trials.
long TrialCountOf(long typed)
{
   return typed == LONG_MIN ? LONG_MAX : std::labs(typed);
}

// Parallel tempering ends on whole cycles, so a run may go past its count: the field shows 0
// then, since a negative count would ask the next run for a goal cost.
long NonNegative(long nbTrialLeft)
{
   return std::max(nbTrialLeft, 0L);
}
} // namespace

void WXFieldTrialCount::SetRunning(bool running)
{
   mIsRunning = running;
   mpControl->SetEditable(!running);
}

void WXFieldTrialCount::CommitEdit()
{
   if (!mIsRunning)
   {
      WXFieldPar<long>::CommitEdit();
      return;
   }
   RewriteControl();
   RefreshControls();
}

WXMonteCarloObj::WXMonteCarloObj(wxWindow* parent, MonteCarloObj* obj)
    : WXOptimizationObj(parent, obj), mpMonteCarloObj(obj)
{
   const auto addOption = [this](RefObjOpt& option)
   {
      if (auto* field =
              dynamic_cast<WXCrystObjBasic*>(option.WXCreate(static_cast<WXCrystObjBasic*>(this))))
      {
         AddChild(field);
         mRunLockedFields.push_back(field);
      }
   };
   const auto addLimits = [this](const char* maxLabel, float& max, const char* minLabel, float& min)
   {
      auto* row = new wxBoxSizer(wxHORIZONTAL);
      for (auto [label, value] : {std::pair{maxLabel, &max}, std::pair{minLabel, &min}})
      {
         auto* field = new WXFieldPar<float>(this, label, -1, value, 50);
         AddChildInRow(row, field);
         mRunLockedFields.push_back(field);
         mLimitFields.push_back(field);
      }
   };
   addOption(obj->GetAlgorithmOption());
   addOption(obj->GetTemperatureScheduleOption());
   addLimits("Temperature Max:", obj->GetTemperatureMax(),
             "Temperature Min:", obj->GetTemperatureMin());
   addOption(obj->GetAmplitudeScheduleOption());
   addLimits("Amplitude Max:", obj->GetAmplitudeMax(), "Amplitude Min:", obj->GetAmplitudeMin());
   addOption(obj->GetXMLAutoSaveOption());
   mpTrialCountField = new WXFieldTrialCount(this, "Number of trials to go:", -1, &mNbTrial, 70);
   AddChild(mpTrialCountField);
   SyncFromModel();
   Layout();
}

WXMonteCarloObj::~WXMonteCarloObj()
{
   if (mpMonteCarloObj == nullptr)
      return;
   if (GetOptimizationRunner().IsRunning(*mpMonteCarloObj))
      GetOptimizationRunner().StopAndWait();
   mpMonteCarloObj->WXDetach();
}

void WXMonteCarloObj::Detach()
{
   if (mpMonteCarloObj != nullptr && GetOptimizationRunner().IsRunning(*mpMonteCarloObj))
      GetOptimizationRunner().StopAndWait();
   const GuiCacheLock lock(GuiCacheMutex());
   mpMonteCarloObj = nullptr;
   // The limits are the optimiser's own floats.
   for (WXFieldPar<float>* field : mLimitFields)
      field->Detach();
}

void WXMonteCarloObj::AddChildInRow(wxBoxSizer* row, WXCrystObjBasic* field)
{
   AddChild(field);
   mpSizer->Detach(field);
   row->Add(field);
   if (mpSizer->GetItem(row) == nullptr)
      mpSizer->Add(row);
}

OptimizationObj* WXMonteCarloObj::GetOptimizationObj() const
{
   return mpMonteCarloObj;
}

void WXMonteCarloObj::RefreshTrialCount(long nbTrialToGo)
{
   if (!wxIsMainThread())
   {
      {
         const GuiCacheLock lock(GuiCacheMutex());
         mNbTrial = NonNegative(nbTrialToGo);
      }
      // A view asked for a drawing that only the run can make (the worker owns the model).
      if (GetOptimizationRunner().TakeDisplayUpdateRequest() && mpMonteCarloObj != nullptr)
         mpMonteCarloObj->UpdateDisplay();
   }
   mpTrialCountField->SyncFromModel();
   if (!wxIsMainThread())
      PostRefresh();
}

void WXMonteCarloObj::OnMenuRunOptimization(wxCommandEvent&)
{
   ValidatePendingInput();
   MonteCarloObj* obj = mpMonteCarloObj;
   if (obj == nullptr)
      return;
   // An empty search would run its whole count of trials on nothing, printing each one.
   if (obj->GetObjRegistry().GetNb() == 0)
   {
      GetDialogs().ShowMessage(this,
                               "\"" + obj->GetName() +
                                  "\" has nothing to optimize: add an object to it first "
                                  "(Optimized Objects > Add object to optimize).",
                               "Nothing to optimize", Dialogs::Icon::Exclamation);
      return;
   }
   OptimizationRunner& runner = GetOptimizationRunner();
   if (obj->IsOptimizing() || !runner.Claim())
   {
      GetDialogs().ShowMessage(this, "The optimization is already running !", "Huh ?",
                               Dialogs::Icon::Exclamation);
      return;
   }
   for (const RefParType* type : FixedDuringInteractiveRuns())
      obj->SetTypeFixed(type, true);
   obj->UpdateDisplay();

   float finalCost = 0;
   if (mNbTrial < 0)
   {
      mNbTrial = TrialCountOf(mNbTrial);
      mpTrialCountField->SyncFromModel();
      const std::optional<std::string> goal = GetDialogs().GetText(
          this, "Enter desired cost for the optimization to stop", "Goal Cost", ".20");
      if (goal)
         finalCost = ReadFieldFloat(*goal).value_or(0.0f);
   }
   LockFields(true);
   if (!runner.Launch(*obj, mNbTrial, finalCost,
                      [this](long nbTrialLeft) { OnRunEnded(nbTrialLeft); }))
   {
      LockFields(false);
      GetDialogs().ShowMessage(this, "Can't create optimization thread", "Error",
                               Dialogs::Icon::Error);
   }
}

void WXMonteCarloObj::LockFields(bool locked)
{
   // The run names its saves after the optimiser.
   mpNameField->Enable(!locked);
   for (WXCrystObjBasic* field : mRunLockedFields)
      field->Enable(!locked);
   mpTrialCountField->SetRunning(locked);
}

void WXMonteCarloObj::OnRunEnded(long nbTrialLeft)
{
   {
      const GuiCacheLock lock(GuiCacheMutex());
      mNbTrial = NonNegative(nbTrialLeft);
   }
   LockFields(false);
   SyncFromModel();
   // The worker's last refresh came while the objects were still being refined (a pattern may
   // then compute on integrated profiles): every window now shows the model as the stop file
   // holds it, the objects the run only used included.
   for (long i = 0; i < gTopRefinableObjs.GetNb(); ++i)
      gTopRefinableObjs.GetObject(i).UpdateDisplay();
}

} // namespace Varnex
