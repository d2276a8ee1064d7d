/*
 * Compares what a crystal writes (summary, distance table and CIF) with whole expected strings, so
 * even a changed blank fails. The first fixture holds a P-1 cell with 10 A edges and one oxygen
 * power; its tests add atoms, then read the output back through string streams. The second suite
 * builds each reference structure from its data and compares its CIF with a committed file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "crystal/Atom.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"
#include "support/CrystalFixture.h"
#include "support/TestSupport.h"

using namespace Varnex;

namespace
{

// The text from the first line that starts with the given words.
std::string From(const std::string& text, const std::string& start)
{
   // A missing start gives a readable "(missing ...)" text, so the comparison fails and shows what
   // was sought; substr with npos would throw instead.
   const std::size_t at = text.find(start);
   return at == std::string::npos ? "(missing " + start + ")" : text.substr(at);
}

class CrystalOutputTest : public ::testing::Test
{
protected:
   CrystalOutputTest() : mCrystal(10, 10, 10, "P-1")
   {
      // The 1.0 is the Biso that the summary prints; the CIF gives it as U = B / (8 pi^2) = 1 /
      // 78.96 = 0.0127.
      mpOxygen = new ScatteringPowerAtom("Oxygen", "O", 1.0f);
      mCrystal.AddScatteringPower(mpOxygen);
   }
   // Writes the CIF afresh on each call, so a test can change the crystal between two calls and
   // compare the results.
   std::string Cif()
   {
      std::ostringstream os;
      mCrystal.CIFOutput(os);
      return os.str();
   }
   // Drops whatever Print() writes before the component list, so these tests depend only on the
   // list and what follows it.
   std::string Summary()
   {
      std::ostringstream os;
      mCrystal.Print(os);
      return From(os.str(), "List of scattering");
   }

   // Declared before mCrystal, hence built first and destroyed last: what the crystal prints
   // during its construction is captured too.
   VarnexTest::CoutCapture mQuiet;
   Crystal mCrystal;
   // Handed to mCrystal in the constructor and shared by the atoms of every test; the fixture
   // itself does not delete it.
   ScatteringPowerAtom* mpOxygen;
};

// The pieces are joined with nothing between them, so "indicating " and " either" leave two
// blanks. Blanks and spelling must stay as they are, because the comparison is exact.
const char* const kExplanation = "\n"
                                 "Occupancy = occ * dyn, where:\n"
                                 "        - occ is the 'real' occupancy\n"
                                 "        - dyn is the dynamical occupancy correction, indicating "
                                 " either\n"
                                 "          an atom on a special position, or several identical "
                                 "atoms \n"
                                 "          overlapping (dyn=0.5 -> atom on a symetry plane / "
                                 "2fold axis..\n"
                                 "                               -> OR 2 atoms strictly "
                                 "overlapping)\n"
                                 "\n";

} // namespace

// P-1 has two operations, and the total agrees with 2 * occupancy * correction summed over the
// list: 2 * 1 * 1 for O1, 2 * 1 * 0.5 for O2 on the inversion centre, and 2 * 0 * 1 for X1, hence
// 3.
TEST_F(CrystalOutputTest, SummaryCountsAtomsInTheCell)
{
   mCrystal.AddScatterer(new Atom(0.1f, 0.2f, 0.3f, "O1", mpOxygen));
   mCrystal.AddScatterer(new Atom(0, 0, 0, "O2", mpOxygen));
   // A null power makes a dummy atom: it is listed with occupancy 0 and no Biso. It also sits on
   // an inversion centre, yet its correction stays 1.
   mCrystal.AddScatterer(new Atom(0.5f, 0.5f, 0.5f, "X1", nullptr));
   EXPECT_EQ(Summary(),
             std::string("List of scattering components (atoms): 3\n"
                         "O1               at :  0.1000  0.2000  0.3000 , Occup=1.0000  * 1.0000 "
                         " ,ScattPow:Oxygen          , Biso=    1.0000 \n"
                         "O2               at :  0.0000  0.0000  0.0000 , Occup=1.0000  * 0.5000 "
                         " ,ScattPow:Oxygen          , Biso=    1.0000 \n"
                         "X1               at :  0.5000  0.5000  0.5000 , Occup=0.0000  * 1.0000 "
                         " ,ScattPow:Dummy           , Biso=         - \n") +
                 kExplanation +
                 " Total number of components (atoms) in one unit cell : 3.0000\n\n");
}

TEST_F(CrystalOutputTest, MinimumDistanceTable)
{
   // Positions exact in fixed point. Each atom and its inverted copy: (0.25, 0.125, -0.125)
   // and (0.25, 0.25, 0.125) apart, 3.062 A and 3.750 A; the two atoms (0, 0.0625, 0.125).
   mCrystal.AddScatterer(new Atom(0.125f, 0.0625f, 0.4375f, "O1", mpOxygen));
   mCrystal.AddScatterer(new Atom(0.125f, 0.125f, 0.5625f, "O2", mpOxygen));
   std::ostringstream os;
   mCrystal.PrintMinDistanceTable(0.05f, os);
   // The diagonal holds the distance of an atom to its own inverted copy, not 0. Off the diagonal
   // the shortest distance wins: O1 is 3.125 A from the inverted O2, (0.25, 0.1875, 0) apart, but
   // 1.398 A from O2 itself.
   EXPECT_EQ(os.str(), "Table of minimal distances between all components (atoms)\n"
                       "               O1     O2     \n"
                       "O1             3.062  1.398 \n"
                       "O2             1.398  3.750 \n");
}

// Blanks become underscores, a long name is cut to 32 characters after "data_", and an empty name
// is replaced, since a CIF block name can hold no blanks.
TEST_F(CrystalOutputTest, CifBlockNames)
{
   const std::pair<std::string, std::string> cases[] = {
       {"my cell 1", "data_my_cell_1\n"},
       {"0123456789 123456789 123456789 123456789", "data_0123456789_123456789_123456789_1\n"},
       {"", "data_unnamed\n"},
   };
   for (const auto& [name, line] : cases)
   {
      mCrystal.SetName(name);
      // A capture of its own for each name, started after SetName(), so that it holds only what
      // writing the CIF sends to the console.
      VarnexTest::CoutCapture out;
      // Each expected line ends with a newline, so comparing this prefix also proves that the
      // block name stops there; a name cut too late would fail.
      EXPECT_EQ(Cif().substr(0, line.size()), line) << name;
      EXPECT_EQ("", out.str()) << "the CIF goes to its stream only";
   }
}

TEST_F(CrystalOutputTest, CifSitesOverlapsAndCorrections)
{
   // O2 is 0.3 A from O1 (0.2997 A in fixed point, hence a correction of 0.5624) and is left out;
   // the dummy is in no loop; the two atoms named O3 get distinct labels; a long name is not cut.
   mCrystal.AddScatterer(new Atom(0.1f, 0.2f, 0.3f, "O1", mpOxygen));
   // O1, added first, keeps its place in the site loop and O2 goes to the commented lines,
   // although both carry the same correction.
   mCrystal.AddScatterer(new Atom(0.13f, 0.2f, 0.3f, "O2", mpOxygen));
   mCrystal.AddScatterer(new Atom(0.5f, 0.5f, 0.5f, "X1", nullptr));
   mCrystal.AddScatterer(new Atom(0.3f, 0.1f, 0.1f, "O3", mpOxygen));
   // Only the site loop makes labels distinct, with O3_2 for this atom; the list of corrections
   // repeats the plain name O3.
   mCrystal.AddScatterer(new Atom(0.1f, 0.3f, 0.1f, "O3", mpOxygen));
   mCrystal.AddScatterer(new Atom(0.2f, 0.1f, 0.4f, "Oxygen_long_name", mpOxygen));
   const std::string cif = Cif();
   // The comparison runs to the end of the CIF, so an extra or missing block after the atom types
   // fails too. The occupancy column keeps 1.0000 for O1: the correction of 0.5624 is reported
   // only in the comments, where the dummy X1 is listed as well.
   EXPECT_EQ(From(cif, "loop_\n    _atom_type_symbol"),
             "loop_\n"
             "    _atom_type_symbol\n"
             "    _atom_type_description\n"
             "    _atom_type_scat_source\n"
             "    O Oxygen 'International Tables for Crystallography (Vol. IV)'\n"
             "\n"
             "_symmetry_space_group_name_H-M    'P -1'\n"
             "_symmetry_space_group_name_Hall   '-P 1'\n"
             "\n"
             "loop_\n"
             "    _space_group_symop_operation_xyz\n"
             "    'x,y,z'\n"
             "    '-x,-y,-z'\n"
             "\n"
             "_cell_length_a    10.00000 \n"
             "_cell_length_b    10.00000 \n"
             "_cell_length_c    10.00000 \n"
             "_cell_angle_alpha  90.000 \n"
             "_cell_angle_beta   90.000 \n"
             "_cell_angle_gamma  90.000 \n"
             "\n"
             "loop_\n"
             "    _atom_site_type_symbol\n"
             "    _atom_site_label\n"
             "    _atom_site_fract_x\n"
             "    _atom_site_fract_y\n"
             "    _atom_site_fract_z\n"
             "    _atom_site_U_iso_or_equiv\n"
             "    _atom_site_occupancy\n"
             "    _atom_site_adp_type\n"
             "    O        O1          0.1000   0.2000   0.3000      0.0127  1.0000  Uiso\n"
             "    O        O3          0.3000   0.1000   0.1000      0.0127  1.0000  Uiso\n"
             "    O        O3_2        0.1000   0.3000   0.1000      0.0127  1.0000  Uiso\n"
             "    O        Oxygen_long_name  0.2000   0.1000   0.4000      0.0127  1.0000  Uiso\n"
             "\n"
             "# The following atoms have been excluded by Tarkel because they are\n"
             "# almost fully overlapping with another atom (d<0.5A)\n"
             "#    O        O2          0.1300   0.2000   0.3000      0.0127  1.0000  Uiso\n"
             "\n"
             "#  Dynamical occupancy corrections found by Tarkel:\n"
             "#  values below 1. (100%) indicate a correction,\n"
             "#  which means either that the atom is on a special position,\n"
             "#  or that it is overlapping with another identical atom.\n"
             "#   O1               : 0.5624 \n"
             "#   O2               : 0.5624 \n"
             "#   X1               : 1.0000 \n"
             "#   O3               : 1.0000 \n"
             "#   O3               : 1.0000 \n"
             "#   Oxygen_long_name : 1.0000 \n"
             "#\n");

   // O2 is left out because of its distance, not its correction, so it stays excluded with the
   // option off. The expected text ends right after it, which shows that the block of corrections
   // is gone.
   mCrystal.SetUseDynamicalOccupancyCorrection(0);
   const std::string off = Cif();
   EXPECT_EQ(From(off, "# almost"), "# almost fully overlapping with another atom (d<0.5A)\n"
                                    "#    O        O2          0.1300   0.2000   0.3000      "
                                    "0.0127  1.0000  Uiso\n"
                                    "\n");
}

// The CIF of the reference structures, as committed; tools/check_crystal_cif.py reads these
// files back with gemmi and cctbx.
class ReferenceCifTest : public ::testing::TestWithParam<std::string>
{
protected:
   VarnexTest::CoutCapture mQuiet;
};

// The parameter names both the structure to build and the CIF to compare with, so the two must be
// kept under the same name.
TEST_P(ReferenceCifTest, MatchesTheCommittedFile)
{
   auto crystal = VarnexTest::MakeCrystal(VarnexTest::ReadReference(GetParam()));
   std::ostringstream os;
   crystal->CIFOutput(os);
   const std::string expectedPath =
       std::string(VARNEX_TEST_DATA_DIR) + "/crystal/" + GetParam() + ".cif";
   const std::string expected = VarnexTest::ReadFile(expectedPath);
   // Compared by hand rather than with EXPECT_EQ, so that a mismatch leaves a file to diff instead
   // of filling the log with two whole CIFs.
   if (os.str() != expected)
   {
      // The temporary stream closes at the end of this statement, so the file is complete before
      // the failure is reported. Its path is relative and lands in the working directory, hence
      // the absolute path in the message.
      std::ofstream(GetParam() + ".cif.actual") << os.str();
      ADD_FAILURE() << "CIF differs from " << expectedPath << "; written to "
                    << std::filesystem::absolute(GetParam() + ".cif.actual");
   }
}

// A name added here needs reference data that ReadReference() can find and a committed CIF in the
// crystal directory of the test data.
INSTANTIATE_TEST_SUITE_P(Crystal, ReferenceCifTest,
                         ::testing::Values("monoclinic", "hexagonal", "cubic_ions"));
