#ifndef VARNEX_MOLECULE_MOLDIHEDRALANGLE_H
#define VARNEX_MOLECULE_MOLDIHEDRALANGLE_H

#include <iosfwd>
#include <string>
#include <vector>

#include "core/ModelWindow.h"
#include "core/Restraint.h"

namespace Varnex
{

class MolAtom;
class MolDihedralAngle;
class Molecule;
class XMLCrystTag;

// A restraint on the dihedral angle of four atoms (radians, IUPAC sign), with the flat-bottomed
// cost of a bond taken over the nearest turn, so that -178 degrees is near +178. Created and
// deleted only by its molecule; every setter tells the molecule so that its cached cost follows;
// atoms of another molecule and a zero sigma are refused with VarnexException.
class MolDihedralAngle : public Restraint
{
public:
   MolDihedralAngle(MolAtom& atom1, MolAtom& atom2, MolAtom& atom3, MolAtom& atom4, float angle,
                    float sigma, float delta, Molecule& molecule);
   MolDihedralAngle(const MolDihedralAngle&) = delete;
   MolDihedralAngle& operator=(const MolDihedralAngle&) = delete;
   // Tells a remaining panel to stop calling back; does not delete it.
   ~MolDihedralAngle() override;

   float GetLogLikelihood() const override;
   // The empty element "DihedralAngle" on its own line, angles in degrees.
   virtual void XMLOutput(std::ostream& os, int indent) const;
   // Takes the attributes of the tag the parent read. An atom name the molecule does not have,
   // a value that is no number and a zero sigma are reported and leave the field as it was.
   virtual void XMLInput(std::istream& is, const XMLCrystTag& tag);
   virtual ModelWindow* WXCreate(ModelWindow* parent);
   ModelWindow* WXGet() const { return mpWXPanel; }
   void WXDestroy();
   void WXDetach() { mpWXPanel = nullptr; }

   const MolAtom& GetAtom1() const { return *mvpAtom[0]; }
   const MolAtom& GetAtom2() const { return *mvpAtom[1]; }
   const MolAtom& GetAtom3() const { return *mvpAtom[2]; }
   const MolAtom& GetAtom4() const { return *mvpAtom[3]; }
   MolAtom& GetAtom1() { return *mvpAtom[0]; }
   MolAtom& GetAtom2() { return *mvpAtom[1]; }
   MolAtom& GetAtom3() { return *mvpAtom[2]; }
   MolAtom& GetAtom4() { return *mvpAtom[3]; }
   void SetAtom1(MolAtom& atom);
   void SetAtom2(MolAtom& atom);
   void SetAtom3(MolAtom& atom);
   void SetAtom4(MolAtom& atom);
   float ActualAngle() const;
   float GetIdealAngle() const { return mAngle0; }
   void SetIdealAngle(float angle);
   float GetAngleDelta() const { return mDelta; }
   void SetAngleDelta(float delta);
   float GetAngleSigma() const { return mSigma; }
   void SetAngleSigma(float sigma);
   // "C1-C2-C3-C4".
   std::string GetName() const;
   const Molecule& GetMolecule() const { return *mpMol; }
   Molecule& GetMolecule() { return *mpMol; }

private:
   void SetAtom(int i, MolAtom& atom, const char* where);

   std::vector<MolAtom*> mvpAtom;
   float mAngle0;
   float mDelta;
   float mSigma;
   Molecule* mpMol;
   ModelWindow* mpWXPanel = nullptr;
};

} // namespace Varnex

#endif
