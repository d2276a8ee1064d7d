#ifndef VARNEX_CORE_XMLREADLOG_H
#define VARNEX_CORE_XMLREADLOG_H

#include <iosfwd>
#include <string>

namespace Varnex
{

class XMLCrystTag;

// Faults met while reading XML: the input ending inside an element or a tag, a value that is
// not a number, an attribute value that is not valid. The readers report each on standard
// output where they meet it and go on with what they have. A loader that must tell its caller
// whether the input was read whole keeps an XMLReadLog alive over its stream while it reads: the
// log also records the first fault with the element it was met in and its byte position.
//
// One log is active per thread, the innermost one while logs nest. While a log is active only
// its first kNbProblemListed faults are written; when it ends it says how many more there were.
class XMLReadLog
{
public:
   static constexpr long kNbProblemListed = 20;

   explicit XMLReadLog(std::istream& is);
   ~XMLReadLog();
   XMLReadLog(const XMLReadLog&) = delete;
   XMLReadLog& operator=(const XMLReadLog&) = delete;

   // The active log of this thread, null when none.
   static XMLReadLog* Current();

   // Records a fault met at the stream's current position, inside the element opened last.
   void AddProblem(const std::string& message);
   // The opening tag read last: the element a fault or a failed lookup is reported in.
   void NoteOpeningTag(const XMLCrystTag& tag);

   long GetNbProblem() const { return mNbProblem; }
   // The first fault, with where it was met; empty when there was none.
   const std::string& GetFirstProblem() const { return mFirstProblem; }
   // "in <Name Name="..."> at byte N": where the reading is now.
   std::string Where() const;

private:
   std::istream& mStream;
   XMLReadLog* mpOuter;
   std::string mLastElement;
   long mNbProblem = 0;
   std::string mFirstProblem;
};

// Writes the message on standard output and records it in the thread's active log, if any.
void XMLReportReadProblem(const std::string& message);

} // namespace Varnex

#endif
