/*
 * Prints the message of each exception as it is built, then saves the environment unless the
 * refusal tag, a live scope on this thread or a save already running prevents it.
 */
#include "core/VarnexException.h"

#include <atomic>
#include <filesystem>
#include <iostream>

#include "core/SaveAll.h"

namespace Varnex
{

namespace
{
// Keeps an exception raised inside the emergency save from starting another save.
std::atomic<bool> gSaveInProgress{false};
// A depth, not a flag, so that the end of an inner scope leaves the outer one in force.
thread_local int gNothingToLoseDepth = 0;

void Report(const std::string& message)
{
   std::cout << "Tarkel exception thrown!!" << std::endl;
   std::cout << "  Message: " << message << std::endl;
}
} // namespace

NothingToLoseScope::NothingToLoseScope()
{
   ++gNothingToLoseDepth;
}

NothingToLoseScope::~NothingToLoseScope()
{
   --gNothingToLoseDepth;
}

std::string EmergencySaveFileName()
{
   const std::string stem = "Varnex" + UtcTimeText("%Y-%m-%d_%H-%M-%S");
   std::string name = stem + ".xml";
   for (int i = 2; std::filesystem::exists(name); ++i)
      name = stem + "-" + std::to_string(i) + ".xml";
   return name;
}

VarnexException::VarnexException(const std::string& message, InputRefused) : mMessage(message)
{
   Report(message);
}

VarnexException::VarnexException(const std::string& message) : mMessage(message)
{
   Report(message);
   bool expected = false;
   // The depth is tested first: claiming the flag and then returning would leave it set and block
   // every later save.
   if (gNothingToLoseDepth > 0 || !gSaveInProgress.compare_exchange_strong(expected, true))
      return;
   const std::string fileName = EmergencySaveFileName();
   std::cout << "Attempting to save Tarkel environment to file:" << fileName << std::endl;
   // Remains the result if the save throws; swallowing that lets construction finish, so the
   // original exception is still thrown.
   SaveResult saved = SaveResult::Failure("the save raised an exception");
   try
   {
      saved = XMLCrystFileSaveAll(fileName);
   }
   catch (...)
   {
   }
   if (!saved)
      std::cout << "Sorry, failed to save Tarkel environment: " << saved.GetReason() << std::endl;
   gSaveInProgress = false;
}

} // namespace Varnex
