/*
 * Takes the program from its command line to its exit code. TarkelMain wraps RunRoads, which
 * parses the arguments, has the input files loaded during the parsing, then calls the interactive
 * function it was handed or goes on to RunBatch. Both roads work on the global registries of
 * objects. Exceptions are turned into kExitFailure in TarkelMain, which calls DeleteEnvironment
 * last, after either road.
 */
#include "app/TarkelMain.h"

#include <clocale>
#include <exception>
#include <iostream>
#include <new>

#include "app/BatchInterruption.h"
#include "app/CommandLine.h"
#include "core/ConfigurationRefused.h"
#include "core/RefinableObj.h"
#include "core/SaveAll.h"
#include "core/VarnexException.h"
#include "optim/OptimizationObj.h"
#include "xml/EnvironmentFile.h"

namespace Varnex
{

namespace
{
bool LoadInputFile(const std::string& fileName)
{
   // Before any run or edit: everything loaded is still in its files.
   const NothingToLoseScope nothingToLose;
   const XMLLoadResult result = XMLCrystFileLoadAll(fileName);
   if (!result.IsOk())
      std::cout << "Tarkel: could not load \"" << fileName << "\": " << result.GetMessage()
                << std::endl;
   return result.IsOk();
}

void RandomizeEveryOptimizer()
{
   for (long i = 0; i < gAllOptimizationObjs.GetNb(); ++i)
      gAllOptimizationObjs.GetObject(i).RandomStart();
}

int RunRoads(int argc, const char* const* argv, InteractiveRoad interactive)
{
   // Set before the parsing, so that C library conversions of numbers in arguments and files
   // expect a decimal point, not a comma.
   std::setlocale(LC_NUMERIC, "C");
   CommandLineSettings settings;
   switch (ParseCommandLine(argc, argv, LoadInputFile, settings))
   {
   case CommandLineStatus::Usage:
      PrintUsage();
      return kExitUsage;
   case CommandLineStatus::LoadFailed:
      return kExitFailure;
   case CommandLineStatus::Ok:
      break;
   }
   if (settings.mRandomize)
      RandomizeEveryOptimizer();
   // Tested before the check for an empty environment, because the windows may open with nothing
   // loaded.
   if (settings.mUseGui)
      return interactive(settings, argc > 0 ? argv[0] : "tarkel");
   // An empty environment saved over the output would only destroy an earlier result (a
   // forgotten "-i" before the input file, for one).
   if (gTopRefinableObjs.GetNb() == 0 && gAllOptimizationObjs.GetNb() == 0)
   {
      std::cout << "Tarkel: nothing was loaded (load a file with -i file.xml): nothing was run "
                   "and \""
                << settings.mOutputFile << "\" was not written" << std::endl;
      return kExitFailure;
   }
   return RunBatch(settings.mNbTrial, settings.mSilent, settings.mFinalCost,
                   settings.mOutputFile.c_str());
}
} // namespace

int RunBatch(long nbTrial, bool silent, float finalCost, const char* outputFile)
{
   const BatchInterruption interruption;
   // A count of zero skips the runs and goes straight to the save. The stop request is tested
   // before each run, so once it is set the remaining runs of this object and of those after it
   // are skipped.
   if (nbTrial != 0)
      for (long i = 0; i < gAllOptimizationObjs.GetNb(); ++i)
         for (int run = 0; run < 5 && !OptimizationObj::IsStopOfAllRunsRequested(); ++run)
            gAllOptimizationObjs.GetObject(i).RunSearch(nbTrial, silent, finalCost);
   if (const int signal = BatchInterruption::GetSignal())
      std::cout << "Tarkel: stopped by signal " << signal << "; saving what was found" << std::endl;
   const SaveResult saved = XMLCrystFileSaveAll(outputFile);
   if (!saved)
   {
      std::cout << "Tarkel: " << SaveFailureText(outputFile, saved) << std::endl;
      return kExitFailure;
   }
   std::cout << "End of Tarkel execution. Bye !" << std::endl;
   // Read again because a signal may arrive during the save, after the first reading. SIGINT (2)
   // gives 130.
   const int signal = BatchInterruption::GetSignal();
   return signal != 0 ? 128 + signal : kExitSuccess;
}

int TarkelMain(int argc, const char* const* argv, InteractiveRoad interactive)
{
   // Stays at failure unless RunRoads returns, so the handlers below need not set it.
   int code = kExitFailure;
   try
   {
      code = RunRoads(argc, argv, interactive);
   }
   catch (const VarnexException&)
   {
      // Already reported and saved when it was built.
   }
   catch (const ConfigurationRefused& refusal)
   {
      // A refusal, not a failure: nothing was changed that a save would keep.
      std::cout << "Tarkel: " << refusal.what() << std::endl;
   }
   catch (const std::bad_alloc&)
   {
      // Building the object is what reports and saves; it is not thrown. This handler must stand
      // before that of std::exception, a base of std::bad_alloc.
      const VarnexException report("Tarkel: the computer ran out of memory; the work was "
                                   "abandoned");
   }
   catch (const std::exception& e)
   {
      const VarnexException report(std::string("Tarkel: unexpected failure: ") + e.what());
   }
   DeleteEnvironment();
   return code;
}

} // namespace Varnex
