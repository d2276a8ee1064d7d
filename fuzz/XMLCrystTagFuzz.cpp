// libFuzzer target for the XML tag reader and the element-reading helpers: any input must end
// without a hang or a crash, and every tag read must write and read back as the same tag.
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>

#include "core/XMLCrystTag.h"
#include "core/XMLElementReading.h"

using namespace Varnex;

namespace
{
// The readers report odd input on standard output; the fuzzer does not need to see it.
class NullBuffer : public std::streambuf
{
protected:
   int overflow(int c) override { return c; }
};

void Check(bool condition)
{
   if (!condition)
      __builtin_trap();
}

void CheckRoundTrip(const XMLCrystTag& tag)
{
   std::ostringstream written;
   written << tag;
   std::istringstream is(written.str());
   const XMLCrystTag reread(is);
   Check(reread.GetName() == tag.GetName() && reread.IsEndTag() == tag.IsEndTag());
   if (tag.IsEndTag())
      return;
   Check(reread.IsEmptyTag() == tag.IsEmptyTag());
   Check(reread.GetNbAttribute() == tag.GetNbAttribute());
   for (unsigned int i = 0; i < tag.GetNbAttribute(); ++i)
      Check(reread.GetAttributeName(i) == tag.GetAttributeName(i) &&
            reread.GetAttributeValue(i) == tag.GetAttributeValue(i));
}

// Shaped like the program's element readers: known children recurse, value elements are read
// as numbers, the rest is ignored. Each tag read consumes input, so the count is bounded.
void ReadElement(std::istream& is, const XMLCrystTag& opening, long& nbReads, long limit)
{
   XMLCrystTag tag;
   while (XMLReadChildTag(is, opening, tag))
   {
      Check(++nbReads <= limit);
      const std::string& name = tag.GetName();
      if (tag.IsEndTag())
         continue;
      if (name == "Crystal" || name == "Atom" || name == "Molecule")
         ReadElement(is, tag, nbReads, limit);
      else if (name == "Par" || name == "TempMaxMin")
         XMLReadNumbers<float>(is, tag);
      else if (name == "HKLIobsSigmaWeightList")
         XMLReadNumbers<double>(is, tag);
      else if (name == "Count")
         XMLReadNumbers<long>(is, tag);
      else if (name == "Text")
      {
         XMLReadText(is);
         XMLSkipElement(is, tag);
      }
      for (unsigned int i = 0; i < tag.GetNbAttribute(); ++i)
      {
         float f;
         int n;
         XMLParseNumber(tag.GetAttributeValue(i), f);
         XMLParseNumber(tag.GetAttributeValue(i), n);
      }
   }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
   static NullBuffer null;
   static std::streambuf* const previous = std::cout.rdbuf(&null);
   (void)previous;
   const std::string text(reinterpret_cast<const char*>(data), size);
   const long limit = static_cast<long>(size) + 1;

   std::istringstream tags(text);
   XMLCrystTag tag;
   long nbReads = 0;
   while (tags >> tag, tags)
   {
      Check(++nbReads <= limit);
      CheckRoundTrip(tag);
   }

   std::istringstream elements(text);
   nbReads = 0;
   while (elements >> tag, elements)
   {
      Check(++nbReads <= limit);
      if (tag.GetName() == "Varnex" && !tag.IsEndTag())
         ReadElement(elements, tag, nbReads, limit);
   }
   Check(XMLDecode(XMLEscape(text)) == text);
   return 0;
}
