#include <cmath>
#include <iostream>
#include <memory>
#include <numbers>
#include <ostream>

#include "core/XMLCrystTag.h"
#include "core/XMLElementReading.h"
#include "core/XMLReadLog.h"
#include "crystal/Atom.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"
#include "crystal/ScatteringPowerSphere.h"
#include "crystal/ZScatterer.h"
#include "molecule/Molecule.h"
#include "xml/XMLAttribute.h"

namespace Varnex
{

namespace
{
const char* const kLatticeParNames[6] = {"a", "b", "c", "alpha", "beta", "gamma"};

// Reads a child element into a new object, which is handed to the crystal only once it has been
// read whole: one that fails half-way is deleted, not left in the crystal.
template <class T, class Add>
void ReadNewChild(std::istream& is, const XMLCrystTag& tag, std::unique_ptr<T> obj, Add add)
{
   obj->XMLInput(is, tag);
   add(obj.release());
}
void ReadCrystalAttributes(Crystal& crystal, const XMLCrystTag& tag)
{
   for (unsigned int i = 0; i < tag.GetNbAttribute(); ++i)
   {
      const std::string& value = tag.GetAttributeValue(i);
      if (tag.GetAttributeName(i) == "Name")
         crystal.SetName(value);
      else if (tag.GetAttributeName(i) == "SpaceGroup")
      {
         // Placeholder lattice: the "Par" children give the real one.
         const float halfPi = static_cast<float>(std::numbers::pi / 2);
         crystal.Init(1, 2, 3, halfPi, halfPi, halfPi, value, crystal.GetName());
         const std::string& kept = crystal.GetSpaceGroup().GetSymbol();
         if (kept != value)
            XMLReportReadProblem("XML: \"Crystal\" " + crystal.GetName() + ": the space group \"" +
                                 value + "\" is not understood; it keeps " + kept);
      }
   }
}

void ReadAntiBumpDistance(std::istream& is, const XMLCrystTag& child, Crystal& crystal)
{
   std::string power1, power2, allowMergeText;
   XMLFindAttribute(child, "ScattPow1", power1);
   XMLFindAttribute(child, "ScattPow2", power2);
   const bool hasAllowMerge = XMLFindAttribute(child, "AllowMerge", allowMergeText);
   int allowMerge = 0;
   const bool validAllowMerge = hasAllowMerge && XMLParseNumber(allowMergeText, allowMerge) &&
                                (allowMerge == 0 || allowMerge == 1);
   if (hasAllowMerge && !validAllowMerge)
      XMLReportReadProblem("XML: \"AntiBumpDistance\": \"" + allowMergeText +
                           "\" is not a valid \"AllowMerge\"; ignored");
   const std::vector<float> distance = XMLReadNumbers<float>(is, child);
   const ScatteringPower& p1 = crystal.GetScatteringPowerRegistry().GetObject(power1);
   const ScatteringPower& p2 = crystal.GetScatteringPowerRegistry().GetObject(power2);
   if (distance.empty())
      XMLReportReadProblem("XML: \"AntiBumpDistance\" " + power1 + "-" + power2 +
                           " holds no distance; ignored");
   else if (validAllowMerge)
      crystal.SetAntiBumpDistance(p1, p2, distance[0], allowMerge == 1);
   else
      crystal.SetAntiBumpDistance(p1, p2, distance[0]);
}

// A scattering power or a scatterer, added to the crystal once read whole; any other child is
// left for the caller's loop to skip.
void ReadPowerOrScatterer(std::istream& is, const XMLCrystTag& child, Crystal& crystal)
{
   const std::string& name = child.GetName();
   auto addPower = [&crystal](ScatteringPower* p) { crystal.AddScatteringPower(p); };
   auto addScatterer = [&crystal](Scatterer* s) { crystal.AddScatterer(s); };
   if (name == "ScatteringPowerAtom")
      ReadNewChild(is, child, std::make_unique<ScatteringPowerAtom>(), addPower);
   else if (name == "ScatteringPowerSphere")
      ReadNewChild(is, child, std::make_unique<ScatteringPowerSphere>(), addPower);
   else if (name == "Atom")
   {
      auto atom = std::make_unique<Atom>();
      atom->SetCrystal(crystal);
      ReadNewChild(is, child, std::move(atom), addScatterer);
   }
   else if (name == "ZScatterer")
      ReadNewChild(is, child, std::make_unique<ZScatterer>(std::string(), crystal), addScatterer);
   else if (name == "Molecule")
      // The molecule knows its crystal before it is read: its atoms name the crystal's
      // powers.
      ReadNewChild(is, child, std::make_unique<Molecule>(crystal, std::string()), addScatterer);
}
} // namespace

void Crystal::XMLOutput(std::ostream& os, int indent) const
{
   XMLCrystTag tag("Crystal");
   tag.AddAttribute("Name", GetName());
   tag.AddAttribute("SpaceGroup", GetSpaceGroup().GetSymbol());
   XMLWriteIndent(os, indent);
   os << tag << '\n';

   for (const char* name : kLatticeParNames)
   {
      XMLWriteIndent(os, indent + 1);
      GetPar(name)->XMLOutput(os, name, 0);
      os << '\n';
   }
   for (long i = 0; i < GetNbOption(); ++i)
   {
      XMLWriteIndent(os, indent + 1);
      GetOption(i).XMLOutput(os, 0);
      os << "\n\n";
   }
   // Every power before every scatterer: the scatterers name their powers.
   for (long i = 0; i < mScatteringPowerRegistry.GetNb(); ++i)
      mScatteringPowerRegistry.GetObject(i).XMLOutput(os, indent + 1);
   os << '\n';
   for (long i = 0; i < mScattererRegistry.GetNb(); ++i)
      mScattererRegistry.GetObject(i).XMLOutput(os, indent + 1);
   os << '\n';
   for (const AntiBumpEntry& entry : mvAntiBumpDistance)
   {
      XMLCrystTag bump("AntiBumpDistance");
      bump.AddAttribute("ScattPow1", entry.mpPower1->GetName());
      bump.AddAttribute("ScattPow2", entry.mpPower2->GetName());
      bump.AddAttribute("AllowMerge", entry.mPar.mCanOverlap ? "1" : "0");
      XMLWriteIndent(os, indent + 2);
      // The square root of a float's square is that float again: the distance reads back as
      // it was given.
      os << bump << XMLFloatText(std::sqrt(entry.mPar.mDist2));
      bump.SetIsEndTag(true);
      os << bump << '\n';
   }
   tag.SetIsEndTag(true);
   XMLWriteIndent(os, indent);
   os << tag << '\n';
}

void Crystal::XMLInput(std::istream& is, const XMLCrystTag& tag)
{
   // Scatterers first: they are clients of the powers. No anti-bump entry may outlive the
   // powers it names.
   while (GetNbScatterer() > 0)
      RemoveScatterer(&GetScatterer(GetNbScatterer() - 1));
   while (mScatteringPowerRegistry.GetNb() > 0)
      RemoveScatteringPower(
          &mScatteringPowerRegistry.GetObject(mScatteringPowerRegistry.GetNb() - 1));
   mvAntiBumpDistance.clear();
   mClockAntiBumpParam.Tick();
   ReadCrystalAttributes(*this, tag);

   XMLCrystTag child;
   while (XMLReadChildTag(is, tag, child))
   {
      if (child.IsEndTag())
         continue;
      const std::string& name = child.GetName();
      if (name == "Par")
      {
         // An unknown name is reported by the lookup; its value and end tag are skipped by the
         // loop.
         if (RefinablePar* par = GetPar(XMLParName(child)))
            par->XMLInput(is, child);
      }
      else if (name == "Option")
      {
         XMLFindOption(*this, XMLParName(child)).XMLInput(is, child);
         InitRefParList();
      }
      else if (name == "AntiBumpDistance")
         ReadAntiBumpDistance(is, child, *this);
      else
         ReadPowerOrScatterer(is, child, *this);
   }
   UpdateDisplay();
}

} // namespace Varnex
