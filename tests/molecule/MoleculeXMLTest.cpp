/*
 * Checks how a Molecule is written to and read from its XML element. Ethanol() builds a sample,
 * XMLText() writes it, ReadMolecule() parses the text into a fresh molecule of the same crystal,
 * and the two are compared. Other tests start from hand-written elements, to pin down what the
 * reader does with repeated atom names, restraints on absent atoms and elements it does not use.
 * Each test declares the crystal before its molecules, so that it is destroyed after them.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "MoleculeTestSupport.h"
#include "core/XMLReadLog.h"

using namespace Varnex;
using namespace VarnexTest;

namespace
{

// Serves both as expected output and as input, so it has to match the writer character for
// character, including attribute order and the two-space indent of the children.
const char* const kEmptyMolecule = "<Molecule Name=\"M1\">\n"
                                   "  <Quaternion Q0=\"1\" Q1=\"0\" Q2=\"0\" Q3=\"0\" "
                                   "IsUnitQuaternion=\"1\"/>\n"
                                   "  <Par Refined=\"1\" Limited=\"0\" Min=\"0\" Max=\"1\" "
                                   "Name=\"x\">0</Par>\n"
                                   "  <Par Refined=\"1\" Limited=\"0\" Min=\"0\" Max=\"1\" "
                                   "Name=\"y\">0</Par>\n"
                                   "  <Par Refined=\"1\" Limited=\"0\" Min=\"0\" Max=\"1\" "
                                   "Name=\"z\">0</Par>\n"
                                   "  <Par Refined=\"0\" Limited=\"1\" Min=\"0\" Max=\"1\" "
                                   "Name=\"Occup\">1</Par>\n"
                                   "</Molecule>\n";

// A small molecule with every kind of child.
std::unique_ptr<Molecule> Ethanol(MoleculeCrystal& c)
{
   auto mol = std::make_unique<Molecule>(*c.crystal, "EtOH");
   MolAtom& c1 = mol->AddAtom(0, 0, 0, c.Power("C"), "C1");
   MolAtom& c2 = mol->AddAtom(1.52f, 0, 0, c.Power("C"), "C2");
   MolAtom& o = mol->AddAtom(2.03f, 1.35f, 0.1f, c.Power("O"), "O1");
   MolAtom& h = mol->AddAtom(2.9f, 1.4f, 0.5f, c.Power("H"), "H1");
   // A null scattering power makes a dummy atom; with its occupancy of 0.5 it checks that both
   // survive the trip through XML.
   MolAtom& du = mol->AddAtom(1, 1, 1, nullptr, "Du");
   du.SetOccupancy(0.5f);
   mol->AddBond(c1, c2, 1.52f, 0.01f, 0.02f);
   // The arguments after the atoms are ideal length, sigma, delta and bond order. Sigma and delta
   // differ in value, so a reader that swapped them would be caught.
   mol->AddBond(c2, o, 1.43f, 0.02f, 0.03f, 1.5f);
   mol->AddBond(o, h, 0.96f, 0.01f, 0.02f);
   mol->AddBondAngle(c1, c2, o, 109.5f * kDegToRadF, 1 * kDegToRadF, 2 * kDegToRadF);
   mol->AddDihedralAngle(c1, c2, o, h, -60 * kDegToRadF, 5 * kDegToRadF, 10 * kDegToRadF);
   mol->SetX(0.25f);
   mol->SetY(0.5f);
   mol->SetZ(0.75f);
   // Index 1 is y: the molecule's own parameters come first, as x, y, z, occupancy and Q0 to Q3,
   // followed by three per atom.
   mol->GetPar(1).SetFixed(true);
   // A third of a turn about (1, -1, 1), exactly of unit norm.
   mol->GetOrientation() = Quaternion(0.5f, 0.5f, -0.5f, 0.5f, true);
   return mol;
}

} // namespace

TEST(MoleculeXML, AnEmptyMoleculeWritesItsOrientationAndFourParameters)
{
   MoleculeCrystal c;
   Molecule mol(*c.crystal, "M1");
   EXPECT_EQ(XMLText(mol), kEmptyMolecule);
   const auto back = ReadMolecule(*c.crystal, kEmptyMolecule);
   EXPECT_EQ(XMLText(*back), kEmptyMolecule);
   EXPECT_EQ(ParNames(*back), ParNames(mol));
   // Declared this late so that it holds only what Print() sends to standard output.
   CoutCapture out;
   mol.Print();
   EXPECT_EQ(out.str(), kEmptyMolecule);
}

TEST(MoleculeXML, WrittenAndReadBackGivesTheSameMolecule)
{
   MoleculeCrystal c;
   const auto mol = Ethanol(c);
   const std::string text = XMLText(*mol);
   const auto back = ReadMolecule(*c.crystal, text);
   EXPECT_EQ(XMLText(*back), text);
   EXPECT_EQ(back->GetName(), "EtOH");
   EXPECT_EQ(ParNames(*back), ParNames(*mol));
   ASSERT_EQ(back->GetAtomList().size(), 5u);
   for (long i = 0; i < 5; ++i)
   {
      const MolAtom& a = mol->GetAtom(i);
      const MolAtom& b = back->GetAtom(i);
      EXPECT_EQ(b.GetName(), a.GetName());
      // The pointers can be compared because both molecules use the same crystal.
      EXPECT_EQ(b.GetScatteringPower(), a.GetScatteringPower());
      EXPECT_FLOAT_EQ(b.GetX(), a.GetX());
      EXPECT_FLOAT_EQ(b.GetY(), a.GetY());
      EXPECT_FLOAT_EQ(b.GetZ(), a.GetZ());
      EXPECT_EQ(b.GetOccupancy(), a.GetOccupancy());
      // The parameters drive the new atoms.
      EXPECT_EQ(back->GetPar(back->FindPar(a.GetName() + "_y")).GetPointer(), &b.Y());
   }
   EXPECT_TRUE(back->GetAtom("Du").IsDummy());
   ASSERT_EQ(back->GetBondList().size(), 3u);
   EXPECT_EQ(back->GetBondList()[1]->GetName(), "C2-O1");
   EXPECT_FLOAT_EQ(back->GetBondList()[1]->GetBondOrder(), 1.5f);
   EXPECT_FLOAT_EQ(back->GetBondList()[1]->GetLengthSigma(), 0.02f);
   EXPECT_FLOAT_EQ(back->GetBondList()[1]->GetLengthDelta(), 0.03f);
   ASSERT_EQ(back->GetBondAngleList().size(), 1u);
   EXPECT_FLOAT_EQ(back->GetBondAngleList()[0]->GetIdealAngle(), 1.911136f);
   ASSERT_EQ(back->GetDihedralAngleList().size(), 1u);
   EXPECT_FLOAT_EQ(back->GetDihedralAngleList()[0]->GetIdealAngle(), -60 * kDegToRadF);
   EXPECT_EQ(back->GetDihedralAngleList()[0]->GetName(), "C1-C2-O1-H1");
   EXPECT_NEAR(back->GetLogLikelihood(), mol->GetLogLikelihood(), 1e-3);
   EXPECT_TRUE(back->GetPar(1).IsFixed());
   EXPECT_FALSE(back->GetPar(0).IsFixed());
   EXPECT_FLOAT_EQ(back->GetZ(), 0.75f);
   // Parameters 4 to 7 are Q0 to Q3. Exact comparison works because components of 0.5 have an
   // exact decimal form and their squares sum to exactly 1, so normalising again changes nothing.
   for (int i = 0; i < 4; ++i)
      EXPECT_EQ(back->GetPar(4 + i).GetValue(), mol->GetPar(4 + i).GetValue());
   // Component positions depend on atom coordinates, molecule position and orientation together,
   // so they catch a part that was read but not applied.
   const ScatteringComponentList& a = mol->GetScatteringComponentList();
   const ScatteringComponentList& b = back->GetScatteringComponentList();
   for (long i = 0; i < 5; ++i)
   {
      EXPECT_NEAR(b(i).mX, a(i).mX, 1e-6);
      EXPECT_NEAR(b(i).mY, a(i).mY, 1e-6);
      EXPECT_NEAR(b(i).mZ, a(i).mZ, 1e-6);
   }
}

TEST(MoleculeXML, ParameterNamesAreUniqueAfterLoading)
{
   // Two atoms of one name, and an atom named like the molecule's own parameters.
   const std::string text = "<Molecule Name=\"M\">\n"
                            "  <Atom Name=\"C\" x=\"0\" y=\"0\" z=\"0\" Occup=\"1\"/>\n"
                            "  <Atom Name=\"C\" x=\"1\" y=\"0\" z=\"0\" Occup=\"1\"/>\n"
                            "  <Atom Name=\"M\" x=\"2\" y=\"0\" z=\"0\" Occup=\"1\"/>\n"
                            "</Molecule>\n";
   MoleculeCrystal c;
   // The molecule's own parameters take M_x, M_y and M_z first, so those of the atom M get the
   // prefix M#2, just as those of the second C get C#2.
   const auto mol = ReadMolecule(*c.crystal, text);
   const std::vector<std::string> names = ParNames(*mol);
   EXPECT_EQ(names, (std::vector<std::string>{"M_x", "M_y", "M_z", "M_Occ", "MQ0", "MQ1", "MQ2",
                                              "MQ3", "C_x", "C_y", "C_z", "C#2_x", "C#2_y", "C#2_z",
                                              "M#2_x", "M#2_y", "M#2_z"}));
   EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
   EXPECT_EQ(mol->GetPar(mol->FindPar("C#2_x")).GetValue(), 1.f);
}

TEST(MoleculeXML, RestraintsOnMissingAtomsAreReportedAndSkipped)
{
   // Four restraints fail: the first Bond comes before its atoms, the second names an absent Z,
   // the third has no Atom2 and the BondAngle names an absent C. The DihedralAngle, which repeats
   // A and B, and the last Bond are accepted.
   const std::string text =
       "<Molecule Name=\"M\">\n"
       "  <Bond Atom1=\"A\" Atom2=\"B\" Length=\"1.5\" Delta=\"0.05\" Sigma=\"0.01\"/>\n"
       "  <Atom Name=\"A\" x=\"0\" y=\"0\" z=\"0\" Occup=\"1\"/>\n"
       "  <Atom Name=\"B\" x=\"1.5\" y=\"0\" z=\"0\" Occup=\"1\"/>\n"
       "  <Bond Atom1=\"A\" Atom2=\"Z\" Length=\"1.5\" Delta=\"0.05\" Sigma=\"0.01\"/>\n"
       "  <Bond Atom1=\"A\" Length=\"1.5\" Delta=\"0.05\" Sigma=\"0.01\"/>\n"
       "  <BondAngle Atom1=\"A\" Atom2=\"B\" Atom3=\"C\" Angle=\"90\" Delta=\"1\" Sigma=\"1\"/>\n"
       "  <DihedralAngle Atom1=\"A\" Atom2=\"B\" Atom3=\"A\" Atom4=\"B\" Angle=\"0\" Delta=\"1\" "
       "Sigma=\"1\"/>\n"
       "  <Bond Atom1=\"B\" Atom2=\"A\" Length=\"1.4\" Delta=\"0\" Sigma=\"0.1\"/>\n"
       "</Molecule>\n";
   MoleculeCrystal c;
   CoutCapture out;
   auto mol = std::make_unique<Molecule>(*c.crystal, "");
   std::istringstream is(text);
   // Attached to the stream before the opening tag is read, which is why ReadMolecule(), with its
   // own stream, is not used here.
   const XMLReadLog log(is);
   const XMLCrystTag opening(is);
   mol->XMLInput(is, opening);
   // A loader's read log counts them.
   EXPECT_EQ(log.GetNbProblem(), 4);
   EXPECT_EQ(out.str(), "XML: \"Bond\" in Molecule:M: no atom named \"A\" before it; the "
                        "restraint is skipped\n"
                        "XML: \"Bond\" in Molecule:M: no atom named \"Z\" before it; the "
                        "restraint is skipped\n"
                        "XML: \"Bond\" in Molecule:M: no \"Atom2\"; the restraint is skipped\n"
                        "XML: \"BondAngle\" in Molecule:M: no atom named \"C\" before it; the "
                        "restraint is skipped\n");
   ASSERT_EQ(mol->GetBondList().size(), 1u);
   EXPECT_EQ(mol->GetBondList()[0]->GetName(), "B-A");
   EXPECT_TRUE(mol->GetBondAngleList().empty());
   EXPECT_EQ(mol->GetDihedralAngleList().size(), 1u);
   // The bond costs ((1.5 - 1.4) / 0.1)^2 = 1, with a delta of 0. The dihedral angle's share is
   // taken from the restraint itself, since its four positions repeat two points.
   EXPECT_FLOAT_EQ(mol->GetLogLikelihood(), 1 + mol->GetDihedralAngleList()[0]->GetLogLikelihood());
}

TEST(MoleculeXML, ParElementsAndUnknownElements)
{
   const std::string text =
       "<Molecule Name=\"M\">\n"
       "  <Par Refined=\"0\" Limited=\"1\" Min=\"0.2\" Max=\"0.4\" Name=\"x\">0.9</Par>\n"
       "  <Par Refined=\"0\" Name=\"Q0\">0.5</Par>\n"
       "  <Extra><Par Name=\"y\">0.7</Par><Atom Name=\"Hidden\"/></Extra>\n"
       "  <Option Name=\"Flexibility Model\" Choice=\"2\"/>\n"
       "  <Par Name=\"Occup\">0.5</Par>\n"
       "</Molecule>\n";
   MoleculeCrystal c;
   const auto mol = ReadMolecule(*c.crystal, text);
   const RefinablePar& x = mol->GetPar(0);
   EXPECT_TRUE(x.IsFixed());
   EXPECT_TRUE(x.IsLimited());
   EXPECT_FLOAT_EQ(x.GetMin(), 0.2f);
   // The value 0.9 lies above Max, so it is brought down to 0.4.
   EXPECT_FLOAT_EQ(x.GetValue(), 0.4f);
   // The Par for Q0 is ignored: the orientation stays at identity and parameter 4 stays free.
   EXPECT_EQ(mol->GetOrientation().Q0(), 1.f);
   EXPECT_FALSE(mol->GetPar(4).IsFixed());
   // What is nested in the unknown Extra element is skipped with it, so neither its y nor its
   // Hidden atom reaches the molecule.
   EXPECT_EQ(mol->GetY(), 0.f);
   EXPECT_TRUE(mol->GetAtomList().empty());
   EXPECT_EQ(mol->GetFlexibilityModel().GetChoice(), 0);
   // Occup comes after the unknown elements, so its value shows that the reader resumed at the
   // right place.
   EXPECT_FLOAT_EQ(mol->GetOccupancy(), 0.5f);
}
