/*
 * Compares the POV-Ray text written for single scatterers with the exact text expected, blanks and
 * line ends included. The fixture supplies a cubic 10 A crystal with one oxygen power, Text
 * captures the output in a string and Sphere builds the expected block for one atom, so a change
 * of layout in the writer must be matched there.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "crystal/Atom.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"
#include "crystal/ZScatterer.h"
#include "gui/view3d/POVRayOutput.h"
#include "molecule/Molecule.h"
#include "support/TestSupport.h"

using namespace Varnex;

namespace
{
class POVRayOutputTest : public ::testing::Test
{
protected:
   POVRayOutputTest() : mCrystal(10, 10, 10, "P1"), mO(new ScatteringPowerAtom("O", "O"))
   {
      mCrystal.AddScatteringPower(mO);
   }

   std::string Text(const Scatterer& s, bool onlyIndependent)
   {
      std::ostringstream os;
      POVRayOutput(os, s, onlyIndependent);
      return os.str();
   }

   std::string Sphere(const std::string& at, const std::string& colour)
   {
      // The drawn radius is a third of the power's radius; a default stream formats it, as
      // std::to_string would give fixed decimals.
      std::ostringstream r;
      r << mO->GetRadius() / 3;
      return "   sphere \n   { <" + at + ">," + r.str() +
             "\n        finish { ambient 0.2 diffuse 0.8 phong 1}\n"
             "        pigment { colour " +
             colour + " }\n   }\n";
   }

   // Declared first, so it is constructed before the crystal and destroyed after it.
   VarnexTest::CoutCapture mQuiet;
   Crystal mCrystal;
   ScatteringPowerAtom* mO;
};
} // namespace

TEST_F(POVRayOutputTest, AtomWritesItsColourAndSpheres)
{
   // x = 1.25 lies outside the cell and is expected back at 0.25, which is 2.5 A on the 10 A axis.
   Atom* atom = new Atom(1.25f, 0.5f, 0, "O1", mO);
   mCrystal.AddScatterer(atom);
   EXPECT_EQ(Text(*atom, true), "// Description of Atom :O1\n"
                                "   #declare colour_O1=White;\n" +
                                    Sphere("2.5,5,0", "colour_O1"));
   // Every copy with -0.1 < x, y, z < 1.1: z = 0 and z = 1.
   EXPECT_EQ(Text(*atom, false), "// Description of Atom :O1(1 symmetric atoms)\n"
                                 "   #declare colour_O1=White;\n"
                                 "  // Symmetric #0\n" +
                                     Sphere("2.5,5,0", "colour_O1") + "  // Symmetric #1\n" +
                                     Sphere("2.5,5,10", "colour_O1"));
}

// A name that is no POV-Ray identifier ("Change Me!") gives one that is.
TEST_F(POVRayOutputTest, IdentifiersAreSanitised)
{
   Atom* atom = new Atom(0.5f, 0.5f, 0.5f, "Change Me!", mO);
   mCrystal.AddScatterer(atom);
   EXPECT_EQ(Text(*atom, true), "// Description of Atom :Change Me!\n"
                                "   #declare colour_Change_Me_=White;\n" +
                                    Sphere("5,5,5", "colour_Change_Me_"));
   // Each byte that is not a letter, digit or underscore becomes one underscore, so the two-byte
   // character at the end gives two.
   EXPECT_EQ(POVRayIdentifier("O1_a-b.c\xC3\xA9"), "O1_a_b_c__");
}

TEST_F(POVRayOutputTest, OtherScatterersWriteLittleOrNothing)
{
   // With a null scattering power the atom is a dummy. It is not added to the crystal, so
   // SetCrystal has to link the two.
   Atom dummy(0.5f, 0.5f, 0.5f, "X", nullptr);
   dummy.SetCrystal(mCrystal);
   EXPECT_EQ(Text(dummy, false), "");
   EXPECT_EQ(Text(dummy, true), "");
   ZScatterer z("Ring", mCrystal);
   z.AddAtom("O1", mO, 0, 0, 0, 0, 0, 0, 1);
   EXPECT_EQ(Text(z, false), "// Description of ZScatterer :Ring\n");
   Molecule molecule(mCrystal, "M");
   molecule.AddAtom(0, 0, 0, mO, "O1");
   EXPECT_EQ(Text(molecule, false), "");
}
