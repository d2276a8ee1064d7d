/*
 * Writes the crystalline phase of a powder pattern as a "PowderPatternCrystal" element and reads
 * it back. The crystal is stored by name only, so it has to exist before the phase that uses it is
 * read. The profile widths, mixing terms and global Biso travel as named "Par" children, the
 * profile type as an "Option", and the texture correction as an element of its own. XMLInput
 * dispatches on the child's tag name and lets the matching member read itself.
 */
#include <ostream>
#include <string>
#include <utility>

#include "core/XMLCrystTag.h"
#include "core/XMLElementReading.h"
#include "core/XMLReadLog.h"
#include "crystal/Crystal.h"
#include "diffraction/PowderPatternDiffraction.h"
#include "xml/XMLAttribute.h"

namespace Varnex
{

void PowderPatternDiffraction::XMLOutput(std::ostream& os, int indent) const
{
   XMLCrystTag tag("PowderPatternCrystal");
   tag.AddAttribute("Name", GetName());
   // A phase may be saved before a crystal is chosen; the attribute is then missing and reading
   // leaves the crystal unset.
   if (HasCrystal())
      tag.AddAttribute("Crystal", GetCrystal().GetName());
   tag.AddAttribute("IgnoreImagScattFact", GetIgnoreImagScattFact() ? "1" : "0");
   XMLWriteIndent(os, indent);
   os << tag << '\n';

   XMLWriteIndent(os, indent + 1);
   // The indent is already written, so the option and the parameters below are asked for an indent
   // of 0.
   mOptProfileType.XMLOutput(os, 0);
   os << '\n';
   const std::pair<const char*, const float*> pars[] = {
       {"U", &mU},       {"V", &mV},       {"W", &mW},
       {"Eta0", &mEta0}, {"Eta1", &mEta1}, {"globalBiso", &mGlobalBiso}};
   for (const auto& [name, value] : pars)
   {
      XMLWriteIndent(os, indent + 1);
      GetPar(value)->XMLOutput(os, name, 0);
      os << '\n';
   }
   // Without a texture phase no element is written, and reading such a file leaves the correction
   // untouched.
   if (mCorrTextureMarchDollase.GetNbPhase() > 0)
      mCorrTextureMarchDollase.XMLOutput(os, indent + 1);
   tag.SetIsEndTag(true);
   XMLWriteIndent(os, indent);
   os << tag << '\n';
}

void PowderPatternDiffraction::XMLInput(std::istream& is, const XMLCrystTag& tag)
{
   // "NeedLorentzCorr", "NeedPolarCorr", "NeedSlitApertureCorr" and "Polar_AFactor" of older
   // files are ignored with every other attribute: the corrections always apply.
   for (unsigned int i = 0; i < tag.GetNbAttribute(); ++i)
   {
      const std::string& attribute = tag.GetAttributeName(i);
      const std::string& value = tag.GetAttributeValue(i);
      if (attribute == "Name")
         SetName(value);
      else if (attribute == "Crystal")
      {
         // When the lookup gives no crystal, the phase is still read, with its crystal unchanged.
         if (Crystal* crystal = XMLFindCrystal(value))
            SetCrystal(*crystal);
      }
      else if (attribute == "IgnoreImagScattFact")
      {
         if (value == "0" || value == "1")
            SetIgnoreImagScattFact(value == "1");
         else
            XMLReportReadProblem("XML: \"PowderPatternCrystal\" " + GetName() + ": \"" + value +
                                 "\" is not a valid \"IgnoreImagScattFact\"; ignored");
      }
   }

   // The two arrays run in parallel: entry p of one names entry p of the other, so "W" at index 2
   // leads to mW. A new parameter needs an entry in both, a higher bound in the loop below and a
   // line in XMLOutput's table. A name that matches none is passed over.
   float* const pars[] = {&mU, &mV, &mW, &mEta0, &mEta1, &mGlobalBiso};
   const char* const parNames[] = {"U", "V", "W", "Eta0", "Eta1", "globalBiso"};
   XMLCrystTag child;
   while (XMLReadChildTag(is, tag, child))
   {
      if (child.IsEndTag())
         continue;
      const std::string& name = child.GetName();
      if (name == "Par")
      {
         const std::string parName = XMLParName(child);
         for (int p = 0; p < 6; ++p)
            if (parName == parNames[p])
               GetPar(pars[p])->XMLInput(is, child);
      }
      else if (name == "Option")
         XMLFindOption(*this, XMLParName(child)).XMLInput(is, child);
      else if (name == "TextureMarchDollase")
         mCorrTextureMarchDollase.XMLInput(is, child);
   }
   UpdateDisplay();
}

} // namespace Varnex
