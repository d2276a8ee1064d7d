/*
 * Checks how a scatterer made of rows that refer to one another is read from XML: how the names in
 * a row, and in the pivot, become row indices, and which texts are refused. The fixture builds one
 * P1 crystal holding the single power "C"; Read adds a fresh scatterer to it, parses the text
 * straight into that scatterer and returns the message of an exception, or an empty string. Write
 * gives the text of the latest scatterer, so a test must call Read before it.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "EnvironmentTestSupport.h"
#include "core/XMLCrystTag.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"
#include "crystal/ZScatterer.h"
#include "support/TestSupport.h"

using namespace Varnex;
using VarnexTest::CoutCapture;

namespace
{
class ZScattererXMLTest : public VarnexTest::EnvironmentTest
{
protected:
   // The power "C" must be in the crystal before a test reads rows, because they name it. The
   // capture mutes the output of this setup only and ends with the constructor.
   ZScattererXMLTest()
   {
      CoutCapture quiet;
      mCrystal = new Crystal(5, 6, 7, "P1");
      mCrystal->AddScatteringPower(new ScatteringPowerAtom("C", "C"));
   }

   // Reads the element into a new scatterer of the crystal; the load's message, if any.
   std::string Read(const std::string& text)
   {
      // Added to the crystal before it is read, so that after a refused text the scatterer is
      // still there and its rows can be counted.
      mScatterer = new ZScatterer("", *mCrystal);
      mCrystal->AddScatterer(mScatterer);
      return LoadText("<Varnex>" + text + "</Varnex>", nullptr, mScatterer);
   }

   static std::string LoadText(const std::string& text, std::string* output, ZScatterer* into)
   {
      std::istringstream is(text);
      CoutCapture capture;
      std::string message;
      try
      {
         // The outer tag has to be consumed first. The second tag is the element's own, and
         // XMLInput takes over with the stream just behind it.
         XMLCrystTag root(is);
         const XMLCrystTag tag(is);
         into->XMLInput(is, tag);
      }
      catch (const VarnexException& e)
      {
         message = e.what();
      }
      // Copied after the catch, so the output printed before an exception is included.
      if (output != nullptr)
         *output = capture.str();
      return message;
   }

   std::string Write() const
   {
      std::ostringstream os;
      mScatterer->XMLOutput(os, 0);
      return os.str();
   }

   Crystal* mCrystal = nullptr;
   ZScatterer* mScatterer = nullptr;
};

// The references are raw attribute text, so a case can leave some out. The power is fixed to "C";
// a row without one has to be spelled out by hand.
std::string Row(const std::string& name, const std::string& refs, const std::string& pars = "")
{
   return "<ZAtom Name=\"" + name + "\" ScattPow=\"C\" " + refs + ">" + pars + "</ZAtom>";
}
} // namespace

TEST_F(ZScattererXMLTest, ReferencesAreRowNamesAndNameTheRowsParameters)
{
   // The rows A, B, C and X get the indices 0 to 3, so X, bound to C with angle atom B and
   // dihedral atom A, must hold 2, 1 and 0. The first row has no earlier one to name and refers to
   // itself, which is accepted.
   ASSERT_EQ(Read("<ZScatterer Name=\"Z\">" +
                  Row("A", "BondAtom=\"A\" AngleAtom=\"A\" DihedAtom=\"A\"") +
                  Row("B", "BondAtom=\"A\" AngleAtom=\"A\" DihedAtom=\"A\"",
                      "<Par Name=\"BondLength\">1.5</Par>") +
                  Row("C", "BondAtom=\"B\" AngleAtom=\"A\" DihedAtom=\"A\"",
                      "<Par Name=\"Angle\">120</Par>") +
                  "<ZAtom Name=\"X\" BondAtom=\"C\" AngleAtom=\"B\" DihedAtom=\"A\"/>"
                  "<PivotAtom Name=\"B\"/></ZScatterer>"),
             "");
   ASSERT_EQ(mScatterer->GetNbAtom(), 4);
   EXPECT_EQ(mScatterer->GetBondAtom(3), 2);
   EXPECT_EQ(mScatterer->GetAngleAtom(3), 1);
   EXPECT_EQ(mScatterer->GetDihedAtom(3), 0);
   EXPECT_EQ(mScatterer->GetPivotAtom(), 1);
   EXPECT_FLOAT_EQ(mScatterer->GetBondLength(1), 1.5f);
   // Angles are degrees in the text and radians in memory: 120 x pi / 180 = 2.0943951.
   EXPECT_NEAR(mScatterer->GetBondAngle(2), 2.0943951f, 1e-6f);
   // A row without a "DihedAng" keeps 1 radian; one without "ScattPow" is a dummy.
   EXPECT_FLOAT_EQ(mScatterer->GetDihedralAngle(3), 1.f);
   EXPECT_EQ(mScatterer->GetZAtomRegistry().GetObject(3).GetScatteringPower(), nullptr);
   // A parameter's name is built from the row's index followed by those it refers to:
   // "Dihed3-2-1-0" belongs to row 3, with bond atom 2, angle atom 1 and dihedral atom 0.
   for (const char* name : {"Length3-2", "Angle3-2-1", "Dihed3-2-1-0", "Occupancy3"})
      EXPECT_GE(mScatterer->FindPar(name), 0) << name;
   const std::string written = Write();
   // The indices are turned back into names, and a dummy is written without "ScattPow".
   EXPECT_NE(written.find("<ZAtom Name=\"X\" BondAtom=\"C\" AngleAtom=\"B\" DihedAtom=\"A\">"),
             std::string::npos);
   EXPECT_NE(written.find("\n    <PivotAtom Name=\"B\"/>\n</ZScatterer>\n"), std::string::npos);
}

TEST_F(ZScattererXMLTest, AReferenceResolvesToTheLastEarlierRowOfItsName)
{
   ASSERT_EQ(Read("<ZScatterer Name=\"Z\">" +
                  Row("C", "BondAtom=\"C\" AngleAtom=\"C\" DihedAtom=\"C\"") +
                  Row("C", "BondAtom=\"C\" AngleAtom=\"C\" DihedAtom=\"C\"") +
                  Row("D", "BondAtom=\"C\" AngleAtom=\"C\" DihedAtom=\"C\"") +
                  "<PivotAtom Name=\"C\"/></ZScatterer>"),
             "");
   // Row 1 cannot refer to itself: its "C" is row 0. Read after both, "C" is row 1.
   EXPECT_EQ(mScatterer->GetBondAtom(1), 0);
   EXPECT_EQ(mScatterer->GetBondAtom(2), 1);
   EXPECT_EQ(mScatterer->GetPivotAtom(), 1);
}

TEST_F(ZScattererXMLTest, ReferencesThatResolveToNoEarlierRowAreRefused)
{
   struct Case
   {
      const char* rule;
      std::string text;
      std::string message;
      int nbRow;
   };
   // The row counts show how far each read got. An unresolved reference leaves its own row in
   // place, hence 2, while an unknown power fails before the row is added, hence 0. In the second
   // case BondAtom "A" resolves, but AngleAtom "B" finds only the row itself.
   const Case cases[] = {
       {"a row naming a row that does not exist",
        "<ZScatterer Name=\"Z\">" + Row("A", "BondAtom=\"A\" AngleAtom=\"A\" DihedAtom=\"A\"") +
            Row("B", "BondAtom=\"Q\"") + "</ZScatterer>",
        "ObjRegistry<T>::Find(Q): Not found !!", 2},
       {"a row naming itself",
        "<ZScatterer Name=\"Z\">" + Row("A", "BondAtom=\"A\" AngleAtom=\"A\" DihedAtom=\"A\"") +
            Row("B", "BondAtom=\"A\" AngleAtom=\"B\"") + "</ZScatterer>",
        "ZAtom::XMLInput(): row 1 (B) refers to row 1 (B), which does not come before it", 2},
       {"a power the crystal does not hold",
        "<ZScatterer Name=\"Z\"><ZAtom Name=\"A\" ScattPow=\"Fe\"/></ZScatterer>",
        "ObjRegistry<T>::Find(Fe): Not found !!", 0},
       {"a pivot that is no row", "<ZScatterer Name=\"Z\"><PivotAtom Name=\"P\"/></ZScatterer>",
        "ObjRegistry<T>::Find(P): Not found !!", 0},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.rule);
      EXPECT_EQ(Read(c.text), c.message);
      EXPECT_EQ(mScatterer->GetNbAtom(), c.nbRow);
   }
}

TEST_F(ZScattererXMLTest, WithoutRowsThereIsNoPivotAndThePivotStays)
{
   // Phi is given in degrees, and 90 becomes 1.5707964 radians.
   ASSERT_EQ(Read("<ZScatterer Name=\"Empty\"><Par Name=\"Phi\">90</Par></ZScatterer>"), "");
   EXPECT_NEAR(mScatterer->GetPhi(), 1.5707964f, 1e-6f);
   // With no row to name, the pivot element is left out, and the index keeps its initial 0.
   EXPECT_EQ(Write().find("PivotAtom"), std::string::npos);
   EXPECT_EQ(mScatterer->GetPivotAtom(), 0);
}

TEST_F(ZScattererXMLTest, TheGlobalScatteringPowerChangesNothingInTheElement)
{
   ASSERT_EQ(Read("<ZScatterer Name=\"Z\">" +
                  Row("A", "BondAtom=\"A\" AngleAtom=\"A\" DihedAtom=\"A\"") +
                  Row("B", "BondAtom=\"A\" AngleAtom=\"A\" DihedAtom=\"A\"",
                      "<Par Name=\"BondLength\">1.5</Par>") +
                  "<Par Name=\"Psi\">30</Par></ZScatterer>"),
             "");
   // The setting has no trace in the text, so the output before the switch serves as the expected
   // output after it.
   const std::string before = Write();
   CoutCapture quiet;
   mScatterer->SetUseGlobalScatteringPower(true);
   EXPECT_EQ(Write(), before);
}
