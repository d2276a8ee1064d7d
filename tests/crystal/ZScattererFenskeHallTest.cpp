/*
 * Checks how a ZScatterer reads and writes Fenske-Hall Z-matrix text. Each test starts from an
 * empty scatterer in an orthogonal P1 cell. Import returns either the captured console text or the
 * message of the exception, so a single string tells success from refusal, and Export returns the
 * written rows. The tests pass small molecules through these two and then look at the rows, the
 * parameters and the crystal's registry of scattering powers, which successive imports share.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/RefParType.h"
#include "core/VarnexException.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"
#include "crystal/ZScatterer.h"
#include "support/TestSupport.h"

using namespace Varnex;

namespace
{

// References in the text count from 1, the scatterer's rows from 0: the last line, with bond atom
// 2 and angle atom 1, becomes row 2 with bond atom 1 and angle atom 0. The first rows leave out
// the values they cannot have.
const std::string kPropane = "3\nC 1\nC 1 1.54\nC 2 1.54 1 109.47\n";

class ZScattererFenskeHallTest : public ::testing::Test
{
protected:
   ZScattererFenskeHallTest() : mCrystal(10.f, 11.f, 12.f, "P1")
   {
      mScatterer = new ZScatterer("Z", mCrystal);
      mCrystal.AddScatterer(mScatterer);
   }
   // What the import wrote to standard output, or the message of the exception it raised.
   std::string Import(const std::string& text)
   {
      VarnexTest::TempDir emergencySaves;
      // This capture is separate from the fixture's, so the returned text holds the output of this
      // import alone. The append test needs that to show that carbon is not created a second time.
      VarnexTest::CoutCapture out;
      std::istringstream in(text);
      try
      {
         mScatterer->ImportFenskeHallZMatrix(in);
      }
      catch (const VarnexException& e)
      {
         return std::string("raised: ") + e.what();
      }
      return out.str();
   }
   std::string Export()
   {
      std::ostringstream out;
      mScatterer->ExportFenskeHallZMatrix(out);
      return out.str();
   }
   std::vector<std::string> RowNames()
   {
      std::vector<std::string> names;
      for (long i = 0; i < mScatterer->GetZAtomRegistry().GetNb(); ++i)
         names.push_back(mScatterer->GetZAtomRegistry().GetObject(i).GetName());
      return names;
   }

   // Declared before the crystal, so it is constructed first and destroyed last and covers the
   // crystal's whole lifetime.
   VarnexTest::CoutCapture mQuiet;
   Crystal mCrystal;
   ZScatterer* mScatterer;
};

} // namespace

TEST_F(ZScattererFenskeHallTest, ImportsRowsPowersCoordinatesAndLimits)
{
   const std::string out = Import(kPropane);
   EXPECT_NE(out.find("Scattering powerCnot found, creating it...\n"), std::string::npos) << out;
   EXPECT_EQ(RowNames(), (std::vector<std::string>{"C1", "C2", "C3"}));
   ASSERT_EQ(mCrystal.GetScatteringPowerRegistry().GetNb(), 1);
   const ScatteringPower& c = mCrystal.GetScatteringPowerRegistry().GetObject(0);
   EXPECT_EQ(c.GetName(), "C");
   EXPECT_EQ(c.GetClassName(), "ScatteringPowerAtom");
   EXPECT_EQ(mScatterer->GetZAtomRegistry().GetObject(2).GetScatteringPower(), &c);
   EXPECT_EQ(mScatterer->GetBondAtom(2), 1);
   EXPECT_EQ(mScatterer->GetAngleAtom(2), 0);
   EXPECT_FLOAT_EQ(mScatterer->GetBondAngle(2), static_cast<float>(109.47 * M_PI / 180));
   // In this orthogonal cell at the origin the rows sit at their local coordinates.
   const float expected[3][3] = {{0, 0, 0}, {1.54f, 0, 0}, {2.053302f, 1.451937f, 0}};
   // Row 2 follows from the bond length 1.54 and the angle of 109.47 degrees at row 1: x = 1.54 -
   // 1.54 cos(109.47) = 1.54 + 0.5133, and y = 1.54 sin(109.47) = 1.4519.
   for (int i = 0; i < 3; ++i)
   {
      EXPECT_NEAR(mScatterer->GetAtomX(i), expected[i][0], 1e-5);
      EXPECT_NEAR(mScatterer->GetAtomY(i), expected[i][1], 1e-5);
      EXPECT_NEAR(mScatterer->GetAtomZ(i), expected[i][2], 1e-5);
   }
   // The expected limits lie 0.03 on either side of the imported length: 1.54 gives 1.51 to 1.57.
   for (const char* name : {"Length1-0", "Length2-1"})
   {
      EXPECT_FLOAT_EQ(mScatterer->GetPar(name)->GetMin(), 1.51f);
      EXPECT_FLOAT_EQ(mScatterer->GetPar(name)->GetMax(), 1.57f);
      EXPECT_TRUE(mScatterer->GetPar(name)->IsLimited());
   }
   const RefinablePar& angle = *mScatterer->GetPar("Angle2-1-0");
   EXPECT_TRUE(angle.IsLimited());
   EXPECT_NEAR(angle.GetMax() - angle.GetMin(), 0.02f, 1e-6);
}

TEST_F(ZScattererFenskeHallTest, ExportWritesTheRowsBackUnchanged)
{
   // Without rows the export is empty; not even a count of 0 is written.
   EXPECT_EQ(Export(), "");
   const std::string butane =
       "Butane\n4\nC 1\nC 1 1.54\nC 2 1.53 1 109.5\nC 3 1.52 2 110.25 1 -60\n";
   Import(butane);
   // The first 7 characters are the title "Butane" and its newline. The import accepts a title
   // line, but the export starts at the count.
   EXPECT_EQ(Export(), butane.substr(7));
   // An export read into a new scatterer gives the same rows again.
   ZScatterer* other = new ZScatterer("Other", mCrystal);
   mCrystal.AddScatterer(other);
   std::istringstream in(Export());
   other->ImportFenskeHallZMatrix(in);
   ASSERT_EQ(other->GetNbAtom(), 4);
   for (int i = 0; i < 4; ++i)
   {
      EXPECT_EQ(other->GetBondAtom(i), mScatterer->GetBondAtom(i));
      EXPECT_EQ(other->GetAngleAtom(i), mScatterer->GetAngleAtom(i));
      EXPECT_EQ(other->GetDihedAtom(i), mScatterer->GetDihedAtom(i));
      EXPECT_FLOAT_EQ(other->GetBondLength(i), mScatterer->GetBondLength(i));
      // Angles pass through degrees in the text and come back as radians, hence a tolerance
      // instead of the float comparison used for the lengths.
      EXPECT_NEAR(other->GetBondAngle(i), mScatterer->GetBondAngle(i), 1e-6);
      EXPECT_NEAR(other->GetDihedralAngle(i), mScatterer->GetDihedralAngle(i), 1e-6);
   }
   // Both scatterers belong to the same crystal, so the second import found the carbon power of
   // the first.
   EXPECT_EQ(mCrystal.GetScatteringPowerRegistry().GetNb(), 1);
}

TEST_F(ZScattererFenskeHallTest, ExportOfOneRowAndOfADummyRow)
{
   ScatteringPowerAtom* o = new ScatteringPowerAtom("Ow", "O");
   mCrystal.AddScatteringPower(o);
   mScatterer->AddAtom("O1", o, 0, 0, 0, 0, 0, 0, 1.f);
   // The symbol column takes the name of the scattering power, Ow, and not the row's name O1 or
   // the element O.
   EXPECT_EQ(Export(), "1\nOw 1\n");
   mScatterer->AddAtom("M", nullptr, 0, 0.5f, 0, 0, 0, 0, 1.f);
   // A row without a scattering power is written with the symbol X.
   EXPECT_EQ(Export(), "2\nOw 1\nX 1 0.5\n");
}

// A second file is appended: no power is made twice, its references are shifted to its own
// rows and its rows numbered on; the references its first atoms lack point at the first rows.
TEST_F(ZScattererFenskeHallTest, ImportAppendsToExistingRows)
{
   Import(kPropane);
   const std::string out = Import("4\nC 1\nO 1 1.43\nC 2 1.43 1 110\nC 3 1.5 2 111 1 180\n");
   EXPECT_NE(out.find("Scattering powerOnot found"), std::string::npos);
   EXPECT_EQ(out.find("Scattering powerCnot found"), std::string::npos);
   EXPECT_EQ(mCrystal.GetScatteringPowerRegistry().GetNb(), 2);
   // A name is the symbol followed by the row's number in the whole scatterer, counted from 1, so
   // the first appended row is C4 and not C1.
   EXPECT_EQ(RowNames(), (std::vector<std::string>{"C1", "C2", "C3", "C4", "O5", "C6", "C7"}));
   struct Expected
   {
      int row, b, a, d;
   };
   // Three rows are already there, so atom k of the new text becomes row k + 2: atom 4 with
   // references 3, 2 and 1 becomes row 6 with 5, 4 and 3. Atom 1 has no references and gets rows
   // 0, 1 and 2; atom 2 lacks an angle and a dihedral atom and gets 1 and 2 for them.
   for (const Expected& e :
        {Expected{3, 0, 1, 2}, Expected{4, 3, 1, 2}, Expected{5, 4, 3, 2}, Expected{6, 5, 4, 3}})
   {
      EXPECT_EQ(mScatterer->GetBondAtom(e.row), e.b) << e.row;
      EXPECT_EQ(mScatterer->GetAngleAtom(e.row), e.a) << e.row;
      EXPECT_EQ(mScatterer->GetDihedAtom(e.row), e.d) << e.row;
   }
   // The new fragment keeps its own geometry.
   const auto distance = [&](int i, int j)
   {
      const float dx = mScatterer->GetAtomX(i) - mScatterer->GetAtomX(j);
      const float dy = mScatterer->GetAtomY(i) - mScatterer->GetAtomY(j);
      const float dz = mScatterer->GetAtomZ(i) - mScatterer->GetAtomZ(j);
      return std::sqrt(dx * dx + dy * dy + dz * dz);
   };
   EXPECT_NEAR(distance(4, 3), 1.43f, 1e-5);
   EXPECT_NEAR(distance(5, 4), 1.43f, 1e-5);
   EXPECT_NEAR(distance(6, 5), 1.5f, 1e-5);
   // Only the new rows were limited anew.
   EXPECT_FLOAT_EQ(mScatterer->GetPar("Length2-1")->GetMin(), 1.51f);
   EXPECT_FLOAT_EQ(mScatterer->GetPar("Length6-5")->GetMin(), 1.47f);
}

// A file that cannot be read, a symbol no table knows and the global power approximation all
// leave the scatterer and the crystal as they were.
TEST_F(ZScattererFenskeHallTest, RefusedImportsChangeNothing)
{
   Import(kPropane);
   const long nbPar = mScatterer->GetNbPar();
   struct Case
   {
      std::string text, error;
   };
   const std::string p = "raised: ZScatterer::ImportFenskeHallZMatrix(): ";
   const Case cases[] = {
       {"3\nO 1\nO 1 1.5\n", p + "line 4 (atom 3): the file ends before the symbol"},
       {"2\nO 1\nO 1 x\n", p + "line 3 (atom 2): the bond length is not a number: \"x\""},
       {"2\nO 1\nO 3 1.5\n", p + "line 3 (atom 2): the bond atom must be an earlier atom (1 to 1), "
                                 "read 3"},
       {"2\nO 1\nQq 1 1.5\n",
        "raised: ScatteringPowerAtom::Init(): unknown element or ion symbol \"Qq\" for Qq"},
   };
   for (const Case& c : cases)
   {
      EXPECT_EQ(Import(c.text), c.error);
      EXPECT_EQ(mScatterer->GetNbAtom(), 3);
      EXPECT_EQ(mScatterer->GetNbPar(), nbPar);
      // In the Qq case atom 1 is an oxygen, a valid symbol that the crystal does not hold yet. A
      // count of 1 shows that no oxygen power stays behind when the next symbol fails.
      EXPECT_EQ(mCrystal.GetScatteringPowerRegistry().GetNb(), 1);
   }
   mScatterer->SetUseGlobalScatteringPower(true);
   EXPECT_EQ(Import("1\nO 1\n"), "raised: ZScatterer::AddAtom(() Cannot add an atom ! You are "
                                 "using the Global ScatteringPower approximation !!");
   // Oxygen is still new to the crystal here, so the count also shows that this refusal adds no
   // power.
   EXPECT_EQ(mCrystal.GetScatteringPowerRegistry().GetNb(), 1);
}
