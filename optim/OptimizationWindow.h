#ifndef VARNEX_OPTIM_OPTIMIZATIONWINDOW_H
#define VARNEX_OPTIM_OPTIMIZATIONWINDOW_H

#include "core/ModelWindow.h"

namespace Varnex
{

class MonteCarloObj;
class RefinableObj;

// What an optimiser knows of its window; the GUI implements it, batch mode has none.
class OptimizationWindow : public ModelWindow
{
public:
   // Shows one more read-only "Optimized object:" line for a newly added object.
   virtual void AddOptimizedObjectLine(RefinableObj& obj) = 0;
};

// The window of a Monte-Carlo optimiser, which also shows the trials still to go.
class MonteCarloWindow : public OptimizationWindow
{
public:
   // Called from the run's own thread with the trials still to go; posts a refresh to the main
   // thread.
   virtual void RefreshTrialCount(long nbTrialToGo) = 0;
};

} // namespace Varnex

#endif
