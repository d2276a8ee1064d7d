/*
 * Decides when a run should save its best configuration and composes the file name. No state is
 * kept here: the caller remembers the time of its last save and passes it in, and it also supplies
 * the time text, for which LocalTimeText() reads the clock.
 */
#include "optim/BestConfigSave.h"

#include <cstdio>
#include <ctime>

namespace Varnex
{

bool IsBestConfigSaveDue(int choice, double elapsedSeconds, double lastSave, TrialOutcome outcome)
{
   // The timed choices ignore the outcome and need strictly more than their interval: with a last
   // save at 1200 s, the ten-minute choice is due only after 1800 s. An unknown choice never
   // saves.
   switch (choice)
   {
   case SAVE_EVERY_DAY:
      return elapsedSeconds - lastSave > 86400;
   case SAVE_EVERY_HOUR:
      return elapsedSeconds - lastSave > 3600;
   case SAVE_EVERY_10MN:
      return elapsedSeconds - lastSave > 600;
   case SAVE_EVERY_NEW_BEST:
      return outcome == TrialOutcome::NewBest;
   default:
      return false;
   }
}

std::string FileNameSafe(const std::string& name)
{
   std::string safe = name;
   for (char& c : safe)
   {
      const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
      if (!kept)
         c = '_';
   }
   // Only the first dot of a pair is replaced before searching again, so "a...b" becomes "a_..b"
   // and then "a__.b". Each pass removes a dot, so the loop ends.
   for (std::string::size_type pos = safe.find(".."); pos != std::string::npos;
        pos = safe.find(".."))
      safe[pos] = '_';
   // A leading '.' hides the file, a leading '-' makes it read as an option.
   if (!safe.empty() && (safe[0] == '.' || safe[0] == '-'))
      safe[0] = '_';
   return safe;
}

std::string BestConfigFileName(const std::string& optimizerName, const std::string& timeText,
                               float cost)
{
   // Large enough for the biggest float, whose 39 digits are followed by a point and six decimals.
   char costText[64];
   std::snprintf(costText, sizeof(costText), "-Cost-%f", cost);
   return FileNameSafe(optimizerName) + timeText + costText + ".xml";
}

std::string LocalTimeText(const char* format)
{
   const std::time_t now = std::time(nullptr);
   std::tm local{};
   localtime_r(&now, &local);
   char buffer[100];
   // strftime returns 0 and leaves the buffer unspecified when the text does not fit; building the
   // string from the count then gives an empty one.
   const std::size_t n = std::strftime(buffer, sizeof(buffer), format, &local);
   return std::string(buffer, n);
}

} // namespace Varnex
