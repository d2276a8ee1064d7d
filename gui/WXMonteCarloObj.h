#ifndef VARNEX_GUI_WXMONTECARLOOBJ_H
#define VARNEX_GUI_WXMONTECARLOOBJ_H

#include <vector>

#include "gui/WXOptimizationObj.h"
#include "gui/WXTextFields.h"
#include "optim/OptimizationWindow.h"

class wxBoxSizer;

namespace Varnex
{

class MonteCarloObj;

// The trials-to-go field: while a run counts the trials down it is read-only and a typed count
// is thrown away, since the run owns the count.
class WXFieldTrialCount : public WXFieldPar<long>
{
public:
   using WXFieldPar<long>::WXFieldPar;
   void SetRunning(bool running);
   void CommitEdit() override;

private:
   bool mIsRunning = false;
};

// The window of a Monte-Carlo optimiser: the generic optimisation window with the algorithm,
// its schedules and limits, the periodic-save option and the number of trials to go, and the
// run itself: "Run Optimization" starts the search on a worker thread and the window follows
// it. A negative number of trials asks for a goal cost: the run stops once the best cost is
// below it.
class WXMonteCarloObj : public WXOptimizationObj, public MonteCarloWindow
{
public:
   WXMonteCarloObj(wxWindow* parent, MonteCarloObj* obj);
   // A run of this optimiser is stopped and waited for first.
   ~WXMonteCarloObj() override;

   void SyncFromModel() override { WXOptimizationObj::SyncFromModel(); }
   void RequestEnable(bool enable) override { WXOptimizationObj::RequestEnable(enable); }
   // The optimiser is going away: its run is stopped and waited for, then forgotten.
   void Detach() override;
   void AddOptimizedObjectLine(RefinableObj& obj) override
   {
      WXOptimizationObj::AddOptimizedObjectLine(obj);
   }
   // Worker thread: copies the run's count into the field's cache and posts a refresh.
   void RefreshTrialCount(long nbTrialToGo) override;

   void OnMenuRunOptimization(wxCommandEvent& event) override;
   OptimizationObj* GetOptimizationObj() const override;
   MonteCarloObj* GetGlobalOptimObj() const { return mpMonteCarloObj; }

   WXFieldTrialCount& GetTrialCountField() const { return *mpTrialCountField; }

private:
   // The search's parameters must not change under a running search.
   void LockFields(bool locked);
   // The run's end, on the main thread.
   void OnRunEnded(long nbTrialLeft);
   void AddChildInRow(wxBoxSizer* row, WXCrystObjBasic* field);

   MonteCarloObj* mpMonteCarloObj;
   // Read and written on the main thread, and by the worker only through RefreshTrialCount
   // under the window cache lock.
   long mNbTrial = 100000000;
   WXFieldTrialCount* mpTrialCountField;
   std::vector<WXCrystObjBasic*> mRunLockedFields;
   std::vector<WXFieldPar<float>*> mLimitFields;
};

} // namespace Varnex

#endif
