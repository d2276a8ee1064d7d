/*
 * Loads two environment files one after the other into the same global registries, measures each,
 * and prints how far the atoms of the second lie from those of the first. Each load finds its own
 * objects by the registry sizes noted beforehand. Standard output is diverted to a buffer while
 * loading and computing, given back for the report, and diverted again for the cleanup. Both
 * crystals stay in the registries until that cleanup, so the comparison and the report must come
 * before it.
 */
#include "app/CompareSolution.h"

#include <algorithm>
#include <clocale>
#include <exception>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "app/SolutionComparison.h"
#include "app/TarkelMain.h"
#include "crystal/Crystal.h"
#include "diffraction/PowderPattern.h"
#include "optim/OptimizationObj.h"
#include "xml/EnvironmentFile.h"

namespace Varnex
{

namespace
{
void PrintFigures(const char* what, const SolutionFigures& figures)
{
   std::cout << what;
   if (figures.mHasCost)
      std::cout << " cost " << std::fixed << std::setprecision(2) << figures.mCost;
   else
      std::cout << " no optimisation object";
   if (figures.mHasRwp)
      std::cout << ", Rwp " << std::fixed << std::setprecision(4) << figures.mRwp;
   std::cout << std::endl;
}
} // namespace

SolutionFigures LoadAndMeasure(const std::string& fileName)
{
   // The sizes before the load are the indices of the first objects it adds: with one crystal
   // already present, the new file's first crystal is number 1. Without them the second file would
   // be measured on the first file's objects.
   const long firstCrystal = gAllCrystals.GetNb();
   const long firstPattern = gAllPowderPatterns.GetNb();
   const long firstOptimizer = gAllOptimizationObjs.GetNb();
   const XMLLoadResult result = XMLCrystFileLoadAll(fileName);
   if (!result.IsOk())
      throw std::runtime_error("cannot load \"" + fileName + "\": " + result.GetMessage());
   // A pattern computes nothing before its phases have made their reflection lists.
   for (long i = firstPattern; i < gAllPowderPatterns.GetNb(); ++i)
      gAllPowderPatterns.GetObject(i).Prepare();
   SolutionFigures figures;
   if (gAllOptimizationObjs.GetNb() > firstOptimizer)
   {
      figures.mHasCost = true;
      figures.mCost = gAllOptimizationObjs.GetObject(firstOptimizer).OverallCost();
   }
   if (gAllPowderPatterns.GetNb() > firstPattern)
   {
      figures.mHasRwp = true;
      figures.mRwp = gAllPowderPatterns.GetObject(firstPattern).GetRw();
   }
   // The pointer is borrowed from the registry and stays null when the file added no crystal,
   // which the caller has to test.
   if (gAllCrystals.GetNb() > firstCrystal)
      figures.mpCrystal = &gAllCrystals.GetObject(firstCrystal);
   return figures;
}

int CompareSolutionMain(int argc, const char* const* argv)
{
   // Keeps the point as decimal separator in C number conversions, whatever the user's locale.
   std::setlocale(LC_NUMERIC, "C");
   if (argc != 3)
   {
      std::cout << "usage: compare_solution published.xml solution.xml" << std::endl
                << "   prints the cost and Rwp of both environment files and how far each atom of"
                << std::endl
                << "   the solution's first crystal lies from its published position" << std::endl;
      return 1;
   }
   int code = 0;
   // What loading and computing report (space groups, reflection lists) is kept apart and shown
   // only when something fails.
   std::ostringstream chatter;
   // The buffer is declared outside the try block because std::cout still points to it when an
   // exception reaches the handler.
   std::streambuf* const console = std::cout.rdbuf(chatter.rdbuf());
   try
   {
      const SolutionFigures published = LoadAndMeasure(argv[1]);
      const SolutionFigures solution = LoadAndMeasure(argv[2]);
      if (published.mpCrystal == nullptr || solution.mpCrystal == nullptr)
         throw std::runtime_error("both files must hold a crystal");
      const StructureComparison comparison =
          CompareStructures(*published.mpCrystal, *solution.mpCrystal);
      std::cout.rdbuf(console);
      PrintFigures("Published structure:", published);
      PrintFigures("Solution:           ", solution);
      std::cout << "Origin of the solution: " << OriginChoiceText(comparison.mOrigin) << std::endl
                << "Distance of each atom from its published position (A):" << std::endl;
      // The label column is as wide as the longest label and one blank.
      std::size_t width = 8;
      // The width starts at 8 and grows only for labels of 8 characters or more: a label of 10
      // gives a column of 11.
      for (const AtomDistance& atom : comparison.mvAtom)
         width = std::max(width, atom.mLabel.size() + 1);
      for (const AtomDistance& atom : comparison.mvAtom)
      {
         std::cout << "  " << std::left << std::setw(static_cast<int>(width)) << atom.mLabel
                   << std::right << std::fixed << std::setprecision(3) << atom.mDistance;
         // Atoms are matched by element and distance, not by name, so an atom may sit on the
         // published position of another one.
         if (atom.mPublishedLabel != atom.mLabel)
            std::cout << " (on " << atom.mPublishedLabel << ")";
         std::cout << std::endl;
      }
      std::cout << "Largest distance: " << std::fixed << std::setprecision(3)
                << comparison.mMaxDistance << " A (" << comparison.mMaxLabel << ")" << std::endl;
      // Powder data place hydrogen atoms poorly: the figure without them, where there are any.
      const AtomDistance* farthest = nullptr;
      bool hasHydrogen = false;
      // Deuterium counts as hydrogen. When the crystal holds nothing else, farthest stays null and
      // the extra line is left out.
      for (const AtomDistance& atom : comparison.mvAtom)
         if (atom.mSymbol == "H" || atom.mSymbol == "D")
            hasHydrogen = true;
         else if (farthest == nullptr || atom.mDistance > farthest->mDistance)
            farthest = &atom;
      if (hasHydrogen && farthest != nullptr)
         std::cout << "Largest distance of an atom other than hydrogen: " << std::fixed
                   << std::setprecision(3) << farthest->mDistance << " A (" << farthest->mLabel
                   << ")" << std::endl;
   }
   catch (const std::exception& e)
   {
      // The exception may come before or after the report took the console back; setting the same
      // buffer twice changes nothing.
      std::cout.rdbuf(console);
      std::cout << chatter.str() << "compare_solution: " << e.what() << std::endl;
      code = 2;
   }
   std::cout.rdbuf(chatter.rdbuf());
   DeleteEnvironment();
   // Must come before the return: chatter is destroyed there, and std::cout would be left pointing
   // to a dead buffer.
   std::cout.rdbuf(console);
   return code;
}

} // namespace Varnex
