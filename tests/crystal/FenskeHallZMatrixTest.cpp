/*
 * Feeds short Z-matrix texts to the reader and compares atoms, console output and error messages,
 * then checks that the writer gives the same layout back. A text is an optional title line, the
 * atom count and the atoms, each placed by the numbers of earlier atoms, counted from 1. The
 * second atom has a bond, the third adds an angle and the later ones a dihedral angle. Read()
 * turns a thrown error into text, so good and bad input go through the same path.
 */
#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "core/VarnexException.h"
#include "crystal/FenskeHallZMatrix.h"
#include "support/TestSupport.h"

using namespace Varnex;

namespace
{

struct ReadResult
{
   std::vector<FenskeHallAtom> atoms;
   std::string error; // empty when the file was read
   std::string output;
};

// Runs the reader on a text with the console captured. Only VarnexException is turned into a
// message; any other exception escapes and fails the test.
ReadResult Read(const std::string& text)
{
   VarnexTest::TempDir emergencySaves;
   VarnexTest::CoutCapture out;
   std::istringstream in(text);
   ReadResult result;
   try
   {
      // When the reader throws, this assignment does not take place and the atoms stay empty.
      result.atoms = ReadFenskeHallZMatrix(in);
   }
   catch (const VarnexException& e)
   {
      result.error = e.what();
   }
   result.output = out.str();
   return result;
}

// Begins with its count and a newline, two characters, so that substr(2) gives the bare atom lines
// to put under another count.
const std::string kEthane = "3\nC 1\nC 1 1.54\nC 2 1.54 1 109.47\n";

} // namespace

TEST(FenskeHallZMatrix, ReadsEveryAtomWithItsReferences)
{
   const ReadResult r = Read("Butane, from a test\n4\nC 1\nC 1 1.54\nC 2 1.53 1 109.5\n"
                             "H 3 1.09 2 110 1 -60\n");
   ASSERT_EQ(r.error, "");
   ASSERT_EQ(r.atoms.size(), 4u);
   // rfind() with position 0 tests for a prefix: the title is dropped, and the atom lines are
   // echoed before anything else that may follow.
   EXPECT_EQ(r.output.rfind("ZScatterer::ImportFenskeHallZMatrix():getting rid of first "
                            "line...\nC 1\nC 1 1.54\nC 2 1.53 1 109.5\nH 3 1.09 2 110 1 -60\n",
                            0),
             0u)
       << r.output;
   const FenskeHallAtom& h = r.atoms[3];
   EXPECT_EQ(h.symbol, "H");
   EXPECT_EQ(h.bondAtom, 3);
   EXPECT_FLOAT_EQ(h.bondLength, 1.09f);
   EXPECT_EQ(h.angleAtom, 2);
   EXPECT_FLOAT_EQ(h.bondAngle, 110.f);
   EXPECT_EQ(h.dihedAtom, 1);
   EXPECT_FLOAT_EQ(h.dihedralAngle, -60.f);
   EXPECT_EQ(h.line, 6);
   // The references a line does not have are 0.
   EXPECT_EQ(r.atoms[0].bondAtom, 0);
   EXPECT_EQ(r.atoms[1].angleAtom, 0);
   EXPECT_EQ(r.atoms[2].dihedAtom, 0);
}

// Words may be spread over lines as formatted input reads them; no title when the file begins
// with a digit; one and two atoms are whole files.
TEST(FenskeHallZMatrix, ReadsWordsWhereverTheLinesBreak)
{
   const ReadResult spread = Read("3 C 1 C\n1 1.54 C 2\n1.54 1 109.47");
   ASSERT_EQ(spread.error, "");
   EXPECT_EQ(spread.output.find("getting rid"), std::string::npos);
   ASSERT_EQ(spread.atoms.size(), 3u);
   EXPECT_EQ(spread.atoms[2].line, 2);
   EXPECT_FLOAT_EQ(spread.atoms[2].bondAngle, 109.47f);
   EXPECT_EQ(Read("1\nO 1\n").atoms.size(), 1u);
   EXPECT_EQ(Read("2\nO 1\nH 1 0.96\n").atoms.size(), 2u);
}

TEST(FenskeHallZMatrix, RefusesMalformedFilesNamingTheLine)
{
   const std::string p = "ZScatterer::ImportFenskeHallZMatrix(): ";
   // One character above the limit; the last check drops one and the title of 99 is accepted.
   const std::string longTitle(100, 't');
   struct Case
   {
      std::string text, error;
   };
   const Case cases[] = {
       {"", p + "line 1: the file ends before the atom count"},
       {"title only\n", p + "line 2: the file ends before the atom count"},
       {"3\nC 1\nC 1 1.54\n", p + "line 4 (atom 3): the file ends before the symbol"},
       {"3\nC 1\nC 1 1.54\nC 2 1.54 1\n",
        p + "line 5 (atom 3): the file ends before the bond angle"},
       {"x\n3.5\nC 1\n", p + "line 2: the atom count is not an integer: \"3.5\""},
       {"0\n", p + "line 1: the atom count must be at least 1, read 0"},
       {"2\nC one\nC 1 1.5\n", p + "line 2 (atom 1): the number after the first symbol is not an "
                                   "integer: \"one\""},
       {"2\nC 1\nC 1 1,5\n", p + "line 3 (atom 2): the bond length is not a number: \"1,5\""},
       {"2\nC 1\nC 1 nan\n", p + "line 3 (atom 2): the bond length is not a number: \"nan\""},
       {kEthane + "H 3 1.1 2 110 1 6O\n", ""}, // count 3: the fourth line is not read
       {"4\n" + kEthane.substr(2) + "H 3 1.1 2 110 1 6O\n",
        p + "line 5 (atom 4): the dihedral angle is not a number: \"6O\""},
       {"2\nC 1\nC 2 1.5\n", p + "line 3 (atom 2): the bond atom must be an earlier atom (1 to 1), "
                                 "read 2"},
       {"3\nC 1\nC 1 1.5\nC 0 1.5 1 100\n", p + "line 4 (atom 3): the bond atom must be an earlier "
                                                "atom (1 to 2), read 0"},
       {"3\nC 1\nC 1 1.5\nC 2 1.5 2 100\n", p + "line 4 (atom 3): the angle atom is the bond atom"},
       {"4\n" + kEthane.substr(2) + "H 3 1.1 2 110 3 60\n",
        p + "line 5 (atom 4): the dihedral atom is the bond or the angle atom"},
       {"4\n" + kEthane.substr(2) + "H 3 1.1 2 110 -1 60\n",
        p + "line 5 (atom 4): the dihedral atom must be an earlier atom (1 to 3), read -1"},
       // A count line that begins with a blank is a title line, so the count is missing.
       {" 3\nC 1\n", p + "line 2: the atom count is not an integer: \"C\""},
       {longTitle + "\n" + kEthane, p + "line 1: the title line is longer than 99 characters"},
   };
   for (const Case& c : cases)
   {
      const ReadResult r = Read(c.text);
      EXPECT_EQ(r.error, c.error) << c.text;
      if (!c.error.empty())
      {
         EXPECT_TRUE(r.atoms.empty());
      }
   }
   EXPECT_EQ(Read(longTitle.substr(1) + "\n" + kEthane).error, "");
}

TEST(FenskeHallZMatrix, WritesTheLayoutInSixDigitsWhateverTheStream)
{
   std::vector<FenskeHallAtom> atoms = Read(kEthane + "\n").atoms;
   FenskeHallAtom h;
   h.symbol = "H";
   h.bondAtom = 3;
   // Both this length and the angle below have more digits than are written: six significant
   // digits give 1.09 and 109.471.
   h.bondLength = 1.0900001f;
   h.angleAtom = 2;
   h.bondAngle = 109.4712206f;
   h.dihedAtom = 1;
   h.dihedralAngle = -60.f;
   atoms.push_back(h);
   std::ostringstream out;
   // Settings the writer must not take over: with them the angle would come out as 109.47 and the
   // dihedral as -60.00.
   out << std::fixed << std::setprecision(2);
   WriteFenskeHallZMatrix(out, atoms);
   EXPECT_EQ(out.str(), "4\nC 1\nC 1 1.54\nC 2 1.54 1 109.47\nH 3 1.09 2 109.471 1 -60\n");
   // An empty list writes nothing at all, not a count of 0, which the reader would refuse.
   std::ostringstream none;
   WriteFenskeHallZMatrix(none, {});
   EXPECT_EQ(none.str(), "");
}

// The text has no title and no number of more than six digits, so reading and writing lose nothing
// and the texts can be compared exactly. The last atom is bonded to atom 1, so the references do
// not simply follow the order of the atoms.
TEST(FenskeHallZMatrix, WrittenFilesReadBackUnchanged)
{
   const std::string text = "5\nC 1\nC 1 1.54\nO 2 1.43 1 109.47\nH 3 0.96 2 108.5 1 -179.9\n"
                            "H 1 1.09 2 110.2 3 62.25\n";
   const ReadResult r = Read(text);
   ASSERT_EQ(r.error, "");
   std::ostringstream out;
   WriteFenskeHallZMatrix(out, r.atoms);
   EXPECT_EQ(out.str(), text);
}
