#ifndef VARNEX_XML_ENVIRONMENTFILE_H
#define VARNEX_XML_ENVIRONMENTFILE_H

#include <iosfwd>
#include <string>

namespace Varnex
{

// The environment file: every crystal, then the single-crystal data sets, the powder patterns
// and the optimisation objects, under the root element "Varnex". The groups come in this order
// so that one pass can read them: each object names only objects of earlier groups.
//
// Saving goes through XMLCrystFileSaveAll (core/SaveAll.h): this module installs the full
// writer there, so the emergency save of an exception and the optimiser's periodic saves write
// the whole environment too.

// The outcome of a load. Ok when the input was read whole without a fault; otherwise the first
// fault (an element the input ends inside, a value that is not a number, a name that resolves to
// nothing), the element it was met in and its byte position. The objects read before the fault
// stay in the environment.
class XMLLoadResult
{
public:
   XMLLoadResult() = default;
   explicit XMLLoadResult(const std::string& fault) : mOk(false), mMessage(fault) {}
   bool IsOk() const { return mOk; }
   const std::string& GetMessage() const { return mMessage; }

private:
   bool mOk = true;
   std::string mMessage;
};

// Reads an environment file and adds every object it describes to those already present (a file
// loaded twice gives two of each).
XMLLoadResult XMLCrystFileLoadAll(const std::string& fileName);
XMLLoadResult XMLCrystStreamLoadAll(std::istream& is);

// Writes the whole environment; the stream should use the classic locale.
void XMLCrystStreamSaveAll(std::ostream& os);

// How many objects the environment holds at one moment, so that those added after it can be
// taken back (a load that fails is undone whole).
struct EnvironmentMark
{
   long nbTopObjects = 0;
   long nbOptimizationObjs = 0;
};
EnvironmentMark MarkEnvironment();
// Frees the objects registered after the mark: optimisers first, then the top-level objects
// from the newest, so data sets go before the crystals they use.
void DeleteEnvironmentAfter(const EnvironmentMark& mark);
// Frees everything loaded or built.
void DeleteEnvironment();

} // namespace Varnex

#endif
