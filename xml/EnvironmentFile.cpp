#include "xml/EnvironmentFile.h"

#include <fstream>
#include <iostream>
#include <locale>

#include "core/SaveAll.h"
#include "core/VarnexException.h"
#include "core/XMLCrystTag.h"
#include "core/XMLReadLog.h"
#include "crystal/Crystal.h"
#include "diffraction/DiffractionDataSingleCrystal.h"
#include "diffraction/PowderPattern.h"
#include "optim/MonteCarloObj.h"
#include "optim/OptimizationObj.h"

namespace Varnex
{

namespace
{
const char* const kRootName = "Varnex";

SaveResult SaveEnvironmentFile(const std::string& fileName)
{
   try
   {
      return WriteFileSafely(fileName, XMLCrystStreamSaveAll);
   }
   catch (const std::bad_alloc&)
   {
      return SaveResult::Failure("out of memory");
   }
   catch (const std::exception& e)
   {
      return SaveResult::Failure(e.what());
   }
}

// Any program that links the loader saves the whole environment.
const bool gSaveAllHookInstalled = (SetSaveAllHook(SaveEnvironmentFile), true);

// Creates the object of a top-level element whose opening tag was just read, which registers
// it, and reads it. Other tags are ignored.
void ReadTopLevelElement(std::istream& is, const XMLCrystTag& tag)
{
   const std::string& name = tag.GetName();
   if (name == "Crystal")
      (new Crystal)->XMLInput(is, tag);
   else if (name == "DiffractionDataSingleCrystal")
      (new DiffractionDataSingleCrystal)->XMLInput(is, tag);
   else if (name == "PowderPattern")
      (new PowderPattern)->XMLInput(is, tag);
   else if (name == "GlobalOptimObj")
      (new MonteCarloObj(std::string()))->XMLInput(is, tag);
}
} // namespace

void XMLCrystStreamSaveAll(std::ostream& os)
{
   XMLCrystTag root(kRootName);
   root.AddAttribute("Date", UtcTimeText("%Y-%m-%dT%H:%M:%S%Z"));
   os << root << '\n';
   // Each group names only objects of the groups before it: the data sets and powder patterns
   // name crystals, the optimisation objects name any of them.
   for (long i = 0; i < gAllCrystals.GetNb(); ++i)
      gAllCrystals.GetObject(i).XMLOutput(os, 1);
   for (long i = 0; i < gAllDiffractionDataSingleCrystals.GetNb(); ++i)
      gAllDiffractionDataSingleCrystals.GetObject(i).XMLOutput(os, 1);
   for (long i = 0; i < gAllPowderPatterns.GetNb(); ++i)
      gAllPowderPatterns.GetObject(i).XMLOutput(os, 1);
   for (long i = 0; i < gAllOptimizationObjs.GetNb(); ++i)
      gAllOptimizationObjs.GetObject(i).XMLOutput(os, 1);
   root.SetIsEndTag(true);
   os << root;
}

XMLLoadResult XMLCrystStreamLoadAll(std::istream& is)
{
   XMLReadLog log(is);
   XMLCrystTag tag;
   do
      is >> tag;
   while (is && (tag.IsEndTag() || tag.GetName() != kRootName));
   if (!is)
   {
      const std::string fault = "XMLCrystFileLoadAll: no \"Varnex\" element; nothing was loaded";
      std::cout << fault << std::endl;
      return XMLLoadResult(fault);
   }

   bool rootEnded = false;
   try
   {
      // Tags after the root's end tag are still read: an element placed there is loaded too.
      while (is >> tag, is)
      {
         log.NoteOpeningTag(tag);
         if (tag.IsEndTag())
            rootEnded = rootEnded || tag.GetName() == kRootName;
         else
            ReadTopLevelElement(is, tag);
      }
   }
   catch (const VarnexException& e)
   {
      return XMLLoadResult(std::string(e.what()) + " (" + log.Where() + ")");
   }
   if (!rootEnded)
      XMLReportReadProblem("XML: the input ends before the end tag of \"Varnex\"");
   if (log.GetNbProblem() == 0)
      return XMLLoadResult();
   std::string message = log.GetFirstProblem();
   if (log.GetNbProblem() > 1)
      message += " and " + std::to_string(log.GetNbProblem() - 1) + " more fault(s)";
   return XMLLoadResult(message);
}

XMLLoadResult XMLCrystFileLoadAll(const std::string& fileName)
{
   std::ifstream is(fileName, std::ios::binary);
   if (!is)
   {
      const std::string fault = "XMLCrystFileLoadAll: cannot open \"" + fileName + "\"";
      std::cout << fault << std::endl;
      return XMLLoadResult(fault);
   }
   is.imbue(std::locale::classic());
   return XMLCrystStreamLoadAll(is);
}

EnvironmentMark MarkEnvironment()
{
   return {gTopRefinableObjs.GetNb(), gAllOptimizationObjs.GetNb()};
}

void DeleteEnvironmentAfter(const EnvironmentMark& mark)
{
   // Each destructor leaves its registries, windows included.
   while (gAllOptimizationObjs.GetNb() > mark.nbOptimizationObjs)
      delete &gAllOptimizationObjs.GetObject(gAllOptimizationObjs.GetNb() - 1);
   while (gTopRefinableObjs.GetNb() > mark.nbTopObjects)
   {
      RefinableObj* obj = &gTopRefinableObjs.GetObject(gTopRefinableObjs.GetNb() - 1);
      gTopRefinableObjs.Unregister(*obj);
      delete obj;
   }
}

void DeleteEnvironment()
{
   DeleteEnvironmentAfter(EnvironmentMark{});
}

} // namespace Varnex
