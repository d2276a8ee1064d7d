
/*
 * Writes a molecule as an XML element and reads it back. XMLOutput puts out the orientation, the
 * position and occupancy parameters, the atoms and then the restraints; XMLInput handles the
 * children in whatever order they come, with one condition: restraints name their atoms, and
 * FindRestraintAtoms looks these up among the atoms read so far, so an atom must precede the
 * restraints that use it. A restraint with a missing atom is reported and left out while reading
 * goes on.
 */
#include "core/RefinablePar.h"
#include "core/XMLCrystTag.h"
#include "core/XMLElementReading.h"
#include "core/XMLReadLog.h"
#include "molecule/Molecule.h"

namespace Varnex
{

namespace
{
// The children are empty elements; one written otherwise is read to its end so that nothing
// inside it is taken for the molecule's own.
void SkipRestOf(std::istream& is, const XMLCrystTag& tag)
{
   // An empty tag has nothing more to read, and skipping from it would swallow the elements that
   // follow.
   if (!tag.IsEmptyTag() && !tag.IsEndTag())
      XMLSkipElement(is, tag);
}
} // namespace

void Molecule::XMLOutput(std::ostream& os, int indent) const
{
   XMLWriteIndent(os, indent);
   XMLCrystTag tag("Molecule");
   tag.AddAttribute("Name", GetName());
   os << tag << std::endl;
   mOrientation.XMLOutput(os, indent + 1);
   const float* xyz = mXYZ.GetData();
   // FindPar identifies a parameter by the address of its value. The names here must match the
   // table in XMLInput, or a written parameter would be skipped on reading.
   const std::pair<const float*, const char*> pars[] = {
       {xyz, "x"}, {xyz + 1, "y"}, {xyz + 2, "z"}, {&mOccupancy, "Occup"}};
   for (const auto& [value, name] : pars)
   {
      GetPar(FindPar(value)).XMLOutput(os, name, indent + 1);
      os << std::endl;
   }
   // Atoms go before the restraints because the reader resolves atom names at once.
   for (const MolAtom* atom : mvpAtom)
      atom->XMLOutput(os, indent + 1);
   for (const MolBond* bond : mvpBond)
      bond->XMLOutput(os, indent + 1);
   for (const MolBondAngle* angle : mvpBondAngle)
      angle->XMLOutput(os, indent + 1);
   for (const MolDihedralAngle* dihedral : mvpDihedralAngle)
      dihedral->XMLOutput(os, indent + 1);
   tag.SetIsEndTag(true);
   XMLWriteIndent(os, indent);
   os << tag << std::endl;
}

void Molecule::XMLInput(std::istream& is, const XMLCrystTag& openingTag)
{
   // The name is set before the children are read, so the problem reports of FindRestraintAtoms
   // can quote it.
   for (unsigned int i = 0; i < openingTag.GetNbAttribute(); ++i)
      if (openingTag.GetAttributeName(i) == "Name")
      {
         SetName(openingTag.GetAttributeValue(i));
         NameMoleculeParameters();
      }
   XMLCrystTag tag;
   while (XMLReadChildTag(is, openingTag, tag))
   {
      if (tag.IsEndTag())
         continue;
      const std::string& element = tag.GetName();
      if (element == "Quaternion")
         mOrientation.XMLInput(is, tag);
      else if (element == "Atom")
      {
         // The atom is created blank and filled from its element; its parameters are named last,
         // when its own name has been read.
         MolAtom& atom = AddAtom(0, 0, 0, nullptr, "");
         atom.XMLInput(is, tag);
         NameAtomParameters(atom);
      }
      else if (element == "Bond")
      {
         const std::vector<MolAtom*> atoms = FindRestraintAtoms(tag, 2);
         // The numbers are starting values for the new restraint, given before its own XMLInput
         // reads the tag. With an empty atom list no restraint is made, and the element is passed
         // over like any other child.
         if (!atoms.empty())
            AddBond(*atoms[0], *atoms[1], 1.5f, 0.01f, 0.05f, 1.f).XMLInput(is, tag);
      }
      else if (element == "BondAngle")
      {
         const std::vector<MolAtom*> atoms = FindRestraintAtoms(tag, 3);
         if (!atoms.empty())
            AddBondAngle(*atoms[0], *atoms[1], *atoms[2], 1.5f, 0.01f, 0.05f).XMLInput(is, tag);
      }
      else if (element == "DihedralAngle")
      {
         const std::vector<MolAtom*> atoms = FindRestraintAtoms(tag, 4);
         if (!atoms.empty())
            AddDihedralAngle(*atoms[0], *atoms[1], *atoms[2], *atoms[3], 1.5f, 0.01f, 0.05f)
                .XMLInput(is, tag);
      }
      else if (element == "Par")
      {
         const std::pair<float*, const char*> pars[] = {
             {&mXYZ(0), "x"}, {&mXYZ(1), "y"}, {&mXYZ(2), "z"}, {&mOccupancy, "Occup"}};
         RefinablePar* par = nullptr;
         for (unsigned int i = 0; i < tag.GetNbAttribute() && par == nullptr; ++i)
            if (tag.GetAttributeName(i) == "Name")
               for (const auto& [value, name] : pars)
                  if (tag.GetAttributeValue(i) == name)
                     par = &GetPar(FindPar(value));
         // A known parameter consumes its own element, so it must not reach SkipRestOf. A Par with
         // an unknown name, or with none, falls through and is skipped.
         if (par != nullptr)
         {
            par->XMLInput(is, tag);
            continue;
         }
      }
      SkipRestOf(is, tag);
   }
   UpdateDisplay();
}

std::vector<MolAtom*> Molecule::FindRestraintAtoms(const XMLCrystTag& tag, int nbAtom)
{
   std::vector<MolAtom*> atoms(nbAtom, nullptr);
   for (int k = 0; k < nbAtom; ++k)
   {
      // The attributes count from 1, so a bond is looked up by Atom1 and Atom2; their order in the
      // tag does not matter.
      const std::string attribute = "Atom" + std::to_string(k + 1);
      bool named = false;
      for (unsigned int i = 0; i < tag.GetNbAttribute(); ++i)
         if (tag.GetAttributeName(i) == attribute)
         {
            named = true;
            atoms[k] = FindAtom(tag.GetAttributeValue(i));
            if (atoms[k] == nullptr)
               XMLReportReadProblem("XML: \"" + tag.GetName() + "\" in Molecule:" + GetName() +
                                    ": no atom named \"" + tag.GetAttributeValue(i) +
                                    "\" before it; the restraint is skipped");
         }
      if (!named)
         XMLReportReadProblem("XML: \"" + tag.GetName() + "\" in Molecule:" + GetName() +
                              ": no \"" + attribute + "\"; the restraint is skipped");
      // The result is all or nothing: the first atom that cannot be resolved ends the search with
      // an empty vector, which the caller takes as the sign to skip.
      if (atoms[k] == nullptr)
         return {};
   }
   return atoms;
}

} // namespace Varnex
