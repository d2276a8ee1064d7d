/*
 * Keeps a per-thread chain of logs linked through mpOuter, with tCurrentLog as its innermost end.
 * Construction adds a log and destruction removes it, so logs must end in reverse order of
 * creation, on their own thread.
 */
#include "core/XMLReadLog.h"

#include <iostream>
#include <istream>
#include <sstream>

#include "core/XMLCrystTag.h"

namespace Varnex
{

namespace
{
thread_local XMLReadLog* tCurrentLog = nullptr;
}

XMLReadLog::XMLReadLog(std::istream& is) : mStream(is), mpOuter(tCurrentLog)
{
   tCurrentLog = this;
}

XMLReadLog::~XMLReadLog()
{
   // The outer log becomes active again; the faults counted here are not passed on to it.
   tCurrentLog = mpOuter;
   if (mNbProblem > kNbProblemListed)
      std::cout << "XML: " << mNbProblem - kNbProblemListed
                << " more fault(s) of this input were not listed" << std::endl;
}

XMLReadLog* XMLReadLog::Current()
{
   return tCurrentLog;
}

void XMLReadLog::AddProblem(const std::string& message)
{
   if (mNbProblem++ == 0)
      mFirstProblem = message + " (" + Where() + ")";
}

void XMLReadLog::NoteOpeningTag(const XMLCrystTag& tag)
{
   if (tag.IsEndTag())
      return;
   XMLCrystTag opening(tag.GetName());
   for (unsigned int i = 0; i < tag.GetNbAttribute(); ++i)
      if (tag.GetAttributeName(i) == "Name")
         opening.AddAttribute("Name", tag.GetAttributeValue(i));
   std::ostringstream os;
   os << opening;
   mLastElement = os.str();
}

std::string XMLReadLog::Where() const
{
   std::string where;
   if (!mLastElement.empty())
      where = "in " + mLastElement + " ";
   // The buffer's position stays readable after the stream itself has failed.
   std::streamoff position = -1;
   // A zero offset from the current position moves nothing and only asks where the buffer stands;
   // -1 means it cannot tell.
   if (mStream.rdbuf() != nullptr)
      position = mStream.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in);
   if (position >= 0)
      where += "at byte " + std::to_string(position);
   else
      where += "at the end of the input";
   return where;
}

void XMLReportReadProblem(const std::string& message)
{
   XMLReadLog* log = XMLReadLog::Current();
   // A malformed file of megabytes must not print gigabytes.
   if (log == nullptr || log->GetNbProblem() < XMLReadLog::kNbProblemListed)
      std::cout << message << std::endl;
   // Counted after the test above: with 19 faults recorded the 20th is still written, with 20 the
   // next is only counted.
   if (log != nullptr)
      log->AddProblem(message);
}

} // namespace Varnex
