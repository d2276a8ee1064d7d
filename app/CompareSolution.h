#ifndef TARKEL_APP_COMPARESOLUTION_H
#define TARKEL_APP_COMPARESOLUTION_H

#include <string>

namespace Varnex
{

class Crystal;

// What one environment file gave: the overall cost of its first optimisation object, the Rwp of
// its first powder pattern and its first crystal.
struct SolutionFigures
{
   bool mHasCost = false;
   float mCost = 0;
   bool mHasRwp = false;
   float mRwp = 0;
   const Crystal* mpCrystal = nullptr;
};

// Loads the file into the environment and measures the objects it added. A load that fails
// throws std::runtime_error with the loader's message.
SolutionFigures LoadAndMeasure(const std::string& fileName);

// The program "compare_solution published.xml solution.xml": prints the cost and Rwp of both
// files and the distance of every atom of the solution's crystal from its published position.
// Exit code 0 when compared, 1 for the usage text, 2 when a file cannot be read or the crystals
// cannot be matched.
int CompareSolutionMain(int argc, const char* const* argv);

} // namespace Varnex

#endif
