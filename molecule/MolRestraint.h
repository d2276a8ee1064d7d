#ifndef VARNEX_MOLECULE_MOLRESTRAINT_H
#define VARNEX_MOLECULE_MOLRESTRAINT_H

#include <iosfwd>
#include <string>
#include <vector>

#include "core/ModelWindow.h"
#include "core/Restraint.h"

namespace Varnex
{

class MolAtom;
class Molecule;
class RefinableObjClock;
class XMLCrystTag;

// The base of a molecule's geometric restraints (bond length, bond angle, dihedral angle): the
// atoms it spans, an ideal value with the half width delta of its flat bottom and a sigma, the
// molecule that owns it, and its panel. The restraints differ in their number of atoms and in
// the formula of the value and its cost. Created and deleted only by its molecule; every setter
// tells the molecule, so that its cached cost and its lists follow; atoms of another molecule and
// a zero sigma are refused with VarnexException.
class MolRestraint : public Restraint
{
public:
   MolRestraint(const MolRestraint&) = delete;
   MolRestraint& operator=(const MolRestraint&) = delete;
   // Tells a remaining panel to stop calling back; does not delete it.
   ~MolRestraint() override;

   // The empty element on its own line.
   virtual void XMLOutput(std::ostream& os, int indent) const;
   // Takes the attributes of the tag the parent read. An atom name the molecule does not have,
   // a value that is no number and a zero sigma are reported and leave the field as it was.
   virtual void XMLInput(std::istream& is, const XMLCrystTag& tag);
   virtual ModelWindow* WXCreate(ModelWindow* parent) = 0;
   ModelWindow* WXGet() const { return mpWXPanel; }
   void WXDestroy();
   void WXDetach() { mpWXPanel = nullptr; }

   // The atoms' names joined by "-", in order.
   std::string GetName() const;
   const Molecule& GetMolecule() const { return *mpMol; }
   Molecule& GetMolecule() { return *mpMol; }

protected:
   // where: the constructor's name, for the refusals.
   MolRestraint(const char* where, std::vector<MolAtom*> atoms, float ideal, float sigma,
                float delta, Molecule& molecule);
   const MolAtom& Atom(int i) const { return *mvpAtom[i]; }
   MolAtom& Atom(int i) { return *mvpAtom[i]; }
   void SetAtom(int i, MolAtom& atom, const char* where);
   void SetIdeal(float ideal);
   void SetDelta(float delta);
   void SetSigma(float sigma, const char* where);

   float mIdeal;
   float mDelta;
   float mSigma;
   Molecule* mpMol;
   ModelWindow* mpWXPanel = nullptr;

private:
   // The element's name ("Bond") and that of its ideal value ("Length").
   virtual const char* XMLElementName() const = 0;
   virtual const char* XMLValueName() const = 0;
   // Angles are written and read in degrees.
   virtual bool IsAngle() const = 0;
   // The molecule's clock of the list of restraints of this kind.
   virtual RefinableObjClock& ListClock() = 0;
   // Attributes after the sigma; reading one says whether it was one of them.
   virtual void XMLOutputMore(XMLCrystTag&) const {}
   virtual bool XMLInputMore(const std::string&, const std::string&) { return false; }
   void XMLInputValue(const std::string& attribute, const std::string& text, float& value);

   std::vector<MolAtom*> mvpAtom;
};

} // namespace Varnex

#endif
