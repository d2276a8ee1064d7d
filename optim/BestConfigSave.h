#ifndef VARNEX_OPTIM_BESTCONFIGSAVE_H
#define VARNEX_OPTIM_BESTCONFIGSAVE_H

#include <string>

#include "optim/TrialOutcome.h"

namespace Varnex
{

// Choices of the "Save Best Config Regularly" option.
enum BestConfigSaveChoice
{
   SAVE_NEVER = 0,
   SAVE_EVERY_DAY = 1,
   SAVE_EVERY_HOUR = 2,
   SAVE_EVERY_10MN = 3,
   SAVE_EVERY_NEW_BEST = 4
};

// Whether a trial with that outcome, at that many seconds into the run, calls for a save when
// the previous one was made at lastSave.
bool IsBestConfigSaveDue(int choice, double elapsedSeconds, double lastSave, TrialOutcome outcome);

// The name with every character but ASCII letters, digits, '-', '_' and '.' replaced by '_', and
// ".." and a leading '.' or '-' too, so that it names a plain file in the working directory.
std::string FileNameSafe(const std::string& name);

// Optimiser name + local time text + "-Cost-" + the cost with six decimals + ".xml", with
// nothing between them (the name made file-name safe first).
std::string BestConfigFileName(const std::string& optimizerName, const std::string& timeText,
                               float cost);

// The current local time formatted with strftime.
std::string LocalTimeText(const char* format);

} // namespace Varnex

#endif
