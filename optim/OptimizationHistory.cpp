#include "optim/OptimizationHistory.h"

#include <locale>

#include "core/InformUser.h"
#include "core/RefinableObj.h"

namespace Varnex
{

bool HistoryRecordsTrial(int choice, int kind)
{
   switch (choice)
   {
   case HISTORY_NEW_BEST:
      return kind == 2;
   case HISTORY_ACCEPTED:
      return kind == 1 || kind == 2;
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
   mIsOpen = true;
   mFile << "Trial World Accept OverallCost ";
   for (long i = 0; i < parList.GetNbFreePar(); ++i)
      mFile << parList.GetFreePar(i).GetName() << " ";
   mFile << "\n";
   CheckStream();
}

void OptimizationHistory::WriteLine(long trial, unsigned long world, int kind, float cost,
                                    RefinableObj& parList)
{
   if (!mIsOpen)
      return;
   mFile << trial << " " << world << " " << kind << " " << cost << " ";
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
