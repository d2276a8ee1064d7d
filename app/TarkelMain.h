#ifndef TARKEL_APP_TARKELMAIN_H
#define TARKEL_APP_TARKELMAIN_H

namespace Varnex
{

// Exit codes of the program.
enum TarkelExitCode
{
   kExitSuccess = 0,
   kExitUsage = 1,
   kExitFailure = 2,    // a load, a save or an optimisation failed
   kExitNoDisplay = 3, // the interactive road was asked for but there is no display
   kExitNotSaved = 4    // a second signal ended a batch run before its output was saved
};

struct CommandLineSettings;

// The interactive road: the windows, once the command line has been read and the "-i" files
// loaded; returns the exit code.
using InteractiveRoad = int (*)(const CommandLineSettings& settings, const char* programName);

// The whole program: reads the command line, loads the "-i" files, then takes the batch road
// (runs every optimisation object and saves everything) or the interactive one.
int TarkelMain(int argc, const char* const* argv, InteractiveRoad interactive);

// Runs every optimisation object five times on one shared trial count, then saves everything.
// SIGINT or SIGTERM stops the runs and the save follows; the code is then 128 + the signal. A
// second signal ends the program at once with kExitNotSaved, leaving no temporary file.
int RunBatch(long nbTrial, bool silent, float finalCost, const char* outputFile);

} // namespace Varnex

#endif
