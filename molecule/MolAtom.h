#ifndef VARNEX_MOLECULE_MOLATOM_H
#define VARNEX_MOLECULE_MOLATOM_H

#include <iosfwd>
#include <string>

#include "core/ModelWindow.h"

namespace Varnex
{

class MolAtom;
class Molecule;
class ScatteringPower;
class XMLCrystTag;

// One atom of a molecule: Cartesian coordinates (angstrom) in the molecule's own frame, an
// occupancy and a scattering power of the molecule's crystal (not owned; none makes a dummy
// atom, which has a position but does not scatter). Created and deleted only by its molecule,
// whose refinable parameters drive the coordinates.
class MolAtom
{
public:
   MolAtom(float x, float y, float z, const ScatteringPower* power, const std::string& name,
           Molecule& molecule);
   MolAtom(const MolAtom&) = delete;
   MolAtom& operator=(const MolAtom&) = delete;
   // Tells a remaining panel to stop calling back; does not delete it.
   virtual ~MolAtom();

   const std::string& GetName() const { return mName; }
   std::string& GetName() { return mName; }
   // Writing through these ticks no clock: a caller that moves atoms this way ticks the
   // molecule's position clock itself.
   float& X() { return mX; }
   float& Y() { return mY; }
   float& Z() { return mZ; }
   const float& X() const { return mX; }
   const float& Y() const { return mY; }
   const float& Z() const { return mZ; }
   float GetX() const { return mX; }
   float GetY() const { return mY; }
   float GetZ() const { return mZ; }

   float GetOccupancy() const { return mOccupancy; }
   // Both setters tell the molecule, so that its component list follows.
   void SetOccupancy(float occupancy);
   const ScatteringPower* GetScatteringPower() const { return mpScattPow; }
   void SetScatteringPower(const ScatteringPower* power);
   bool IsDummy() const { return mpScattPow == nullptr; }
   const Molecule& GetMolecule() const { return *mpMol; }
   Molecule& GetMolecule() { return *mpMol; }

   // The empty element "Atom" on its own line.
   virtual void XMLOutput(std::ostream& os, int indent) const;
   // Takes the attributes of the tag the parent read. "ScattPow" is looked up in the molecule's
   // crystal, which raises VarnexException for a name it does not have.
   virtual void XMLInput(std::istream& is, const XMLCrystTag& tag);

   virtual ModelWindow* WXCreate(ModelWindow* parent);
   ModelWindow* WXGet() const { return mpWXPanel; }
   void WXDestroy();
   // Forgets the panel without deleting it (the panel calls this when it is destroyed first).
   void WXDetach() { mpWXPanel = nullptr; }

private:
   std::string mName;
   float mX, mY, mZ;
   float mOccupancy = 1.f;
   const ScatteringPower* mpScattPow;
   Molecule* mpMol;
   ModelWindow* mpWXPanel = nullptr;
};

} // namespace Varnex

#endif
