#ifndef VARNEX_CORE_SAVEALL_H
#define VARNEX_CORE_SAVEALL_H

#include <functional>
#include <iosfwd>
#include <string>

namespace Varnex
{

// The outcome of a save: when it failed, the system's reason ("Permission denied", "No space
// left on device", ...).
class SaveResult
{
public:
   SaveResult() = default;
   static SaveResult Failure(const std::string& reason);
   bool IsOk() const { return mOk; }
   explicit operator bool() const { return mOk; }
   const std::string& GetReason() const { return mReason; }

private:
   bool mOk = true;
   std::string mReason;
};

// Saves the whole environment to a file and reports nothing: the caller says what failed.
// The XML persistence installs the full writer; until then only the root element is written.
using SaveAllFunction = SaveResult (*)(const std::string& fileName);
void SetSaveAllHook(SaveAllFunction hook);
SaveResult XMLCrystFileSaveAll(const std::string& fileName);

// "could not write "name": reason; any earlier file of that name is kept"
std::string SaveFailureText(const std::string& fileName, const SaveResult& result);

// Writes a file so that a failure or a crash at any moment leaves either the previous file or
// the new one complete. A symbolic link is followed to the file it names. A regular file (or a
// new one) is written to a temporary file beside it, created exclusively, flushed to disk, given
// the mode (and, where the system allows, the owner) of the file it replaces and renamed over
// it; a device or a FIFO is written in place; a folder is refused. An exception of `write`
// leaves no temporary file and passes through. A FIFO that no program opens for reading within
// kFifoReaderWaitSeconds is given up, so that a save never blocks for ever.
SaveResult WriteFileSafely(const std::string& fileName,
                           const std::function<void(std::ostream&)>& write);
constexpr int kFifoReaderWaitSeconds = 5;

// Removes the temporary file of the save in progress, if there is one: for a signal handler
// that ends the process during a save. Async-signal-safe.
void RemoveTemporaryOfSaveInProgress();

// The current UTC time formatted with strftime.
std::string UtcTimeText(const char* format);

} // namespace Varnex

#endif
