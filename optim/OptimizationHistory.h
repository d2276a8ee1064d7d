#ifndef VARNEX_OPTIM_OPTIMIZATIONHISTORY_H
#define VARNEX_OPTIM_OPTIMIZATIONHISTORY_H

#include <fstream>
#include <string>

#include "optim/TrialOutcome.h"

namespace Varnex
{

class RefinableObj;

// Choices of the "Save evolution of all parameters (for tests ONLY!!!)" option.
enum HistoryChoice
{
   HISTORY_NONE = 0,
   HISTORY_NEW_BEST = 1,
   HISTORY_ACCEPTED = 2,
   HISTORY_ALL = 3
};

// Whether a trial with that outcome gets a line.
bool HistoryRecordsTrial(int choice, TrialOutcome outcome);

// The history file of a run: a header naming the free parameters of the gathered list, then one
// line per recorded trial with their display values. A file that cannot be written is reported
// once per run through the inform-user hook, and its lines are lost.
class OptimizationHistory
{
public:
   // Replaces any earlier content.
   void Open(const std::string& fileName, RefinableObj& parList);
   bool IsOpen() const { return mIsOpen; }
   void WriteLine(long trial, unsigned long world, TrialOutcome outcome, float cost,
                  RefinableObj& parList);
   void Close();

private:
   void CheckStream();

   std::ofstream mFile;
   std::string mFileName;
   bool mIsOpen = false;
   bool mFailureReported = false;
};

} // namespace Varnex

#endif
