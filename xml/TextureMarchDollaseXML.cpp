/*
 * Saves a March-Dollase texture as nested elements and restores it: the texture element holds one
 * child element per phase, and each phase element holds its five parameters as "Par" children.
 * Both directions go from the texture to its phases through mPhaseRegistry. A phase reaches the
 * parameter object of each of its floats through mpTexture, by the address of the float.
 */
#include <iostream>
#include <ostream>

#include "core/XMLCrystTag.h"
#include "core/XMLElementReading.h"
#include "diffraction/TextureMarchDollase.h"

namespace Varnex
{

namespace
{
// The names of a phase's five parameters in the file, in the order of its values.
const char* const kParNames[] = {"Fraction", "MarchCoeff", "H", "K", "L"};
} // namespace

void TexturePhaseMarchDollase::XMLOutput(std::ostream& os, int indent) const
{
   XMLWriteIndent(os, indent);
   XMLCrystTag tag("TexturePhaseMarchDollase");
   os << tag << std::endl;
   // The order must match kParNames, because entry i of one is paired with entry i of the other.
   const float* values[] = {&mFraction, &mMarchCoeff, &mH, &mK, &mL};
   for (int i = 0; i < 5; ++i)
   {
      mpTexture->GetPar(values[i])->XMLOutput(os, kParNames[i], indent + 1);
      os << std::endl;
   }
   tag.SetIsEndTag(true);
   XMLWriteIndent(os, indent);
   os << tag << std::endl;
}

void TexturePhaseMarchDollase::XMLInput(std::istream& is, const XMLCrystTag& openingTag)
{
   float* values[] = {&mFraction, &mMarchCoeff, &mH, &mK, &mL};
   XMLCrystTag tag;
   while (XMLReadChildTag(is, openingTag, tag))
   {
      // Stays -1 for an end tag, another element or an unknown name; "MarchCoeff" gives 1, which
      // selects &mMarchCoeff.
      int which = -1;
      if (tag.GetName() == "Par" && !tag.IsEndTag())
         for (unsigned int a = 0; a < tag.GetNbAttribute(); ++a)
            if (tag.GetAttributeName(a) == "Name")
               for (int i = 0; i < 5; ++i)
                  if (tag.GetAttributeValue(a) == kParNames[i])
                     which = i;
      if (which >= 0)
         mpTexture->GetPar(values[which])->XMLInput(is, tag);
      else if (!tag.IsEndTag())
         XMLSkipElement(is, tag);
   }
}

void TextureMarchDollase::XMLOutput(std::ostream& os, int indent) const
{
   XMLWriteIndent(os, indent);
   XMLCrystTag tag("TextureMarchDollase");
   os << tag << std::endl;
   for (long p = 0; p < GetNbPhase(); ++p)
      mPhaseRegistry.GetObject(p).XMLOutput(os, indent + 1);
   tag.SetIsEndTag(true);
   XMLWriteIndent(os, indent);
   os << tag << std::endl;
}

void TextureMarchDollase::XMLInput(std::istream& is, const XMLCrystTag& openingTag)
{
   XMLCrystTag tag;
   while (XMLReadChildTag(is, openingTag, tag))
   {
      if (tag.GetName() == "TexturePhaseMarchDollase" && !tag.IsEndTag())
      {
         // The phase must exist before it can read itself, so one is appended and the last
         // registry entry is then filled in place.
         AddPhase(0, 1, 1, 0, 0);
         mPhaseRegistry.GetObject(GetNbPhase() - 1).XMLInput(is, tag);
      }
      else
         XMLSkipElement(is, tag);
   }
}

} // namespace Varnex
