/*
 * Entry point that returns the exit code of SimulatePatternMain.
 */
#include "app/PatternSimulation.h"

int main(int argc, char** argv)
{
   return Varnex::SimulatePatternMain(argc, argv);
}
