/*
 * Entry point that returns the exit code of CompareSolutionMain.
 */
#include "app/CompareSolution.h"

int main(int argc, char** argv)
{
   return Varnex::CompareSolutionMain(argc, argv);
}
