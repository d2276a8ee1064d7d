/*
 * Writes a ZScatterer and its ZAtom rows as XML and rebuilds them from it. The scatterer handles
 * its own position, occupancy and angles, then lets each row write or read itself; a row gets its
 * parameters back from the scatterer through FindXMLPar, by the address of the value. Rows refer
 * to each other by index in memory but by name in the file, so they must be read in order, each
 * after the rows it refers to. The pivot atom is also stored by name and therefore follows the
 * rows.
 */
#include <algorithm>
#include <ostream>
#include <string>

#include "core/VarnexException.h"
#include "core/XMLCrystTag.h"
#include "core/XMLElementReading.h"
#include "crystal/Crystal.h"
#include "crystal/ZAtom.h"
#include "crystal/ZScatterer.h"
#include "xml/XMLAttribute.h"

namespace Varnex
{

namespace
{
// Writes nothing for a null par, which is what FindXMLPar returns for a value it has no parameter
// for. The indentation is written here, so the parameter itself is given an indent of 0.
void WritePar(std::ostream& os, const RefinablePar* par, const char* name, int indent)
{
   if (par == nullptr)
      return;
   XMLWriteIndent(os, indent);
   par->XMLOutput(os, name, 0);
   os << '\n';
}

void ReadPar(std::istream& is, const XMLCrystTag& tag, RefinablePar* par)
{
   if (par != nullptr)
      par->XMLInput(is, tag);
}
} // namespace

// Looks first for a parameter the scatterer has for this address, then for an entry in
// mParAttributes, which is keyed by the same address. Null means neither has it. The key is the
// location and not the number stored there, so callers must pass the member itself, not a copy.
RefinablePar* ZScatterer::FindXMLPar(const float* value)
{
   if (RefinablePar* par = FindParOf(*this, value))
      return par;
   const auto kept = mParAttributes.find(value);
   return kept == mParAttributes.end() ? nullptr : &kept->second;
}

// Must search in the same order as the non-const overload, so that what is written comes from the
// same parameter that reading fills.
const RefinablePar* ZScatterer::FindXMLPar(const float* value) const
{
   if (const RefinablePar* par = FindParOf(*this, value))
      return par;
   const auto kept = mParAttributes.find(value);
   return kept == mParAttributes.end() ? nullptr : &kept->second;
}

void ZScatterer::XMLOutput(std::ostream& os, int indent) const
{
   XMLCrystTag tag("ZScatterer");
   tag.AddAttribute("Name", GetName());
   XMLWriteIndent(os, indent);
   os << tag << '\n';
   const char* names[3] = {"x", "y", "z"};
   // The coordinates lie next to each other in mXYZ, so entry i of names belongs to GetData() + i.
   for (int i = 0; i < 3; ++i)
      WritePar(os, FindXMLPar(mXYZ.GetData() + i), names[i], indent + 1);
   WritePar(os, FindXMLPar(&mOccupancy), "Occup", indent + 1);
   WritePar(os, FindXMLPar(&mPhi), "Phi", indent + 1);
   WritePar(os, FindXMLPar(&mChi), "Chi", indent + 1);
   WritePar(os, FindXMLPar(&mPsi), "Psi", indent + 1);
   for (long i = 0; i < mZAtomRegistry.GetNb(); ++i)
      mZAtomRegistry.GetObject(i).XMLOutput(os, indent + 1);
   // Without rows there is no object for mPivotAtom to name, so the element is left out.
   if (mZAtomRegistry.GetNb() > 0)
   {
      XMLCrystTag pivot("PivotAtom", false, true);
      pivot.AddAttribute("Name", mZAtomRegistry.GetObject(mPivotAtom).GetName());
      XMLWriteIndent(os, indent + 2);
      os << pivot << '\n';
   }
   tag.SetIsEndTag(true);
   XMLWriteIndent(os, indent);
   os << tag << '\n';
}

void ZScatterer::XMLInput(std::istream& is, const XMLCrystTag& tag)
{
   for (unsigned int i = 0; i < tag.GetNbAttribute(); ++i)
      if (tag.GetAttributeName(i) == "Name")
         SetName(tag.GetAttributeValue(i));

   XMLCrystTag child;
   while (XMLReadChildTag(is, tag, child))
   {
      if (XMLIsOpening(child, "Par"))
      {
         const std::string name = XMLParName(child);
         // The letter gives the offset into mXYZ: "z" is 'z' - 'x' = 2, the third coordinate.
         if (name == "x" || name == "y" || name == "z")
            ReadPar(is, child, FindXMLPar(mXYZ.GetData() + (name[0] - 'x')));
         else if (name == "Occup")
            ReadPar(is, child, FindXMLPar(&mOccupancy));
         else if (name == "Phi")
            ReadPar(is, child, FindXMLPar(&mPhi));
         else if (name == "Chi")
            ReadPar(is, child, FindXMLPar(&mChi));
         else if (name == "Psi")
            ReadPar(is, child, FindXMLPar(&mPsi));
      }
      else if (XMLIsOpening(child, "ZAtom"))
      {
         // Stays null when the element has no "ScattPow", which is how ZAtom::XMLOutput writes a
         // row without a scattering power.
         const ScatteringPower* power = nullptr;
         std::string powerName;
         if (XMLFindAttribute(child, "ScattPow", powerName))
            power = &GetCrystal().GetScatteringPowerRegistry().GetObject(powerName);
         // Taken before AddAtom, when the number of rows is still the index the new row will get.
         const int i = mNbAtom;
         // A dihedral the element does not give stays at 1 radian.
         AddAtom("", power, 0, 0, 0, 0, 0, 1, 1);
         ZAtom& row = mZAtomRegistry.GetObject(i);
         row.XMLInput(is, child);
         // The parameter names contain the row's references, which are known only once the row has
         // read its attributes. Row 3 bonded to 2, with angle atom 1 and dihedral atom 0, gets
         // "Length3-2", "Angle3-2-1" and "Dihed3-2-1-0".
         const std::string b = std::to_string(row.GetBondAtom());
         const std::string a = std::to_string(row.GetAngleAtom());
         const std::string d = std::to_string(row.GetDihedAtom());
         const std::string index = std::to_string(i);
         FindXMLPar(&row.GetBondLength())->SetName("Length" + index + "-" + b);
         FindXMLPar(&row.GetBondAngle())->SetName("Angle" + index + "-" + b + "-" + a);
         FindXMLPar(&row.GetDihedralAngle())
             ->SetName("Dihed" + index + "-" + b + "-" + a + "-" + d);
      }
      else if (XMLIsOpening(child, "PivotAtom"))
      {
         std::string name;
         XMLFindAttribute(child, "Name", name);
         // The name is looked up among the rows read so far, so this element has to come after the
         // row it names.
         SetPivotAtom(static_cast<int>(mZAtomRegistry.Find(name)));
      }
   }
   // Done once, after the whole element is read, rather than for each row.
   UpdateDisplay();
}

void ZAtom::XMLOutput(std::ostream& os, int indent) const
{
   const ObjRegistry<ZAtom>& rows = mOwner.GetZAtomRegistry();
   XMLCrystTag tag("ZAtom");
   tag.AddAttribute("Name", mName);
   if (mpScattPow != nullptr)
      tag.AddAttribute("ScattPow", mpScattPow->GetName());
   // References are written as names, so when several rows share a name, FindReference settles on
   // the nearest one before the row being read.
   tag.AddAttribute("BondAtom", rows.GetObject(mBondAtom).GetName());
   tag.AddAttribute("AngleAtom", rows.GetObject(mAngleAtom).GetName());
   tag.AddAttribute("DihedAtom", rows.GetObject(mDihedAtom).GetName());
   XMLWriteIndent(os, indent);
   os << tag << '\n';
   WritePar(os, mOwner.FindXMLPar(&mBondLength), "BondLength", indent + 1);
   WritePar(os, mOwner.FindXMLPar(&mBondAngle), "Angle", indent + 1);
   WritePar(os, mOwner.FindXMLPar(&mDihedralAngle), "DihedAng", indent + 1);
   WritePar(os, mOwner.FindXMLPar(&mOccupancy), "Occup", indent + 1);
   tag.SetIsEndTag(true);
   XMLWriteIndent(os, indent);
   os << tag << '\n';
}

// Turns a name from the file into a row index by searching backwards from the row before this one.
// Row 3 tries 2, 1, 0; for row 0, max(0, 1) - 1 = 0, so it tries itself. With duplicate names the
// nearest earlier row wins.
int ZAtom::FindReference(const std::string& name) const
{
   const ObjRegistry<ZAtom>& rows = mOwner.GetZAtomRegistry();
   const long self = rows.Find(*this);
   // The placement reads only earlier rows; row 0 has none and refers to itself.
   for (long k = std::max(self, 1L) - 1; k >= 0; --k)
      if (rows.GetObject(k).GetName() == name)
         return static_cast<int>(k);
   // Raises, with the rows listed, when no row has that name.
   const long found = rows.Find(name);
   // Reached when the name exists but belongs only to this row or a later one.
   throw VarnexException("ZAtom::XMLInput(): row " + std::to_string(self) + " (" + mName +
                         ") refers to row " + std::to_string(found) + " (" + name +
                         "), which does not come before it");
}

void ZAtom::XMLInput(std::istream& is, const XMLCrystTag& tag)
{
   // Attributes are applied in the order they are written. Row 0 refers to itself by name, so its
   // "Name" must come before its references, as XMLOutput writes it.
   for (unsigned int i = 0; i < tag.GetNbAttribute(); ++i)
   {
      const std::string& attribute = tag.GetAttributeName(i);
      const std::string& value = tag.GetAttributeValue(i);
      if (attribute == "Name")
         mName = value;
      else if (attribute == "ScattPow")
      {
         const ScatteringPower* power =
             &mOwner.GetCrystal().GetScatteringPowerRegistry().GetObject(value);
         // ZScatterer::XMLInput has already created the row with the power named here, so the
         // setter is called only if the two differ.
         if (power != mpScattPow)
            SetScatteringPower(power);
      }
      else if (attribute == "BondAtom")
         mBondAtom = FindReference(value);
      else if (attribute == "AngleAtom")
         mAngleAtom = FindReference(value);
      else if (attribute == "DihedAtom")
         mDihedAtom = FindReference(value);
   }
   // The placement follows the scatterer's clock.
   mOwner.mClockScatterer.Tick();

   XMLCrystTag child;
   while (XMLReadChildTag(is, tag, child))
   {
      if (!XMLIsOpening(child, "Par"))
         continue;
      const std::string name = XMLParName(child);
      // These names must match the ones ZAtom::XMLOutput writes; a "Par" with another name sets
      // none of the row's values.
      if (name == "BondLength")
         ReadPar(is, child, mOwner.FindXMLPar(&mBondLength));
      else if (name == "Angle")
         ReadPar(is, child, mOwner.FindXMLPar(&mBondAngle));
      else if (name == "DihedAng")
         ReadPar(is, child, mOwner.FindXMLPar(&mDihedralAngle));
      else if (name == "Occup")
         ReadPar(is, child, mOwner.FindXMLPar(&mOccupancy));
   }
}

} // namespace Varnex
