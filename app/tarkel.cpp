/*
 * Starts the program with its windows available: main passes RunWindows to TarkelMain, which calls
 * it only when the settings ask for the interactive mode, and RunWindows turns the outcome into an
 * exit code.
 */
#include <iostream>

#include "app/CommandLine.h"
#include "app/TarkelMain.h"
#include "gui/program/InteractiveStart.h"

namespace
{
int RunWindows(const Varnex::CommandLineSettings& settings, const char* programName)
{
   // The About box opens at start unless Fourier maps were asked for.
   switch (Varnex::RunInteractive(programName, !settings.mLoadFourierMaps,
                                  settings.mFourierMapFiles))
   {
   case Varnex::InteractiveOutcome::Closed:
      return Varnex::kExitSuccess;
   // Leaves the switch for the message and kExitNoDisplay below.
   case Varnex::InteractiveOutcome::NoDisplay:
      break;
   }
   std::cout << "Tarkel: the interactive mode needs a display (DISPLAY is not set or cannot be "
                "opened); use --nogui to run without windows"
             << std::endl;
   return Varnex::kExitNoDisplay;
}
} // namespace

int main(int argc, char** argv)
{
   return Varnex::TarkelMain(argc, argv, RunWindows);
}
