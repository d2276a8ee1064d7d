/*
 * Writes a run's trials as a space-separated text table: Open writes the header, WriteLine adds a
 * row and Close ends the file, each followed by CheckStream, which reports at most one failure per
 * opened file. WriteLine does not filter, so HistoryRecordsTrial has to be asked beforehand.
 */
#include "optim/OptimizationHistory.h"

#include <locale>

#include "core/InformUser.h"
#include "core/RefinableObj.h"

namespace Varnex
{

bool HistoryRecordsTrial(int choice, TrialOutcome outcome)
{
   switch (choice)
   {
   case HISTORY_NEW_BEST:
      return outcome == TrialOutcome::NewBest;
   case HISTORY_ACCEPTED:
      return outcome != TrialOutcome::Rejected;
   case HISTORY_ALL:
      return true;
   default:
      return false;
   }
}

void OptimizationHistory::Open(const std::string& fileName, RefinableObj& parList)
{
   Close();
   mFileName = fileName;
   mFailureReported = false;
   mFile.clear();
   mFile.open(fileName.c_str(), std::ios::out | std::ios::trunc);
   mFile.imbue(std::locale::classic());
   // Set even when the open failed: WriteLine then writes to a failed stream, which discards the
   // output, and Close still resets the state.
   mIsOpen = true;
   mFile << "Trial World Accept OverallCost ";
   for (long i = 0; i < parList.GetNbFreePar(); ++i)
      mFile << parList.GetFreePar(i).GetName() << " ";
   mFile << "\n";
   CheckStream();
}

void OptimizationHistory::WriteLine(long trial, unsigned long world, TrialOutcome outcome,
                                    float cost, RefinableObj& parList)
{
   if (!mIsOpen)
      return;
   mFile << trial << " " << world << " " << static_cast<int>(outcome) << " " << cost << " ";
   for (long i = 0; i < parList.GetNbFreePar(); ++i)
      mFile << " " << parList.GetFreePar(i).GetDisplayValue();
   mFile << "\n";
   CheckStream();
}

void OptimizationHistory::Close()
{
   if (!mIsOpen)
      return;
   mFile.close();
   // Closing flushes the buffered rows, so a full disk may show up only here.
   CheckStream();
   mIsOpen = false;
}

void OptimizationHistory::CheckStream()
{
   if (mFile || mFailureReported)
      return;
   mFailureReported = true;
   gInformUserHook("Could not write the optimization history file: " + mFileName);
}

} // namespace Varnex
