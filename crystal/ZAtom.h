#ifndef VARNEX_CRYSTAL_ZATOM_H
#define VARNEX_CRYSTAL_ZATOM_H

#include <iosfwd>
#include <string>

#include "core/ModelWindow.h"

namespace Varnex
{

class ScatteringPower;
class XMLCrystTag;
class ZAtom;
class ZScatterer;

// One row of a Z-matrix: an atom placed by its bond length to an earlier row, its bond angle
// with a second and its dihedral angle with a third (0-based row indices, angstrom, radians).
// Without a scattering power it is a dummy atom: it shapes the geometry but does not scatter.
// The owning scatterer's parameters drive the lengths, angles and occupancy in place.
class ZAtom
{
public:
   ZAtom(ZScatterer& owner, const ScatteringPower* power, int bondAtom, float bondLength,
         int angleAtom, float bondAngle, int dihedAtom, float dihedralAngle, float occupancy,
         const std::string& name);
   ZAtom(const ZAtom&) = delete;
   ZAtom& operator=(const ZAtom&) = delete;
   ~ZAtom();

   const std::string& GetClassName() const;
   const std::string& GetName() const { return mName; }
   void SetName(const std::string& name) { mName = name; }
   ZScatterer& GetZScatterer() { return mOwner; }
   const ZScatterer& GetZScatterer() const { return mOwner; }

   int GetBondAtom() const { return mBondAtom; }
   int GetAngleAtom() const { return mAngleAtom; }
   int GetDihedAtom() const { return mDihedAtom; }
   float& GetBondLength() { return mBondLength; }
   float& GetBondAngle() { return mBondAngle; }
   float& GetDihedralAngle() { return mDihedralAngle; }
   float& GetOccupancy() { return mOccupancy; }
   const float& GetBondLength() const { return mBondLength; }
   const float& GetBondAngle() const { return mBondAngle; }
   const float& GetDihedralAngle() const { return mDihedralAngle; }
   const float& GetOccupancy() const { return mOccupancy; }

   const ScatteringPower* GetScatteringPower() const { return mpScattPow; }
   // A change between dummy and scattering atom renumbers the owner's components.
   void SetScatteringPower(const ScatteringPower* power);

   // The element "ZAtom": name, power (none for a dummy), the names of the reference rows and
   // the row's four parameters (xml/ZScattererXML.cpp).
   void XMLOutput(std::ostream& os, int indent) const;
   // For a row just appended to its scatterer: its name, power, references and parameters. A
   // reference resolves to the last row of that name before this one (row 0 refers to itself);
   // a name no earlier row has raises VarnexException.
   void XMLInput(std::istream& is, const XMLCrystTag& tag);

   // Creates the row's panel under the parent; null when no GUI is present.
   ModelWindow* WXCreate(ModelWindow* parent);
   ModelWindow* WXGet() const { return mpWXZAtom; }
   void WXDestroy();
   // Forgets the panel without deleting it (the panel calls this when it is destroyed first).
   void WXDetach() { mpWXZAtom = nullptr; }

private:
   // The index of the last row of that name that this row may refer to.
   int FindReference(const std::string& name) const;

   const ScatteringPower* mpScattPow;
   int mBondAtom;
   int mAngleAtom;
   int mDihedAtom;
   float mBondLength;
   float mBondAngle;
   float mDihedralAngle;
   float mOccupancy;
   std::string mName;
   ZScatterer& mOwner;
   ModelWindow* mpWXZAtom = nullptr;
};

} // namespace Varnex

#endif
