/*
 * Checks how bond, bond angle and dihedral restraints turn geometry into cost, what input they
 * refuse, and how they are written to and read from XML. Chain supplies four atoms whose lengths
 * and angles can be worked out by hand, and SetDihedral turns the last of them. The first test
 * feeds numbers straight to the cost functions; later ones reach such costs through restraints
 * held by a Molecule, singly or as the molecule's sum. That sum is read again after edits, so a
 * stale cached cost would show as a wrong number.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "MoleculeTestSupport.h"
#include "molecule/MolGeometry.h"
#include "molecule/RestraintCost.h"

using namespace Varnex;
using namespace VarnexTest;

namespace
{

// Places atom 4 so that the dihedral angle 1-2-3-4 is `degrees` (IUPAC sign).
void SetDihedral(MolAtom& a4, float degrees)
{
   // Atoms 2 and 3 lie on the x axis and atom 1 on its +y side, so atom 4 moves on a circle of
   // radius 1.2 about that axis: 0 degrees gives (2, 1.2, 0), cis to atom 1, and 90 gives (2, 0,
   // 1.2). This holds only while atoms 1 to 3 stand where Chain puts them.
   const float t = degrees * kDegToRadF;
   a4.X() = 2.f;
   a4.Y() = 1.2f * std::cos(t);
   a4.Z() = 1.2f * std::sin(t);
}

// Four atoms without restraints, so a test adds just those it measures. As built, 1-2 is 1.3 long
// (legs 0.5 and 1.2), 2-3 is 1.5 long, and the torsion 1-2-3-4 is 0.
struct Chain
{
   Chain() : mol(*c.crystal, "M")
   {
      a1 = &mol.AddAtom(-0.5f, 1.2f, 0, c.Power("C"), "C1");
      a2 = &mol.AddAtom(0, 0, 0, c.Power("C"), "C2");
      a3 = &mol.AddAtom(1.5f, 0, 0, c.Power("C"), "C3");
      a4 = &mol.AddAtom(2, 1.2f, 0, c.Power("O"), "O4");
   }
   // Must stay ahead of mol: members are built in this order and destroyed in reverse, and mol is
   // built on this crystal.
   MoleculeCrystal c;
   Molecule mol;
   MolAtom *a1, *a2, *a3, *a4;
};

} // namespace

TEST(MolRestraint, FlatBottomedCosts)
{
   struct Case
   {
      // Delta precedes sigma here, whereas AddBond, AddBondAngle and AddDihedralAngle take sigma
      // first.
      float value, ideal, delta, sigma, cost;
   };
   // Both ends of the interval count as inside; outside, the excess over the nearer end in units
   // of sigma, squared.
   const Case bond[] = {{1.46f, 1.5f, 0.05f, 0.01f, 0},  {1.5f, 1.5f, 0.05f, 0.01f, 0},
                        {1.54f, 1.5f, 0.05f, 0.01f, 0},  {1.57f, 1.5f, 0.05f, 0.01f, 4},
                        {1.40f, 1.5f, 0.05f, 0.01f, 25}, {2.f, 1.5f, 0, 0.5f, 1},
                        {1.f, 1.5f, 0, -0.5f, 1}};
   // For 1.57 the excess is 0.07 - 0.05 = 0.02, two sigmas, hence 4. The negative sigma costs the
   // same as a positive one because the ratio is squared. The tolerance grows with the cost, since
   // float rounding is magnified by the division by sigma.
   for (const Case& k : bond)
      EXPECT_NEAR(FlatBottomCost(k.value, k.ideal, k.delta, k.sigma), k.cost, 1e-3 * (1 + k.cost))
          << k.value;
   // Torsions are compared over the nearest turn.
   const Case torsion[] = {
       {-178 * kDegToRadF, 178 * kDegToRadF, 5 * kDegToRadF, 10 * kDegToRadF, 0},
       {-178 * kDegToRadF, 170 * kDegToRadF, 5 * kDegToRadF, 10 * kDegToRadF, 0.49f},
       {178 * kDegToRadF, -170 * kDegToRadF, 5 * kDegToRadF, 10 * kDegToRadF, 0.49f},
       {60 * kDegToRadF, -60 * kDegToRadF, 0, 60 * kDegToRadF, 4},
       {180 * kDegToRadF, -180 * kDegToRadF, 0, 1 * kDegToRadF, 0}};
   // From 178 to -178 is 4 degrees across the half turn, inside a delta of 5. From 170 to -178 is
   // 12, so (12 - 5) / 10 = 0.7, squared 0.49. 180 and -180 are one angle and cost nothing even at
   // a sigma of 1 degree.
   for (const Case& k : torsion)
      EXPECT_NEAR(FlatBottomTorsionCost(k.value, k.ideal, k.delta, k.sigma), k.cost, 1e-3)
          << k.value / kDegToRadF << " from " << k.ideal / kDegToRadF;
}

TEST(MolRestraint, CostsAndNamesOfTheThreeKinds)
{
   Chain m;
   m.a2->X() = 0;
   MolBond& bond = m.mol.AddBond(*m.a2, *m.a3, 1.45f, 0.01f, 0.02f);
   EXPECT_EQ(bond.GetName(), "C2-C3");
   EXPECT_FLOAT_EQ(bond.ActualLength(), 1.5f);
   EXPECT_NEAR(bond.GetLogLikelihood(), 9, 1e-3); // (1.5 - 1.47) / 0.01
   EXPECT_EQ(bond.GetBondOrder(), 1.f);

   MolBondAngle& angle =
       m.mol.AddBondAngle(*m.a1, *m.a2, *m.a3, 90 * kDegToRadF, 5 * kDegToRadF, 0);
   EXPECT_EQ(angle.GetName(), "C1-C2-C3");
   // Seen from C2, C1 is at (-0.5, 1.2) and C3 along +x, so the cosine is -0.5 / 1.3, about 112.6
   // degrees.
   const float actual = std::acos(-0.5f / 1.3f);
   EXPECT_NEAR(angle.ActualAngle(), actual, 1e-5);
   EXPECT_NEAR(angle.GetLogLikelihood(), std::pow((actual - 90 * kDegToRadF) / (5 * kDegToRadF), 2),
               1e-3);

   // A chiral restraint at -60 degrees is met at -60 and violated at +60.
   MolDihedralAngle& dihedral = m.mol.AddDihedralAngle(*m.a1, *m.a2, *m.a3, *m.a4, -60 * kDegToRadF,
                                                       10 * kDegToRadF, 5 * kDegToRadF);
   EXPECT_EQ(dihedral.GetName(), "C1-C2-C3-O4");
   SetDihedral(*m.a4, -60);
   EXPECT_NEAR(dihedral.ActualAngle(), -60 * kDegToRadF, 1e-4);
   // Exact zero is expected although the angle is only near -60: anything within delta costs
   // nothing at all.
   EXPECT_EQ(dihedral.GetLogLikelihood(), 0);
   SetDihedral(*m.a4, 60);
   EXPECT_NEAR(dihedral.ActualAngle(), 60 * kDegToRadF, 1e-4);
   // From -60 to 60 is 120 degrees; less the delta of 5 that leaves 115, at a sigma of 10. A cost
   // blind to the sign of the angle would give 0.
   EXPECT_NEAR(dihedral.GetLogLikelihood(), std::pow(115.f / 10.f, 2), 1e-2);
}

TEST(MolRestraint, ZeroSigmaAndAtomsOfAnotherMoleculeAreRefused)
{
   Chain m;
   Molecule other(*m.c.crystal, "Other");
   // Both molecules share one crystal, so it is the molecule that decides whether an atom may be
   // used.
   MolAtom& stranger = other.AddAtom(0, 0, 0, nullptr, "X9");
   EXPECT_EQ(ExceptionMessage([&] { m.mol.AddBond(*m.a1, *m.a2, 1.5f, 0, 0.05f); }),
             "MolBond::MolBond():the sigma of C1-C2 is 0: it must be a finite number other than 0");
   EXPECT_EQ(ExceptionMessage([&] { m.mol.AddBond(*m.a1, stranger, 1.5f, 0.01f, 0.05f); }),
             "MolBond::MolBond():X9 is not in this Molecule:M");
   EXPECT_EQ(ExceptionMessage([&] { m.mol.AddBondAngle(*m.a1, *m.a2, *m.a3, 1.9f, 0, 0); }),
             "MolBondAngle::MolBondAngle():the sigma of C1-C2-C3 is 0: it must be a finite "
             "number other than 0");
   EXPECT_EQ(
       ExceptionMessage([&] { m.mol.AddDihedralAngle(stranger, *m.a2, *m.a3, *m.a4, 1, 0.1f, 0); }),
       "MolDihedralAngle::MolDihedralAngle():X9 is not in this Molecule:M");
   // A refused restraint must not stay behind half made in its list.
   EXPECT_TRUE(m.mol.GetBondList().empty());
   EXPECT_TRUE(m.mol.GetBondAngleList().empty());
   EXPECT_TRUE(m.mol.GetDihedralAngleList().empty());

   MolBond& bond = m.mol.AddBond(*m.a1, *m.a2, 1.5f, 0.01f, 0.05f);
   // Setters apply the same checks as the constructors. NaN is refused as well as 0, and the
   // message starts with the function that was called.
   EXPECT_EQ(ExceptionMessage([&] { bond.SetLengthSigma(NAN); }),
             "MolBond::SetLengthSigma():the sigma of C1-C2 is nan: it must be a finite number "
             "other than 0");
   EXPECT_EQ(ExceptionMessage([&] { bond.SetAtom2(stranger); }),
             "MolBond::SetAtom2():X9 is not in this Molecule:M");
   // The refused calls left the earlier sigma and atom in place.
   EXPECT_EQ(bond.GetLengthSigma(), 0.01f);
   EXPECT_EQ(&bond.GetAtom2(), m.a2);
}

TEST(MolRestraint, EditingARestraintRenewsTheCachedCost)
{
   Chain m;
   MolBond& bond = m.mol.AddBond(*m.a2, *m.a3, 1.5f, 0.01f, 0);
   MolBondAngle& angle = m.mol.AddBondAngle(*m.a1, *m.a2, *m.a3, std::acos(-0.5f / 1.3f), 0.1f, 0);
   MolDihedralAngle& dihedral = m.mol.AddDihedralAngle(*m.a1, *m.a2, *m.a3, *m.a4, 0, 0.1f, 0);
   // The dihedral is 0 only to about 3e-4 rad (the 1e-6 under the root).
   EXPECT_NEAR(m.mol.GetLogLikelihood(), 0, 1e-4);

   // The length is 1.5, so (1.52 - 1.5) / 0.01 = 2, squared 4. From here on each cost read must
   // reflect the edits just before it.
   bond.SetIdealLength(1.52f);
   EXPECT_NEAR(m.mol.GetLogLikelihood(), 4, 1e-2);
   // Widening the interval to 0.03 takes in the 0.02 misfit, and the cost falls back to 0.
   bond.SetLengthDelta(0.03f);
   EXPECT_NEAR(m.mol.GetLogLikelihood(), 0, 1e-4);
   // Off by 0.2 rad at a sigma of 0.1 costs 4; doubling sigma below brings it to 1.
   angle.SetIdealAngle(angle.GetIdealAngle() + 0.2f);
   EXPECT_NEAR(m.mol.GetLogLikelihood(), 4, 1e-2);
   angle.SetAngleSigma(0.2f);
   EXPECT_NEAR(m.mol.GetLogLikelihood(), 1, 1e-2);
   // A delta of 0.25 silences the angle for the rest of the test, so the next cost of 1 is the
   // dihedral's alone: 0.1 rad off at a sigma of 0.1.
   angle.SetAngleDelta(0.25f);
   dihedral.SetIdealAngle(0.1f);
   EXPECT_NEAR(m.mol.GetLogLikelihood(), 1, 1e-2);
   dihedral.SetAngleDelta(0.15f);
   EXPECT_NEAR(m.mol.GetLogLikelihood(), 0, 1e-4);
   dihedral.SetAngleSigma(0.05f);
   dihedral.SetIdealAngle(0.3f);
   // (0.3 - 0.15) / 0.05 = 3, squared 9. The looser tolerance covers the 3e-4 rad offset, which at
   // this sigma shifts the cost by about 0.04.
   EXPECT_NEAR(m.mol.GetLogLikelihood(), 9, 0.1);
   // So does moving a restraint onto other atoms.
   bond.SetAtom1(*m.a1);
   // C1 to C3 spans 2 in x and 1.2 in y, so the length is the root of 5.44. The interval ends at
   // 1.52 + 0.03 = 1.55; the 9 is still the dihedral's.
   EXPECT_NEAR(m.mol.GetLogLikelihood(), 9 + std::pow((std::sqrt(5.44f) - 1.55f) / 0.01f, 2), 1);
}

TEST(MolRestraint, XMLElements)
{
   Chain m;
   MolBond& bond = m.mol.AddBond(*m.a1, *m.a2, 1.54f, 0.02f, 0.05f, 2);
   MolBondAngle& angle =
       m.mol.AddBondAngle(*m.a1, *m.a2, *m.a3, 109.5f * kDegToRadF, 1 * kDegToRadF, 2 * kDegToRadF);
   MolDihedralAngle& dihedral = m.mol.AddDihedralAngle(*m.a1, *m.a2, *m.a3, *m.a4, -60 * kDegToRadF,
                                                       5 * kDegToRadF, 10 * kDegToRadF);
   m.a2->SetOccupancy(0.5f);
   std::ostringstream os;
   // The second argument is the indentation depth: 1 gives two spaces, 0 none.
   m.a2->XMLOutput(os, 1);
   // An atom without a scattering power is written without the ScattPow attribute.
   m.mol.AddAtom(0.25f, 0, 0, nullptr, "Du").XMLOutput(os, 0);
   bond.XMLOutput(os, 0);
   angle.XMLOutput(os, 0);
   dihedral.XMLOutput(os, 0);
   EXPECT_EQ(os.str(),
             "  <Atom Name=\"C2\" ScattPow=\"C\" x=\"0\" y=\"0\" z=\"0\" Occup=\"0.5\"/>\n"
             "<Atom Name=\"Du\" x=\"0.25\" y=\"0\" z=\"0\" Occup=\"1\"/>\n"
             "<Bond Atom1=\"C1\" Atom2=\"C2\" Length=\"1.54\" Delta=\"0.05\" Sigma=\"0.02\" "
             "BondOrder=\"2\"/>\n"
             "<BondAngle Atom1=\"C1\" Atom2=\"C2\" Atom3=\"C3\" Angle=\"109.5\" Delta=\"2\" "
             "Sigma=\"1\"/>\n"
             "<DihedralAngle Atom1=\"C1\" Atom2=\"C2\" Atom3=\"C3\" Atom4=\"O4\" Angle=\"-60\" "
             "Delta=\"10\" Sigma=\"5\"/>\n");

   // Reading: angles in degrees to radians; atoms by name; missing attributes keep the field.
   const auto read = [](auto& object, const std::string& text)
   {
      // The tag constructor consumes the element's opening from the stream, and XMLInput then
      // works from that tag.
      std::istringstream is(text);
      XMLCrystTag tag(is);
      object.XMLInput(is, tag);
   };
   // Atom2 and Delta are absent, so C2 and the 2 degrees written above must survive while the two
   // ends swap.
   read(angle, "<BondAngle Atom1=\"C3\" Atom3=\"C1\" Angle=\"109.5\" Sigma=\"3\"/>");
   EXPECT_FLOAT_EQ(angle.GetIdealAngle(), 1.911136f);
   EXPECT_FLOAT_EQ(angle.GetAngleSigma(), 3 * kDegToRadF);
   EXPECT_FLOAT_EQ(angle.GetAngleDelta(), 2 * kDegToRadF);
   EXPECT_EQ(angle.GetName(), "C3-C2-C1");
   // The unknown attribute must not disturb the others. The new name C3b also appears in the
   // dihedral's message further down.
   read(*m.a3, "<Atom Name=\"C3b\" ScattPow=\"O\" x=\"1\" y=\"2\" z=\"3\" Occup=\"0.75\" "
               "Extra=\"1\"/>");
   EXPECT_EQ(m.a3->GetName(), "C3b");
   EXPECT_EQ(m.a3->GetScatteringPower(), m.c.Power("O"));
   EXPECT_EQ(m.a3->GetZ(), 3.f);
   EXPECT_EQ(m.a3->GetOccupancy(), 0.75f);

   // What cannot be used is reported and leaves the field as it was.
   CoutCapture out;
   // Attributes are taken in order and independently: a bad one is skipped, and the good Atom2 and
   // BondOrder still apply. That is why the first message names the bond C1-C2 and the next C1-O4.
   read(bond, "<Bond Atom1=\"Nope\" Atom2=\"O4\" Length=\"abc\" Sigma=\"0\" BondOrder=\"1.5\"/>");
   read(dihedral, "<DihedralAngle Atom4=\"C1\" Angle=\"180\" Sigma=\"0\"/>");
   EXPECT_EQ(bond.GetName(), "C1-O4");
   EXPECT_FLOAT_EQ(bond.GetIdealLength(), 1.54f);
   EXPECT_FLOAT_EQ(bond.GetLengthSigma(), 0.02f);
   EXPECT_FLOAT_EQ(bond.GetBondOrder(), 1.5f);
   EXPECT_FLOAT_EQ(dihedral.GetIdealAngle(), 3.14159265f);
   EXPECT_FLOAT_EQ(dihedral.GetAngleSigma(), 5 * kDegToRadF);
   EXPECT_EQ(out.str(),
             "XML: \"Bond\" C1-C2: no atom named \"Nope\" in Molecule:M; \"Atom1\" ignored\n"
             "XML: \"Bond\" C1-O4: \"abc\" is not a valid \"Length\"; ignored\n"
             "XML: \"Bond\" C1-O4: a \"Sigma\" of 0 would make every violation cost infinity; "
             "ignored\n"
             "XML: \"DihedralAngle\" C1-C2-C3b-C1: a \"Sigma\" of 0 would make every violation "
             "cost infinity; ignored\n");
}
